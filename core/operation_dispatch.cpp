/*
 * Routes the main window's add, modify, delete, query and export operations to the routine for the
 * current module. Each operation first needs the main window, then takes the module from
 * usable_current_module, so a module the signed-in group may not use becomes -1. Add and modify
 * look the module up in record_modules and set record_window_mode before opening a record window.
 * Delete, query and export index a nine-slot routine table by module number. The chart module
 * reuses the add, modify and delete buttons to switch between the bar, pie and line charts.
 */
#include "core/operation_dispatch.h"

#include "core/globals.h"
#include "core/group_rights.h"
#include "core/list_loaders.h"
#include "core/main_window.h"
#include "core/module_switch.h"
#include "core/window_openers.h"
#include "platform/message_box.h"
#include "platform/report_list.h"
#include "ui_main_window.h"

#include <QMenu>
#include <array>

namespace fixtally {

namespace {

// The modules whose records are added and changed in a record window of their own.
struct RecordModule {
    int module;
    void (*open_window)(RecordWindowMode);
    const char* no_selection_message;
};

const std::array<RecordModule, 6> record_modules = {{
    {module_expense, open_expense_record_window, "请先选择修改开支记录！"},
    {module_repair, open_repair_record_window, "请先选择修改维修记录！"},
    {module_stockin, open_stockin_record_window, "请先选择修改配件入库记录！"},
    {module_withdrawal, open_withdrawal_record_window, "请先选择修改配件领取记录！"},
    {module_contact, open_contact_record_window, "请先选择要修改通讯记录！"},
    {module_employee, open_employee_record_window, "请先选择修改员工信息记录！"},
}};

// Returns nullptr for any module not in the table, so callers fall through to their
// module-specific branches.
const RecordModule* record_module(int module)
{
    for (const RecordModule& record : record_modules) {
        if (record.module == module)
            return &record;
    }
    return nullptr;
}

// False (after the check message) when `list` has no selected row.
bool has_selection(platform::ReportListView* list, const char* message)
{
    // A current row of -1 means nothing is selected; any other value, including 0, counts as a
    // selection.
    if (list->current_row() != -1)
        return true;
    platform::message_box(main_window(), QString::fromUtf8(message), QStringLiteral("提示..."),
                          platform::MB_ICONINFORMATION | platform::MB_OK);
    return false;
}

// The module the operations act on: the current one when the signed-in group may use it, else
// -1, so that an operation reaches nothing a group may not use, whatever showed the page.
int usable_current_module()
{
    // A -1 result fails run_for_current_module's range check, so no table routine runs.
    return group_may_use_current_module() ? current_module() : -1;
}

enum class Chart { bar, pie, line };

// The chart module's three buttons switch the chart on show; the button of the chart on show
// is the unusable one, and the line chart (always the whole working year) hides the period.
void show_chart(Chart chart)
{
    Ui::MainWindow& ui = *main_window()->ui;
    ui.图表柱状图控件->setVisible(chart == Chart::bar);
    ui.图表分析饼形图控件->setVisible(chart == Chart::pie);
    ui.图表分析曲线图->setVisible(chart == Chart::line);
    // Only the button for the chart on show is disabled. Bar disables 添加, pie disables 修改 and line
    // disables 删除, which matches the chart branches of operation_add, operation_modify and
    // operation_delete.
    ui.销售记录添加->setEnabled(chart != Chart::bar);
    ui.销售记录修改->setEnabled(chart != Chart::pie);
    ui.销售记录删除->setEnabled(chart != Chart::line);
    // Query and export stay off whatever chart is shown.
    ui.销售查询->setEnabled(false);
    ui.销售记录EXCEL->setEnabled(false);
    ui.销售记录组合框->setVisible(chart != Chart::line);
    ui.标签2->setVisible(chart != Chart::line);
    // record_window_mode is set before drawing so the drawing step can tell which chart to
    // produce. Bar and pie redraw through the current module's list refresh; the line chart is
    // drawn directly.
    switch (chart) {
        case Chart::bar:
            record_window_mode = QStringLiteral("柱状图");
            refresh_current_module_list();
            break;
        case Chart::pie:
            record_window_mode = QStringLiteral("饼形图");
            refresh_current_module_list();
            break;
        case Chart::line:
            record_window_mode = QStringLiteral("曲线图");
            draw_profit_chart();
            break;
    }
}

}  // namespace

void operation_add()
{
    if (!main_window())
        return;
    // The table is searched before the chart check, so a module found in the table opens a record
    // window and never reaches the chart branch.
    const int module = usable_current_module();
    if (const RecordModule* record = record_module(module)) {
        // The global mode string is set before the opener runs, and the opener also gets the same
        // choice as RecordWindowMode::add.
        record_window_mode = QStringLiteral("添加按钮");
        record->open_window(RecordWindowMode::add);
    } else if (module == module_chart) {
        show_chart(Chart::bar);
    }
}

void operation_modify()
{
    MainWindow* window = main_window();
    if (!window)
        return;
    const int module = usable_current_module();
    if (const RecordModule* record = record_module(module)) {
        // Checks the selection in that module's own list; with no row it shows the module's
        // message and opens nothing.
        if (!has_selection(window->module_list(record->module), record->no_selection_message))
            return;
        record_window_mode = QStringLiteral("修改按钮");
        record->open_window(RecordWindowMode::modify);
    } else if (module == module_profit) {
        open_profit_statistics_window();
    } else if (module == module_stock) {
        // Stock has no record window, so its edit window opens only when 配件库存列表 has a selected
        // row.
        if (has_selection(window->ui->配件库存列表, "请先选择修改配件库存记录！"))
            open_stock_edit_window();
    } else if (module == module_chart) {
        show_chart(Chart::pie);
    }
}

namespace {

// One routine per module (tab 0-8), nullptr where the operation does nothing there.
using ModuleRoutines = std::array<void (*)(), 9>;

void run_for_current_module(const ModuleRoutines& routines)
{
    if (!main_window())
        return;
    const int module = usable_current_module();
    // For example, in deletes, module 7 runs the line-chart lambda, module 2 holds nullptr and
    // does nothing, and -1 or 9 fail the bounds test.
    if (module >= 0 && module < int(routines.size()) && routines[std::size_t(module)])
        routines[std::size_t(module)]();
}

}  // namespace

void operation_delete()
{
    // Indexed by module number. Slot 7 switches to the line chart instead of deleting, and slots 2
    // and 5 do nothing. The capture-less lambda converts to a plain function pointer.
    static const ModuleRoutines deletes = {delete_expense_record,
                                           delete_repair_record,
                                           nullptr,
                                           delete_stockin_record,
                                           delete_withdrawal_record,
                                           nullptr,
                                           delete_contact_record,
                                           [] { show_chart(Chart::line); },
                                           delete_employee_record};
    run_for_current_module(deletes);
}

void operation_query()
{
    static const ModuleRoutines query_windows = {open_expense_query_window,
                                                 open_repair_query_window,
                                                 nullptr,
                                                 open_stockin_query_window,
                                                 open_withdrawal_query_window,
                                                 open_stock_query_window,
                                                 open_contact_query_window,
                                                 nullptr,
                                                 open_employee_query_window};
    run_for_current_module(query_windows);
}

void operation_export()
{
    static const ModuleRoutines exports = {export_expense_list_xls,    export_repair_list_xls,
                                           export_profit_list_xls,     export_stockin_list_xls,
                                           export_withdrawal_list_xls, export_stock_list_xls,
                                           export_contact_list_xls,    nullptr,
                                           export_employee_list_xls};
    run_for_current_module(exports);
}

void main_list_double_clicked(int module)
{
    // The profit list has no double-click action; the stock list opens its edit window for
    // 管理员 only.
    if (record_module(module) || (module == module_stock && current_user_rights == 1))
        operation_modify();
}

void main_list_right_clicked(int module, const QPoint& global_position)
{
    MainWindow* window = main_window();
    // Rights are checked for the clicked module itself. The 编辑 menu then pops up only for
    // record-window modules and the stock list.
    if (!window || !group_may_use_module(module))
        return;
    if (record_module(module) || module == module_stock)
        window->ui->菜单_编辑->popup(global_position);
}

}  // namespace fixtally
