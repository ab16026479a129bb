#pragma once
#include <QString>

class QWidget;

namespace fixtally {

// The program's usual message: information icon, OK, title "提示...".
void show_notice(QWidget* parent, const QString& text);

}  // namespace fixtally
