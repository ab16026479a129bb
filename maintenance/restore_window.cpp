/*
 * Lets the user pick a file in the backup folder and either put it in place of the open ledger or
 * delete it. The file box lists the backup folder and is refilled after each successful delete.
 * Enter in the box moves focus to the restore button, and Enter on that button runs the restore,
 * as a double click in the box does.
 */
#include "maintenance/restore_window.h"

#include "core/globals.h"
#include "core/list_loaders.h"
#include "core/main_window.h"
#include "core/window_openers.h"
#include "maintenance/file_box.h"
#include "maintenance/ledger_file_steps.h"
#include "platform/enter_key.h"
#include "platform/message_box.h"
#include "platform/modal.h"
#include "ui_restore_window.h"

#include <QFile>
#include <QKeyEvent>

namespace fixtally {

RestoreWindow::RestoreWindow(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::RestoreWindow>())
{
    ui->setupUi(this);
    // Fixes the dialog at the size the form gave it, so it cannot be resized.
    setFixedSize(size());
    connect(ui->恢复备份按钮, &QPushButton::clicked, this, &RestoreWindow::restore_button_clicked);
    connect(ui->恢复删除按钮, &QPushButton::clicked, this,
            &RestoreWindow::restore_delete_button_clicked);
    connect(ui->恢复备份取消按钮, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->文件框1, &QListWidget::itemDoubleClicked, this,
            &RestoreWindow::restore_button_clicked);
    ui->文件框1->installEventFilter(this);
    ui->恢复备份按钮->installEventFilter(this);
    // The folder is made before the box is pointed at it, so the listing always has a folder to
    // read.
    make_backup_folder();
    set_file_box_folder(ui->文件框1, backup_folder());
}

RestoreWindow::~RestoreWindow() = default;

bool RestoreWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (platform::is_enter_key(event)) {
        if (watched == ui->文件框1)
            ui->恢复备份按钮->setFocus();
        else
            restore_button_clicked();
        // Returning true stops the key here, so neither the watched widget nor the dialog handles
        // it.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void RestoreWindow::restore_button_clicked()
{
    const QString name = selected_file_name(ui->文件框1);
    if (name.isEmpty()) {
        show_notice(this, QStringLiteral("请先选择恢复备份文件！"));
        return;
    }
    if (!ask_ok(this, QStringLiteral("是否恢复当前数据？"), QStringLiteral("恢复数据询问..."),
                platform::MB_ICONINFORMATION))
        return;
    // The connection is closed before the copy, and the reconnect below is tried on every path
    // after this, whether or not the copy ran.
    close_ledger_connection(2000);
    const QString backup = backup_folder() + name;
    // The open ledger is replaced only by a complete, readable ledger; until then it stays.
    platform::WriteOutcome restored = platform::WriteOutcome::failed;
    if (!is_ledger_file(backup))
        show_notice(this, QStringLiteral("所选备份文件不是有效的帐册文件，未恢复！"));
    else if (restored = copy_ledger_file(backup, current_ledger_path(), CopyTarget::replace);
             !platform::took_effect(restored))
        show_notice(this, QStringLiteral("恢复数据失败！当前帐册未改变。"));
    // When the reconnect fails the window stays open, whatever the copy did.
    if (!reconnect_ledger()) {
        // The backup may already stand in place of the ledger: the shop must know it was
        // replaced, and whether the disk confirmed it.
        show_notice(this, platform::took_effect(restored)
                              ? done_text(QStringLiteral("数据已恢复，但链接数据库失败！"), restored)
                              : QStringLiteral("链接数据库失败！"));
        return;
    }
    // After a refused or failed copy the notice has been shown; the window stays open for another
    // choice.
    if (!platform::took_effect(restored))
        return;
    accept();
    refresh_current_module_list();
    // A restore says nothing when all is well; one the disk did not confirm must be told.
    if (restored == platform::WriteOutcome::unconfirmed)
        show_notice(main_window(), done_text(QStringLiteral("数据已恢复。"), restored));
}

void RestoreWindow::restore_delete_button_clicked()
{
    const QString name = selected_file_name(ui->文件框1);
    if (name.isEmpty()) {
        show_notice(this, QStringLiteral("请先选择删除备份文件！"));
        return;
    }
    // The list is refilled only after a delete that worked, so a failed one leaves it as it was.
    if (!QFile::remove(backup_folder() + name)) {
        show_notice(this, QStringLiteral("删除备份失败！"));
        return;
    }
    show_notice(this, QStringLiteral("删除备份成功！"));
    set_file_box_folder(ui->文件框1, backup_folder());
}

void main_menu_restore_clicked()
{
    RestoreWindow window(main_window());
    platform::open_modal(&window);
}

}  // namespace fixtally
