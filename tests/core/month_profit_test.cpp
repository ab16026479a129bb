#include "core/month_profit.h"
#include "core/globals.h"
#include "core/main_window.h"
#include "support/main_window_fixture.h"

namespace fixtally {
namespace {


class MonthProfitTest : public test::MainWindowFixture {
protected:
    void insert(const QString& table, const QString& date_column, const QString& date,
                const QString& amount_column, double amount)
    {
        EXPECT_TRUE(insert_row(table, {{date_column, date}, {amount_column, amount}}));
    }
    void expense(const QString& date, double amount)
    {
        insert(QStringLiteral("日常开支表"), QStringLiteral("开支日期"), date,
               QStringLiteral("开支金额"), amount);
    }
    void repair(const QString& date, double takings)
    {
        insert(QStringLiteral("维修记录表"), QStringLiteral("维修日期"), date,
               QStringLiteral("实收金额"), takings);
    }
    void stockin(const QString& date, double total)
    {
        insert(QStringLiteral("配件入库表"), QStringLiteral("入库日期"), date,
               QStringLiteral("总金额"), total);
    }

    // Every month row of the ledger as "key amount amount amount amount".
    QStringList month_rows() const
    {
        const QString table = QStringLiteral("盈利情况表");
        const QStringList keys = column_texts(table, QStringLiteral("统计年月"));
        const QStringList expenses = column_texts(table, QStringLiteral("开支金额"));
        const QStringList takings = column_texts(table, QStringLiteral("维修金额"));
        const QStringList purchases = column_texts(table, QStringLiteral("配件进货金额"));
        const QStringList estimates = column_texts(table, QStringLiteral("店铺利润估值"));
        QStringList rows;
        for (qsizetype i = 0; i < keys.size(); ++i)
            rows << QStringList{keys[i], expenses[i], takings[i], purchases[i], estimates[i]}.join(
                u' ');
        return rows;
    }
};

TEST_F(MonthProfitTest, StartComputesTodaysMonthRowWithBothBoundsIncluded)
{
    prepare();  // working year 2012, today 15 March 2012
    expense(QStringLiteral("2012-03-01"), 100);
    expense(QStringLiteral("2012-03-31"), 200);  // the last day counts
    expense(QStringLiteral("2012-02-29"), 1000);
    expense(QStringLiteral("2012-04-01"), 1000);
    // The last-day bound holds no time, so a time on that day falls outside.
    expense(QStringLiteral("2012-03-31 18:00:00"), 1000);
    repair(QStringLiteral("2012-03-10"), 600);
    repair(QStringLiteral("2012-03-31"), 400);
    repair(QStringLiteral("2011-03-10"), 5000);
    stockin(QStringLiteral("2012-03-20"), 500);
    ASSERT_FALSE(HasFailure());

    ASSERT_TRUE(open_window());

    EXPECT_EQ(month_rows(), QStringList{QStringLiteral("2012年3月 300 1000 500 700")});
    EXPECT_EQ(profit_month_key, QStringLiteral("2012年3月"));
    EXPECT_EQ(month_first_day, QStringLiteral("2012-03-01"));
    EXPECT_EQ(month_last_day, QStringLiteral("2012-03-31"));
}

TEST_F(MonthProfitTest, AnExistingRowIsRecomputedNotDuplicated)
{
    prepare();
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

    EXPECT_EQ(month_rows(), (QStringList{QStringLiteral("2012年3月 0 12.5 0 12.5"),
                                         QStringLiteral("2012年2月 5 0 0 0")}));
}

TEST_F(MonthProfitTest, WorkingYearNotTodaysYearGivesThatYearsMonth)
{
    prepare(
        {.working_year = QStringLiteral("2023"), .now = QDateTime(QDate(2024, 3, 9), QTime(8, 0))});
    expense(QStringLiteral("2023-03-31"), 40);
    expense(QStringLiteral("2024-03-09"), 1000);
    ASSERT_FALSE(HasFailure());

    ASSERT_TRUE(open_window());

    EXPECT_EQ(month_rows(), QStringList{QStringLiteral("2023年3月 40 0 0 -40")});
}

TEST_F(MonthProfitTest, MonthWithoutRecordsStoresZeros)
{
    ASSERT_TRUE(open());
    EXPECT_EQ(month_rows(), QStringList{QStringLiteral("2012年3月 0 0 0 0")});
}

TEST_F(MonthProfitTest, FailedConnectionComputesNothing)
{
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
    set_month_range(GetParam().month);
    EXPECT_EQ(month_first_day, GetParam().first);
    EXPECT_EQ(month_last_day, GetParam().last);
    EXPECT_EQ(period_scratch, GetParam().year + u'-' + QString::number(GetParam().month));
}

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

    profit_month_key = month_key(2);
    ensure_month_row();
    set_month_range(2);
    sum_month_figures();
    store_month_profit();

    EXPECT_EQ(month_rows(), (QStringList{QStringLiteral("2012年3月 0 0 0 0"),
                                         QStringLiteral("2012年2月 300 1000 500 700")}));
    EXPECT_EQ(period_profit_estimate, 700.0);
}

}  // namespace
}  // namespace fixtally
