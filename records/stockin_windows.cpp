/*
 * Describes the stock-in record and query windows as data: RecordKind and QueryKind tables that
 * the shared record and query window code drives. A few hooks add the stock-in behaviour. While a
 * record is edited, the total box follows quantity times unit price. Before an add or a change is
 * written, the typed unit price becomes the part's purchase price and the stock movement is
 * applied; each hook returns false when either step fails. The three public functions hand these
 * statically built kinds, or the table name, to the shared openers.
 */
#include "core/list_loaders.h"
#include "core/main_window_access.h"
#include "core/window_openers.h"
#include "platform/conversions.h"
#include "platform/database.h"
#include "records/whole_table_openers.h"
#include "records/part_stock.h"
#include "records/query_window.h"
#include "records/record_values.h"
#include "records/record_window.h"
#include "ui_stockin_query_window.h"
#include "ui_stockin_record_window.h"

#include <QLineEdit>

namespace fixtally {

namespace {

constexpr const char* part_box = "配件名称编辑框";
constexpr const char* quantity_box = "配件入库数量编辑框";
constexpr const char* price_box = "配件单价编辑框";
constexpr const char* total_box = "配件总金额编辑框";
// Cells of the selected 配件入库列表 row.
constexpr int part_cell = 2;
// Column 3 of the selected row holds the record's old quantity, which before_stockin_changed
// reads.
constexpr int quantity_cell = 3;

void setup_stockin_record_template(QDialog* dialog)
{
    Ui::StockinRecordWindow().setupUi(dialog);
}

// The total is counted in the cents that the unit price is stored with.
void show_total(RecordWindow& window)
{
    // A quantity of 3 with a price worth 1250 cents gives 3750 cents, shown through cents_text.
    const qint64 quantity = platform::text_to_integer(window.text_of(quantity_box));
    const QString price = window.text_of(price_box);
    qint64 total_cents = 0;
    // __builtin_mul_overflow returns true when the product does not fit in qint64. That case, or a
    // price with no cents form, falls through to the floating-point total.
    if (const std::optional<qint64> price_cents = cents_of(price);
        price_cents && !__builtin_mul_overflow(quantity, *price_cents, &total_cents)) {
        window.set_text_of(total_box, cents_text(total_cents));
        return;
    }
    // The fallback multiplies as doubles and rounds the shown text to two decimals, so very large
    // totals can lose precision here.
    const double total = double(quantity) * platform::text_to_double(price);
    window.set_text_of(total_box, platform::two_decimal_amount(platform::number_to_text(total)));
}

void stockin_window_created(RecordWindow& window)
{
    // Either box changing recomputes the total. Because the window is the connection's context,
    // the connections go away with the window, so the captured reference is never used after it is
    // gone.
    for (const char* box : {quantity_box, price_box}) {
        QObject::connect(window.control<QLineEdit>(box), &QLineEdit::textChanged, &window,
                         [&window] { show_total(window); });
    }
}

bool stockin_modify_checks(RecordWindow& window)
{
    // An empty price is written as "0" so the cents field has a value. The hook never blocks the
    // change, since it always returns true.
    if (window.text_of(price_box).isEmpty())
        window.set_text_of(price_box, QStringLiteral("0"));
    return true;
}

// The unit price, to two decimals, becomes the part's purchase price.
bool write_purchase_price(RecordWindow& window)
{
    // The bound values follow the placeholders in order: the price in cents, then the part name
    // that picks the row.
    return ledger_connection().execute(
        QStringLiteral("UPDATE 配件名称表 SET 配件进货价=? WHERE 配件名称=?"),
        {amount_in_cents(window.text_of(price_box)), window.text_of(part_box)});
}

qint64 typed_quantity(const RecordWindow& window)
{
    return platform::text_to_integer(window.text_of(quantity_box));
}

bool before_stockin_added(RecordWindow& window)
{
    // The && means the stock is moved only after the purchase price was written, and the hook
    // fails if either step fails.
    return write_purchase_price(window) &&
           apply_movement(Movement::stock_in, window.text_of(part_box), typed_quantity(window));
}

bool before_stockin_changed(RecordWindow& window)
{
    // The old part and quantity come from the selected list row (cells 2 and 3); the new ones come
    // from the boxes. change_movement gets both pairs.
    return write_purchase_price(window) &&
           change_movement(Movement::stock_in, current_list_selected_cell(part_cell),
                           platform::text_to_integer(current_list_selected_cell(quantity_cell)),
                           window.text_of(part_box), typed_quantity(window));
}

const RecordKind& stockin_record_kind()
{
    // Built once, on the first call, and shared by every stock-in window. Each field names its
    // column, its box, its read and write kinds and the list cell it is filled from when
    // modifying. 录入员 gives no cell.
    static const RecordKind kind = {
        .setup_template = setup_stockin_record_template,
        .add_caption = "添加配件入库记录...",
        .modify_caption = "修改配件入库记录...",
        .table = "配件入库表",
        .key_column = "序号",
        .key_is_text = false,
        .add_button = "配件入库添加按钮",
        .modify_button = "配件入库修改按钮",
        .cancel_button = "配件入库取消按钮",
        .date_box = "配件入库日期框",
        .pick_list = "配件名称选择列表框",
        .pick_table = "配件名称表",
        .pick_column = "配件名称",
        .item_box = part_box,
        .quick_find = "配件入库查找框",
        .clerk_box = "配件入库录入员编辑框",
        .fields =
            {
                {"入库日期", "配件入库日期框", FieldValue::date, FieldValue::date, 1},
                {"配件名称", part_box, FieldValue::text, FieldValue::text, part_cell},
                {"入库数量", quantity_box, FieldValue::integer, FieldValue::integer, quantity_cell},
                // Stored in the cents that the total and the purchase price are counted in.
                {"单价", price_box, FieldValue::cents, FieldValue::cents, 4},
                {"总金额", total_box, FieldValue::number, FieldValue::number, 5},
                {"录入员", "配件入库录入员编辑框", FieldValue::text, FieldValue::text},
                {"备注", "配件入库备注编辑框", FieldValue::text, FieldValue::text, 7},
            },
        .required = {part_box, quantity_box},
        .incomplete_add_message = "配件入库记录内容不完整！",
        .incomplete_modify_message = "配件入库记录内容不完整！",
        .add_success_message = "成功添加配件入库记录！",
        .add_failure_message = "添加配件入库记录失败！",
        .modify_failure_message = "更改配件入库记录数据失败",
        .modify_success_message = "更改配件入库记录数据成功！",
        .finish = AddFinish::refresh_message_empty,
        .emptied_after_add = {part_box, quantity_box, "配件入库备注编辑框"},
        .hooks =
            {
                .created = stockin_window_created,
                .check_modify = stockin_modify_checks,
                .before_add_write = before_stockin_added,
                .before_modify_write = before_stockin_changed,
            },
    };
    return kind;
}

void setup_stockin_query_template(QDialog* dialog)
{
    Ui::StockinQueryWindow().setupUi(dialog);
}

const QueryKind& stockin_query_kind()
{
    // The query window starts on the part-name search. Its two text choices search 配件名称 and 录入员,
    // and the third lists the whole table.
    static const QueryKind kind = {
        .setup_template = setup_stockin_query_template,
        .table = "配件入库表",
        .open_table = open_stockin_table,
        .load_list = load_stockin_list,
        .search_box = "配件入库查找编辑框",
        .find_button = "配件入库查找按钮",
        .cancel_button = "配件入库取消按钮",
        .yesno_box = nullptr,
        .initial_radio = "配件入库项目查找",
        .choices =
            {
                {"配件入库项目查找", QueryChoiceKind::text, "配件名称", "没有查到此配件名称记录！"},
                {"配件入库操作员查找", QueryChoiceKind::text, "录入员", "没有查到此录入员记录！"},
                {"配件入库全部显示按钮", QueryChoiceKind::all},
            },
        .hooks = {},
    };
    return kind;
}

}  // namespace

// Also the query kind's open_table, used when "show all" is chosen.
void open_stockin_table()
{
    shared_recordset().open_table(QStringLiteral("配件入库表"));
}

void open_stockin_record_window(RecordWindowMode mode)
{
    open_record_window(stockin_record_kind(), mode);
}

void open_stockin_query_window()
{
    open_query_window(stockin_query_kind());
}

}  // namespace fixtally
