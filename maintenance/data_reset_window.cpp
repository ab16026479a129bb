/*
 * A dialog with one checkbox per ledger table. Confirming pairs each box with its delete
 * statement, failure notice and report line, collects the ticked ones and runs their deletes in
 * one transaction on the ledger connection. Any failure shows that item's notice and returns
 * before the commit, leaving the dialog open. On success the report lines are shown and the dialog
 * is accepted.
 */
#include "maintenance/data_reset_window.h"

#include "core/main_window.h"
#include "core/main_window_access.h"
#include "core/window_openers.h"
#include "maintenance/ledger_file_steps.h"
#include "platform/database.h"
#include "platform/modal.h"
#include "ui_data_reset_window.h"

#include <vector>

namespace fixtally {

namespace {

// box is the checkbox that selects the item, statement is the delete to run, failure is the notice
// shown if it fails, and report_line is added to the success report.
struct ResetItem {
    QCheckBox* box;
    QString statement;
    QString failure;
    QString report_line;
};

}  // namespace

DataResetWindow::DataResetWindow(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::DataResetWindow>())
{
    ui->setupUi(this);
    setFixedSize(size());
    connect(ui->数据重置确定按钮, &QPushButton::clicked, this,
            &DataResetWindow::data_reset_confirm_button_clicked);
    connect(ui->数据重置取消按钮, &QPushButton::clicked, this, &QDialog::reject);
}

DataResetWindow::~DataResetWindow() = default;

void DataResetWindow::data_reset_confirm_button_clicked()
{
    const std::vector<ResetItem> items = {
        {ui->日常开支选择框, QStringLiteral("delete from 日常开支表"),
         QStringLiteral("重置日常开支数据失败"), QStringLiteral("日常开支已重置")},
        {ui->维修记录选择框, QStringLiteral("delete from 维修记录表"),
         QStringLiteral("重置维修记录数据失败"), QStringLiteral("维修记录已重置")},
        {ui->盈利情况选择框, QStringLiteral("delete from 盈利情况表"),
         QStringLiteral("重置盈利情况数据失败"), QStringLiteral("盈利情况已重置")},
        {ui->配件入库选择框, QStringLiteral("delete from 配件入库表"),
         QStringLiteral("重置配件入库数据失败"), QStringLiteral("配件入库已重置")},
        {ui->配件领取选择框, QStringLiteral("delete from 配件领取表"),
         QStringLiteral("重置配件领取数据失败"), QStringLiteral("配件领取已重置")},
        {ui->通讯录选择框, QStringLiteral("delete from 通讯记录表"),
         QStringLiteral("重置通讯记录数据失败"), QStringLiteral("通讯记录已重置")},
        {ui->员工信息选择框, QStringLiteral("delete from 员工信息表"),
         QStringLiteral("重置员工信息数据失败"), QStringLiteral("员工信息已重置")},
        {ui->开支项目选择框, QStringLiteral("delete from 开支项目表"),
         QStringLiteral("重置开支项目数据失败"), QStringLiteral("开支项目已重置")},
        {ui->维修项目选择框, QStringLiteral("delete from 维修项目表"),
         QStringLiteral("重置维修项目数据失败"), QStringLiteral("维修项目已重置")},
        {ui->配件名称选择框, QStringLiteral("delete from 配件名称表"),
         QStringLiteral("重置配件名称数据失败"), QStringLiteral("配件名称已重置")},
        {ui->通讯录设置选择框, QStringLiteral("delete from 通讯类别表"),
         QStringLiteral("重置通讯类别数据失败"), QStringLiteral("通讯类别已重置")},
        {ui->员工分类选择框, QStringLiteral("delete from 员工分类表"),
         QStringLiteral("重置员工分类数据失败"), QStringLiteral("员工分类已重置")},
    };
    // Pointers into items, which stays unchanged until the function returns.
    std::vector<const ResetItem*> ticked;
    for (const ResetItem& item : items) {
        if (item.box->isChecked())
            ticked.push_back(&item);
    }

    // With nothing ticked, the report is empty, no statement runs, and the success notice and
    // accept still follow.
    QString report;
    if (!ticked.empty()) {
        // All ticked tables are emptied together or, after any failure, none of them.
        platform::Connection& connection = ledger_connection();
        platform::Transaction transaction(connection);
        for (const ResetItem* item : ticked) {
            // active() is checked for every item, so a transaction that failed to start stops at
            // the first ticked item and shows that item's failure.
            if (!transaction.active() || !connection.execute(item->statement)) {
                show_notice(this, item->failure);
                return;
            }
            // Ticking 维修记录 and 通讯录 gives "维修记录已重置\r\n通讯记录已重置\r\n" before the closing line.
            report += item->report_line + QStringLiteral("\r\n");
        }
        if (!transaction.commit()) {
            // The commit failure is blamed on the first ticked table's message.
            show_notice(this, ticked.front()->failure);
            return;
        }
    }
    show_notice(this, report + QStringLiteral("【所选数据重置成功】"));
    // Reached only when every delete and the commit succeeded.
    accept();
}

void main_menu_reset_clicked()
{
    DataResetWindow window(main_window());
    platform::open_modal(&window);
}

}  // namespace fixtally
