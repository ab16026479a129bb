#include "core/window_openers.h"

namespace fixtally {

// Placeholder until the online update is built.

void main_menu_online_update_clicked() {}

}  // namespace fixtally
