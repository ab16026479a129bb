/*
 * Defines the program-wide globals declared in globals.h with their start values, the reset that
 * restores them, and the lifetime of the one shared CrystalProgressBar object.
 */
#include "core/globals.h"

#include "controls/crystal_progress_bar.h"

namespace fixtally {

int current_user_rights = -1;
QString program_folder;
QString current_user_name;
QString record_window_mode;
QString working_year;
double period_expense_total = 0;
double period_repair_income = 0;
double period_parts_purchase = 0;
double period_profit_estimate = 0;
QString period_scratch;
QString stock_adjust_delta;
QString stock_adjust_part;
QString shop_name;
QString current_ledger_file;
QString profit_month_key;
QString ui_style;
QString shop_phone;
CrystalProgressBar* update_progress_bar = nullptr;

// update_progress_bar is not touched here; free_update_progress_bar releases it.
void reset_globals()
{
    current_user_rights = -1;
    program_folder.clear();
    current_user_name.clear();
    record_window_mode.clear();
    working_year.clear();
    period_expense_total = period_repair_income = period_parts_purchase = 0;
    period_profit_estimate = 0;
    period_scratch.clear();
    stock_adjust_delta.clear();
    stock_adjust_part.clear();
    shop_name.clear();
    current_ledger_file.clear();
    profit_month_key.clear();
    ui_style.clear();
    shop_phone.clear();
}

void create_update_progress_bar()
{
    // A second call keeps the existing object.
    if (!update_progress_bar)
        update_progress_bar = new CrystalProgressBar;
}

void free_update_progress_bar()
{
    // Deleting the object leaves any bar it drove painted as before; a second call deletes
    // nothing.
    delete update_progress_bar;
    update_progress_bar = nullptr;
}

}  // namespace fixtally
