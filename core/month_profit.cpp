/*
 * Computes and stores the monthly profit row of 盈利情况表. compute_month_row sets profit_month_key,
 * makes sure the row exists, and sets the month's first and last day. It then sums expenses,
 * repair takings and parts purchases in that range and writes them back with the estimate. Every
 * step goes through the main window's shared recordset; with no main window open, each step
 * reports failure or does nothing.
 */
#include "core/month_profit.h"

#include "core/globals.h"
#include "core/main_window.h"
#include "platform/clock.h"
#include "platform/conversions.h"

#include <optional>
#include <tuple>

namespace fixtally {

// Set by set_month_range; sum_in_month binds them, in this order, to the two ? of month_condition.
QString month_first_day;
QString month_last_day;

namespace {

platform::Recordset* shared_records()
{
    MainWindow* window = main_window();
    return window ? &window->店铺记录集 : nullptr;
}

// The sum of `amount` over the rows of `table` dated within the month range; nullopt when the
// ledger refused the read.
std::optional<double> sum_in_month(const QString& table, const QString& date_column,
                                   const QString& amount)
{
    platform::Recordset* records = shared_records();
    if (!records || !records->open(QStringLiteral("SELECT * FROM ") + table +
                                       QStringLiteral(" WHERE ") + month_condition(date_column),
                                   {month_first_day, month_last_day}))
        return std::nullopt;
    return records->sum_of(amount);
}

}  // namespace

QString month_key(int month)
{
    // With working_year "2012", month 4 gives "2012年4月": the month is not zero-padded, unlike in
    // working_year_day.
    return working_year + QStringLiteral("年") + QString::number(month) + QStringLiteral("月");
}

QString working_year_day(int month, int day)
{
    // An empty or odd working year gives a text that no stored date equals.
    return working_year + QStringLiteral("-%1-%2")
                              .arg(month, 2, 10, QLatin1Char('0'))
                              .arg(day, 2, 10, QLatin1Char('0'));
}

std::pair<QString, QString> month_bounds(int month)
{
    // The last day comes from the numeric year, so February of 2012 ends on the 29th.
    return {working_year_day(month, 1),
            working_year_day(month, platform::days_in_month(working_year.toInt(), month))};
}

QString month_condition(const QString& date_column)
{
    return date_column + QStringLiteral(" >= ? AND ") + date_column + QStringLiteral(" <= ?");
}

void open_profit_table()
{
    if (platform::Recordset* records = shared_records())
        records->open_table(QStringLiteral("盈利情况表"));
}

void compute_month_range()
{
    set_month_range(platform::today().month());
}

void set_month_range(int month)
{
    // period_scratch holds the year and the unpadded month, e.g. "2012-4".
    period_scratch = working_year + u'-' + QString::number(month);
    std::tie(month_first_day, month_last_day) = month_bounds(month);
}

bool sum_month_figures()
{
    const std::optional<double> expenses = sum_in_month(
        QStringLiteral("日常开支表"), QStringLiteral("开支日期"), QStringLiteral("开支金额"));
    const std::optional<double> takings = sum_in_month(
        QStringLiteral("维修记录表"), QStringLiteral("维修日期"), QStringLiteral("实收金额"));
    const std::optional<double> purchases = sum_in_month(
        QStringLiteral("配件入库表"), QStringLiteral("入库日期"), QStringLiteral("总金额"));
    // A refused read counts as 0 so that every figure is set; the return value tells the caller
    // the figures are not the month's.
    period_expense_total = expenses.value_or(0);
    period_repair_income = takings.value_or(0);
    period_parts_purchase = purchases.value_or(0);
    // Parts purchases are not subtracted: the estimate is the takings less the expenses.
    period_profit_estimate = period_repair_income - period_expense_total;
    return expenses && takings && purchases;
}

bool store_month_profit()
{
    // Runs through the shared recordset, like every month row update.
    platform::Recordset* records = shared_records();
    // The four figures are bound in the order of the SET list and the key last, matching the five
    // ?.
    return records &&
           records->open(QStringLiteral("UPDATE 盈利情况表 SET 开支金额 = ?, 维修金额 = ?, "
                                        "配件进货金额 = ?, 店铺利润估值 = ? WHERE 统计年月 = ?"),
                         {period_expense_total, period_repair_income, period_parts_purchase,
                          period_profit_estimate, profit_month_key});
}

bool ensure_month_row()
{
    platform::Recordset* records = shared_records();
    if (!records || !records->open(QStringLiteral("SELECT * FROM 盈利情况表 WHERE 统计年月 = ?"),
                                   {profit_month_key}))
        return false;
    // A row already keyed by this month is reused, so repeated computes update one row instead of
    // appending duplicates.
    if (records->record_count() != 0)
        return true;
    // The new row is appended to the whole table and gets only its key; store_month_profit writes
    // the figures later.
    open_profit_table();
    if (!records->add())
        return false;
    records->write_text(QStringLiteral("统计年月"), profit_month_key);
    return records->store();
}

bool compute_month_row(int month)
{
    // Set first because ensure_month_row and store_month_profit both read profit_month_key.
    profit_month_key = month_key(month);
    if (!ensure_month_row())
        return false;
    set_month_range(month);
    // A read the ledger refused would store zeros over the month's figures.
    return sum_month_figures() && store_month_profit();
}

void update_current_month_profit_row()
{
    compute_month_row(platform::today().month());
}

}  // namespace fixtally
