#include "core/window_openers.h"

namespace fixtally {

// Placeholder until the contact and employee windows are built.

void open_contact_record_window(RecordWindowMode) {}
void open_employee_record_window(RecordWindowMode) {}
void open_contact_query_window() {}
void open_employee_query_window() {}

}  // namespace fixtally
