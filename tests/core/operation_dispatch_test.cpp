/*
 * Checks how the record operations dispatch by module. 修改 without a selected row shows a hint, 添加
 * and 修改 set record_window_mode for the record window, and the chart buttons switch which chart is
 * visible. Operations with no meaning in a module change nothing, and a right click pops up the
 * edit menu. DispatchTest seeds one record in each of several lists before opening the window.
 * Messages land in script.shown_messages, so each test counts and compares them. Buttons are
 * clicked through QTest so their connected slots run, while some operations are called directly.
 */
#include "core/operation_dispatch.h"
#include "core/globals.h"
#include "core/main_window.h"
#include "core/module_switch.h"
#include "platform/message_box.h"
#include "platform/report_list.h"
#include "support/main_window_fixture.h"
#include "ui_main_window.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QtCharts/QChartView>
#include <array>

namespace fixtally {
namespace {

using test::MainWindowSetup;

// Returns the centre of the row's first cell in viewport coordinates, used as the click point.
QPoint row_centre(platform::ReportListView* list, int row)
{
    return list->visualRect(list->list_model()->index(row, 0)).center();
}

// Clicks the viewport rather than the view, since an item view receives mouse input on its
// viewport.
void click_row(platform::ReportListView* list, int row)
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row_centre(list, row));
}

class DispatchTest : public test::MainWindowFixture {
protected:
    // Opens the window with one record of each list in March 2012 and a part in stock.
    MainWindow* open_filled(const MainWindowSetup& setup = {})
    {
        // All four inserts run even if one fails, because EXPECT_TRUE does not stop the test.
        // HasFailure then turns any failure into a null window.
        prepare(setup);
        const QVariant day = QStringLiteral("2012-03-05");
        EXPECT_TRUE(insert_row(QStringLiteral("日常开支表"), {{QStringLiteral("开支日期"), day},
                                                              {QStringLiteral("开支金额"), 30.0}}));
        EXPECT_TRUE(insert_row(QStringLiteral("维修记录表"),
                               {{QStringLiteral("维修单号"), QStringLiteral("WX1")},
                                {QStringLiteral("维修日期"), day}}));
        EXPECT_TRUE(insert_row(QStringLiteral("配件名称表"),
                               {{QStringLiteral("配件名称"), QStringLiteral("屏幕")}}));
        EXPECT_TRUE(insert_row(QStringLiteral("通讯记录表"),
                               {{QStringLiteral("姓名"), QStringLiteral("张三")}}));
        // The tests afterwards read the fixture's window member rather than this return value.
        return HasFailure() ? nullptr : open_window();
    }

    void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
};

// ---- 修改 without a selected row ----

struct CheckCase {
    int module;
    // Expected hint text for the module.
    QString message;
};

void PrintTo(const CheckCase& c, std::ostream* out)
{
    *out << "module " << c.module;
}

class SelectionCheckTest : public DispatchTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(SelectionCheckTest, ModifyWithoutSelectionOnlyExplains)
{
    ASSERT_TRUE(open_filled());
    switch_module(GetParam().module);
    // Nothing is selected after the switch, and the hint depends on that.
    ASSERT_EQ(window->module_list(GetParam().module)->current_row(), -1);
    // A sentinel mode: if it survives, no record window mode was set.
    record_window_mode = QStringLiteral("柱状图");

    click(window->ui->销售记录修改);

    ASSERT_EQ(script.shown_messages.size(), 1u);
    EXPECT_EQ(script.shown_messages[0].text, GetParam().message);
    EXPECT_EQ(script.shown_messages[0].title, QStringLiteral("提示..."));
    // Information icon with an OK button only.
    EXPECT_EQ(script.shown_messages[0].flags, platform::MB_ICONINFORMATION | platform::MB_OK);
    EXPECT_EQ(record_window_mode, QStringLiteral("柱状图"));

    // The menu entry runs the same check.
    window->ui->action_edit_modify->trigger();
    EXPECT_EQ(script.shown_messages.size(), 2u);
}

// Modules 2 and 7 are not listed. On module 2 the button means 统计, which
// StatisticsNeedsNoSelection covers, and on module 7 it picks a chart.
INSTANTIATE_TEST_SUITE_P(
    Modules, SelectionCheckTest,
    ::testing::Values(CheckCase{module_expense, "请先选择修改开支记录！"},
                      CheckCase{module_repair, "请先选择修改维修记录！"},
                      CheckCase{module_stockin, "请先选择修改配件入库记录！"},
                      CheckCase{module_withdrawal, "请先选择修改配件领取记录！"},
                      CheckCase{module_stock, "请先选择修改配件库存记录！"},
                      CheckCase{module_contact, "请先选择要修改通讯记录！"},
                      CheckCase{module_employee, "请先选择修改员工信息记录！"}));

