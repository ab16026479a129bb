#pragma once

namespace fixtally {

// Modules, numbered by their tab page.
enum Module : int {
    module_expense = 0,
    module_repair = 1,
    module_profit = 2,
    module_stockin = 3,
    module_withdrawal = 4,
    module_stock = 5,
    module_contact = 6,
    module_chart = 7,
    module_employee = 8,
};

int current_module();
// Puts the frame into the state of module t and loads its list or chart.
void switch_module(int module);
void fill_period_combo();
// Toolbar place 2t+1 selects module t; other places do nothing.
void main_toolbar_button_clicked(int place);

}  // namespace fixtally
