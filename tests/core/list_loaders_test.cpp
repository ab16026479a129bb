/*
 * Checks what each module's list shows for a chosen period. Every case writes rows into a fresh
 * ledger before the window opens, then picks a module and a period in the combo box. It compares
 * the list model's titles, column widths, cell texts and the summary label. In the cases, period 0
 * is the whole working year, 1 to 12 are its months and 13 is today. Other tests cover an empty
 * ledger and a failed connection, stock prices that depend on the group at load time, and rows
 * that stay put when the shared recordset is reused. The profit and chart views are checked
 * through the period_* globals they fill.
 */
#include "core/list_loaders.h"
#include "core/globals.h"
#include "core/main_window.h"
#include "core/module_switch.h"
#include "platform/report_list.h"
#include "support/main_window_fixture.h"
#include "ui_main_window.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <vector>

namespace fixtally {
namespace {

using test::MainWindowSetup;
using Values = std::vector<std::pair<QString, QVariant>>;
using Rows = std::vector<QStringList>;

// One record to write before the window opens, as column and value pairs.
struct Insert {
    QString table;
    Values values;
};

// Reads each header title through the model's horizontal DisplayRole, in column order.
QStringList titles_of(const platform::ReportListView* list)
{
    QStringList titles;
    for (int i = 0; i < list->list_model()->column_count(); ++i)
        titles << list->list_model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
    return titles;
}

// Takes the section sizes from the view's header, so it checks the widths the loader set on the
// view rather than in the model.
QList<int> widths_of(const platform::ReportListView* list)
{
    QList<int> widths;
    for (int i = 0; i < list->list_model()->column_count(); ++i)
        widths << list->header()->sectionSize(i);
    return widths;
}

class ListTest : public test::MainWindowFixture {
protected:
    // Opens the window on a ledger holding `inserts`.
    MainWindow* open_with(const std::vector<Insert>& inserts, const MainWindowSetup& setup = {})
    {
        // prepare must come before the inserts and open_window after them, so the window loads the
        // filled ledger.
        prepare(setup);
        for (const Insert& insert : inserts) {
            EXPECT_TRUE(insert_row(insert.table, insert.values)) << insert.table.toStdString();
        }
        // A failed insert, or any earlier failure in the test, returns nullptr so the caller's
        // ASSERT_TRUE stops the test.
        return HasFailure() ? nullptr : open_window();
    }

    QString summary() const { return window->ui->销售记录标签->text(); }
    // Module and period as the user picks them.
    void show(int module, int period)
    {
        // QComboBox::setCurrentIndex emits a change only when the index differs. When the period
        // already equals the combo's index, the list seen afterwards is whatever switch_module
        // left.
        switch_module(module);
        window->ui->销售记录组合框->setCurrentIndex(period);
    }
};

// ---- Each list: columns, cells and summary line ----

struct ListCase {
    int module;
    std::vector<Insert> inserts;
    QStringList titles;
    QList<int> widths;
    Rows rows;
    QString summary;
};

// Lets gtest name a failing case by its module instead of dumping the struct's bytes.
void PrintTo(const ListCase& c, std::ostream* out)
{
    *out << "module " << c.module;
}

class ListContentTest : public ListTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(ListContentTest, ShowsCellsAndSummaryForMarch)
{
    const ListCase& c = GetParam();
    ASSERT_TRUE(open_with(c.inserts));
    // Period 3 is March of the working year; the third expense record, dated April 1, must not be
    // listed.
    show(c.module, 3);

