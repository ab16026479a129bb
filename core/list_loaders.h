#pragma once

namespace fixtally {

// Sums kept for the repair list's summary line and the next row of the profit list.
extern double period_repair_cost;
extern int profit_list_row;

// Re-selects the current module's records for the chosen period and refills its list (or
// chart) and the summary line.
void refresh_current_module_list();

// Loaders: fill a list from whatever the shared recordset holds and write the summary line.
void load_expense_list();
void load_repair_list();
void load_stockin_list();
void load_withdrawal_list();
void load_profit_list();
void load_stock_list();
void load_contact_list();
void load_employee_list();
// Selects the working year's month rows itself and adds the year total row.
void load_profit_year_list();

// The chart module's gathering of the four month amounts. The working year's month rows
// summed, then drawn.
void sum_year_chart_totals();
// Opens the shared recordset on month m's row of the working year.
void open_month_row(int month);
// The four amounts of the open month row (0 each without a row).
void read_profit_row();

// Whole-table openers of the modules without a period.
void open_stock_table();
void open_contact_table();
void open_employee_table();

}  // namespace fixtally
