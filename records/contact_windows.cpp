/*
 * Describes the contact windows as data: a RecordKind for the add and modify window and a
 * QueryKind for the search window. Each is a function-local static built on first use and handed
 * by reference to the generic open_record_window and open_query_window. Control names are
 * objectNames from the ui templates, and column names belong to 通讯记录表. Nothing contact-specific
 * runs here, since both kinds leave their hooks empty.
 */
#include "core/list_loaders.h"
#include "core/window_openers.h"
#include "records/query_window.h"
#include "records/record_window.h"
#include "ui_contact_query_window.h"
#include "ui_contact_record_window.h"

namespace fixtally {

namespace {

// A temporary Ui object builds the widgets onto dialog and is then discarded, so the widgets can
// later be reached only by their objectName.
void setup_contact_record_template(QDialog* dialog)
{
    Ui::ContactRecordWindow().setupUi(dialog);
}

// The contact record window: the address book's entries, a category from its pick list.
const RecordKind& contact_record_kind()
{
    // required and emptied_after_add name the same three boxes, so a successful add clears exactly
    // the boxes the next add insists on. The date, sex and address controls are left as they
    // stand.
    static const RecordKind kind = {
        .setup_template = setup_contact_record_template,
        .add_caption = "添加通讯信息记录...",
        .modify_caption = "修改通讯信息记录...",
        .table = "通讯记录表",
        .key_column = "序号",
        .key_is_text = false,
        .add_button = "通讯记录添加按钮",
        .modify_button = "通讯记录修改按钮",
        .cancel_button = "通讯记录取消按钮",
        .date_box = "通讯记录日期框",
        .pick_list = "通讯类别选择列表框",
        .pick_table = "通讯类别表",
        .pick_column = "通讯类别",
        .item_box = "通讯类别编辑框",
        .quick_find = "通讯类别查找框",
        .clerk_box = "通讯记录录入员编辑框",
        .fields =
            {
                {"录入时间", "通讯记录日期框", FieldValue::date, FieldValue::date, 1},
                {"姓名", "通讯记录姓名编辑框", FieldValue::text, FieldValue::text, 2},
                {"通讯类别", "通讯类别编辑框", FieldValue::text, FieldValue::text, 3},
                {"性别", "通讯记录性别", FieldValue::yesno, FieldValue::yesno, 4, "男", "女"},
                {"联系电话", "通讯联系电话编辑框", FieldValue::text, FieldValue::text, 5},
                {"住址", "通讯记录住址编辑框", FieldValue::text, FieldValue::text, 6},
                // Not read back: a modified contact takes the modifying user as its clerk.
                {"录入员", "通讯记录录入员编辑框", FieldValue::text, FieldValue::text},
            },
        .required = {"通讯记录姓名编辑框", "通讯类别编辑框", "通讯联系电话编辑框"},
        .incomplete_add_message = "通讯记录内容不完整！",
        .incomplete_modify_message = "通讯记录内容不完整！",
        .add_success_message = "添加成功通讯记录！",
        .add_failure_message = "添加通讯记录失败！",
        .modify_failure_message = "更改通讯记录数据失败",
        .modify_success_message = "更改通讯记录数据成功！",
        .finish = AddFinish::message_empty_refresh,
        .emptied_after_add = {"通讯记录姓名编辑框", "通讯类别编辑框", "通讯联系电话编辑框"},
        .hooks = {},
    };
    return kind;
}

void setup_contact_query_template(QDialog* dialog)
{
    Ui::ContactQueryWindow().setupUi(dialog);
}

const QueryKind& contact_query_kind()
{
    // Each text choice carries the column it searches and the notice shown when nothing matches.
    // The 性别 choice reads yesno_box instead, and the all choice carries neither a column nor a
    // message.
    static const QueryKind kind = {
        .setup_template = setup_contact_query_template,
        .table = "通讯记录表",
        .open_table = open_contact_table,
        .load_list = load_contact_list,
        .search_box = "通讯记录查找编辑框",
        .find_button = "通讯记录查找按钮",
        .cancel_button = "通讯记录取消按钮",
        .yesno_box = "通讯性别选择框",
        .initial_radio = "通讯姓名查找",
        .choices =
            {
                {"通讯姓名查找", QueryChoiceKind::text, "姓名", "没有查到此姓名通讯记录！"},
                {"通讯类别查找", QueryChoiceKind::text, "通讯类别", "没有查到此通讯类别信息记录！"},
                {"通讯联系电话查找", QueryChoiceKind::text, "联系电话",
                 "没有查到此通讯联系电话记录！"},
                {"通讯录入员查找", QueryChoiceKind::text, "录入员", "没有查到此录入员记录！"},
                {"通讯性别查找", QueryChoiceKind::yesno, "性别"},
                {"通讯全部显示按钮", QueryChoiceKind::all},
            },
        .hooks = {},
    };
    return kind;
}

}  // namespace

// Each call reuses the one static kind and passes mode through unchanged.
void open_contact_record_window(RecordWindowMode mode)
{
    open_record_window(contact_record_kind(), mode);
}

void open_contact_query_window()
{
    open_query_window(contact_query_kind());
}

}  // namespace fixtally
