#include "core/window_openers.h"

namespace fixtally {

// Placeholder until the stock, stock-in and withdrawal windows and the deletes are built.

void delete_expense_record() {}
void delete_repair_record() {}
void delete_stockin_record() {}
void delete_withdrawal_record() {}
void delete_contact_record() {}
void delete_employee_record() {}

}  // namespace fixtally
