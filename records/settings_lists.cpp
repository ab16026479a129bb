/*
 * Holds the five SettingsList configurations of the settings windows and the menu handlers that
 * open them. Each ties one ledger table and its name column to its template's control names and to
 * its own notices. Beyond names and texts they differ only in three places: the expense list is
 * 200 wide and the rest 170; employee categories fill the name box on every change of the current
 * row while the others wait for a click; and only repair items leave a deleted name in the name
 * box. The constants have static storage, which the windows need, since SettingsListWindow keeps
 * only a reference to its SettingsList for its whole life.
 */
#include "core/window_openers.h"
#include "records/settings_list_window.h"
#include "ui_contact_category_window.h"
#include "ui_employee_category_window.h"
#include "ui_expense_item_window.h"
#include "ui_part_name_window.h"
#include "ui_repair_item_window.h"

namespace fixtally {

namespace {

// The five settings windows of the 常用设置 menu.

const SettingsList expense_items = {
    .setup_template = [](QDialog* dialog) { Ui::ExpenseItemWindow().setupUi(dialog); },
    .table = "开支项目表",
    .column = "开支项目",
    .list = "开支列表框",
    .list_column_width = 200,
    .name_box = "开支编辑框",
    .search_box = "开支查找编辑框",
    .add_button = "开支添加按钮",
    .delete_button = "开支删除按钮",
    .modify_button = "开支修改按钮",
    .exit_button = "开支退出按钮",
    .row_event = SettingsRowEvent::clicked,
    .keeps_name_after_delete = false,
    .messages =
        {
            .empty_name = "开支项目不能空！",
            .exists_on_add = "已存在此开支项目！",
            .add_done = "添加成功开支项目！",
            .add_failed = "添加开支项目失败！",
            .modify_unselected = "请先选择修改开支项目！",
            .exists_on_modify = "已有此开支项目！",
            .modify_failed = "更改开支项目数据失败",
            .modify_done = "更改开支项目数据成功！",
            .delete_unselected = "请先选择要删除的开支项目！",
            .delete_failed = "删除开支项目失败！",
            .delete_done = "删除开支项目成功！",
        },
};

// The repair item window leaves a deleted name in its name box.
const SettingsList repair_items = {
    .setup_template = [](QDialog* dialog) { Ui::RepairItemWindow().setupUi(dialog); },
    .table = "维修项目表",
    .column = "维修项目",
    .list = "维修项目列表框",
    .list_column_width = 170,
    .name_box = "维修项目编辑框",
    .search_box = "维修查找编辑框",
    .add_button = "维修添加",
    .delete_button = "维修删除",
    .modify_button = "维修修改",
    .exit_button = "维修退出",
    .row_event = SettingsRowEvent::clicked,
    .keeps_name_after_delete = true,
    .messages =
        {
            .empty_name = "维修项目不能空！",
            .exists_on_add = "已存在此维修项目！",
            .add_done = "添加成功维修项目！",
            .add_failed = "添加维修项目失败！",
            .modify_unselected = "请先选择修改维修项目！",
            .exists_on_modify = "已有此维修项目！",
            .modify_failed = "更改数据失败",
            .modify_done = "更改数据成功！",
            .delete_unselected = "请先选择要删除的维修项目！",
            .delete_failed = "删除维修项目失败！",
            .delete_done = "删除维修项目成功！",
        },
};

// Part names are the part master's keys: a new part starts with the default stock count and
// price, a renamed one keeps both, a deleted one takes them along.
const SettingsList part_names = {
    .setup_template = [](QDialog* dialog) { Ui::PartNameWindow().setupUi(dialog); },
    .table = "配件名称表",
    .column = "配件名称",
    .list = "配件列表框",
    .list_column_width = 170,
    .name_box = "配件编辑框",
    .search_box = "配件查找编辑框",
    .add_button = "配件添加",
    .delete_button = "配件删除",
    .modify_button = "配件修改",
    .exit_button = "配件退出",
    .row_event = SettingsRowEvent::clicked,
    .keeps_name_after_delete = false,
    .messages =
        {
            .empty_name = "配件名称不能空！",
            .exists_on_add = "已存在此配件名称！",
            .add_done = "配件名称添加成功！",
            .add_failed = "配件名称添加失败！",
            .modify_unselected = "请先选择修改配件名称！",
            .exists_on_modify = "已有此配件名称！",
            .modify_failed = "更改数据失败",
            .modify_done = "更改数据成功！",
            .delete_unselected = "请先选择要删除的配件名称！",
            .delete_failed = "删除配件名称失败！",
            .delete_done = "删除配件名称成功！",
        },
};

// Contact categories behave as the default case: a click fills the name box, and the box is
// emptied after an add, a rename or a delete.
const SettingsList contact_categories = {
    .setup_template = [](QDialog* dialog) { Ui::ContactCategoryWindow().setupUi(dialog); },
    .table = "通讯类别表",
    .column = "通讯类别",
    .list = "通讯类别列表框",
    .list_column_width = 170,
    .name_box = "通讯类别编辑框",
    .search_box = "通讯查找编辑框",
    .add_button = "通讯类别添加",
    .delete_button = "通讯类别删除",
    .modify_button = "通讯类别修改",
    .exit_button = "通讯类别退出",
    .row_event = SettingsRowEvent::clicked,
    .keeps_name_after_delete = false,
    .messages =
        {
            .empty_name = "通讯类别不能空！",
            .exists_on_add = "已存在此通讯类别！",
            .add_done = "添加成功通讯类别！",
            .add_failed = "添加通讯类别失败！",
            .modify_unselected = "请先选择修改通讯类别！",
            .exists_on_modify = "已有此通讯类别！",
            .modify_failed = "更改通讯类别数据失败",
            .modify_done = "更改通讯类别数据成功！",
            .delete_unselected = "请先选择要删除的通讯类别！",
            .delete_failed = "删除通讯类别失败！",
            .delete_done = "删除通讯类别成功！",
        },
};

// The employee category window follows the current row, so the arrow keys fill the name box.
const SettingsList employee_categories = {
    .setup_template = [](QDialog* dialog) { Ui::EmployeeCategoryWindow().setupUi(dialog); },
    .table = "员工分类表",
    .column = "员工分类",
    .list = "员工分类列表框",
    .list_column_width = 170,
    .name_box = "员工分类编辑框",
    .search_box = "员工分类查找编辑框",
    .add_button = "员工分类添加",
    .delete_button = "员工分类删除",
    .modify_button = "员工分类修改",
    .exit_button = "员工分类退出",
    .row_event = SettingsRowEvent::current_changed,
    .keeps_name_after_delete = false,
    .messages =
        {
            .empty_name = "员工分类不能空！",
            .exists_on_add = "已存在此员工分类！",
            .add_done = "添加成功员工分类！",
            .add_failed = "添加员工分类失败！",
            .modify_unselected = "请先选择修改员工分类！",
            .exists_on_modify = "已有此员工分类！",
            .modify_failed = "更改员工分类数据失败",
            .modify_done = "更改员工分类数据成功！",
            .delete_unselected = "请先选择要删除的员工分类！",
            .delete_failed = "删除员工分类失败！",
            .delete_done = "删除员工分类成功！",
        },
};

}  // namespace

// Each handler just opens its list modally; when there is no main window the call returns without
// showing anything.
void main_menu_expense_items_clicked()
{
    open_settings_list_window(expense_items);
}

// Repair items are the names the repair record window offers in its pick list, read from the same
// 维修项目表.
void main_menu_repair_items_clicked()
{
    open_settings_list_window(repair_items);
}

// The stock edit window updates rows of this same table keyed by 配件名称, so a rename here changes
// the key that window looks a part up by.
void main_menu_part_names_clicked()
{
    open_settings_list_window(part_names);
}

// Opens the contact category list, a click-driven window like most of the others.
void main_menu_contact_categories_clicked()
{
    open_settings_list_window(contact_categories);
}

// Opens the employee category list, the only one driven by the current row.
void main_menu_employee_categories_clicked()
{
    open_settings_list_window(employee_categories);
}

}  // namespace fixtally
