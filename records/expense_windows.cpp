/*
 * Describes the expense windows as data: a static RecordKind and QueryKind handed to
 * open_record_window and open_query_window. It also defines open_expense_table, which the query
 * kind uses as its open_table. The amount field uses FieldValue::cents for both of its value
 * kinds.
 */
#include "core/list_loaders.h"
#include "core/main_window_access.h"
#include "core/window_openers.h"
#include "platform/database.h"
#include "records/query_window.h"
#include "records/record_window.h"
#include "records/whole_table_openers.h"
#include "ui_expense_query_window.h"
#include "ui_expense_record_window.h"

namespace fixtally {

namespace {

void setup_expense_record_template(QDialog* dialog)
{
    Ui::ExpenseRecordWindow().setupUi(dialog);
}

// The expense record window. A modify keeps the row's 操作员: the clerk box is one of the
// fields filled from the row.
const RecordKind& expense_record_kind()
{
    // 备注 is cleared after a successful add even though it is not required, so an add may leave it
    // empty.
    static const RecordKind kind = {
        .setup_template = setup_expense_record_template,
        .add_caption = "添加日常开支记录...",
        .modify_caption = "修改日常开支记录...",
        .table = "日常开支表",
        .key_column = "序号",
        .key_is_text = false,
        .add_button = "开支添加按钮",
        .modify_button = "开支修改按钮",
        .cancel_button = "开支取消按钮",
        .date_box = "日常开支日期框",
        .pick_list = "开支项目选择列表框",
        .pick_table = "开支项目表",
        .pick_column = "开支项目",
        .item_box = "日常开支项目编辑框",
        .quick_find = "开支项目查找框",
        .clerk_box = "开支操作员编辑框",
        .fields =
            {
                {"开支日期", "日常开支日期框", FieldValue::date, FieldValue::date, 1},
                {"开支项目", "日常开支项目编辑框", FieldValue::text, FieldValue::text, 2},
                {"开支金额", "开支总金额编辑框", FieldValue::cents, FieldValue::cents, 3},
                {"备注", "日常开支备注编辑框", FieldValue::text, FieldValue::text, 4},
                {"操作员", "开支操作员编辑框", FieldValue::text, FieldValue::text, 5},
            },
        .required = {"日常开支项目编辑框", "开支总金额编辑框"},
        .incomplete_add_message = "日常开支记录内容不完整！",
        .incomplete_modify_message = "日常开支记录内容不完整！",
        .add_success_message = "成功添加日常开支记录！",
        .add_failure_message = "添加日常开支记录失败！",
        .modify_failure_message = "更改日常开支记录数据失败",
        .modify_success_message = "更改日常开支记录数据成功！",
        .finish = AddFinish::message_empty_refresh,
        .emptied_after_add = {"日常开支项目编辑框", "开支总金额编辑框", "日常开支备注编辑框"},
        .hooks = {},
    };
    return kind;
}

void setup_expense_query_template(QDialog* dialog)
{
    Ui::ExpenseQueryWindow().setupUi(dialog);
}

const QueryKind& expense_query_kind()
{
    // yesno_box is null because no choice here is of the yesno kind. initial_radio starts the
    // window on the project search, one of the two text choices.
    static const QueryKind kind = {
        .setup_template = setup_expense_query_template,
        .table = "日常开支表",
        .open_table = open_expense_table,
        .load_list = load_expense_list,
        .search_box = "开支查找编辑框",
        .find_button = "开支查询查找按钮",
        .cancel_button = "开支查询取消按钮",
        .yesno_box = nullptr,
        .initial_radio = "日常开支项目查找",
        .choices =
            {
                {"日常开支项目查找", QueryChoiceKind::text, "开支项目",
                 "没有查到此开支项目记录！"},
                {"开支操作员查找", QueryChoiceKind::text, "操作员", "没有查到此操作员记录！"},
                {"开支全部显示按钮", QueryChoiceKind::all},
            },
        .hooks = {},
    };
    return kind;
}

}  // namespace

void open_expense_table()
{
    // Opens 日常开支表 on the recordset shared with the other windows' searches and lists.
    shared_recordset().open_table(QStringLiteral("日常开支表"));
}

// mode is passed through unchanged to the generic window.
void open_expense_record_window(RecordWindowMode mode)
{
    open_record_window(expense_record_kind(), mode);
}

void open_expense_query_window()
{
    open_query_window(expense_query_kind());
}

}  // namespace fixtally
