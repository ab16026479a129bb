/*
 * Tests the value-axis ladders on their own, then the bar, pie and line charts that the chart
 * module of the main window draws from the ledger's month rows. The ladder suites pass figures
 * straight to bar_axis_maximum and line_axis_maximum and compare the top each returns.
 * ProfitChartTest writes rows through ProfitFixture before open_window, switches to the chart
 * module, and then either picks a period in the combo or clicks one of the three buttons that show
 * the bar, pie and line charts. Each test then reads titles, axes, bar sets, slices and line
 * points back out of the QChart objects and checks the summary line.
 */
#include "records/profit_charts.h"
#include "core/globals.h"
#include "core/main_window.h"
#include "core/main_window_access.h"
#include "core/module_switch.h"
#include "support/profit_fixture.h"
#include "ui_main_window.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QValueAxis>
#include <utility>

namespace fixtally {
namespace {

// ---- the value-axis ladders ----

struct LadderCase {
    // Bar cases go by 0.8 times the sum of expenses and takings. With 0 and 6251 that is 5000.8,
    // just past the 5000 step, so the top is 10000. With 4000 and 3000 it is 5600, also 10000. A
    // loss of -5000 against 3000 sums below zero and takes the lowest step, 1000.
    const char* name;
    double expenses;
    double takings;
    double bar_maximum;
};

// Makes failure output print only the case name instead of the raw bytes of the struct; the other
// PrintTo overloads do the same.
void PrintTo(const LadderCase& c, std::ostream* out)
{
    *out << c.name;
}

class BarLadderTest : public ::testing::TestWithParam<LadderCase> {};

TEST_P(BarLadderTest, TakesTheFirstStepNotBelowEightTenthsOfExpensesAndTakings)
{
    EXPECT_EQ(bar_axis_maximum(GetParam().expenses, GetParam().takings), GetParam().bar_maximum);
}

// Above 1e12 the steps run 5e12, 1e13, 5e13, 5e14. For 1e13 plus 2.5e12, 0.8 times 1.25e13 is
// exactly 1e13, so the top stays 1e13. For 2e13, 0.8 times it is 1.6e13, so the top goes on to
// 5e13.
INSTANTIATE_TEST_SUITE_P(Cases, BarLadderTest,
                         ::testing::Values(LadderCase{"Nothing", 0, 0, 1000},
                                           LadderCase{"Exactly1000", 250, 1000, 1000},
                                           LadderCase{"Takings5500", 0, 5500, 5000},
                                           LadderCase{"Just over 5000", 0, 6251, 10000},
                                           LadderCase{"Expenses4000Takings3000", 4000, 3000, 10000},
                                           LadderCase{"Loss", -5000, 3000, 1000},
                                           LadderCase{"Past1e12", 1e12, 1.5e12, 5e12},
                                           LadderCase{"At1e13", 1e13, 2.5e12, 1e13},
                                           LadderCase{"Past1e13", 2e13, 0, 5e13},
                                           LadderCase{"Past1e14", 2e14, 0, 5e14}),
                         [](const ::testing::TestParamInfo<LadderCase>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // spaces in "Just over 5000" are dropped.
                             std::string name = info.param.name;
                             std::erase(name, ' ');
                             return name;
                         });

// Line cases compare the largest figure itself with the steps, with no 0.8 factor. 10000 stays
// 10000 while 10001 jumps to 50000, and 3000 goes straight to 10000 because this ladder has no
// 5000 step.
struct LineLadderCase {
    const char* name;
    double largest;
    double maximum;
};

void PrintTo(const LineLadderCase& c, std::ostream* out)
{
    *out << c.name;
}

class LineLadderTest : public ::testing::TestWithParam<LineLadderCase> {};

TEST_P(LineLadderTest, HasNoStepOf5000)
{
    EXPECT_EQ(line_axis_maximum(GetParam().largest), GetParam().maximum);
}

// A value a hair above 1000 still takes 1000, so each step allows a small slack before moving on.
INSTANTIATE_TEST_SUITE_P(Cases, LineLadderTest,
                         ::testing::Values(LineLadderCase{"Nothing", 0, 1000},
                                           LineLadderCase{"Of800", 800, 1000},
                                           LineLadderCase{"WithinTheSlack", 1000.00000001, 1000},
                                           LineLadderCase{"Of3000", 3000, 10000},
                                           LineLadderCase{"Of10000", 10000, 10000},
                                           LineLadderCase{"Of10001", 10001, 50000},
                                           LineLadderCase{"Of60000", 60000, 100000},
                                           LineLadderCase{"Past1e12", 1.2e12, 5e12},
                                           LineLadderCase{"Past1e13", 1.2e13, 5e13}),
                         [](const ::testing::TestParamInfo<LineLadderCase>& info) {
                             return info.param.name;
                         });

// ---- the charts on the chart module ----

using Figures = std::vector<std::pair<QString, double>>;

// Fixture for the chart-module tests: choose_period and click drive the window as a user would,
// and the static helpers read axes and figures back out of a chart.
class ProfitChartTest : public test::ProfitFixture {
protected:
    // Two month rows of the working year and one of the year before; the start adds March's
    // row of zeros (today is 15 March 2012).
    void open_with_rows()
    {
        prepare();
        month_row(QStringLiteral("2012年1月"), 10, 100, 5, 90);
        month_row(QStringLiteral("2012年2月"), 20, 200, 6, 180);
        // This row lies outside the working year, so the bars and pie leave it out, but it still
        // sets the line chart's axis.
        month_row(QStringLiteral("2011年5月"), 1000, 2000, 0, 1000);
        // A fatal assertion in a helper returns only from the helper, so a test calling this
        // carries on after a bad setup and reports further failures.
        ASSERT_FALSE(HasFailure());
        ASSERT_TRUE(open_window());
    }

