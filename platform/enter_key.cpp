/*
 * Tells whether a Qt event is a press of Return or the keypad's Enter.
 */
#include "platform/enter_key.h"

#include <QKeyEvent>

namespace platform {

bool is_enter_key(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    // The cast holds only because the check above confirmed a KeyPress event.
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace platform
