/*
 * Moves a part's stock count in 配件名称表 by a signed whole number and refuses any change that would
 * leave the count outside a 16-bit range. apply_movement turns a movement kind and quantity into a
 * signed delta, stores it with the part name in the shared globals stock_adjust_part and
 * stock_adjust_delta, and then calls adjust_part_stock, which reads both. change_movement and
 * take_back_movement are built on apply_movement. The database adds the delta to the stored count;
 * the sum is checked before the UPDATE writes it.
 */
#include "records/part_stock.h"

#include "core/globals.h"
#include "core/main_window.h"
#include "core/main_window_access.h"
#include "platform/database.h"
#include "records/record_values.h"
#include "records/record_window.h"

#include <QApplication>

namespace fixtally {

namespace {

// These are the inclusive limits of a signed 16-bit number, which the stock count column holds.
constexpr qint64 lowest_stock_count = -32768;
constexpr qint64 highest_stock_count = 32767;

// The window that a message of the stock rules belongs to: the modal window in front, else the
// main window.
QWidget* stock_message_parent()
{
    // activeModalWidget is null when no modal window is open, so the message then goes to the main
    // window.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return main_window();
}

}  // namespace

bool fits_stock_count(qint64 count)
{
    return count >= lowest_stock_count && count <= highest_stock_count;
}

QString stock_count_range_message()
{
    return QStringLiteral("配件库存数量超出-32768至32767的范围，不能修改配件库存！");
}

StockChange adjust_part_stock()
{
    // A delta that strict_integer cannot read is refused without any message.
    const std::optional<qint64> delta = strict_integer(stock_adjust_delta);
    if (!delta)
        return StockChange::refused;
    // The database computes the new count, as it holds the count that counts.
    platform::Recordset& records = shared_recordset();
    // The query returns the stored count plus the delta. For example, a count of 5 with a delta of
    // -3 gives 数量 2.
    if (!records.open(QStringLiteral("SELECT 配件库存数量+? AS 数量 FROM 配件名称表 "
                                     "WHERE 配件名称=?"),
                      {*delta, stock_adjust_part}))
        return StockChange::refused;
    // No row means the part does not exist. apply_movement treats part_missing as success.
    if (records.record_count() == 0) {
        show_notice(stock_message_parent(),
                    QStringLiteral("请先添加该配件名称，因没有该配件名称，所以不能修改配件库存！"));
        return StockChange::part_missing;
    }
    records.first();
    const QString sum = records.read_text(QStringLiteral("数量"));
    if (sum.isEmpty()) {
        // No count is made up for a part whose count is empty.
        show_notice(stock_message_parent(),
                    QStringLiteral("该配件的库存数量为空，请先在配件库存中修改库存数量！"));
        return StockChange::refused;
    }
    const std::optional<qint64> count = strict_integer(sum);
    // For example, 32760 + 10 = 32770 is above 32767, so the range message is shown and nothing is
    // written.
    if (!count || !fits_stock_count(*count)) {
        show_notice(stock_message_parent(), stock_count_range_message());
        return StockChange::refused;
    }
    // The new count is written through ledger_connection rather than the shared recordset. Only a
    // failed execute gives refused at this point.
    return ledger_connection().execute(
               QStringLiteral("UPDATE 配件名称表 SET 配件库存数量=? WHERE 配件名称=?"),
               {*count, stock_adjust_part})
               ? StockChange::changed
               : StockChange::refused;
}

bool apply_movement(Movement movement, const QString& part, qint64 quantity)
{
    stock_adjust_part = part;
    // The movement's sign sets the direction. Withdrawing 4 gives the text "-4", and stocking in 4
    // gives "4".
    stock_adjust_delta = QString::number(qint64(movement) * quantity);
    return adjust_part_stock() != StockChange::refused;
}

bool change_movement(Movement movement, const QString& old_part, qint64 old_quantity,
                     const QString& new_part, qint64 new_quantity)
{
    // For the same part, a single adjustment by the difference is enough. Changing a withdrawal
    // from 3 to 5 gives (5-3)·-1 = -2.
    if (old_part == new_part)
        return apply_movement(movement, new_part, new_quantity - old_quantity);
    // The && stops at the first refusal, so the new part is never adjusted when the old quantity
    // cannot be taken back.
    return take_back_movement(movement, old_part, old_quantity) &&
           apply_movement(movement, new_part, new_quantity);
}

bool take_back_movement(Movement movement, const QString& part, qint64 quantity)
{
    // Undoing a stock-in of 4 moves the count by -4.
    return apply_movement(movement, part, -quantity);
}

QString stored_stock_count(const QString& part)
{
    platform::Recordset& records = shared_recordset();
    records.open(QStringLiteral("SELECT * FROM 配件名称表 WHERE 配件名称=?"), {part});
    records.first();
    return records.read_text(QStringLiteral("配件库存数量"));
}

}  // namespace fixtally
