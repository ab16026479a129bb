#pragma once
#include <QString>
#include <utility>

namespace fixtally {

// First and last day ("2012-04-01", "2012-04-30", as the ledger stores dates) of the month
// being computed.
extern QString month_first_day;
extern QString month_last_day;

// The key of month m of the working year in 盈利情况表 ("2012年4月").
QString month_key(int month);
// The ledger's date text of that month and day in the working year ("2012-04-05").
QString working_year_day(int month, int day);

// The first and last day of month m of the working year ("2012-02-01", "2012-02-29").
std::pair<QString, QString> month_bounds(int month);
// The condition on a date column that selects the days between two bound dates, both
// included. The last-day bound holds no time, so a record with a time on that day stays out.
QString month_condition(const QString& date_column);

void open_profit_table();
// The range of today's month in the working year.
void compute_month_range();
// The range of month m of the working year.
void set_month_range(int month);
// False when the ledger refused one of the reads: the figures are then not the month's.
bool sum_month_figures();
// False when the ledger refused the update.
bool store_month_profit();
// Appends the row keyed by profit_month_key when missing; false when the ledger refused the
// look-up or the append.
bool ensure_month_row();
// The row of month m of the working year: appended when missing, then computed and stored.
// False when the row could not be appended, a read failed (nothing is then stored) or the
// update was refused: the row does not hold the month's figures.
bool compute_month_row(int month);
// The working year's row for today's month.
void update_current_month_profit_row();

}  // namespace fixtally