// ---- Record windows: the mode handed to them ----

TEST_F(DispatchTest, AddAndModifySetTheRecordWindowMode)
{
    ASSERT_TRUE(open_filled());
    Ui::MainWindow& ui = *window->ui;

    click(ui.销售记录添加);
    EXPECT_EQ(record_window_mode, QStringLiteral("添加按钮"));

    // Selecting the expense row first keeps 修改 from showing the hint.
    click_row(ui.日常开支列表, 0);
    ASSERT_EQ(ui.日常开支列表->current_row(), 0);
    click(ui.销售记录修改);
    EXPECT_EQ(record_window_mode, QStringLiteral("修改按钮"));

    // The menu entry sets the same mode as the button.
    ui.action_edit_add->trigger();
    EXPECT_EQ(record_window_mode, QStringLiteral("添加按钮"));

    // A double click on a row is 修改 too.
    QTest::mouseDClick(ui.日常开支列表->viewport(), Qt::LeftButton, {},
                       row_centre(ui.日常开支列表, 0));
    EXPECT_EQ(record_window_mode, QStringLiteral("修改按钮"));
    // No step above showed the hint, since a row was selected each time 修改 ran.
    EXPECT_TRUE(script.shown_messages.empty());
}

TEST_F(DispatchTest, StatisticsNeedsNoSelection)
{
    ASSERT_TRUE(open_filled());
    switch_module(module_profit);
    // If statistics set a record window mode, this preset would change.
    record_window_mode = QStringLiteral("添加按钮");
    click(window->ui->销售记录修改);
    EXPECT_TRUE(script.shown_messages.empty());
    EXPECT_EQ(record_window_mode, QStringLiteral("添加按钮"));
}

// ---- Stock list double click by group ----

struct StockCase {
    // User group. explains says whether the double click on the empty area shows the hint.
    int rights;
    bool explains;
};

class StockDoubleClickTest : public DispatchTest,
                             public ::testing::WithParamInterface<StockCase> {};

TEST_P(StockDoubleClickTest, OnlyAdministratorsReachTheStockEdit)
{
    ASSERT_TRUE(open_filled({.rights = GetParam().rights}));
    switch_module(module_stock);

    // A double click on the empty area below the rows: nothing is selected.
    platform::ReportListView* list = window->ui->配件库存列表;
    // The point lies five row heights below the centre of the only row. The stock list holds one
    // part, so this point falls in empty space.
    const QPoint below_rows = row_centre(list, 0) + QPoint(0, 5 * list->visualRect(list->list_model()->index(0, 0)).height());
    ASSERT_FALSE(list->indexAt(below_rows).isValid());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, below_rows);
    EXPECT_EQ(script.shown_messages.size(), GetParam().explains ? 1u : 0u);
    if (GetParam().explains) {
        EXPECT_EQ(script.shown_messages[0].text, QStringLiteral("请先选择修改配件库存记录！"));
    }

    // A double click on the row selects it: no message for anyone.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row_centre(list, 0));
    EXPECT_EQ(list->current_row(), 0);
    EXPECT_EQ(script.shown_messages.size(), GetParam().explains ? 1u : 0u);
}

// Only group 1 sees the hint, matching ModuleGroupTest, where only group 1 may modify stock. The
// name generator labels the cases group1, group2 and group3.
INSTANTIATE_TEST_SUITE_P(Groups, StockDoubleClickTest,
                         ::testing::Values(StockCase{1, true}, StockCase{2, false},
                                           StockCase{3, false}),
                         [](const auto& info) {
                             return "group" + std::to_string(info.param.rights);
                         });

// ---- Chart buttons ----

struct ChartCase {
    const char* name;
    int button;                   // 0 柱状图, 1 饼形图, 2 曲线图
    std::array<bool, 3> charts;   // bar, pie, line shown
    std::array<bool, 5> buttons;  // the five buttons usable
    bool period_shown;
    QString mode;
    bool reloads;  // the bar and pie charts take the period's amounts, the line chart December's
};

void PrintTo(const ChartCase& c, std::ostream* out)
{
    *out << c.name;
}

class ChartButtonTest : public DispatchTest, public ::testing::WithParamInterface<ChartCase> {};

