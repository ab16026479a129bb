#pragma once
#include <QString>

class QWidget;

namespace platform {
class Connection;
class Recordset;
class ReportListView;
}  // namespace platform

namespace fixtally {

// The few ways other windows reach the main window: the ledger, the current module's list and
// its selection. Record, query, settings and maintenance windows use these, never its `ui`.

// The ledger connection and the one shared recordset of the open main window.
platform::Connection& ledger_connection();
platform::Recordset& shared_recordset();

// The list of the module shown now (nullptr on the chart module or without a main window).
platform::ReportListView* current_module_list();
// The selected row of the current module's list, -1 when none is selected.
int current_list_selected_row();
// The text of a cell of the current module's selected row ("" when nothing is selected).
QString current_list_selected_cell(int column);
// The summary line above the lists.
QString summary_line_text();
void set_summary_line_text(const QString& text);
// Shows page t of the main window without the module switch: menus, buttons and the summary
// line stay as they are.
void show_module_page(int module);
// The period combo's selected item: its index (0 全年, 1-12 a month, 13 今天; -1 without a
// main window) and its text.
int selected_period();
QString selected_period_text();

// The main window as the owner of the windows opened from it (nullptr without one).
QWidget* main_window_owner();

}  // namespace fixtally

// ---- the chart module's three chart units ----

class QChartView;

namespace fixtally {

enum class ProfitChart { bar, pie, line };
// The chart unit of that kind on the chart module; nullptr without a main window.
QChartView* profit_chart_view(ProfitChart chart);

}  // namespace fixtally
