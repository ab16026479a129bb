/*
 * Drives the module switch. A fixed table gives, for each tab page, the status text, the enabled
 * state and caption of the five operation buttons, the enabled state of the seven edit entries,
 * and whether the period combo shows. switch_module shows the page, checks the matching toolbar
 * button, refills the period combo, applies the table row, sets status part 0 and reloads the
 * list.
 */
#include "core/module_switch.h"

#include "core/globals.h"
#include "core/list_loaders.h"
#include "core/main_window.h"
#include "core/month_profit.h"
#include "platform/clock.h"
#include "ui_main_window.h"

#include <QSignalBlocker>
#include <array>

namespace fixtally {

namespace {

// The size of module_states, so the table must have one row per module; switch_module rejects
// numbers at or above it.
constexpr int module_count = 9;

// Usable states of the module table: `admin` is usable for group 1 (管理员) only.
enum Usable : char { off, on, admin };

// One row per module, indexed by its Module value; each array position lines up with the button or
// entry named in the comment above it.
struct ModuleState {
    const char* status;
    // 销售记录添加, 销售记录修改, 销售记录删除, 销售查询, 销售记录EXCEL
    std::array<Usable, 5> buttons;
    std::array<const char*, 5> captions;
    // "打印...", "添加(&C)...", "删除(&D)...", "修改(&V)...", "查询(&F)...",
    // "导出EXCEL表(&W)...", "打印凭条(&P)..."
    std::array<Usable, 7> entries;
    bool period_shown;
};

constexpr std::array<const char*, 5> plain_captions = {"添加...", "修改...", "删除...", "查询...",
                                                       "导出EXCEL表..."};

// Row t belongs to tab page t. In row 2 (盈利情况) only the 修改 button, captioned 统计..., works (for
// group 1 only), plus export. In row 5 (库存) only group 1 may use the 修改 button and the 修改 entry.
// Only row 1 enables 打印凭条.
constexpr std::array<ModuleState, module_count> module_states = {{
    {"当前操作项目：日常开支",
     {on, on, on, on, on},
     plain_captions,
     {on, on, on, on, on, on, off},
     true},
    {"当前操作项目：维修记录",
     {on, on, on, on, on},
     plain_captions,
     {on, on, on, on, on, on, on},
     true},
    {"当前操作项目：盈利情况",
     {off, admin, off, off, on},
     {"添加...", "统计...", "删除...", "查询...", "导出EXCEL表..."},
     {on, off, off, off, off, on, off},
     true},
    {"当前操作项目：配件入库",
     {on, on, on, on, on},
     plain_captions,
     {on, on, on, on, on, on, off},
     true},
    {"当前操作项目：配件领取",
     {on, on, on, on, on},
     plain_captions,
     {on, on, on, on, on, on, off},
     true},
    {"当前操作项目：配件库存",
     {off, admin, off, on, on},
     plain_captions,
     {on, off, off, admin, on, on, off},
     false},
    {"当前操作项目：通迅录",
     {on, on, on, on, on},
     plain_captions,
     {on, on, on, on, on, on, off},
     false},
    {"当前操作项目：图表分析",
     {off, on, on, off, off},
     {"柱状图...", "饼形图...", "曲线图...", "待用...", "待用..."},
     {off, off, off, off, off, off, off},
     true},
    {"当前操作项目：员工信息",
     {on, on, on, on, on},
     plain_captions,
     {on, on, on, on, on, on, off},
     false},
}};

bool usable(Usable state)
{
    // admin is usable only while current_user_rights is exactly 1; any other rights value disables
    // it.
    return state == on || (state == admin && current_user_rights == 1);
}

// Modules whose period combo carries "今天".
bool offers_today(int module)
{
    return module == module_expense || module == module_repair || module == module_stockin ||
           module == module_withdrawal || module == module_contact || module == module_employee;
}

void mark_toolbar_button(MainWindow& window, int module)
{
    // Module t sits at toolbar place 2t+1; its button is checked and every other module's button
    // is unchecked.
    for (int t = 0; t < module_count; ++t) {
        if (QAction* button = window.toolbar_button(2 * t + 1))
            button->setChecked(t == module);
    }
}

void set_operation_buttons(Ui::MainWindow& ui, const ModuleState& state)
{
    const std::array<QPushButton*, 5> buttons = {ui.销售记录添加, ui.销售记录修改, ui.销售记录删除,
                                                 ui.销售查询, ui.销售记录EXCEL};
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        buttons[i]->setEnabled(usable(state.buttons[i]));
        buttons[i]->setText(QString::fromUtf8(state.captions[i]));
    }
}

void set_edit_entries(Ui::MainWindow& ui, const ModuleState& state)
{
    const std::array<QAction*, 7> entries = {ui.action_print,          ui.action_edit_add,
                                             ui.action_edit_delete,    ui.action_edit_modify,
                                             ui.action_edit_query,     ui.action_edit_export,
                                             ui.action_edit_print_slip};
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i]->setEnabled(usable(state.entries[i]));
}

void show_period_combo(Ui::MainWindow& ui, bool shown)
{
    ui.销售记录组合框->setVisible(shown);
    ui.标签2->setVisible(shown);
}

}  // namespace

int current_module()
{
    MainWindow* window = main_window();
    return window ? window->ui->高级选择夹1->currentIndex() : -1;
}

void switch_module(int module)
{
    MainWindow* window = main_window();
    if (!window || module < 0 || module >= module_count)
        return;
    Ui::MainWindow& ui = *window->ui;
    const ModuleState& state = module_states[std::size_t(module)];

    // The page is shown first, so current_module() already returns the new module when
    // fill_period_combo decides whether to offer 今天.
    window->show_module_page(module);
    mark_toolbar_button(*window, module);
    fill_period_combo();
    set_operation_buttons(ui, state);
    set_edit_entries(ui, state);
    show_period_combo(ui, state.period_shown);
    // The chart page always opens on the bar chart: the pie and line charts are hidden and
    // record_window_mode is set to 柱状图.
    if (module == module_chart) {
        ui.图表柱状图控件->show();
        ui.图表分析饼形图控件->hide();
        ui.图表分析曲线图->hide();
        show_period_combo(ui, true);
        record_window_mode = QStringLiteral("柱状图");
    }
    window->set_status_part(0, QString::fromUtf8(state.status));
    refresh_current_module_list();
}

void fill_period_combo()
{
    MainWindow* window = main_window();
    if (!window)
        return;
    QComboBox* combo = window->ui->销售记录组合框;
    // The fill itself loads nothing: the callers refresh the list once it is done.
    const QSignalBlocker quiet(combo);
    combo->clear();
    combo->addItem(QStringLiteral("全年"));
    for (int month = 1; month <= 12; ++month) combo->addItem(month_key(month));
    // Index 0 is 全年 and index m is month m, so today's month number selects its own item: in
    // April, index 4 is month_key(4).
    combo->setCurrentIndex(platform::today().month());
    // 今天 is appended last, as index 13, only for the modules listed in offers_today.
    if (offers_today(current_module()))
        combo->addItem(QStringLiteral("今天"));
}

void main_toolbar_button_clicked(int place)
{
    // Place 5 gives module 2 and place 4 is a separator. Place 19 gives 9, which is out of range.
    // A negative place leaves a remainder of -1 or 0, so it is ignored.
    if (place % 2 == 1 && place / 2 < module_count)
        switch_module(place / 2);
}

}  // namespace fixtally
