#pragma once
#include <QString>

namespace fixtally {

// First and last day ("2012-04-01", "2012-04-30", as the ledger stores dates) of the month
// being computed.
extern QString month_first_day;
extern QString month_last_day;

// The key of month m of the working year in 盈利情况表 ("2012年4月").
QString month_key(int month);
// The ledger's date text of that month and day in the working year ("2012-04-05").
QString working_year_day(int month, int day);

void open_profit_table();
// The range of today's month in the working year.
void compute_month_range();
// The range of month m of the working year.
void set_month_range(int month);
void sum_month_figures();
void store_month_profit();
// Appends the row keyed by profit_month_key when missing.
void ensure_month_row();
// The working year's row for today's month: appended when missing, then computed and stored.
void update_current_month_profit_row();

}  // namespace fixtally
