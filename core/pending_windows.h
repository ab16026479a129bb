#pragma once

namespace fixtally {

// The windows and routines that the main window's operations reach but that are not built
// yet. Each is a named place the operation dispatch already calls; for now every one of them
// returns at once without opening, deleting, exporting or drawing anything. When a window or
// routine gets built, its function moves out of this file into its own.

// Whether a record window opens to add a new record or to change the selected one. The
// dispatch has already set `record_window_mode` ("添加按钮" / "修改按钮") before it calls an
// opener. The opener itself, once built, puts the window's own pair of buttons in that state
// before it runs the modal loop: add shows and enables the add button and hides and disables
// the modify button; modify does the reverse.
enum class RecordWindowMode { add, modify };

// Record windows, opened modally; they refresh the main list themselves.
void open_expense_record_window(RecordWindowMode mode);
void open_repair_record_window(RecordWindowMode mode);
void open_stockin_record_window(RecordWindowMode mode);
void open_withdrawal_record_window(RecordWindowMode mode);
void open_contact_record_window(RecordWindowMode mode);
void open_employee_record_window(RecordWindowMode mode);

// The stock edit window for the selected row of the stock list.
void open_stock_edit_window();
// The profit statistics window ("统计..." on the profit module).
void open_profit_statistics_window();

// Query windows, opened modally; they fill the module's list through its loader.
void open_expense_query_window();
void open_repair_query_window();
void open_stockin_query_window();
void open_withdrawal_query_window();
void open_stock_query_window();
void open_contact_query_window();
void open_employee_query_window();

// Deletes of the selected row: each checks the selection itself, deletes without asking,
// refreshes the list and reports.
void delete_expense_record();
void delete_repair_record();
void delete_stockin_record();
void delete_withdrawal_record();
void delete_contact_record();
void delete_employee_record();

// Excel exports of the list as it is shown.
void export_expense_list_xls();
void export_repair_list_xls();
void export_profit_list_xls();
void export_stockin_list_xls();
void export_withdrawal_list_xls();
void export_stock_list_xls();
void export_contact_list_xls();
void export_employee_list_xls();

// Draws the chart kind held in `record_window_mode` ("柱状图", "饼形图", "曲线图") on the chart
// tab: the bar and pie charts from the four month amounts, the line chart from the working
// year's twelve month rows. It also writes the chart's summary line.
void draw_profit_chart();

}  // namespace fixtally