TEST_P(ChartButtonTest, SwitchesTheChartOnShow)
{
    const ChartCase& c = GetParam();
    ASSERT_TRUE(open_filled());
    Ui::MainWindow& ui = *window->ui;
    const std::array<QPushButton*, 5> buttons = {ui.销售记录添加, ui.销售记录修改, ui.销售记录删除,
                                                 ui.销售查询, ui.销售记录EXCEL};
    ui.action_module_7->trigger();
    // Start from another chart than the one asked for, so every state has to change.
    click(c.button == 2 ? ui.销售记录修改 : ui.销售记录删除);
    // A sentinel total: a reload overwrites it, and a skipped reload would leave -1.
    period_expense_total = -1;

    // On the chart module, 添加, 修改 and 删除 show the bar, pie and line chart respectively.
    click(buttons[std::size_t(c.button)]);

    EXPECT_EQ(ui.图表柱状图控件->isVisible(), c.charts[0]);
    EXPECT_EQ(ui.图表分析饼形图控件->isVisible(), c.charts[1]);
    EXPECT_EQ(ui.图表分析曲线图->isVisible(), c.charts[2]);
    // The button of the chart now shown is disabled and the other two chart buttons are enabled.
    // The last two buttons stay off in every case.
    for (std::size_t i = 0; i < buttons.size(); ++i)
        EXPECT_EQ(buttons[i]->isEnabled(), c.buttons[i]) << "button " << i;
    // Only the line chart hides the period combo and its label.
    EXPECT_EQ(ui.销售记录组合框->isVisible(), c.period_shown);
    EXPECT_EQ(ui.标签2->isVisible(), c.period_shown);
    EXPECT_EQ(record_window_mode, c.mode);
    // March's row was computed at start from the one expense of 30. The line chart reads the
    // twelve months in turn and ends on December, which has no row.
    EXPECT_EQ(period_expense_total, c.reloads ? 30.0 : 0.0);
    EXPECT_TRUE(script.shown_messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Charts, ChartButtonTest,
                         ::testing::Values(ChartCase{"Bar",
                                                     0,
                                                     {true, false, false},
                                                     {false, true, true, false, false},
                                                     true,
                                                     "柱状图",
                                                     true},
                                           ChartCase{"Pie",
                                                     1,
                                                     {false, true, false},
                                                     {true, false, true, false, false},
                                                     true,
                                                     "饼形图",
                                                     true},
                                           ChartCase{"Line",
                                                     2,
                                                     {false, false, true},
                                                     {true, true, false, false, false},
                                                     false,
                                                     "曲线图",
                                                     false}),
                         [](const ::testing::TestParamInfo<ChartCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(DispatchTest, OperationsWithoutAMeaningChangeNothing)
{
    ASSERT_TRUE(open_filled());
    Ui::MainWindow& ui = *window->ui;

    switch_module(module_stock);
    click_row(ui.配件库存列表, 0);
    // On the stock module, delete and add do nothing, so the one part remains.
    operation_delete();
    operation_add();
    EXPECT_EQ(ui.配件库存列表->list_model()->row_count(), 1);

    switch_module(module_chart);
    record_window_mode = QStringLiteral("饼形图");
    // Query and export mean nothing on the chart module: the mode, the chart and the buttons stay
    // as they were.
    operation_query();
    operation_export();
    EXPECT_EQ(record_window_mode, QStringLiteral("饼形图"));
    EXPECT_TRUE(ui.图表柱状图控件->isVisible());
    // With the bar chart shown, 修改, the pie button, stays usable.
    EXPECT_TRUE(ui.销售记录修改->isEnabled());
    EXPECT_TRUE(script.shown_messages.empty());
}

// ---- Right click ----

TEST_F(DispatchTest, RightClickOnARowPopsUpTheEditMenuWithTheModulesStates)
{
    ASSERT_TRUE(open_filled());
    Ui::MainWindow& ui = *window->ui;
    switch_module(module_stock);
    platform::ReportListView* list = ui.配件库存列表;

    const QPoint position = row_centre(list, 0);
    // The event carries both the viewport position and the matching global position, as a real
    // right click would.
    QContextMenuEvent event(QContextMenuEvent::Mouse, position,
                            list->viewport()->mapToGlobal(position));
    QApplication::sendEvent(list->viewport(), &event);

    // For group 1 on the stock module, the popup shows that module's states: 添加 and 删除 off, 修改 on.
    EXPECT_TRUE(ui.菜单_编辑->isVisible());
    EXPECT_FALSE(ui.action_edit_add->isEnabled());
    EXPECT_FALSE(ui.action_edit_delete->isEnabled());
    EXPECT_TRUE(ui.action_edit_modify->isEnabled());
    // Hidden again so the popup does not outlast the test.
    ui.菜单_编辑->hide();
}

TEST_F(DispatchTest, ProfitListHasNoPopUp)
{
    ASSERT_TRUE(open_filled());
    switch_module(module_profit);
    // Called directly with a point. The profit list shows no edit menu.
    main_list_right_clicked(module_profit, QPoint(10, 10));
    EXPECT_FALSE(window->ui->菜单_编辑->isVisible());
}

}  // namespace
}  // namespace fixtally
