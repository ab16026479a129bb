/*
 * Maps, per window objectName, which controls answer Enter and how. install_enter_keys strips
 * default-button behaviour from every push button, finds the window's row and attaches one
 * EnterFilter holding that row's controls. The filter then consumes Enter on those controls and
 * lets every other event through. In windows with no row only the buttons are stripped, so Enter
 * there does nothing.
 */
#include "records/enter_keys.h"

#include "platform/enter_key.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

namespace fixtally {

const std::vector<EnterRow>& enter_table()
{
    // Order within a list does not matter, because the filter only tests membership. A name
    // missing from the window trips the assertion in named_control.
    static const std::vector<EnterRow> table = {
        {"ExpenseRecordWindow",
         {"开支总金额编辑框", "日常开支备注编辑框", "开支项目选择列表框", "开支添加按钮",
          "开支修改按钮"},
         {}},
        {"RepairRecordWindow",
         {"维修单号编辑框", "维修项目编辑框", "维修数量编辑框", "维修报价编辑框",
          "维修实收金额编辑框", "维修登记出货", "维修联系人编辑框", "维修联系电话编辑框",
          "维修备注编辑框", "维修项目选择列表框", "维修添加按钮", "维修修改按钮"},
         {}},
        {"StockinRecordWindow",
         {"配件名称编辑框", "配件名称选择列表框", "配件入库数量编辑框", "配件入库备注编辑框",
          "配件入库添加按钮", "配件入库修改按钮"},
         {}},
        {"EmployeeRecordWindow",
         {"员工信息姓名编辑框", "职员分类编辑框", "职员分类选择列表框", "员工信息性别",
          "员工信息年龄编辑框", "员工信息身份证号编辑框", "员工信息住址编辑框",
          "员工信息学历组合框", "员工信息手机编辑框", "员工信息电话编辑框",
          "员工信息QQ编辑框", "员工信息邮箱编辑框", "员工信息录入员编辑框",
          "员工信息添加按钮", "员工信息修改按钮"},
         {}},
        {"ContactRecordWindow",
         {"通讯记录姓名编辑框", "通讯类别编辑框", "通讯类别选择列表框", "通讯记录性别",
          "通讯联系电话编辑框", "通讯记录住址编辑框", "通讯记录添加按钮", "通讯记录修改按钮"},
         {}},
        // The withdrawal window's own buttons have no Enter handling.
        {"WithdrawalRecordWindow",
         {"领取员工组合框", "配件领取名称编辑框", "配件领取名称列表框", "配件领取数量编辑框",
          "配件领取备注编辑框"},
         {}},
        {"WithdrawalQueryWindow",
         {},
         {"配件领取查找编辑框", "配件领取员工组合框", "领取配件名称查找", "配件录入员查找",
          "配件领取全部显示按钮"},
         "配件入库查找按钮"},
        {"StockQueryWindow", {}, {"配件名称查找编辑框", "配件库存选择框"}, "配件库存查找按钮"},
        {"StockEditWindow", {}, {"库存配件名称编辑框", "配件库存数量编辑框"}, "配件库存修改按钮"},
    };
    return table;
}

namespace {

// Acts on Enter in the controls it watches; every other key passes.
class EnterFilter : public QObject {
public:
    EnterFilter(QWidget* window, std::function<void()> run_active_button)
        : QObject(window), run_active_button_(std::move(run_active_button))
    {
    }

    // Stays null for rows without an action button; every row that lists focus controls also names
    // one.
    QAbstractButton* action_button = nullptr;
    QList<QObject*> run_controls;
    QList<QObject*> focus_controls;

protected:
    // Run controls are tested first, then focus controls, then the button itself. Returning true
    // keeps the Enter from reaching the control, so a list or combo box does not also act on it.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!platform::is_enter_key(event))
            return false;
        if (run_controls.contains(watched)) {
            // An empty callback, as windows of the second kind pass, still swallows Enter.
            if (run_active_button_)
                run_active_button_();
            return true;
        }
        if (focus_controls.contains(watched)) {
            action_button->setFocus();
            return true;
        }
        if (watched == action_button) {
            action_button->click();
            return true;
        }
        return false;
    }

private:
    std::function<void()> run_active_button_;
};

// The control named `name` (a list or a combo box is watched on the widget that takes keys).
QWidget* named_control(QWidget* window, const char* name)
{
    auto* control = window->findChild<QWidget*>(QString::fromUtf8(name));
    // This check runs only in debug builds, so the table's names must match the ui template's
    // objectNames.
    Q_ASSERT_X(control, "install_enter_keys", name);
    return control;
}

}  // namespace

void install_enter_keys(QWidget* window, std::function<void()> run_active_button)
{
    // Enter must do nothing on controls without handling: no button is a dialog default.
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        // QDialog presses a default or auto-default push button on Enter from any child. Clearing
        // both keeps Enter inert wherever no filter handles it.
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    const QString name = window->objectName();
    for (const EnterRow& row : enter_table()) {
        if (name != QLatin1String(row.window))
            continue;
        // One filter per window, parented to it so that it is deleted with the window. The
        // callback is moved in, and the loop returns after the first matching row.
        auto* filter = new EnterFilter(window, std::move(run_active_button));
        for (const char* control_name : row.run_active_button) {
            QWidget* control = named_control(window, control_name);
            control->installEventFilter(filter);
            filter->run_controls << control;
        }
        for (const char* control_name : row.focus_action_button) {
            QWidget* control = named_control(window, control_name);
            control->installEventFilter(filter);
            filter->focus_controls << control;
        }
        if (row.action_button) {
            // qobject_cast gives null for a control that is not a button.
            filter->action_button =
                qobject_cast<QAbstractButton*>(named_control(window, row.action_button));
            filter->action_button->installEventFilter(filter);
        }
        return;
    }
}

}  // namespace fixtally
