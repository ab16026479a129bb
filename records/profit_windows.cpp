#include "core/window_openers.h"

namespace fixtally {

// Placeholder until the profit statistics window and the charts are built.

void open_profit_statistics_window() {}
void draw_profit_chart() {}

}  // namespace fixtally
