/*
 * Runs the backup dialog, whose disabled file box shows what the backup folder holds. A confirmed
 * backup closes the ledger connection, copies the current ledger file into the backup folder under
 * a name from backup_file_name, and reports the outcome. It then refreshes the file box and
 * reconnects.
 */
#include "maintenance/backup_window.h"

#include "core/globals.h"
#include "core/main_window.h"
#include "core/window_openers.h"
#include "maintenance/file_box.h"
#include "maintenance/ledger_file_steps.h"
#include "platform/message_box.h"
#include "platform/modal.h"
#include "ui_backup_window.h"

#include <QFileInfo>

namespace fixtally {

BackupWindow::BackupWindow(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::BackupWindow>())
{
    ui->setupUi(this);
    setFixedSize(size());
    connect(ui->备份按钮, &QPushButton::clicked, this, &BackupWindow::backup_button_clicked);
    connect(ui->备份取消按钮, &QPushButton::clicked, this, &QDialog::reject);
    make_backup_folder();
    set_file_box_folder(ui->备份窗口文件框, backup_folder());
    ui->备份窗口文件框->setEnabled(false);  // it only shows what is there
}

BackupWindow::~BackupWindow() = default;

void BackupWindow::backup_button_clicked()
{
    // The folder is made again in case it was removed while the dialog was open.
    make_backup_folder();
    if (!ask_ok(this, QStringLiteral("是否备份当前数据？"), QStringLiteral("数据备份询问..."),
                platform::MB_ICONINFORMATION))
        return;
    // The connection is closed before the copy and reopened after it on every path past the
    // question, including a missing ledger file and a failed copy.
    close_ledger_connection(2000);
    const QString ledger = current_ledger_path();
    if (ledger.isEmpty() || !QFileInfo(ledger).isFile()) {
        show_notice(this, QStringLiteral("提示：数据文件不存在！出错啦。"));
    } else {
        const QString name = backup_file_name(current_ledger_file);
        const platform::WriteOutcome copied =
            copy_ledger_file(ledger, backup_folder() + name, CopyTarget::new_file);
        if (platform::took_effect(copied))
            platform::message_box(this,
                                  done_text(QStringLiteral("数据备份成功！备份文件名为【") + name +
                                                QStringLiteral("】"),
                                            copied),
                                  QStringLiteral("提示"), platform::MB_ICONINFORMATION);
        else
            show_notice(this, QStringLiteral("数据备份失败！"));
    }
    // Refreshed after the copy so that the new backup file shows in the box.
    set_file_box_folder(ui->备份窗口文件框, backup_folder());
    if (!reopen_ledger_connection())
        platform::message_box(this, QStringLiteral("连接数据库失败！"), QString(),
                              platform::MB_OK);
}

void main_menu_backup_clicked()
{
    BackupWindow window(main_window());
    platform::open_modal(&window);
}

}  // namespace fixtally
