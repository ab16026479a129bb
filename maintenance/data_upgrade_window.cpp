#include "maintenance/data_upgrade_window.h"

#include "core/ledger_schema.h"
#include "core/list_loaders.h"
#include "core/main_window.h"
#include "core/main_window_access.h"
#include "core/window_openers.h"
#include "maintenance/ledger_file_steps.h"
#include "platform/database.h"
#include "platform/message_box.h"
#include "platform/modal.h"
#include "ui_data_upgrade_window.h"

#include <utility>
#include <vector>

namespace fixtally {

namespace {

using AddedColumn = std::pair<QString, QString>;  // table, column

// The column as today's ledger defines it, so that an upgraded ledger has the same type,
// default and checks as a new one.
QString add_column_statement(const AddedColumn& added)
{
    for (const LedgerTable& table : ledger_schema()) {
        if (table.name != added.first)
            continue;
        for (const LedgerColumn& column : table.columns) {
            if (column.name == added.second)
                return QStringLiteral("ALTER TABLE \"%1\" ADD COLUMN ").arg(table.name) +
                       column_definition(column);
        }
    }
    return {};
}

// SQLite's words for an ADD COLUMN whose column the table has already.
bool column_was_there(const QString& error)
{
    return error.startsWith(QStringLiteral("duplicate column name"));
}

// Runs each addition in one transaction. A column that is there already is reported and the
// next one still runs; any other failure (a damaged ledger, one with another key, a full disk)
// undoes the step, is reported as a failure and ends it: false.
bool add_columns(QWidget* parent, const std::vector<AddedColumn>& columns)
{
    platform::Connection& connection = ledger_connection();
    platform::Transaction transaction(connection);
    bool failed = !transaction.active();
    for (std::size_t i = 0; !failed && i < columns.size(); ++i) {
        if (connection.execute(add_column_statement(columns[i])))
            continue;
        if (column_was_there(connection.last_error()))
            show_notice(parent, QStringLiteral("此帐册已升级！"));
        else
            failed = true;
    }
    if (failed || !transaction.commit()) {
        show_notice(parent, QStringLiteral("数据升级失败！帐册未改变。"));
        return false;
    }
    return true;
}

}  // namespace

DataUpgradeWindow::DataUpgradeWindow(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::DataUpgradeWindow>())
{
    ui->setupUi(this);
    setFixedSize(size());
    connect(ui->升级按钮, &QPushButton::clicked, this, &DataUpgradeWindow::upgrade_button_clicked);
    connect(ui->升级取消按钮, &QPushButton::clicked, this, &QDialog::reject);
}

DataUpgradeWindow::~DataUpgradeWindow() = default;

void DataUpgradeWindow::upgrade_button_clicked()
{
    const QString question = QStringLiteral(
        "是否升级数据？\r\n\r\n【警告：请勿重复升级。】\r\n\r\n【重复升级可能导致数据失效。】");
    if (ask_ok(this, question, QStringLiteral("数据升级询问..."), platform::MB_ICONWARNING)) {
        if (ui->升级单选框3->isChecked()) {
            // Version 3.0 lacked these columns of the repair and the stock-in tables.
            if (add_columns(this, {{QStringLiteral("维修记录表"), QStringLiteral("规格型号")},
                                   {QStringLiteral("维修记录表"), QStringLiteral("维修成本")},
                                   {QStringLiteral("配件入库表"), QStringLiteral("单价")},
                                   {QStringLiteral("配件入库表"), QStringLiteral("总金额")}}))
                show_notice(this, QStringLiteral("数据成功从Fixtally 3.0升级到Fixtally 4.0。"));
        }
        if (ui->升级单选框1->isChecked()) {
            if (add_columns(this, {{QStringLiteral("配件名称表"), QStringLiteral("配件进货价")}}))
                show_notice(this, QStringLiteral("数据成功从Fixtally 4.0升级到Fixtally 5.0。"));
        }
    }
    accept();
    refresh_current_module_list();
}

void main_menu_upgrade_data_clicked()
{
    DataUpgradeWindow window(main_window());
    platform::open_modal(&window);
}

}  // namespace fixtally