    platform::ReportListView* list = window->module_list(c.module);
    // The tester checks the model's consistency for the rest of the test and aborts on the first
    // violation.
    QAbstractItemModelTester tester(list->list_model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(titles_of(list), c.titles);
    EXPECT_EQ(widths_of(list), c.widths);
    EXPECT_EQ(list->list_model()->rows(), c.rows);
    EXPECT_EQ(summary(), c.summary);

    // A reload shows the same rows, not twice as many.
    refresh_current_module_list();
    EXPECT_EQ(list->list_model()->rows(), c.rows);
}

// Worked numbers: expenses 1200 + 0.1 give 1200.1. For repairs, 维修成本 sums to 120.5 + 10 = 130.5,
// and the profit column and total follow 实收金额, 280 + 50 = 330. 登记 1 shows 已出货 and 0 shows 登记中. 性别
// 1 shows 男 and 0 shows 女. Contact records are not filtered by period, since the 2010 record is
// listed in March. Each stock total is quantity × price, 3 × 12.5 = 37.5 and 2 × 40 = 80, summing
// to 117.5.
INSTANTIATE_TEST_SUITE_P(
    EightLists, ListContentTest,
    ::testing::Values(
        ListCase{module_expense,
                 {{"日常开支表",
                   {{"开支日期", "2012-03-05"},
                    {"开支项目", "房租"},
                    {"开支金额", 1200.0},
                    {"备注", "三月"},
                    {"操作员", "店长"}}},
                  {"日常开支表",
                   {{"开支日期", "2012-03-31"},
                    {"开支项目", "水费"},
                    {"开支金额", 0.1},
                    {"操作员", "小李"}}},
                  {"日常开支表", {{"开支日期", "2012-04-01"}, {"开支金额", 7.0}}}},
                 {"序号", "开支日期", "开支项目", "开支金额", "备注", "操作员"},
                 {50, 110, 200, 100, 250, 85},
                 {{"1", "2012年3月5日", "房租", "1200", "三月", "店长"},
                  {"2", "2012年3月31日", "水费", "0.1", "", "小李"}},
                 "2012年3月开支金额：1200.1元   |   日常开支：共2条记录"},
        ListCase{
            module_repair,
            {{"维修记录表",
              {{"维修单号", "WX001"},
               {"维修日期", "2012-03-05"},
               {"维修项目", "换屏"},
               {"规格型号", "X1"},
               {"数量", 2},
               {"报价", 300.0},
               {"维修成本", 120.5},
               {"实收金额", 280.0},
               {"登记", 1},
               {"联系人", "王先生"},
               {"联系电话", "138"},
               {"备注", "急"},
               {"录入员", "店长"}}},
             {"维修记录表",
              {{"维修单号", "WX002"},
               {"维修日期", "2012-03-06"},
               {"维修成本", 10.0},
               {"实收金额", 50.0},
               {"登记", 0}}}},
            {"维修单号", "维修日期", "维修项目", "规格型号", "数量", "维修报价", "维修成本",
             "维修利润", "登记", "联系人", "联系电话", "备注", "录入员"},
            {95, 110, 150, 150, 50, 80, 80, 80, 60, 85, 100, 150, 85},
            {{"WX001", "2012年3月5日", "换屏", "X1", "2", "300", "120.5", "280", "已出货", "王先生",
              "138", "急", "店长"},
             {"WX002", "2012年3月6日", "", "", "0", "0", "10", "50", "登记中", "", "", "", ""}},
            "2012年3月维修成本金额：130.5元   |   维修利润金额：330元   |   维修记录：共2条记录"},
        ListCase{module_stockin,
                 {{"配件入库表",
                   {{"入库日期", "2012-03-06"},
                    {"配件名称", "屏幕"},
                    {"入库数量", 3},
                    {"单价", 12.5},
                    {"总金额", 37.5},
                    {"录入员", "店长"},
                    {"备注", "首批"}}}},
                 {"序号", "入库日期", "配件名称", "入库数量", "单价", "总金额", "录入员", "备注"},
                 {50, 110, 150, 70, 85, 85, 85, 150},
                 {{"1", "2012年3月6日", "屏幕", "3", "12.5", "37.5", "店长", "首批"}},
                 "2012年3月配件进货金额：37.5元   |   配件入库：共1条记录"},
        ListCase{module_withdrawal,
                 {{"配件领取表",
                   {{"领取日期", "2012-03-07"},
                    {"领取员工", "小王"},
                    {"配件名称", "电池"},
                    {"领取数量", 1},
                    {"录入员", "店长"}}}},
                 {"序号", "领取日期", "领取员工", "配件名称", "领取数量", "录入员", "备注"},
                 {50, 110, 100, 150, 100, 100, 190},
                 {{"1", "2012年3月7日", "小王", "电池", "1", "店长", ""}},
                 "2012年3月配件领取：共1条记录"},
        ListCase{module_contact,
                 {{"通讯记录表",
                   {{"录入时间", "2012-04-05 09:30:00"},
                    {"姓名", "张三"},
                    {"通讯类别", "客户"},
                    {"性别", 1},
                    {"联系电话", "139"},
                    {"住址", "北街"},
                    {"录入员", "店长"}}},
                  {"通讯记录表", {{"录入时间", "2010-01-02"}, {"姓名", "李四"}, {"性别", 0}}}},
                 {"序号", "录入日期", "姓名", "通讯类别", "性别", "联系电话", "住址", "录入员"},
                 {50, 110, 100, 150, 50, 100, 200, 100},
                 {{"1", "2012年4月5日9时30分", "张三", "客户", "男", "139", "北街", "店长"},
                  {"2", "2010年1月2日", "李四", "", "女", "", "", ""}},
                 "通讯录：共2条记录"},
        ListCase{module_employee,
                 {{"员工信息表",
                   {{"入职时间", "2011-07-01"},
                    {"姓名", "赵六"},
                    {"员工分类", "维修"},
                    {"性别", 0},
                    {"年龄", 25},
                    {"身份证号码", "110"},
                    {"住址", "南街"},
                    {"学历", "大专"},
                    {"手机", "137"},
                    {"电话", "010"},
                    {"QQ", "123"},
                    {"邮箱", "z@x.cn"},
                    {"录入员", "店长"}}}},
                 {"序号", "入职时间", "姓名", "职员分类", "性别", "年龄", "身份证号码", "住址",
                  "学历", "手机", "电话", "QQ", "邮箱", "录入员"},
                 {40, 110, 100, 85, 50, 50, 150, 200, 60, 110, 110, 110, 200, 100},
                 {{"1", "2011年7月1日", "赵六", "维修", "女", "25", "110", "南街", "大专", "137",
                   "010", "123", "z@x.cn", "店长"}},
                 "员工信息：共1条记录"},
        ListCase{
            module_stock,
            {{"配件名称表", {{"配件名称", "屏幕"}, {"配件库存数量", 3}, {"配件进货价", 12.5}}},
             {"配件名称表", {{"配件名称", "电池"}, {"配件库存数量", 2}, {"配件进货价", 40.0}}}},
            {"配件名称", "配件库存数量", "配件进货单价", "配件进货总金额"},
            {300, 100, 180, 150},
            {{"屏幕", "3", "12.5", "37.5"}, {"电池", "2", "40", "80"}},
            "配件库存：共2条记录   |   配件库存总金额：117.5元"}));

// ---- Empty ledger and failed connection ----

struct EmptyCase {
    int module;
    int period;
    QString summary;
};

void PrintTo(const EmptyCase& c, std::ostream* out)
{
    *out << "module " << c.module << " period " << c.period;
}

// Period 0 gives 全年, 13 gives 今天 and 12 gives December. The stock, contact and employee summaries
// carry no period at all.
const std::vector<EmptyCase> empty_cases = {
    {module_expense, 0, "全年开支金额：0元   |   日常开支：共0条记录"},
    {module_repair, 3,
     "2012年3月维修成本金额：0元   |   维修利润金额：0元   |   维修记录：共0条记录"},
    {module_stockin, 13, "今天配件进货金额：0元   |   配件入库：共0条记录"},
    {module_withdrawal, 12, "2012年12月配件领取：共0条记录"},
    {module_profit, 5, "2012年5月店铺利润统计情况表。"},
    {module_stock, 3, "配件库存：共0条记录   |   配件库存总金额：0元"},
    {module_contact, 3, "通讯录：共0条记录"},
    {module_employee, 3, "员工信息：共0条记录"},
};

class EmptyLedgerTest : public ListTest, public ::testing::WithParamInterface<EmptyCase> {};

TEST_P(EmptyLedgerTest, ShowsNoRowsAndZeroTotals)
{
    // No inserts, so every table is empty but the connection works.
    ASSERT_TRUE(open_with({}));
    show(GetParam().module, GetParam().period);
    EXPECT_EQ(window->module_list(GetParam().module)->list_model()->row_count(), 0);
    EXPECT_EQ(summary(), GetParam().summary);
}

INSTANTIATE_TEST_SUITE_P(Modules, EmptyLedgerTest, ::testing::ValuesIn(empty_cases));

class FailedConnectionTest : public ListTest, public ::testing::WithParamInterface<EmptyCase> {};

TEST_P(FailedConnectionTest, ListsStayEmptyWithZeroSummaries)
{
    // No ledger file is made, so the connection fails. The first message must be the connection
    // error, and the lists then fall back to the same zero summaries as an empty ledger.
    MainWindow* opened = open({.make_ledger = false});
    ASSERT_TRUE(opened);
    ASSERT_FALSE(script.shown_messages.empty());
    EXPECT_EQ(script.shown_messages.front().text, QStringLiteral("连接数据库失败！"));
    show(GetParam().module, GetParam().period);
    EXPECT_EQ(window->module_list(GetParam().module)->list_model()->row_count(), 0);
    EXPECT_EQ(summary(), GetParam().summary);
}

INSTANTIATE_TEST_SUITE_P(Modules, FailedConnectionTest, ::testing::ValuesIn(empty_cases));

// ---- Period filters of the dated modules ----

struct DatedList {
    QString table;
    QString date_column;
    QString marker_column;  // a text column that carries the inserted date as a marker
    int list_column;        // where the list shows the marker
};

// Withdrawals and any module not named fall to the default case. list_column is where the marker
// appears; for example, repair shows 维修单号 in column 0.
DatedList dated_list(int module)
{
    switch (module) {
        case module_expense:
            return {"日常开支表", "开支日期", "开支项目", 2};
        case module_repair:
            return {"维修记录表", "维修日期", "维修单号", 0};
        case module_stockin:
            return {"配件入库表", "入库日期", "配件名称", 2};
        default:
            return {"配件领取表", "领取日期", "配件名称", 3};
    }
}

struct FilterCase {
    const char* name;
    int module;
    QString working_year;
    QDateTime now;
    int period;
    std::vector<QVariant> dates;  // stored dates; a null QVariant stores no date
    QStringList listed;           // the markers of the listed rows, in order
};

void PrintTo(const FilterCase& c, std::ostream* out)
{
    *out << c.name;
}

// A fixed "now" makes the month and today periods independent of the clock.
const QDateTime march_15(QDate(2012, 3, 15), QTime(10, 0));

class PeriodFilterTest : public ListTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(PeriodFilterTest, ListsExactlyThePeriodsRecords)
{
    const FilterCase& c = GetParam();
    const DatedList dated = dated_list(c.module);
    std::vector<Insert> inserts;
    // The date text itself is stored in a text column, so each listed row shows which date it came
    // from; a null date stores the marker "null".
    for (const QVariant& date : c.dates)
        inserts.push_back({dated.table,
                           {{dated.date_column, date},
                            {dated.marker_column, date.isNull() ? QVariant("null") : date}}});
    ASSERT_TRUE(open_with(inserts, {.working_year = c.working_year, .now = c.now}));
    show(c.module, c.period);

