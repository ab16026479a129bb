#include "core/list_loaders.h"
#include "core/main_window_access.h"
#include "core/settings.h"
#include "core/window_openers.h"
#include "platform/conversions.h"
#include "platform/database.h"
#include "records/query_window.h"
#include "records/record_values.h"
#include "records/record_window.h"
#include "records/whole_table_openers.h"
#include "ui_repair_query_window.h"
#include "ui_repair_record_window.h"

#include <QDateEdit>
#include <QLineEdit>
#include <vector>

namespace fixtally {

namespace {

// The order number on show while an add-mode window is open: the date prefix and the serial.
// The settings keep the day ("DayNO") and the last serial handed out ("daynumber").
QString order_prefix;
qint64 order_serial = 0;

void show_order_number(RecordWindow& window)
{
    window.set_text_of("维修单号编辑框", order_prefix + QString::number(order_serial));
}

// Writes the serial's settings, a new day together with its first serial or neither. A refused
// write is reported, since the next window would otherwise hand out a number already used.
void write_serial_settings(RecordWindow& window, const std::vector<platform::ProfileEntry>& keys)
{
    if (!write_settings(keys))
        window.tell(QStringLiteral("保存维修单号序号失败！"));
}

// Reserves the next serial of the date box's day. Only the day of month is compared, so the
// first use on the same day of a later month continues the earlier day's serial.
void make_next_order_number(RecordWindow& window)
{
    const QDate date = window.date_box()->date();
    order_prefix = date.toString(QStringLiteral("yyyyMMdd"));
    const QString day = QString::number(date.day());
    const QString stored_day = read_setting(QStringLiteral("DayNO"));
    const QString stored_serial = read_setting(QStringLiteral("daynumber"));
    if (day == stored_day) {
        order_serial = qint64(platform::text_to_double(stored_serial)) + 1;
        write_serial_settings(window, {{QStringLiteral("daynumber"), QString::number(order_serial)}});
    } else {
        order_serial = 10000;
        write_serial_settings(window, {{QStringLiteral("DayNO"), day},
                                       {QStringLiteral("daynumber"), QStringLiteral("10000")}});
    }
    show_order_number(window);
}

// 实收金额 is the repair's profit: quote minus cost, two decimals. It is counted in the cents
// that the quote and the cost are stored with, so that the stored profit is their difference.
void compute_takings(RecordWindow& window)
{
    const QString quote = window.text_of("维修报价编辑框");
    const QString cost = window.text_of("维修成本编辑框");
    const std::optional<qint64> quote_cents = cents_of(quote);
    const std::optional<qint64> cost_cents = cents_of(cost);
    if (quote_cents && cost_cents) {
        window.set_text_of("维修实收金额编辑框", cents_text(*quote_cents - *cost_cents));
        return;
    }
    const double takings = platform::text_to_double(quote) - platform::text_to_double(cost);
    window.set_text_of("维修实收金额编辑框",
                       platform::two_decimal_amount(platform::number_to_text(takings)));
}

void repair_window_created(RecordWindow& window)
{
    for (const char* box : {"维修报价编辑框", "维修成本编辑框"}) {
        QObject::connect(window.control<QLineEdit>(box), &QLineEdit::textChanged, &window,
                         [&window] { compute_takings(window); });
    }
    auto* number_box = window.control<QLineEdit>("维修单号编辑框");
    if (window.in_modify_mode())
        number_box->setEnabled(false);
    if (window.in_add_mode()) {
        number_box->setEnabled(true);
        make_next_order_number(window);
    }
}

void default_empty_cost(RecordWindow& window)
{
    if (window.text_of("维修成本编辑框").isEmpty())
        window.set_text_of("维修成本编辑框", QStringLiteral("0"));
}

bool repair_add_checks(RecordWindow& window)
{
    default_empty_cost(window);
    platform::Recordset& records = shared_recordset();
    records.open(QStringLiteral("select * from 维修记录表 where 维修单号=?"),
                 {window.text_of("维修单号编辑框")});
    if (records.record_count() != 0) {
        window.tell(QStringLiteral("已存在此维修单号！"));
        return false;
    }
    return true;
}

bool repair_modify_checks(RecordWindow& window)
{
    default_empty_cost(window);
    return true;
}

void repair_added(RecordWindow& window)
{
    ++order_serial;
    show_order_number(window);
}

// Hands back the number shown but not used: the settings then hold the last serial used.
void repair_window_closing(RecordWindow& window)
{
    if (window.in_add_mode())
        write_serial_settings(window,
                              {{QStringLiteral("daynumber"), QString::number(order_serial - 1)}});
}

void setup_repair_record_template(QDialog* dialog)
{
    Ui::RepairRecordWindow().setupUi(dialog);
}

const RecordKind& repair_record_kind()
{
    static const RecordKind kind = {
        .setup_template = setup_repair_record_template,
        .add_caption = "添加维修记录...",
        .modify_caption = "修改维修记录...",
        .table = "维修记录表",
        .key_column = "维修单号",
        .key_is_text = true,
        .add_button = "维修添加按钮",
        .modify_button = "维修修改按钮",
        .cancel_button = "维修取消按钮",
        .date_box = "维修记录日期框",
        .pick_list = "维修项目选择列表框",
        .pick_table = "维修项目表",
        .pick_column = "维修项目",
        .item_box = "维修项目编辑框",
        .quick_find = "维修项目查找框",
        .clerk_box = "维修录入员编辑框",
        .fields =
            {
                {"维修单号", "维修单号编辑框", FieldValue::text, FieldValue::text, 0},
                {"维修日期", "维修记录日期框", FieldValue::date, FieldValue::date, 1},
                {"维修项目", "维修项目编辑框", FieldValue::text, FieldValue::text, 2},
                {"规格型号", "规格型号编辑框", FieldValue::text, FieldValue::text, 3},
                {"数量", "维修数量编辑框", FieldValue::integer, FieldValue::integer, 4},
                // A modify stores the cents an add stores, which the profit is counted in.
                {"报价", "维修报价编辑框", FieldValue::cents, FieldValue::cents, 5},
                {"维修成本", "维修成本编辑框", FieldValue::cents, FieldValue::cents, 6},
                {"实收金额", "维修实收金额编辑框", FieldValue::number, FieldValue::number, 7},
                {"登记", "维修登记出货", FieldValue::yesno, FieldValue::yesno, 8, "已出货",
                 "登记中"},
                {"联系人", "维修联系人编辑框", FieldValue::text, FieldValue::text, 9},
                {"联系电话", "维修联系电话编辑框", FieldValue::text, FieldValue::text, 10},
                {"备注", "维修备注编辑框", FieldValue::text, FieldValue::text, 11},
                // Not read back: a modified record takes the modifying user as its clerk.
                {"录入员", "维修录入员编辑框", FieldValue::text, FieldValue::text},
            },
        .required = {"维修单号编辑框", "维修项目编辑框", "维修报价编辑框"},
        .incomplete_add_message = "维修记录内容不完整！",
        .incomplete_modify_message = "维修记录内容不完整！",
        .add_success_message = "添加成功维修记录！",
        .add_failure_message = "添加维修记录失败！",
        .modify_failure_message = "更改维修记录数据失败",
        .modify_success_message = "更改维修记录数据成功！",
        .finish = AddFinish::refresh_message_empty,
        // The phone goes with its contact, so the next job never takes the last customer's.
        // Emptying the quote recomputes the takings, which are emptied right after.
        .emptied_after_add = {"维修项目编辑框", "维修联系人编辑框", "维修联系电话编辑框",
                              "维修报价编辑框", "维修实收金额编辑框", "维修备注编辑框"},
        .hooks =
            {
                .created = repair_window_created,
                .check_add = repair_add_checks,
                .check_modify = repair_modify_checks,
                .added = repair_added,
                .closing = repair_window_closing,
            },
    };
    return kind;
}

void setup_repair_query_template(QDialog* dialog)
{
    Ui::RepairQueryWindow().setupUi(dialog);
}

const QueryKind& repair_query_kind()
{
    static const QueryKind kind = {
        .setup_template = setup_repair_query_template,
        .table = "维修记录表",
        .open_table = open_repair_table,
        .load_list = load_repair_list,
        .search_box = "维修查找编辑框",
        .find_button = "维修查找按钮",
        .cancel_button = "维修取消按钮",
        .yesno_box = "维修登记选择框",
        .initial_radio = "维修单号查找",
        .choices =
            {
                {"维修单号查找", QueryChoiceKind::text, "维修单号", "没有查到此维修单号记录！"},
                {"维修项目查找", QueryChoiceKind::text, "维修项目", "没有查到此维修项目记录！"},
                {"维修联系电话查找", QueryChoiceKind::text, "联系电话",
                 "没有查到此联系电话记录！"},
                {"维修录入员查找", QueryChoiceKind::text, "录入员", "没有查到此录入员记录！"},
                {"维修登记查找", QueryChoiceKind::yesno, "登记"},
                {"维修联系人查找", QueryChoiceKind::text, "联系人", "没有查到此联系人记录！"},
                {"维修全部显示按钮", QueryChoiceKind::all},
            },
        .hooks = {},
    };
    return kind;
}

}  // namespace

void open_repair_table()
{
    shared_recordset().open_table(QStringLiteral("维修记录表"));
}

void open_repair_record_window(RecordWindowMode mode)
{
    open_record_window(repair_record_kind(), mode);
}

void open_repair_query_window()
{
    open_query_window(repair_query_kind());
}

}  // namespace fixtally
