#include "core/window_openers.h"

namespace fixtally {

// Placeholder until the Excel export and import are built.

void export_expense_list_xls() {}
void export_repair_list_xls() {}
void export_profit_list_xls() {}
void export_stockin_list_xls() {}
void export_withdrawal_list_xls() {}
void export_stock_list_xls() {}
void export_contact_list_xls() {}
void export_employee_list_xls() {}
void main_menu_excel_import_clicked() {}

}  // namespace fixtally
