#include "core/window_openers.h"

namespace fixtally {

// Placeholder until the repair windows are built.
void open_repair_record_window(RecordWindowMode) {}
void open_repair_query_window() {}

}  // namespace fixtally
