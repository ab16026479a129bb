#pragma once

namespace fixtally {

// Whole-table openers of the record kinds with a period: each opens the shared recordset on
// its whole table by name and does nothing else. (The stock, contact and employee openers are
// in core/list_loaders.h.)
void open_expense_table();
void open_repair_table();
void open_stockin_table();
void open_withdrawal_table();

}  // namespace fixtally
