#include "core/month_profit.h"

#include "core/globals.h"
#include "core/main_window.h"
#include "platform/clock.h"
#include "platform/conversions.h"

#include <optional>
#include <tuple>

namespace fixtally {

QString month_first_day;
QString month_last_day;

namespace {

platform::Recordset* shared_records()
{
    MainWindow* window = main_window();
    return window ? &window->店铺记录集 : nullptr;
}

// The sum of `amount` over the rows of `table` dated within the month range; nothing when the
// rows could not be read.
std::optional<double> sum_in_month(const QString& table, const QString& date_column,
                                   const QString& amount)
{
    platform::Recordset* records = shared_records();
    if (!records ||
        !records->open(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ") +
                           month_condition(date_column),
                       {month_first_day, month_last_day}))
        return std::nullopt;
    return records->sum_of(amount);
}

}  // namespace

QString month_key(int month)
{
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
    period_scratch = working_year + u'-' + QString::number(month);
    std::tie(month_first_day, month_last_day) = month_bounds(month);
}

bool sum_month_figures()
{
    const auto expenses = sum_in_month(QStringLiteral("日常开支表"), QStringLiteral("开支日期"),
                                       QStringLiteral("开支金额"));
    const auto takings = sum_in_month(QStringLiteral("维修记录表"), QStringLiteral("维修日期"),
                                      QStringLiteral("实收金额"));
    const auto purchases = sum_in_month(QStringLiteral("配件入库表"), QStringLiteral("入库日期"),
                                        QStringLiteral("总金额"));
    period_expense_total = expenses.value_or(0);
    period_repair_income = takings.value_or(0);
    period_parts_purchase = purchases.value_or(0);
    // Parts purchases are not subtracted: the estimate is the takings less the expenses.
    period_profit_estimate = period_repair_income - period_expense_total;
    return expenses && takings && purchases;
}

void store_month_profit()
{
    // Runs through the shared recordset, like every month row update; its outcome is not
    // reported.
    if (platform::Recordset* records = shared_records())
        records->open(QStringLiteral("UPDATE 盈利情况表 SET 开支金额 = ?, 维修金额 = ?, "
                                     "配件进货金额 = ?, 店铺利润估值 = ? WHERE 统计年月 = ?"),
                      {period_expense_total, period_repair_income, period_parts_purchase,
                       period_profit_estimate, profit_month_key});
}

void ensure_month_row()
{
    platform::Recordset* records = shared_records();
    if (!records)
        return;
    // A failed read is no proof that the row is missing: append nothing then.
    if (!records->open(QStringLiteral("SELECT * FROM 盈利情况表 WHERE 统计年月 = ?"),
                       {profit_month_key}) ||
        records->record_count() != 0)
        return;
    open_profit_table();
    records->add();
    records->write_text(QStringLiteral("统计年月"), profit_month_key);
    records->store();
}

void update_current_month_profit_row()
{
    profit_month_key = month_key(platform::today().month());
    ensure_month_row();
    compute_month_range();
    // A figure made of a failed read would overwrite the month row with a wrong sum.
    if (sum_month_figures())
        store_month_profit();
}

}  // namespace fixtally