    Ui::MainWindow& ui() { return *window->ui; }
    void choose_period(int index) { ui().销售记录组合框->setCurrentIndex(index); }
    void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    // Returns null unless the chart has exactly one vertical axis and that axis is a QValueAxis,
    // so no axes or two axes both give null.
    static QValueAxis* value_axis(QChart* chart)
    {
        const QList<QAbstractAxis*> axes = chart->axes(Qt::Vertical);
        return axes.size() == 1 ? qobject_cast<QValueAxis*>(axes[0]) : nullptr;
    }
    static QBarCategoryAxis* category_axis(QChart* chart)
    {
        const QList<QAbstractAxis*> axes = chart->axes(Qt::Horizontal);
        return axes.size() == 1 ? qobject_cast<QBarCategoryAxis*>(axes[0]) : nullptr;
    }

    QChart* bar_chart() { return ui().图表柱状图控件->chart(); }
    // Lists every bar set of every series in the chart's order, each label with its value. A set
    // holding anything but exactly one value is reported as -1 so that the comparison fails.
    Figures bars()
    {
        Figures figures;
        for (QAbstractSeries* series : bar_chart()->series())
            for (QBarSet* set : qobject_cast<QBarSeries*>(series)->barSets())
                figures.emplace_back(set->label(), set->count() == 1 ? set->at(0) : -1);
        return figures;
    }
    Figures slices()
    {
        Figures figures;
        for (QAbstractSeries* series : ui().图表分析饼形图控件->chart()->series())
            for (QPieSlice* slice : qobject_cast<QPieSeries*>(series)->slices())
                figures.emplace_back(slice->label(), slice->value());
        return figures;
    }
};

TEST_F(ProfitChartTest, BarChartOfTheYearAndOfAMonth)
{
    open_with_rows();
    // The window opens on the expense module, and the chart module is reached only through
    // switch_module.
    ASSERT_EQ(current_module(), module_expense);

    switch_module(module_chart);
    // The summary belongs to the chart now, not to the expense list shown before.
    EXPECT_EQ(summary_line_text(), QStringLiteral("2012年3月店铺利润图表柱状分析图。"));
    // The starting period is the current month, March 2012, which has its row of zeros.
    EXPECT_EQ(bar_chart()->title(), QStringLiteral("2012年3月盈利柱状图"));
    EXPECT_EQ(category_axis(bar_chart())->categories(), QStringList{QStringLiteral("三月")});

    // Combo index 0 is the whole year and index n is the nth month, as the later choices of 2 for
    // February and 7 for July show.
    choose_period(0);
    EXPECT_EQ(bar_chart()->title(), QStringLiteral("全年盈利柱状图"));
    EXPECT_EQ(summary_line_text(), QStringLiteral("全年店铺利润图表柱状分析图。"));
    // The working year's rows only.
    EXPECT_EQ(bars(),
              (Figures{{"开支金额", 30}, {"维修纯利", 300}, {"配件进货", 11}, {"利润估值", 270}}));
    QBarCategoryAxis* months = category_axis(bar_chart());
    ASSERT_TRUE(months);
    EXPECT_EQ(months->categories(), QStringList{QStringLiteral("全年")});
    EXPECT_EQ(months->titleText(), QStringLiteral("月份"));
    QValueAxis* amounts = value_axis(bar_chart());
    ASSERT_TRUE(amounts);
    EXPECT_EQ(amounts->titleText(), QStringLiteral("元(人民币)"));
    // Expenses 30 plus takings 300 make 330, and 0.8 times that is 264, so the first step, 1000,
    // is the top.
    EXPECT_EQ(amounts->max(), 1000.0);
    EXPECT_EQ(amounts->min(), 0.0);
    // Each bar shows its value.
    auto* series = qobject_cast<QBarSeries*>(bar_chart()->series().at(0));
    EXPECT_TRUE(series->isLabelsVisible());
    EXPECT_EQ(series->labelsFormat(), QStringLiteral("@value"));

    choose_period(2);
    EXPECT_EQ(bar_chart()->title(), QStringLiteral("2012年2月盈利柱状图"));
    EXPECT_EQ(summary_line_text(), QStringLiteral("2012年2月店铺利润图表柱状分析图。"));
    EXPECT_EQ(category_axis(bar_chart())->categories(), QStringList{QStringLiteral("二月")});
    EXPECT_EQ(bars(),
              (Figures{{"开支金额", 20}, {"维修纯利", 200}, {"配件进货", 6}, {"利润估值", 180}}));

    // A month without a row draws four zeros.
    choose_period(7);
    EXPECT_EQ(bars(),
              (Figures{{"开支金额", 0}, {"维修纯利", 0}, {"配件进货", 0}, {"利润估值", 0}}));
}

TEST_F(ProfitChartTest, TheFourFiguresHaveFourColours)
{
    open_with_rows();
    switch_module(module_chart);
    QSet<QRgb> colours;
    for (QBarSet* set : qobject_cast<QBarSeries*>(bar_chart()->series().at(0))->barSets())
        colours << set->color().rgb();
    // Collecting the colours in a set keeps one of each, so a size of four means no two bar sets
    // share a colour.
    EXPECT_EQ(colours.size(), 4);
    EXPECT_TRUE(bar_chart()->legend()->isVisible());
}

TEST_F(ProfitChartTest, ALossShowsBelowZeroOnTheBarsAndIsLeftOutOfThePie)
{
    prepare();
    month_row(QStringLiteral("2012年4月"), 4000, 3000, 500, -1000);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(open_window());
    switch_module(module_chart);
    choose_period(4);

    EXPECT_EQ(
        bars(),
        (Figures{{"开支金额", 4000}, {"维修纯利", 3000}, {"配件进货", 500}, {"利润估值", -1000}}));
    QValueAxis* amounts = value_axis(bar_chart());
    // 4000 plus 3000 make 7000, and 0.8 times that is 5600, past 5000, so the top is 10000. The
    // bottom follows the loss down to exactly -1000.
    EXPECT_EQ(amounts->max(), 10000.0);
    EXPECT_EQ(amounts->min(), -1000.0);

    click(ui().销售记录修改);  // 饼形图
    EXPECT_TRUE(ui().图表分析饼形图控件->isVisible());
    EXPECT_EQ(ui().图表分析饼形图控件->chart()->title(), QStringLiteral("2012年4月盈利饼形图"));
    // Only three slices: the negative estimate gets no slice, and the summary line says so
    // instead.
    EXPECT_EQ(slices(), (Figures{{"开支金额 4000元(人民币)", 4000},
                                 {"维修纯利 3000元(人民币)", 3000},
                                 {"配件进货 500元(人民币)", 500}}));
    EXPECT_EQ(
        summary_line_text(),
        QStringLiteral("2012年4月店铺利润图表饼形分析图。利润估值-1000元为负数，饼形图未画出。"));
}

TEST_F(ProfitChartTest, PieChartOfTheYear)
{
    open_with_rows();
    switch_module(module_chart);
    choose_period(0);

    click(ui().销售记录修改);

    EXPECT_EQ(ui().图表分析饼形图控件->chart()->title(), QStringLiteral("全年盈利饼形图"));
    EXPECT_EQ(summary_line_text(), QStringLiteral("全年店铺利润图表饼形分析图。"));
    // Each slice names its figure and amount in the chart's unit.
    EXPECT_EQ(slices(), (Figures{{"开支金额 30元(人民币)", 30},
                                 {"维修纯利 300元(人民币)", 300},
                                 {"配件进货 11元(人民币)", 11},
                                 {"利润估值 270元(人民币)", 270}}));
    // A pie has no axes, so none of the bar chart's axes may be left on it.
    EXPECT_TRUE(ui().图表分析饼形图控件->chart()->axes().isEmpty());
}

TEST_F(ProfitChartTest, LineChartHasTheTwelveMonthsOfTheWorkingYear)
{
    open_with_rows();
    switch_module(module_chart);

    click(ui().销售记录删除);  // 曲线图

    QChart* chart = ui().图表分析曲线图->chart();
    // The line chart names only the year, whatever period the combo shows.
    EXPECT_EQ(chart->title(), QStringLiteral("2012盈利曲线图"));
    EXPECT_EQ(summary_line_text(), QStringLiteral("2012店铺利润图表曲线分析图。"));
    const QStringList months = {"一月", "二月", "三月", "四月", "五月",   "六月",
                                "七月", "八月", "九月", "十月", "十一月", "十二月"};
    ASSERT_TRUE(category_axis(chart));
    EXPECT_EQ(category_axis(chart)->categories(), months);
    EXPECT_EQ(category_axis(chart)->titleText(), QStringLiteral("月份"));
    EXPECT_EQ(value_axis(chart)->titleText(), QStringLiteral("元(人民币)"));
    // The largest month over every year: 2011年5月's 1000 + 2000.
    EXPECT_EQ(value_axis(chart)->max(), 10000.0);

    const std::vector<std::pair<QString, std::array<double, 2>>> expected = {
        {"开支金额", {10, 20}},
        {"维修纯利", {100, 200}},
        {"配件进货", {5, 6}},
        {"利润估值", {90, 180}}};
    const QList<QAbstractSeries*> series = chart->series();
    ASSERT_EQ(series.size(), 4);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        auto* line = qobject_cast<QLineSeries*>(series[qsizetype(i)]);
        ASSERT_TRUE(line);
        EXPECT_EQ(line->name(), expected[i].first);
        const QList<QPointF> points = line->points();
        ASSERT_EQ(points.size(), 12);
        for (int p = 0; p < 12; ++p) {
            // Point p sits at x = p. Only January and February hold figures; March's zero row and
            // the months without rows all show 0.
            const double value = p < 2 ? expected[i].second[std::size_t(p)] : 0;
            EXPECT_EQ(points[p], QPointF(p, value)) << expected[i].first.toStdString() << " " << p;
        }
    }
}

TEST_F(ProfitChartTest, ChartButtonsRedrawAndTheSummaryFollowsTheChartShown)
{
    open_with_rows();
    switch_module(module_chart);
    // Index 1 chooses January. The line chart still covers the whole year, while the bar and pie
    // charts follow the month the combo keeps.
    choose_period(1);

    click(ui().销售记录删除);
    EXPECT_EQ(summary_line_text(), QStringLiteral("2012店铺利润图表曲线分析图。"));
    click(ui().销售记录添加);  // back to the bars, for the period the combo still holds
    EXPECT_TRUE(ui().图表柱状图控件->isVisible());
    EXPECT_EQ(summary_line_text(), QStringLiteral("2012年1月店铺利润图表柱状分析图。"));
    EXPECT_EQ(bars(),
              (Figures{{"开支金额", 10}, {"维修纯利", 100}, {"配件进货", 5}, {"利润估值", 90}}));
    click(ui().销售记录修改);
    EXPECT_EQ(summary_line_text(), QStringLiteral("2012年1月店铺利润图表饼形分析图。"));
}

TEST_F(ProfitChartTest, AModeLeftByAnotherWindowRedrawsTheChartOnShow)
{
    open_with_rows();
    switch_module(module_chart);
    click(ui().销售记录修改);  // the pie
    // The ledger window's mode, as when a newly opened ledger reloads the chart module.
    record_window_mode = QStringLiteral("打开");

    // Changing the period with that mode set still redraws the pie that is shown, now with
    // February's four figures.
    choose_period(2);

    EXPECT_EQ(summary_line_text(), QStringLiteral("2012年2月店铺利润图表饼形分析图。"));
    EXPECT_EQ(slices().size(), 4u);
    EXPECT_EQ(slices()[0], (std::pair<QString, double>{"开支金额 20元(人民币)", 20}));
}

}  // namespace
}  // namespace fixtally
