#include "core/list_loaders.h"
#include "core/window_openers.h"
#include "records/query_window.h"
#include "records/record_window.h"
#include "ui_employee_query_window.h"
#include "ui_employee_record_window.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <algorithm>

namespace fixtally {

namespace {

// The ID-number box takes digits only; the X key appends "X", so a number can end in X. A
// typed character that is no digit is kept out here rather than by the box's validator alone:
// once an X stands in the box its text no longer passes the digits-only check, and a box whose
// text is already invalid lets Qt accept any further edit. Shortcuts (Ctrl+X cuts) pass.
class IdNumberXKey : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        auto* box = static_cast<QLineEdit*>(watched);
        if (key->key() == Qt::Key_X) {
            box->setText(box->text() + QLatin1Char('X'));
            return true;
        }
        // Editing keys (Backspace, Delete, Enter) carry control characters or no text.
        const QString typed = key->text();
        return std::any_of(typed.begin(), typed.end(), [](QChar c) {
            return (c < u'0' || c > u'9') && c.category() != QChar::Other_Control;
        });
    }
};

void employee_window_created(RecordWindow& window)
{
    auto* box = window.control<QLineEdit>("员工信息身份证号编辑框");
    box->installEventFilter(new IdNumberXKey(box));
    // Digits, and the X that the X key appends (or a pasted number that ends in one).
    box->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9X]*")), box));
}

// An add needs an education; a modify writes whatever is chosen (empty when nothing is).
bool education_chosen(RecordWindow& window)
{
    if (window.control<QComboBox>("员工信息学历组合框")->currentIndex() >= 0)
        return true;
    window.tell(QStringLiteral("请先选择员工学历！"));
    return false;
}

void setup_employee_record_template(QDialog* dialog)
{
    Ui::EmployeeRecordWindow().setupUi(dialog);
}

// The employee record window. The education combo is filled from the row by its text: one
// of the six texts chooses its item, any other leaves nothing chosen.
const RecordKind& employee_record_kind()
{
    static const RecordKind kind = {
        .setup_template = setup_employee_record_template,
        .add_caption = "添加员工信息记录...",
        .modify_caption = "修改员工信息记录...",
        .table = "员工信息表",
        .key_column = "序号",
        .key_is_text = false,
        .add_button = "员工信息添加按钮",
        .modify_button = "员工信息修改按钮",
        .cancel_button = "员工信息取消按钮",
        .date_box = "员工入职时间日期框",
        .pick_list = "职员分类选择列表框",
        .pick_table = "员工分类表",
        .pick_column = "员工分类",
        .item_box = "职员分类编辑框",
        .quick_find = "员工信息查找框",
        .clerk_box = "员工信息录入员编辑框",
        .fields =
            {
                {"入职时间", "员工入职时间日期框", FieldValue::date, FieldValue::date, 1},
                {"姓名", "员工信息姓名编辑框", FieldValue::text, FieldValue::text, 2},
                {"员工分类", "职员分类编辑框", FieldValue::text, FieldValue::text, 3},
                {"性别", "员工信息性别", FieldValue::yesno, FieldValue::yesno, 4, "男", "女"},
                {"年龄", "员工信息年龄编辑框", FieldValue::integer, FieldValue::integer, 5},
                {"身份证号码", "员工信息身份证号编辑框", FieldValue::text, FieldValue::text, 6},
                {"住址", "员工信息住址编辑框", FieldValue::text, FieldValue::text, 7},
                {"学历", "员工信息学历组合框", FieldValue::text, FieldValue::text, 8},
                {"手机", "员工信息手机编辑框", FieldValue::text, FieldValue::text, 9},
                {"电话", "员工信息电话编辑框", FieldValue::text, FieldValue::text, 10},
                {"QQ", "员工信息QQ编辑框", FieldValue::text, FieldValue::text, 11},
                {"邮箱", "员工信息邮箱编辑框", FieldValue::text, FieldValue::text, 12},
                // Not read back: a modified employee takes the modifying user as its clerk.
                {"录入员", "员工信息录入员编辑框", FieldValue::text, FieldValue::text},
            },
        .required = {"员工信息姓名编辑框", "职员分类编辑框", "员工信息年龄编辑框",
                     "员工信息身份证号编辑框", "员工信息住址编辑框"},
        .incomplete_add_message = "员工信息记录内容不完整！",
        .incomplete_modify_message = "员工信息内容不完整！",
        .add_success_message = "添加成功员工信息记录！",
        .add_failure_message = "添加员工信息记录失败！",
        .modify_failure_message = "更改员工信息数据失败",
        .modify_success_message = "更改员工信息数据成功！",
        .finish = AddFinish::message_empty_refresh,
        .emptied_after_add = {"员工信息姓名编辑框", "职员分类编辑框", "员工信息年龄编辑框",
                              "员工信息身份证号编辑框", "员工信息住址编辑框"},
        .hooks =
            {
                .created = employee_window_created,
                .check_add = education_chosen,
            },
    };
    return kind;
}

void setup_employee_query_template(QDialog* dialog)
{
    Ui::EmployeeQueryWindow().setupUi(dialog);
}

const QueryKind& employee_query_kind()
{
    static const QueryKind kind = {
        .setup_template = setup_employee_query_template,
        .table = "员工信息表",
        .open_table = open_employee_table,
        .load_list = load_employee_list,
        .search_box = "员工信息查找编辑框",
        .find_button = "员工信息查找按钮",
        .cancel_button = "员工信息取消按钮",
        .yesno_box = "员工性别选择框",
        .initial_radio = "员工信息姓名查找",
        .choices =
            {
                {"员工信息姓名查找", QueryChoiceKind::text, "姓名", "没有查到此员工姓名记录！"},
                {"员工分类查找", QueryChoiceKind::text, "员工分类", "没有查到此员工分类信息记录！"},
                {"员工身份证查找", QueryChoiceKind::text, "身份证号码",
                 "没有查到此员工身份证号码记录！"},
                {"员工录入员查找", QueryChoiceKind::text, "录入员", "没有查到此录入员记录！"},
                {"员工学历查找", QueryChoiceKind::text, "学历", "没有查到此学历记录！"},
                {"员工性别查找", QueryChoiceKind::yesno, "性别"},
                {"员工全部显示按钮", QueryChoiceKind::all},
            },
        .hooks = {},
    };
    return kind;
}

}  // namespace

void open_employee_record_window(RecordWindowMode mode)
{
    open_record_window(employee_record_kind(), mode);
}

void open_employee_query_window()
{
    open_query_window(employee_query_kind());
}

}  // namespace fixtally
