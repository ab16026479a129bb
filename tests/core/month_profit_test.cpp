/*
 * Checks the monthly profit computation. Opening the window writes one row per month key into
 * 盈利情况表, holding the expense, repair and stock-in totals and a profit estimate, and keeps the
 * month's first and last day bounds in globals. Tests seed records through ProfitFixture, open the
 * window and read the rows back with month_rows(), whose items list the key, expense, repair,
 * stock-in and estimate. The same steps can also be called one by one for another month.
 */
#include "core/month_profit.h"
#include "core/globals.h"
#include "core/main_window.h"
#include "support/profit_fixture.h"

namespace fixtally {
namespace {


class MonthProfitTest : public test::ProfitFixture {};

TEST_F(MonthProfitTest, StartComputesTodaysMonthRowWithBothBoundsIncluded)
{
    prepare();  // working year 2012, today 15 March 2012
    expense(QStringLiteral("2012-03-01"), 100);
    expense(QStringLiteral("2012-03-31"), 200);  // the last day counts
    // Days just outside March on each side carry large amounts, so any leak into the sums would
    // show.
    expense(QStringLiteral("2012-02-29"), 1000);
    expense(QStringLiteral("2012-04-01"), 1000);
    // The last-day bound holds no time, so a time on that day falls outside.
    expense(QStringLiteral("2012-03-31 18:00:00"), 1000);
    // Repairs of 600 + 400 fall in March. The 2011 repair has the same month but another year.
    repair(QStringLiteral("2012-03-10"), 600);
    repair(QStringLiteral("2012-03-31"), 400);
    repair(QStringLiteral("2011-03-10"), 5000);
    stockin(QStringLiteral("2012-03-20"), 500);
    ASSERT_FALSE(HasFailure());

    ASSERT_TRUE(open_window());

    // Expenses are 100 + 200 = 300, repairs 600 + 400 = 1000 and stock-in 500. The estimate of 700
    // equals 1000 − 300, so the stock-in amount does not reduce it.
    EXPECT_EQ(month_rows(), QStringList{QStringLiteral("2012年3月 300 1000 500 700")});
    EXPECT_EQ(profit_month_key, QStringLiteral("2012年3月"));
    EXPECT_EQ(month_first_day, QStringLiteral("2012-03-01"));
    EXPECT_EQ(month_last_day, QStringLiteral("2012-03-31"));
}

TEST_F(MonthProfitTest, AnExistingRowIsRecomputedNotDuplicated)
{
    prepare();
    // A March row holding stale values must be overwritten in place, and a February row must be
    // left alone.
    ASSERT_TRUE(insert_row(QStringLiteral("盈利情况表"),
                           {{QStringLiteral("统计年月"), QStringLiteral("2012年3月")},
                            {QStringLiteral("开支金额"), 9.0},
                            {QStringLiteral("维修金额"), 9.0},
                            {QStringLiteral("配件进货金额"), 9.0},
                            {QStringLiteral("店铺利润估值"), 9.0}}));
    ASSERT_TRUE(insert_row(QStringLiteral("盈利情况表"),
                           {{QStringLiteral("统计年月"), QStringLiteral("2012年2月")},
                            {QStringLiteral("开支金额"), 5.0}}));
    repair(QStringLiteral("2012-03-02"), 12.5);
    ASSERT_FALSE(HasFailure());

    ASSERT_TRUE(open_window());

    // Row order is kept. March is recomputed to a repair of 12.5 and an estimate of 12.5, and
    // February is unchanged with an expense of 5.
    EXPECT_EQ(month_rows(), (QStringList{QStringLiteral("2012年3月 0 12.5 0 12.5"),
                                         QStringLiteral("2012年2月 5 0 0 0")}));
}

TEST_F(MonthProfitTest, WorkingYearNotTodaysYearGivesThatYearsMonth)
{
    // With working year 2023 and today in March 2024, the month is March of 2023. Only the
    // 2023-03-31 expense counts; the 2024 one is outside.
    prepare(
        {.working_year = QStringLiteral("2023"), .now = QDateTime(QDate(2024, 3, 9), QTime(8, 0))});
    expense(QStringLiteral("2023-03-31"), 40);
    expense(QStringLiteral("2024-03-09"), 1000);
    ASSERT_FALSE(HasFailure());

    ASSERT_TRUE(open_window());

    // There are no repairs, so the estimate is 0 − 40.
    EXPECT_EQ(month_rows(), QStringList{QStringLiteral("2023年3月 40 0 0 -40")});
}

TEST_F(MonthProfitTest, MonthWithoutRecordsStoresZeros)
{
    ASSERT_TRUE(open());
    // A month with no records still gets a row, with all four figures 0.
    EXPECT_EQ(month_rows(), QStringList{QStringLiteral("2012年3月 0 0 0 0")});
}

TEST_F(MonthProfitTest, FailedConnectionComputesNothing)
{
    // Without a ledger, the totals keep their zero values.
    ASSERT_TRUE(open({.make_ledger = false}));
    EXPECT_EQ(period_expense_total, 0.0);
    EXPECT_EQ(period_profit_estimate, 0.0);
}

struct RangeCase {
    QString year;
    int month;
    QString first;
    QString last;
};

class MonthRangeTest : public test::MainWindowFixture,
                       public ::testing::WithParamInterface<RangeCase> {};

TEST_P(MonthRangeTest, RunsFromTheFirstToTheLastDayOfThatYearsMonth)
{
    working_year = GetParam().year;
    // Sets both day bounds and period_scratch from working_year and the month number.
    set_month_range(GetParam().month);
    EXPECT_EQ(month_first_day, GetParam().first);
    EXPECT_EQ(month_last_day, GetParam().last);
    EXPECT_EQ(period_scratch, GetParam().year + u'-' + QString::number(GetParam().month));
}

// The February cases cover the leap year rules. 2012 and 2000 have 29 days. 2011 has 28, and so
// does 1900, since it is divisible by 100 but not by 400. April and December check the 30- and
// 31-day months.
INSTANTIATE_TEST_SUITE_P(Months, MonthRangeTest,
                         ::testing::Values(RangeCase{"2012", 2, "2012-02-01", "2012-02-29"},
                                           RangeCase{"2011", 2, "2011-02-01", "2011-02-28"},
                                           RangeCase{"2000", 2, "2000-02-01", "2000-02-29"},
                                           RangeCase{"1900", 2, "1900-02-01", "1900-02-28"},
                                           RangeCase{"2012", 4, "2012-04-01", "2012-04-30"},
                                           RangeCase{"2012", 12, "2012-12-01", "2012-12-31"}));

TEST_F(MonthProfitTest, StatisticsStyleComputationOfAnotherMonth)
{
    prepare();
    expense(QStringLiteral("2012-02-29"), 300);
    repair(QStringLiteral("2012-02-01"), 1000);
    stockin(QStringLiteral("2012-02-15"), 500);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(open_window());

    // The key for February is set first, and the test expects the written and updated row under
    // that key. Then come the row, the day range, the sums and the stored estimate, in that order.
    profit_month_key = month_key(2);
    ensure_month_row();
    set_month_range(2);
    sum_month_figures();
    store_month_profit();

    // March's row from start-up stays at zero. February gets 300, 1000, 500 and an estimate of
    // 700, which is 1000 − 300.
    EXPECT_EQ(month_rows(), (QStringList{QStringLiteral("2012年3月 0 0 0 0"),
                                         QStringLiteral("2012年2月 300 1000 500 700")}));
    EXPECT_EQ(period_profit_estimate, 700.0);
}

}  // namespace
}  // namespace fixtally
