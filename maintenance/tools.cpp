#include "core/window_openers.h"

namespace fixtally {

// Placeholder until the calendar, tools, configuration and about windows are built.

void main_menu_tool_config_clicked() {}
void main_menu_calculator_clicked() {}
void main_menu_notepad_clicked() {}
void main_menu_calendar_clicked() {}
void main_menu_sponsor_clicked() {}
void main_menu_about_clicked() {}
void tray_menu_about_clicked() {}
void tray_menu_website_clicked() {}

}  // namespace fixtally
