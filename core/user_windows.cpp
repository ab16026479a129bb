#include "core/window_openers.h"

namespace fixtally {

// Placeholder until the users and password windows are built.

void main_menu_user_management_clicked() {}
void main_menu_change_password_clicked() {}

}  // namespace fixtally
