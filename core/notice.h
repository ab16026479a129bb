#pragma once
#include "platform/private_file.h"

#include <QString>

class QWidget;

namespace fixtally {

// The program's usual message: information icon, OK, title "提示...".
void show_notice(QWidget* parent, const QString& text);

// The message of a file operation that is done: when the disk did not confirm the file, the
// warning follows that a power cut may still undo the change.
QString done_text(const QString& text, platform::WriteOutcome outcome);

}  // namespace fixtally
