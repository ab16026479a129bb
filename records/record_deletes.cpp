#include "core/list_loaders.h"
#include "core/main_window.h"
#include "core/main_window_access.h"
#include "core/module_switch.h"
#include "core/window_openers.h"
#include "platform/conversions.h"
#include "platform/database.h"
#include "platform/report_list.h"
#include "records/part_stock.h"
#include "records/record_window.h"

namespace fixtally {

namespace {

// The delete of one module's selected row; cell 0 of the row is the record's key.
struct RecordDelete {
    int module;
    const char* selection_message;
    const char* table;
    const char* key_column;
    bool key_is_text;  // else a whole number (序号)
    const char* failure_message;
    const char* success_message;
    // A stock movement's delete takes its effect back out of its part's count first: the
    // cells of its part and its quantity; -1 for records without one.
    Movement movement = Movement::stock_in;
    int part_cell = -1;
    int quantity_cell = -1;
};

const RecordDelete expense_delete = {
    module_expense,           "请先选择要删除的日常开支记录！", "日常开支表", "序号", false,
    "删除日常开支记录失败！", "删除日常开支记录成功！"};
const RecordDelete repair_delete = {
    module_repair, "请先选择要删除的维修记录！", "维修记录表",        "维修单号",
    true,          "删除维修记录失败！",         "删除维修记录成功！"};
const RecordDelete stockin_delete = {
    module_stockin,           "请先选择要删除的配件入库记录！", "配件入库表",       "序号", false,
    "删除配件入库记录失败！", "删除配件入库记录成功！",         Movement::stock_in, 2,      3};
const RecordDelete withdrawal_delete = {
    module_withdrawal,        "请先选择要删除的配件领取记录！", "配件领取表",         "序号", false,
    "删除配件领取记录失败！", "删除配件领取记录成功！",         Movement::withdrawal, 3,      4};
const RecordDelete contact_delete = {
    module_contact, "请先选择要删除的通讯录记录！", "通讯记录表",        "序号",
    false,          "删除通讯记录失败！",           "删除通讯记录成功！"};
const RecordDelete employee_delete = {
    module_employee,          "请先选择要删除的员工信息记录！", "员工信息表", "序号", false,
    "删除员工信息记录失败！", "删除员工信息记录成功！"};

// Deletes the row with its stock change in one transaction; false when the database refused
// a step or the record is no longer there, and then nothing has changed.
bool delete_row(const RecordDelete& record, const platform::ReportListModel& list, int row)
{
    const QString key = list.cell(row, 0);
    const QVariant key_value = record.key_is_text ? QVariant(key) : QVariant(key.toLongLong());
    const QString where =
        QStringLiteral(" WHERE ") + QString::fromUtf8(record.key_column) + QStringLiteral("=?");
    const QString table = QString::fromUtf8(record.table);

    platform::Transaction transaction(ledger_connection());
    if (!transaction.active())
        return false;
    platform::Recordset& records = shared_recordset();
    if (!records.open(QStringLiteral("SELECT * FROM ") + table + where, {key_value}) ||
        records.record_count() == 0)
        return false;
    if (record.part_cell >= 0 &&
        !take_back_movement(record.movement, list.cell(row, record.part_cell),
                            platform::text_to_integer(list.cell(row, record.quantity_cell))))
        return false;
    return ledger_connection().execute(QStringLiteral("DELETE FROM ") + table + where,
                                       {key_value}) &&
           transaction.commit();
}

// Deletes the selected row of the module's list at once, without asking, and reports.
void delete_selected_record(const RecordDelete& record)
{
    MainWindow* window = main_window();
    if (!window)
        return;
    const platform::ReportListView* list = window->module_list(record.module);
    const int row = list->current_row();
    if (row < 0) {
        show_notice(window, QString::fromUtf8(record.selection_message));
        return;
    }
    if (!delete_row(record, *list->list_model(), row)) {
        show_notice(window, QString::fromUtf8(record.failure_message));
        return;
    }
    refresh_current_module_list();
    show_notice(window, QString::fromUtf8(record.success_message));
}

}  // namespace

void delete_expense_record()
{
    delete_selected_record(expense_delete);
}

void delete_repair_record()
{
    delete_selected_record(repair_delete);
}

void delete_stockin_record()
{
    delete_selected_record(stockin_delete);
}

void delete_withdrawal_record()
{
    delete_selected_record(withdrawal_delete);
}

void delete_contact_record()
{
    delete_selected_record(contact_delete);
}

void delete_employee_record()
{
    delete_selected_record(employee_delete);
}

}  // namespace fixtally
