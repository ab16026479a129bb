#include "core/notice.h"

#include "platform/message_box.h"

namespace fixtally {

void show_notice(QWidget* parent, const QString& text)
{
    platform::message_box(parent, text, QStringLiteral("提示..."), platform::MB_ICONINFORMATION);
}

}  // namespace fixtally
