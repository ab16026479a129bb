#pragma once
#include <QString>

namespace fixtally {

class CrystalProgressBar;

// Program-wide state shared by the windows. Only the GUI thread touches it.
extern int current_user_rights;  // the signed-in user's group; -1 while nobody is signed in
extern QString program_folder;   // folder of the program file, always ending in "/"
extern QString current_user_name;
extern QString record_window_mode;
extern QString working_year;
extern double period_expense_total;
extern double period_repair_income;
extern double period_parts_purchase;
extern double period_profit_estimate;
extern QString period_scratch;
extern QString stock_adjust_delta;
extern QString stock_adjust_part;
extern QString shop_name;
extern QString current_ledger_file;
extern QString profit_month_key;
extern QString ui_style;
extern QString shop_phone;
extern CrystalProgressBar* update_progress_bar;

// Start-up makes the one program-wide bar object (bound to no bar); the exit clean-up frees it.
void create_update_progress_bar();
void free_update_progress_bar();

// Puts every global back to its start value (the exit clean-up, and each test's start).
void reset_globals();

}  // namespace fixtally
