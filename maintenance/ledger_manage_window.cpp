/*
 * Makes a new empty ledger in the ledger folder, or deletes a listed ledger that is not the open
 * one, and refreshes the file box after each success. Creating turns the typed name into a checked
 * path and refuses any name already on disk. It clears stale work files, then builds the ledger
 * with the ledger password. Deleting takes the name selected in the file box and removes that file
 * from the box's folder.
 */
#include "maintenance/ledger_manage_window.h"

#include "core/globals.h"
#include "core/ledger_schema.h"
#include "core/main_window.h"
#include "core/settings.h"
#include "core/window_openers.h"
#include "maintenance/file_box.h"
#include "maintenance/ledger_file_steps.h"
#include "platform/input_kind.h"
#include "platform/modal.h"
#include "ui_ledger_manage_window.h"

#include <QFileInfo>

namespace fixtally {

LedgerManageWindow::LedgerManageWindow(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::LedgerManageWindow>())
{
    ui->setupUi(this);
    // The window keeps its designed size and cannot be resized.
    setFixedSize(size());
    platform::apply_input_kinds(this);
    connect(ui->新建帐册创建按钮, &QPushButton::clicked, this,
            &LedgerManageWindow::new_ledger_create_button_clicked);
    connect(ui->新建帐册创建按钮1, &QPushButton::clicked, this,
            &LedgerManageWindow::new_ledger_delete_button_clicked);
    connect(ui->新建帐册取消按钮, &QPushButton::clicked, this, &QDialog::reject);
    // The file box lists the ledger folder, which is where the delete button takes its choices
    // from.
    set_file_box_folder(ui->新建删除文件框, ledger_folder());
}

LedgerManageWindow::~LedgerManageWindow() = default;

void LedgerManageWindow::new_ledger_create_button_clicked()
{
    const QString typed = ui->新建账册名编辑框->text();
    if (typed.isEmpty()) {
        show_notice(this, QStringLiteral("请输入帐册名！"));
        return;
    }
    // For example, "2012" becomes "2012.sjk" in the ledger folder, while ".x" or "a/b" give the
    // empty path and the notice below.
    const QString path = ledger_path(typed_ledger_name(typed));
    if (path.isEmpty()) {
        show_notice(this, QStringLiteral("帐册名不能含有 / \\ 或控制字符，也不能以 . 开头！"));
        return;
    }
    const QFileInfo file(path);
    // isSymLink also catches a dangling link, for which QFileInfo::exists() is false, so nothing
    // is ever created through a link.
    if (file.exists() || file.isSymLink()) {
        show_notice(this, QStringLiteral("已存在此账册！"));
        return;
    }
    // Leftovers from an earlier cut-off creation are cleared before a new one starts.
    remove_stale_work_files();
    const platform::WriteOutcome created = create_empty_ledger(path, ledger_password());
    if (!platform::took_effect(created)) {
        show_notice(this, QStringLiteral("账册创建失败！"));
        return;
    }
    // done_text receives the outcome, so the notice can tell a durable creation from an
    // unconfirmed one.
    show_notice(this, done_text(QStringLiteral("账册创建成功！"), created));
    set_file_box_folder(ui->新建删除文件框, ledger_folder());
}

void LedgerManageWindow::new_ledger_delete_button_clicked()
{
    const QString name = selected_file_name(ui->新建删除文件框);
    if (name.isEmpty()) {
        show_notice(this, QStringLiteral("请先选择帐册名！"));
        return;
    }
    // Only the bare name is compared, because current_ledger_file holds a file name and not a
    // path.
    if (name == current_ledger_file) {
        show_notice(this, QStringLiteral("此帐册文件使用中，无法删除...！"));
        return;
    }
    // QFile::remove fails when the file is gone or still held, and the listing then stays as it
    // was.
    if (!QFile::remove(file_box_folder(ui->新建删除文件框) + name)) {
        show_notice(this, QStringLiteral("删除帐册失败！"));
        return;
    }
    show_notice(this, QStringLiteral("删除帐册成功！"));
    set_file_box_folder(ui->新建删除文件框, ledger_folder());
}

void main_menu_new_delete_ledger_clicked()
{
    LedgerManageWindow window(main_window());
    platform::open_modal(&window);
}

}  // namespace fixtally
