#include "core/window_openers.h"

namespace fixtally {

// Placeholder until the settings lists, contact and employee windows are built.

void open_contact_record_window(RecordWindowMode) {}
void open_employee_record_window(RecordWindowMode) {}
void open_contact_query_window() {}
void open_employee_query_window() {}
void main_menu_expense_items_clicked() {}
void main_menu_repair_items_clicked() {}
void main_menu_part_names_clicked() {}
void main_menu_contact_categories_clicked() {}
void main_menu_employee_categories_clicked() {}

}  // namespace fixtally
