#include "core/window_openers.h"

namespace fixtally {

// Placeholder until the list print and the repair slip are built.

void main_menu_print_clicked() {}
void main_menu_print_slip_clicked() {}

}  // namespace fixtally
