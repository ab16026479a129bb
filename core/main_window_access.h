#pragma once
#include <QString>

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
// The period combo's selected item: its index (0 全年, 1-12 a month, 13 今天; -1 without a
// main window) and its text.
int selected_period();
QString selected_period_text();

// Shows page `module` of the main window without the module switch: menus, buttons and the
// summary line stay as they are.
void show_module_page(int module);

}  // namespace fixtally
