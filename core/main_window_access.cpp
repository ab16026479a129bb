/*
 * Thin accessors that look up the live main window on each call and read or change its ledger
 * connection, shared recordset, current module list, summary label, period combo and tab page.
 * Most of them return an empty text, -1 or nullptr when no main window is open. ledger_connection
 * and shared_recordset return references, so they expect an open main window.
 */
#include "core/main_window_access.h"

#include "core/main_window.h"
#include "core/module_switch.h"
#include "ui_main_window.h"

#include <QComboBox>
#include <QLabel>

namespace fixtally {

platform::Connection& ledger_connection()
{
    return main_window()->店铺数据库连接;
}

platform::Recordset& shared_recordset()
{
    return main_window()->店铺记录集;
}

platform::ReportListView* current_module_list()
{
    MainWindow* window = main_window();
    return window ? window->module_list(current_module()) : nullptr;
}

int current_list_selected_row()
{
    const platform::ReportListView* list = current_module_list();
    return list ? list->current_row() : -1;
}

QString current_list_selected_cell(int column)
{
    const int row = current_list_selected_row();
    // A row of 0 or more can only come from a list that was found, so looking the list up again
    // here gives that same list.
    return row < 0 ? QString() : current_module_list()->list_model()->cell(row, column);
}

QString summary_line_text()
{
    MainWindow* window = main_window();
    return window ? window->ui->销售记录标签->text() : QString();
}

void set_summary_line_text(const QString& text)
{
    if (MainWindow* window = main_window())
        window->ui->销售记录标签->setText(text);
}

int selected_period()
{
    MainWindow* window = main_window();
    return window ? window->ui->销售记录组合框->currentIndex() : -1;
}

QString selected_period_text()
{
    MainWindow* window = main_window();
    return window ? window->ui->销售记录组合框->currentText() : QString();
}

void show_module_page(int module)
{
    // Only the tab index changes here, unlike switch_module; a negative module is ignored.
    if (MainWindow* window = main_window(); window && module >= 0)
        window->ui->高级选择夹1->setCurrentIndex(module);
}

}  // namespace fixtally
