#pragma once

namespace fixtally {

// The windows and routines that the main window's operations and menu entries reach. This is
// the one list of them: each is defined beside its window (records/, maintenance/, core/), and
// the main window knows only these names.

// Whether a record window opens to add a new record or to change the selected one. The
// dispatch has already set `record_window_mode` ("添加按钮" / "修改按钮") before it calls an
// opener. The opener itself, once built, puts the window's own pair of buttons in that state
// before it runs the modal loop: add shows and enables the add button and hides and disables
// the modify button; modify does the reverse.
enum class RecordWindowMode { add, modify };

// Record windows, opened modally; they refresh the main list themselves.
void open_expense_record_window(RecordWindowMode mode);
void open_repair_record_window(RecordWindowMode mode);
void open_stockin_record_window(RecordWindowMode mode);
void open_withdrawal_record_window(RecordWindowMode mode);
void open_contact_record_window(RecordWindowMode mode);
void open_employee_record_window(RecordWindowMode mode);

// The stock edit window for the selected row of the stock list.
void open_stock_edit_window();
// The profit statistics window ("统计..." on the profit module).
void open_profit_statistics_window();

// Query windows, opened modally; they fill the module's list through its loader.
void open_expense_query_window();
void open_repair_query_window();
void open_stockin_query_window();
void open_withdrawal_query_window();
void open_stock_query_window();
void open_contact_query_window();
void open_employee_query_window();

// Deletes of the selected row: each checks the selection itself, deletes without asking,
// refreshes the list and reports.
void delete_expense_record();
void delete_repair_record();
void delete_stockin_record();
void delete_withdrawal_record();
void delete_contact_record();
void delete_employee_record();

// Excel exports of the list as it is shown.
void export_expense_list_xls();
void export_repair_list_xls();
void export_profit_list_xls();
void export_stockin_list_xls();
void export_withdrawal_list_xls();
void export_stock_list_xls();
void export_contact_list_xls();
void export_employee_list_xls();

// Draws the chart kind held in `record_window_mode` ("柱状图", "饼形图", "曲线图") on the chart
// tab: the bar and pie charts from the four month amounts, the line chart from the working
// year's twelve month rows. It also writes the chart's summary line.
void draw_profit_chart();

// Menu entries of the main window (and its tray menu) that open a window or run a tool.
// 系统管理
void main_menu_new_delete_ledger_clicked();    // "新建/删除帐册..."
void main_menu_open_ledger_clicked();          // "打开账册..."
void main_menu_import_export_ledger_clicked(); // "导入/导出账册..."
void main_menu_print_clicked();                // "打印..."
void main_menu_user_management_clicked();      // "用户管理..."
void main_menu_change_password_clicked();      // "修改密码..."
// 编辑
void main_menu_print_slip_clicked();           // "打印凭条(&P)..."
// 常用设置
void main_menu_expense_items_clicked();        // "开支项目..."
void main_menu_repair_items_clicked();         // "维修项目"
void main_menu_part_names_clicked();           // "配件名称..."
void main_menu_contact_categories_clicked();   // "通讯录设置..."
void main_menu_employee_categories_clicked();  // "员工分类..."
void main_menu_tool_config_clicked();          // "工具配置..."
// 数据管理
void main_menu_backup_clicked();               // "备份数据..."
void main_menu_restore_clicked();              // "恢复数据..."
void main_menu_reset_clicked();                // "重置数据..."
void main_menu_compact_clicked();              // "数据压缩..."
void main_menu_data_link_clicked();            // "数据链接..."
void main_menu_excel_import_clicked();         // "EXCEL导入..."
void main_menu_upgrade_data_clicked();         // "升级数据..."
// 常用工具
void main_menu_calculator_clicked();           // "记算器..."
void main_menu_notepad_clicked();              // "记事本..."
void main_menu_calendar_clicked();             // "万年历..."
// 帮助 and the tray menu
void main_menu_sponsor_clicked();              // "赞助/支持我们..."
void main_menu_online_update_clicked();        // "在线升级..."
void main_menu_about_clicked();                // "关于..."
void tray_menu_about_clicked();                // "关于工具..."
void tray_menu_website_clicked();              // "访问官网..."

}  // namespace fixtally
