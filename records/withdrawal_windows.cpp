/*
 * Describes the part-withdrawal record and query windows as RecordKind and QueryKind data for the
 * shared window code, plus hooks. The record window fills an employee combo when it opens and
 * shows the stored stock of the part being withdrawn. It refuses a save when no employee is chosen
 * or the quantity exceeds what stock can give. Before the write, it applies the withdrawal to the
 * part's stock. The query window adds an employee combo that searches as soon as an employee is
 * picked, and it enables its text box only for text searches.
 */
#include "core/list_loaders.h"
#include "core/main_window_access.h"
#include "core/window_openers.h"
#include "platform/conversions.h"
#include "platform/database.h"
#include "records/like_search.h"
#include "records/whole_table_openers.h"
#include "records/part_stock.h"
#include "records/query_window.h"
#include "records/record_window.h"
#include "ui_withdrawal_query_window.h"
#include "ui_withdrawal_record_window.h"

#include <QComboBox>
#include <QLineEdit>

namespace fixtally {

namespace {

constexpr const char* employee_combo = "领取员工组合框";
constexpr const char* part_box = "配件领取名称编辑框";
constexpr const char* quantity_box = "配件领取数量编辑框";
constexpr const char* stock_box = "配件库存数量编辑框";
// Cells of the selected 配件领取列表 row.
constexpr int employee_cell = 2;
constexpr int part_cell = 3;
// Column 4 of the selected row holds the record's old quantity, which old_quantity reads.
constexpr int quantity_cell = 4;

// Clears `combo` and lists the employees' names, none of them chosen.
void fill_employee_combo(QComboBox* combo)
{
    // Clearing first keeps a refilled combo from listing names twice.
    combo->clear();
    // This leaves the shared recordset on the employee table it walks, not on the withdrawal
    // table.
    open_employee_table();
    platform::Recordset& records = shared_recordset();
    for (records.first(); !records.end_of_data(); records.next())
        combo->addItem(records.read_text(QStringLiteral("姓名")));
    // Index -1 shows no choice. withdrawal_checks treats that as no employee picked, so the user
    // must choose one.
    combo->setCurrentIndex(-1);
}

void setup_withdrawal_record_template(QDialog* dialog)
{
    Ui::WithdrawalRecordWindow().setupUi(dialog);
}

void withdrawal_window_opening(RecordWindow& window)
{
    fill_employee_combo(window.control<QComboBox>(employee_combo));
}

void withdrawal_window_created(RecordWindow& window)
{
    // Only in modify mode is there a selected row to read the part from (cell 3). In add mode the
    // stock box fills when a part is picked.
    if (window.in_modify_mode())
        window.set_text_of(stock_box, stored_stock_count(current_list_selected_cell(part_cell)));
}

void withdrawal_part_picked(RecordWindow& window)
{
    // Each part picked from the list refreshes the stock count that the add check compares
    // against.
    window.set_text_of(stock_box, stored_stock_count(window.text_of(part_box)));
}

qint64 typed_quantity(const RecordWindow& window)
{
    return platform::text_to_integer(window.text_of(quantity_box));
}

qint64 old_quantity()
{
    return platform::text_to_integer(current_list_selected_cell(quantity_cell));
}

// False (after the message) when no employee is chosen or the stock cannot give `available`.
bool withdrawal_checks(RecordWindow& window, qint64 available)
{
    // The employee check comes first, so a missing employee is reported even when the quantity is
    // also too large.
    if (window.control<QComboBox>(employee_combo)->currentIndex() < 0) {
        window.tell(QStringLiteral("请先选择领取员工！"));
        return false;
    }
    // If stock shows 5 and the old record withdrew 3 of the same part, available is 8: a quantity
    // of 8 passes and 9 is refused. If the part was changed, available is just 5.
    if (typed_quantity(window) > available) {
        window.tell(QStringLiteral("配件库存量已不够,赶快进货吧！"));
        return false;
    }
    return true;
}

qint64 shown_stock(const RecordWindow& window)
{
    return platform::text_to_integer(window.text_of(stock_box));
}

bool withdrawal_add_checks(RecordWindow& window)
{
    // A new record can take at most the stock shown in the stock box.
    return withdrawal_checks(window, shown_stock(window));
}

bool withdrawal_modify_checks(RecordWindow& window)
{
    // The record's own quantity is back in stock only while it stays on its part.
    const bool same_part = window.text_of(part_box) == current_list_selected_cell(part_cell);
    return withdrawal_checks(window, shown_stock(window) + (same_part ? old_quantity() : 0));
}

bool before_withdrawal_added(RecordWindow& window)
{
    // The record's quantity is taken out of the named part's stock before the record itself is
    // written.
    return apply_movement(Movement::withdrawal, window.text_of(part_box), typed_quantity(window));
}

bool before_withdrawal_changed(RecordWindow& window)
{
    // The old part and quantity come from the selected row (cells 3 and 4); the new ones come from
    // the boxes.
    return change_movement(Movement::withdrawal, current_list_selected_cell(part_cell),
                           old_quantity(), window.text_of(part_box), typed_quantity(window));
}

const RecordKind& withdrawal_record_kind()
{
    // Built once, on the first call. The employee combo is read and written as plain text through
    // its field, so whatever name the combo shows is what gets stored. Unlike stock-in, the box
    // for the stock count is no field and is never stored.
    static const RecordKind kind = {
        .setup_template = setup_withdrawal_record_template,
        .add_caption = "添加配件领取记录...",
        .modify_caption = "修改配件领取记录...",
        .table = "配件领取表",
        .key_column = "序号",
        .key_is_text = false,
        .add_button = "配件领取添加按钮",
        .modify_button = "配件领取修改按钮",
        .cancel_button = "配件领取取消按钮",
        .date_box = "配件领取日期框",
        .pick_list = "配件领取名称列表框",
        .pick_table = "配件名称表",
        .pick_column = "配件名称",
        .item_box = part_box,
        .quick_find = "配件领取查找框",
        .clerk_box = "配件领取录入员编辑框",
        .fields =
            {
                {"领取日期", "配件领取日期框", FieldValue::date, FieldValue::date, 1},
                // An employee renamed or deleted since matches no item: nobody is chosen.
                {"领取员工", employee_combo, FieldValue::text, FieldValue::text, employee_cell},
                {"配件名称", part_box, FieldValue::text, FieldValue::text, part_cell},
                {"领取数量", quantity_box, FieldValue::integer, FieldValue::integer, quantity_cell},
                {"录入员", "配件领取录入员编辑框", FieldValue::text, FieldValue::text},
                {"备注", "配件领取备注编辑框", FieldValue::text, FieldValue::text, 6},
            },
        .required = {part_box, quantity_box},
        .incomplete_add_message = "配件领取记录内容不完整！",
        .incomplete_modify_message = "配件领取记录内容不完整！",
        .add_success_message = "成功添加配件领取记录！",
        .add_failure_message = "添加配件领取记录失败！",
        .modify_failure_message = "更改配件领取记录数据失败",
        .modify_success_message = "更改配件领取记录数据成功！",
        .finish = AddFinish::message_empty_refresh,
        .emptied_after_add = {part_box, quantity_box},
        .hooks =
            {
                .opening = withdrawal_window_opening,
                .created = withdrawal_window_created,
                .check_add = withdrawal_add_checks,
                .check_modify = withdrawal_modify_checks,
                .before_add_write = before_withdrawal_added,
                .before_modify_write = before_withdrawal_changed,
                .picked = withdrawal_part_picked,
            },
    };
    return kind;
}

// These names belong to the query template, not to the record template.
constexpr const char* query_employee_combo = "配件领取员工组合框";
constexpr const char* query_search_box = "配件领取查找编辑框";

void setup_withdrawal_query_template(QDialog* dialog)
{
    Ui::WithdrawalQueryWindow().setupUi(dialog);
}

void withdrawal_query_created(QueryWindow& window)
{
    auto* combo = window.control<QComboBox>(query_employee_combo);
    fill_employee_combo(combo);
    // The search box starts disabled because the initial radio is "show all".
    // withdrawal_query_radio_clicked enables it again for the text choices.
    window.control(query_search_box)->setEnabled(false);
    // Choosing an employee searches at once.
    QObject::connect(combo, &QComboBox::activated, &window, [&window, combo] {
        // Matches the picked name against 领取员工 in 配件领取表 and reloads with load_withdrawal_list.
        show_like_matches(&window, QStringLiteral("配件领取表"), QStringLiteral("领取员工"),
                          combo->currentText(), QStringLiteral("没有查到此领取员工记录！"),
                          load_withdrawal_list);
    });
}

void withdrawal_query_radio_clicked(QueryWindow& window, const QueryChoice& choice)
{
    // The box is usable only for the two text searches and stays disabled for "show all".
    window.control(query_search_box)->setEnabled(choice.kind == QueryChoiceKind::text);
}

const QueryKind& withdrawal_query_kind()
{
    static const QueryKind kind = {
        .setup_template = setup_withdrawal_query_template,
        .table = "配件领取表",
        .open_table = open_withdrawal_table,
        .load_list = load_withdrawal_list,
        .search_box = query_search_box,
        // This window's template gives its two buttons the stock-in window's names.
        .find_button = "配件入库查找按钮",
        .cancel_button = "配件入库取消按钮",
        .yesno_box = nullptr,
        .initial_radio = "配件领取全部显示按钮",
        .choices =
            {
                {"领取配件名称查找", QueryChoiceKind::text, "配件名称", "没有查到此配件名称记录！"},
                {"配件录入员查找", QueryChoiceKind::text, "录入员", "没有查到此录入员记录！"},
                {"配件领取全部显示按钮", QueryChoiceKind::all},
            },
        .hooks =
            {
                .created = withdrawal_query_created,
                .radio_clicked = withdrawal_query_radio_clicked,
            },
    };
    return kind;
}

}  // namespace

// Also the query kind's open_table, used for "show all".
void open_withdrawal_table()
{
    shared_recordset().open_table(QStringLiteral("配件领取表"));
}

void open_withdrawal_record_window(RecordWindowMode mode)
{
    open_record_window(withdrawal_record_kind(), mode);
}

void open_withdrawal_query_window()
{
    open_query_window(withdrawal_query_kind());
}

}  // namespace fixtally
