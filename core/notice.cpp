/*
 * Shows the program's standard information message, and builds the text for a finished operation,
 * adding the power-cut warning only when the write outcome is unconfirmed.
 */
#include "core/notice.h"

#include "platform/message_box.h"

namespace fixtally {

void show_notice(QWidget* parent, const QString& text)
{
    platform::message_box(parent, text, QStringLiteral("提示..."), platform::MB_ICONINFORMATION);
}

QString done_text(const QString& text, platform::WriteOutcome outcome)
{
    if (outcome != platform::WriteOutcome::unconfirmed)
        return text;
    return text + QStringLiteral("\n注意：磁盘未能确认这次写入，断电后这次更改可能丢失。");
}

}  // namespace fixtally
