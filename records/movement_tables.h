#pragma once

namespace fixtally {

// Whole-table openers of the stock movements: each opens the shared recordset on its whole
// table by name and does nothing else.
void open_stockin_table();
void open_withdrawal_table();

}  // namespace fixtally
