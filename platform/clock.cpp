/*
 * Gives the program its clock and its pauses. When a test script is present, the script's fixed
 * time replaces the real one and waits only add to its counter. Otherwise real time is used.
 * During a wait, an application-wide event filter drops user input while other pending events
 * still run, so windows repaint but the waiting operation cannot be started again.
 */
#include "platform/clock.h"

#include "platform/test_script.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace platform {

namespace {

// Paint, timer and queued events fall to the default case and pass, so windows keep repainting
// during a wait.
bool is_user_input(const QEvent* event)
{
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
            return true;
        case QEvent::Close:
            return event->spontaneous();  // the window manager's close button
        default:
            return false;
    }
}

// While it lives, the application drops user input instead of delivering it.
class UserInputDrop : public QObject {
public:
    UserInputDrop()
    {
        // Without an application object there is nothing to filter, and the drop does nothing.
        if (QCoreApplication* application = QCoreApplication::instance())
            application->installEventFilter(this);
    }
    ~UserInputDrop() override
    {
        if (QCoreApplication* application = QCoreApplication::instance())
            application->removeEventFilter(this);
    }

protected:
    // Returning true swallows the event for every object in the application.
    bool eventFilter(QObject*, QEvent* event) override { return is_user_input(event); }
};

}  // namespace

QDateTime clock_now()
{
    // A script whose time is unset leaves the real clock in use.
    if (TestScript* script = test_script(); script && script->now)
        return *script->now;
    return QDateTime::currentDateTime();
}

QDate today()
{
    return clock_now().date();
}

void wait_ms(int milliseconds)
{
    // Held on both paths, so input already pending when a scripted wait handles events is dropped
    // too.
    const UserInputDrop drop;
    if (TestScript* script = test_script()) {
        // No time passes, but what is pending is handled as a real wait would handle it.
        script->waited_ms += milliseconds;
        QCoreApplication::processEvents();
        return;
    }
    QDeadlineTimer deadline(milliseconds);
    // Events are handled in slices of up to 50 ms with a 10 ms sleep between them, so the pause
    // can run past its deadline by about one slice and sleep.
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
}

void process_pending_events()
{
    QCoreApplication::processEvents();
}

}  // namespace platform
