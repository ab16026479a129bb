#include "core/window_openers.h"

namespace fixtally {

// Placeholder until the expense and repair windows are built.

void open_expense_record_window(RecordWindowMode) {}
void open_repair_record_window(RecordWindowMode) {}
void open_expense_query_window() {}
void open_repair_query_window() {}

}  // namespace fixtally
