#pragma once
#include <QString>

namespace fixtally {

// What adjust_part_stock did.
enum class StockChange {
    changed,       // the part's count moved
    part_missing,  // 配件名称表 has no such part: the warning was shown, no count moved; the
                   // caller still writes its movement
    refused,       // nothing may be written: the count would leave the column's range or is
                   // empty (a message said so), or the database refused the change
};

// Moves the stock count of the part named in `stock_adjust_part` by the signed whole number in
// `stock_adjust_delta`; the caller sets both just before. It runs inside the caller's
// transaction, so that a refused movement takes its count change back with it.
StockChange adjust_part_stock();

// The two kinds of stock movement, by the sign of their effect on the count.
enum class Movement : int { stock_in = 1, withdrawal = -1 };

// The stock side of adding, changing and deleting a movement; each is false when the caller
// must write nothing. A change to another part takes the old quantity off the old part and
// puts the new quantity on the new part, so that every movement counts once, on its own part.
bool apply_movement(Movement movement, const QString& part, qint64 quantity);
bool change_movement(Movement movement, const QString& old_part, qint64 old_quantity,
                     const QString& new_part, qint64 new_quantity);
bool take_back_movement(Movement movement, const QString& part, qint64 quantity);

// The stock count column holds a 16-bit whole number.
bool fits_stock_count(qint64 count);
QString stock_count_range_message();

// The stock count of `part` as stored ("" for a part 配件名称表 lacks or an empty count).
QString stored_stock_count(const QString& part);

}  // namespace fixtally