    QStringList listed;
    for (const QStringList& row : window->module_list(c.module)->list_model()->rows())
        listed << row[dated.list_column];
    EXPECT_EQ(listed, c.listed);
    // The summary's record count must agree with the rows actually listed.
    EXPECT_TRUE(summary().contains(QStringLiteral("共%1条记录").arg(c.listed.size())))
        << summary().toStdString();
}

// Month periods use the working year, not the current one: in 2011 the February 2012 record is
// left out. Today takes month and day from now and the year from the working year, so 2012-04-05
// under working year 2011 lists 2011-04-05. With an empty working year, the whole year lists every
// dated record, and the null and empty dates are left out.
INSTANTIATE_TEST_SUITE_P(
    Periods, PeriodFilterTest,
    ::testing::Values(
        FilterCase{"LeapFebruaryEndsOn29",
                   module_expense,
                   "2012",
                   march_15,
                   2,
                   {"2012-01-31", "2012-02-01", "2012-02-29", "2012-02-29 09:30:00", "2012-03-01"},
                   {"2012-02-01", "2012-02-29"}},
        FilterCase{"FebruaryOf2011EndsOn28",
                   module_repair,
                   "2011",
                   march_15,
                   2,
                   {"2011-02-28", "2011-03-01", "2012-02-15"},
                   {"2011-02-28"}},
        FilterCase{"AprilEndsOn30",
                   module_stockin,
                   "2012",
                   march_15,
                   4,
                   {"2012-03-31", "2012-04-30", "2012-05-01"},
                   {"2012-04-30"}},
        FilterCase{"TodayOnTheFirstIsThatDayOnly",
                   module_expense,
                   "2012",
                   QDateTime(QDate(2012, 4, 1), QTime(8, 0)),
                   13,
                   {"2012-04-01", "2012-04-10", "2012-04-11", "2012-04-19", "2012-04-01 09:30:00",
                    "2011-04-01", "2012-04-21"},
                   {"2012-04-01", "2012-04-01 09:30:00"}},
        FilterCase{"TodayOfAnotherWorkingYear",
                   module_withdrawal,
                   "2011",
                   QDateTime(QDate(2012, 4, 5), QTime(8, 0)),
                   13,
                   {"2012-04-05", "2011-04-05", "2011-04-15"},
                   {"2011-04-05"}},
        FilterCase{"WholeYearIsThatYearOnly",
                   module_repair,
                   "2012",
                   march_15,
                   0,
                   {"2011-12-31", "2012-01-01", "2012-12-31 09:00:00", "2013-01-01", "2020-12-12"},
                   {"2012-01-01", "2012-12-31 09:00:00"}},
        FilterCase{"EmptyWorkingYearWholeYearListsEveryDatedRecord",
                   module_withdrawal,
                   "",
                   march_15,
                   0,
                   {"2011-12-31", QVariant(), "", "2013-01-01"},
                   {"2011-12-31", "2013-01-01"}}),
    [](const ::testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

// The window opens on March, where only 7 is counted. Choosing index 0 reloads for the whole year,
// 5 + 7 = 12, and the total is also kept in period_expense_total.
TEST_F(ListTest, PeriodChosenInTheComboReloadsTheList)
{
    ASSERT_TRUE(open_with({{"日常开支表", {{"开支日期", "2012-02-10"}, {"开支金额", 5.0}}},
                           {"日常开支表", {{"开支日期", "2012-03-10"}, {"开支金额", 7.0}}}}));
    EXPECT_EQ(summary(), QStringLiteral("2012年3月开支金额：7元   |   日常开支：共1条记录"));
    window->ui->销售记录组合框->setCurrentIndex(0);
    EXPECT_EQ(summary(), QStringLiteral("全年开支金额：12元   |   日常开支：共2条记录"));
    EXPECT_EQ(period_expense_total, 12.0);
}

// ---- Stock list by group ----

TEST_F(ListTest, StockPricesOnlyForAdministratorsButTotalForAll)
{
    // Group 2 sees no price or total cells, yet the summary still carries the stock total 3 × 12.5
    // + 2 × 40 = 117.5.
    ASSERT_TRUE(open_with(
        {{"配件名称表", {{"配件名称", "屏幕"}, {"配件库存数量", 3}, {"配件进货价", 12.5}}},
         {"配件名称表", {{"配件名称", "电池"}, {"配件库存数量", 2}, {"配件进货价", 40.0}}}},
        {.rights = 2}));
    show(module_stock, 3);
    EXPECT_EQ(window->ui->配件库存列表->list_model()->rows(),
              (Rows{{"屏幕", "3", "", ""}, {"电池", "2", "", ""}}));
    EXPECT_EQ(summary(), QStringLiteral("配件库存：共2条记录   |   配件库存总金额：117.5元"));
}

// ---- Shown rows and the shared recordset ----

TEST_F(ListTest, ShownRowsStayWhenTheSharedRecordsetIsOpenedAgain)
{
    ASSERT_TRUE(open_with(
        {{"通讯记录表", {{"录入时间", "2012-04-05 09:30:00"}, {"姓名", "张三"}, {"性别", 1}}},
         {"通讯记录表", {{"录入时间", "2010-01-02"}, {"姓名", "李四"}}}}));
    show(module_contact, 3);
    platform::ReportListModel* model = window->ui->通讯录列表->list_model();
    const Rows shown = {{"1", "2012年4月5日9时30分", "张三", "", "男", "", "", ""},
                        {"2", "2010年1月2日", "李四", "", "女", "", "", ""}};
    EXPECT_EQ(model->rows(), shown);
    // The loader walked the records to their end, as it always has.
    EXPECT_TRUE(window->店铺记录集.end_of_data());

    // Reopening the shared recordset on another table, a failed open and a close must all leave
    // the model's rows unchanged, so the model does not read through the recordset.
    platform::Recordset& records = window->店铺记录集;
    ASSERT_TRUE(records.open_table(QStringLiteral("员工信息表")));
    EXPECT_EQ(model->rows(), shown);
    EXPECT_FALSE(records.open(QStringLiteral("SELECT * FROM 没有的表")));
    records.close();
    EXPECT_EQ(model->rows(), shown);
}

TEST_F(ListTest, StockPricesFollowTheGroupOfTheLoadNotTheCurrentOne)
{
    ASSERT_TRUE(open_with(
        {{"配件名称表", {{"配件名称", "屏幕"}, {"配件库存数量", 3}, {"配件进货价", 12.5}}}}));
    show(module_stock, 3);
    platform::ReportListModel* model = window->ui->配件库存列表->list_model();
    // Changing the group alone does not change the shown rows; only the reload under group 2
    // blanks the prices. Going back to group 1 without a reload keeps them blank.
    current_user_rights = 2;
    EXPECT_EQ(model->rows(), (Rows{{"屏幕", "3", "12.5", "37.5"}}));
    refresh_current_module_list();
    EXPECT_EQ(model->rows(), (Rows{{"屏幕", "3", "", ""}}));
    current_user_rights = 1;
    EXPECT_EQ(model->rows(), (Rows{{"屏幕", "3", "", ""}}));
}

// ---- Profit list ----

std::vector<Insert> profit_rows()
{
    // The 2011年12月 row lies outside working year 2012. March gives expense 30, repair 100.5, parts
    // 7 and profit 100.5 − 30 = 70.5. The parts amount is not subtracted, as in the stored rows,
    // for example 100 − 10 = 90.
    return {
        {"盈利情况表",
         {{"统计年月", "2012年1月"},
          {"开支金额", 10.0},
          {"维修金额", 100.0},
          {"配件进货金额", 5.0},
          {"店铺利润估值", 90.0}}},
        {"盈利情况表",
         {{"统计年月", "2011年12月"},
          {"开支金额", 1.0},
          {"维修金额", 1.0},
          {"配件进货金额", 1.0},
          {"店铺利润估值", 1.0}}},
        {"盈利情况表",
         {{"统计年月", "2012年2月"},
          {"开支金额", 20.0},
          {"维修金额", 200.0},
          {"配件进货金额", 6.0},
          {"店铺利润估值", 180.0}}},
        // Today's month (March) is computed at start from these records.
        {"日常开支表", {{"开支日期", "2012-03-02"}, {"开支金额", 30.0}}},
        {"维修记录表", {{"维修日期", "2012-03-03"}, {"实收金额", 100.5}}},
        {"配件入库表", {{"入库日期", "2012-03-04"}, {"总金额", 7.0}}},
    };
}

TEST_F(ListTest, ProfitYearViewAddsAnEmptyRowAndTheYearTotals)
{
    ASSERT_TRUE(open_with(profit_rows()));
    show(module_profit, 0);

    // The 2011 row is dropped and the months are listed in order. An empty row comes before the
    // totals: 10 + 20 + 30 = 60, 100 + 200 + 100.5 = 400.5, 5 + 6 + 7 = 18 and 90 + 180 + 70.5 =
    // 340.5.
    EXPECT_EQ(window->ui->盈利情况列表->list_model()->rows(),
              (Rows{{"2012年1月", "10", "100", "5", "90"},
                    {"2012年2月", "20", "200", "6", "180"},
                    {"2012年3月", "30", "100.5", "7", "70.5"},
                    {},
                    {"全年合计：", "60", "400.5", "18", "340.5"}}));
    EXPECT_EQ(titles_of(window->ui->盈利情况列表),
              (QStringList{"统计年月", "开支金额", "维修纯利", "配件进货金额", "店铺利润估值"}));
    EXPECT_EQ(widths_of(window->ui->盈利情况列表), (QList<int>{110, 150, 150, 150, 160}));
    EXPECT_EQ(summary(), QStringLiteral("全年店铺利润统计情况表。"));
    // Index 4 is the totals row, after three months and the empty row.
    EXPECT_EQ(profit_list_row, 4);
    EXPECT_EQ(period_scratch, QStringLiteral("2012年"));
    EXPECT_EQ(period_expense_total, 60.0);
    EXPECT_EQ(period_repair_income, 400.5);
    EXPECT_EQ(period_parts_purchase, 18.0);
    EXPECT_EQ(period_profit_estimate, 340.5);
}

TEST_F(ListTest, ProfitMonthViewShowsThatRowAndHoldsItsFigures)
{
    ASSERT_TRUE(open_with(profit_rows()));
    show(module_profit, 2);
    EXPECT_EQ(window->ui->盈利情况列表->list_model()->rows(),
              (Rows{{"2012年2月", "20", "200", "6", "180"}}));
    EXPECT_EQ(summary(), QStringLiteral("2012年2月店铺利润统计情况表。"));
    // A month view copies that single row's four amounts into the period globals.
    EXPECT_EQ(period_expense_total, 20.0);
    EXPECT_EQ(period_repair_income, 200.0);
    EXPECT_EQ(period_parts_purchase, 6.0);
    EXPECT_EQ(period_profit_estimate, 180.0);

    // A month without a row leaves the list empty.
    window->ui->销售记录组合框->setCurrentIndex(6);
    EXPECT_EQ(window->ui->盈利情况列表->list_model()->row_count(), 0);
}

TEST_F(ListTest, ChartModuleTakesTheFourAmountsOfThePeriod)
{
    ASSERT_TRUE(open_with(profit_rows()));
    show(module_chart, 0);
    // The chart module fills the same four globals as the profit year view, with the same year
    // totals.
    EXPECT_EQ(period_expense_total, 60.0);
    EXPECT_EQ(period_repair_income, 400.5);
    EXPECT_EQ(period_parts_purchase, 18.0);
    EXPECT_EQ(period_profit_estimate, 340.5);

    window->ui->销售记录组合框->setCurrentIndex(1);
    // Period 1 is January, so the globals take that row's figures: expense 10 and profit 90.
    EXPECT_EQ(period_expense_total, 10.0);
    EXPECT_EQ(period_profit_estimate, 90.0);

    // No row for May: the reads without a record give 0.
    window->ui->销售记录组合框->setCurrentIndex(5);
    EXPECT_EQ(period_expense_total, 0.0);
    EXPECT_EQ(period_repair_income, 0.0);
    EXPECT_EQ(period_parts_purchase, 0.0);
    EXPECT_EQ(period_profit_estimate, 0.0);
}

}  // namespace
}  // namespace fixtally
