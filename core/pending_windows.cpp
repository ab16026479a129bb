/*
 * Provides the functions that operation dispatch calls through record_modules and its per-module
 * tables. Every body returns at once, so an operation that reaches one leaves only what the
 * dispatch did before the call, such as setting record_window_mode.
 */
#include "core/pending_windows.h"

namespace fixtally {

// Not built yet: each returns without effect (see the header).

void open_expense_record_window(RecordWindowMode) {}
void open_repair_record_window(RecordWindowMode) {}
void open_stockin_record_window(RecordWindowMode) {}
void open_withdrawal_record_window(RecordWindowMode) {}
void open_contact_record_window(RecordWindowMode) {}
void open_employee_record_window(RecordWindowMode) {}

void open_stock_edit_window() {}
void open_profit_statistics_window() {}

void open_expense_query_window() {}
void open_repair_query_window() {}
void open_stockin_query_window() {}
void open_withdrawal_query_window() {}
void open_stock_query_window() {}
void open_contact_query_window() {}
void open_employee_query_window() {}

void delete_expense_record() {}
void delete_repair_record() {}
void delete_stockin_record() {}
void delete_withdrawal_record() {}
void delete_contact_record() {}
void delete_employee_record() {}

void export_expense_list_xls() {}
void export_repair_list_xls() {}
void export_profit_list_xls() {}
void export_stockin_list_xls() {}
void export_withdrawal_list_xls() {}
void export_stock_list_xls() {}
void export_contact_list_xls() {}
void export_employee_list_xls() {}

// show_chart calls this only for the line chart; bar and pie redraw through the list refresh
// instead.
void draw_profit_chart() {}

}  // namespace fixtally
