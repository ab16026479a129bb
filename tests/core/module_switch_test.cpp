/*
 * Drives the main window's module switch and checks the whole frame it sets up: the tab, the
 * pressed toolbar button, the captions and usable states of the five buttons, the edit menu
 * entries, the period combo's items, selection and visibility, and the first status bar part. One
 * parameterised table holds the expected frame for each module as group 1 sees it. A second table
 * covers what changes with the user group. Plain tests cover the chart module, the toolbar places
 * and refilling the period combo. Each test opens the window through the fixture before it
 * switches, and the expected month selection relies on the fixture's today falling in March.
 */
#include "core/module_switch.h"
#include "core/globals.h"
#include "core/main_window.h"
#include "support/main_window_fixture.h"
#include "ui_main_window.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QtCharts/QChartView>
#include <array>

namespace fixtally {
namespace {


// Collects every item text in order, so a whole combo can be compared with one expected list. An
// empty combo gives an empty list.
QStringList combo_items(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    return items;
}

// Builds the period combo's expected items: 全年 first, then the twelve months. Index 0 is therefore
// 全年 and index 3 is March, and for "2012" the second item is 2012年1月.
QStringList month_items(const QString& year)
{
    QStringList items{QStringLiteral("全年")};
    for (int month = 1; month <= 12; ++month)
        items << year + QStringLiteral("年") + QString::number(month) + QStringLiteral("月");
    return items;
}

// Maps a module number to its menu action. The module must lie in 0..8, since the array is indexed
// without a check.
QAction* module_entry(Ui::MainWindow& ui, int module)
{
    const std::array<QAction*, 9> entries = {
        ui.action_module_0, ui.action_module_1, ui.action_module_2,
        ui.action_module_3, ui.action_module_4, ui.action_module_5,
        ui.action_module_6, ui.action_module_7, ui.action_module_8};
    return entries[std::size_t(module)];
}

// ---- The frame's state per module, as group 1 (管理员) sees it ----

struct ModuleCase {
    // Module number, which is also the expected tab index and the expected current_module() value.
    int module;
    QString status;
    QStringList captions;  // 添加, 修改, 删除, 查询, 导出 buttons
    // One state per caption, in the same order.
    QList<bool> buttons;   // their usable states
    // "打印...", "添加(&C)...", "删除(&D)...", "修改(&V)...", "查询(&F)...", "导出EXCEL表(&W)...",
    // "打印凭条(&P)..."
    QList<bool> entries;
    // Expected visibility of both the period combo and its label 标签2.
    bool period_shown;
    // Whether the period combo ends with a 今天 item after the twelve months.
    bool has_today;
};

// gtest calls this to print a failing parameter, so a failure names the module instead of dumping
// the struct's bytes.
void PrintTo(const ModuleCase& c, std::ostream* out)
{
    *out << "module " << c.module;
}

// Captions shared by every module that uses the plain record buttons.
const QStringList plain = {"添加...", "修改...", "删除...", "查询...", "导出EXCEL表..."};
const QList<bool> all5 = {true, true, true, true, true};
// Every edit menu entry is usable except the last, 打印凭条. Only module 1 also enables that one.
const QList<bool> edit_without_slip = {true, true, true, true, true, true, false};

class ModuleStateTest : public test::MainWindowFixture,
                        public ::testing::WithParamInterface<ModuleCase> {};

TEST_P(ModuleStateTest, MenuEntrySetsTheWholeFrame)
{
    const ModuleCase& c = GetParam();
    MainWindow* window = open();
    ASSERT_TRUE(window);
    Ui::MainWindow& ui = *window->ui;
    // The user picked another period first: the switch goes back to the current month.
    ui.销售记录组合框->setCurrentIndex(0);

    // Triggering the menu action runs the same path as a user's menu click. Because 全年 was picked
    // just before, the final index check proves that the switch reselects the month.
    module_entry(ui, c.module)->trigger();

    EXPECT_EQ(ui.高级选择夹1->currentIndex(), c.module);
    EXPECT_EQ(current_module(), c.module);
    // Module t owns toolbar place 2t+1, so module 5 sits at place 11. Only the switched module's
    // button may be checked.
    for (int t = 0; t < 9; ++t)
        EXPECT_EQ(window->toolbar_button(2 * t + 1)->isChecked(), t == c.module) << "button " << t;

    const std::array<QPushButton*, 5> buttons = {ui.销售记录添加, ui.销售记录修改, ui.销售记录删除,
                                                 ui.销售查询, ui.销售记录EXCEL};
    // Buttons are compared by position, in the order of ModuleCase::captions.
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        EXPECT_EQ(buttons[i]->text(), c.captions[qsizetype(i)]) << "button " << i;
        EXPECT_EQ(buttons[i]->isEnabled(), c.buttons[qsizetype(i)]) << "button " << i;
    }
    const std::array<QAction*, 7> entries = {ui.action_print,          ui.action_edit_add,
                                             ui.action_edit_delete,    ui.action_edit_modify,
                                             ui.action_edit_query,     ui.action_edit_export,
                                             ui.action_edit_print_slip};
    for (std::size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(entries[i]->isEnabled(), c.entries[qsizetype(i)])
            << entries[i]->text().toStdString();

    EXPECT_EQ(ui.销售记录组合框->isVisible(), c.period_shown);
    EXPECT_EQ(ui.标签2->isVisible(), c.period_shown);
    // Items for working year 2012. Modules with has_today also end in 今天.
    QStringList items = month_items(QStringLiteral("2012"));
    if (c.has_today)
        items << QStringLiteral("今天");
    EXPECT_EQ(combo_items(ui.销售记录组合框), items);
    EXPECT_EQ(ui.销售记录组合框->currentIndex(), 3);  // March, today's month
    EXPECT_EQ(window->status_part(0), c.status);
}

// Modules 2, 5 and 7 differ from the plain frame. Profit turns 修改 into 统计. Stock hides the period
// combo and leaves 添加 and 删除 unusable. The chart module relabels the buttons as chart choices and
// turns every edit entry off. Modules 6 and 8 hide the period combo but keep the plain buttons.
INSTANTIATE_TEST_SUITE_P(
    AllModules, ModuleStateTest,
    ::testing::Values(
        ModuleCase{0, "当前操作项目：日常开支", plain, all5, edit_without_slip, true, true},
        ModuleCase{1,
                   "当前操作项目：维修记录",
                   plain,
                   all5,
                   {true, true, true, true, true, true, true},
                   true,
                   true},
        ModuleCase{2,
                   "当前操作项目：盈利情况",
                   {"添加...", "统计...", "删除...", "查询...", "导出EXCEL表..."},
                   {false, true, false, false, true},
                   {true, false, false, false, false, true, false},
                   true,
                   false},
        ModuleCase{3, "当前操作项目：配件入库", plain, all5, edit_without_slip, true, true},
        ModuleCase{4, "当前操作项目：配件领取", plain, all5, edit_without_slip, true, true},
        ModuleCase{5,
                   "当前操作项目：配件库存",
                   plain,
                   {false, true, false, true, true},
                   {true, false, false, true, true, true, false},
                   false,
                   false},
        ModuleCase{6, "当前操作项目：通迅录", plain, all5, edit_without_slip, false, true},
        ModuleCase{7,
                   "当前操作项目：图表分析",
                   {"柱状图...", "饼形图...", "曲线图...", "待用...", "待用..."},
                   {false, true, true, false, false},
                   {false, false, false, false, false, false, false},
                   true,
                   false},
        ModuleCase{8, "当前操作项目：员工信息", plain, all5, edit_without_slip, false, true}));

// ---- What depends on the user group ----

struct GroupCase {
    // User group passed to the fixture. Group 1 is 管理员.
    int rights;
    int module;
    // Expected states of the 修改 button and the 修改 menu entry after the switch.
    bool modify_button;
    bool modify_entry;
};

class ModuleGroupTest : public test::MainWindowFixture,
                        public ::testing::WithParamInterface<GroupCase> {};

TEST_P(ModuleGroupTest, StatisticsAndStockEditAreForAdministratorsOnly)
{
    const GroupCase& c = GetParam();
    // Only the rights differ from the default setup, so every case starts from the same data.
    MainWindow* window = open({.rights = c.rights});
    ASSERT_TRUE(window);
    switch_module(c.module);
    EXPECT_EQ(window->ui->销售记录修改->isEnabled(), c.modify_button);
    EXPECT_EQ(window->ui->action_edit_modify->isEnabled(), c.modify_entry);
    // 添加 and 删除 stay unusable for everyone on these modules.
    EXPECT_FALSE(window->ui->销售记录添加->isEnabled());
    EXPECT_FALSE(window->ui->销售记录删除->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Groups, ModuleGroupTest,
    ::testing::Values(GroupCase{1, 2, true, false}, GroupCase{2, 2, false, false},
                      GroupCase{4, 2, false, false}, GroupCase{1, 5, true, true},
                      GroupCase{2, 5, false, false}, GroupCase{3, 5, false, false}));

// ---- Charts, toolbar and period combo ----

class ModuleSwitchTest : public test::MainWindowFixture {};

TEST_F(ModuleSwitchTest, ChartModuleShowsTheBarChartAndSetsItsMode)
{
    MainWindow* window = open();
    ASSERT_TRUE(window);
    Ui::MainWindow& ui = *window->ui;
    // Preset to another mode, so the chart module's switch to 柱状图 shows up as a change.
    record_window_mode = QStringLiteral("添加按钮");
    // Coming from a module that hides the period combo, the chart module shows it again.
    switch_module(module_stock);
    ASSERT_FALSE(ui.销售记录组合框->isVisible());

    ui.action_module_7->trigger();

    // After the switch only the bar chart is shown; the pie and line charts stay hidden.
    EXPECT_TRUE(ui.图表柱状图控件->isVisible());
    EXPECT_FALSE(ui.图表分析饼形图控件->isVisible());
    EXPECT_FALSE(ui.图表分析曲线图->isVisible());
    EXPECT_TRUE(ui.销售记录组合框->isVisible());
    EXPECT_TRUE(ui.标签2->isVisible());
    EXPECT_EQ(record_window_mode, QStringLiteral("柱状图"));
}

TEST_F(ModuleSwitchTest, ToolbarOddPlacesSelectModulesAndOthersDoNothing)
{
    MainWindow* window = open();
    ASSERT_TRUE(window);
    Ui::MainWindow& ui = *window->ui;

    // By the 2t+1 rule, place 11 is module 5, the stock module.
    window->toolbar_button(11)->trigger();
    EXPECT_EQ(current_module(), module_stock);
    EXPECT_EQ(window->status_part(0), QStringLiteral("当前操作项目：配件库存"));

    // Clicking the pressed button again keeps it pressed.
    window->toolbar_button(11)->trigger();
    EXPECT_TRUE(window->toolbar_button(11)->isChecked());

    // Even places, places 18 and 19 past the last odd place 17, and -1 have no button. Calling the
    // click handler with them directly must leave the module and the status text as they were.
    for (const int place : {0, 4, 18, 19, -1}) {
        EXPECT_EQ(window->toolbar_button(place), nullptr);
        main_toolbar_button_clicked(place);
        EXPECT_EQ(current_module(), module_stock) << "place " << place;
        EXPECT_EQ(window->status_part(0), QStringLiteral("当前操作项目：配件库存"));
    }

    // Place 17 is the last module, 8. The click presses its button and releases place 11.
    main_toolbar_button_clicked(17);
    EXPECT_EQ(current_module(), module_employee);
    EXPECT_TRUE(window->toolbar_button(17)->isChecked());
    EXPECT_FALSE(window->toolbar_button(11)->isChecked());
    EXPECT_EQ(ui.销售记录添加->text(), QStringLiteral("添加..."));
}

TEST_F(ModuleSwitchTest, OtherWorkingYearSelectsTodaysMonthOfThatYear)
{
    // The working year and today's year differ here.
    MainWindow* window = open({.working_year = QStringLiteral("2011"),
                               .now = QDateTime(QDate(2013, 5, 20), QTime(9, 0))});
    ASSERT_TRUE(window);
    QComboBox* combo = window->ui->销售记录组合框;
    EXPECT_EQ(combo_items(combo), month_items(QStringLiteral("2011")) << QStringLiteral("今天"));
    // The month comes from today (May) and the year from the working year, which gives 2011年5月,
    // not 2013年5月.
    EXPECT_EQ(combo->currentText(), QStringLiteral("2011年5月"));
}

TEST_F(ModuleSwitchTest, RefillFollowsANewWorkingYearAndTheCurrentModule)
{
    MainWindow* window = open();
    ASSERT_TRUE(window);
    // Profit is a module without 今天, so the refilled list must drop it.
    switch_module(module_profit);
    working_year = QStringLiteral("2010");
    // Moved off March so that the refill's reselection can be observed.
    window->ui->销售记录组合框->setCurrentIndex(0);

    fill_period_combo();

    EXPECT_EQ(combo_items(window->ui->销售记录组合框), month_items(QStringLiteral("2010")));
    // Index 3 is March again, today's month, now within 2010.
    EXPECT_EQ(window->ui->销售记录组合框->currentIndex(), 3);
}

}  // namespace
}  // namespace fixtally
