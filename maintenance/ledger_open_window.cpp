/*
 * One dialog opens a ledger, or imports and exports ledgers. open_ledger_window stores the mode in
 * record_window_mode before building the window, and the constructor reads it to choose the title
 * and buttons. Opening writes the chosen name into the settings and the global, then drops and
 * retakes the ledger connection. Importing checks the picked file as a ledger and copies it into
 * the ledger folder under a time-stamped name, never over an existing file. Exporting closes the
 * connection so the open ledger is free, copies it over the chosen target, and then reopens the
 * connection whatever the copy did.
 */
#include "maintenance/ledger_open_window.h"

#include "core/globals.h"
#include "core/list_loaders.h"
#include "core/main_window.h"
#include "core/settings.h"
#include "core/window_openers.h"
#include "maintenance/file_box.h"
#include "maintenance/ledger_file_steps.h"
#include "platform/clock.h"
#include "platform/file_dialogs.h"
#include "platform/message_box.h"
#include "platform/modal.h"
#include "ui_ledger_open_window.h"

namespace fixtally {

namespace {

const QString ledger_file_filter = QStringLiteral("维修数据文件(*.sjk)");
const QString ledger_file_suffix = QStringLiteral("sjk");

// The mode has to be set before the constructor runs, because the constructor reads it only once.
void open_ledger_window(const QString& mode)
{
    record_window_mode = mode;
    LedgerOpenWindow window(main_window());
    platform::open_modal(&window);
}

}  // namespace

LedgerOpenWindow::LedgerOpenWindow(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::LedgerOpenWindow>())
{
    ui->setupUi(this);
    setFixedSize(size());
    connect(ui->打开帐册按钮, &QPushButton::clicked, this,
            &LedgerOpenWindow::open_ledger_button_clicked);
    connect(ui->导入帐册按钮, &QPushButton::clicked, this,
            &LedgerOpenWindow::import_ledger_button_clicked);
    connect(ui->导出帐册按钮, &QPushButton::clicked, this,
            &LedgerOpenWindow::export_ledger_button_clicked);
    connect(ui->打开帐册取消按钮, &QPushButton::clicked, this, &QDialog::reject);

    set_file_box_folder(ui->打开帐册文件框, ledger_folder());
    // Any other mode leaves the designed title and buttons as they are.
    const bool open_mode = record_window_mode == QStringLiteral("打开");
    if (open_mode || record_window_mode == QStringLiteral("导入")) {
        setWindowTitle(open_mode ? QStringLiteral("打开帐册窗口...")
                                 : QStringLiteral("导入/导出帐册窗口..."));
        ui->打开帐册按钮->setVisible(open_mode);
        ui->导入帐册按钮->setVisible(!open_mode);
        ui->导出帐册按钮->setVisible(!open_mode);
        // In import/export mode the list is only shown: import picks its file through a dialog,
        // and export copies the open ledger.
        ui->打开帐册文件框->setEnabled(open_mode);
    }
}

LedgerOpenWindow::~LedgerOpenWindow() = default;

void LedgerOpenWindow::open_ledger_button_clicked()
{
    const QString name = selected_file_name(ui->打开帐册文件框);
    if (name.isEmpty()) {
        show_notice(this, QStringLiteral("请先选择帐册文件！"));
        return;
    }
    if (!ask_ok(this, QStringLiteral("是否打开【") + name + QStringLiteral("】帐册数据？"),
                QStringLiteral("打开帐册询问..."), platform::MB_ICONINFORMATION))
        return;
    // The name is stored before the connection is dropped so that the reconnect below takes up the
    // chosen file and the next run starts on it.
    write_setting(QStringLiteral("FileName"), name);
    current_ledger_file = name;
    // The 3000 ms wait lets whatever still holds the old file let go of it.
    close_ledger_connection(3000);
    if (!reconnect_ledger()) {
        // The settings and `current_ledger_file` already name the new file.
        show_notice(this, QStringLiteral("链接数据库失败！"));
        return;
    }
    show_notice(this, QStringLiteral("数据打开成功！"));
    accept();
    // The list is refreshed after accept() so that it shows rows from the newly opened ledger.
    refresh_current_module_list();
}

void LedgerOpenWindow::import_ledger_button_clicked()
{
    const QString chosen =
        platform::choose_file(this, QStringLiteral("导入帐册窗口..."), ledger_file_filter,
                              QString(), platform::FileDialogMode::open, ledger_file_suffix);
    // An empty result means the dialog was cancelled.
    if (chosen.isEmpty())
        return;
    if (!ask_ok(this, QStringLiteral("是否导入当前帐册？"), QStringLiteral("导入帐册询问..."),
                platform::MB_ICONINFORMATION))
        return;
    remove_stale_work_files();
    // The file is rejected before anything is copied if it does not open with the ledger password
    // or lacks a ledger table.
    if (!is_ledger_file(chosen)) {
        show_notice(this, QStringLiteral("所选文件不是有效的帐册文件，未导入！"));
        return;
    }
    const platform::WriteOutcome imported =
        copy_ledger_file(chosen, ledger_folder() + imported_ledger_name(), CopyTarget::new_file);
    if (!platform::took_effect(imported)) {
        show_notice(this, QStringLiteral("导入数据帐册失败！"));
        return;
    }
    show_notice(this, done_text(QStringLiteral("导入数据帐册成功，【选择打开帐册菜单】！"), imported));
    set_file_box_folder(ui->打开帐册文件框, ledger_folder());
}

void LedgerOpenWindow::export_ledger_button_clicked()
{
    // The proposed name without a folder: the dialog starts in its own default folder.
    const QString target = platform::choose_file(
        this, QStringLiteral("导出帐册窗口..."), ledger_file_filter, exported_ledger_name(),
        platform::FileDialogMode::save, ledger_file_suffix);
    if (target.isEmpty())
        return;
    if (!ask_ok(this, QStringLiteral("是否导出当前帐册？"), QStringLiteral("导出帐册询问..."),
                platform::MB_ICONINFORMATION))
        return;
    // The connection is closed so that the copy reads a ledger that no connection is writing.
    close_ledger_connection(2500);
    const platform::WriteOutcome outcome =
        copy_ledger_file(current_ledger_path(), target, CopyTarget::replace);
    const bool exported = platform::took_effect(outcome);
    show_notice(this, exported ? done_text(QStringLiteral("导出数据帐册成功！"), outcome)
                               : QStringLiteral("导出数据帐册失败！"));
    // The connection is retaken whether or not the copy succeeded, because it was closed either
    // way.
    if (!reopen_ledger_connection()) {
        platform::message_box(this, QStringLiteral("连接数据库失败！"), QString(), platform::MB_OK);
        return;
    }
    platform::wait_ms(1000);
    // A failed export keeps the window open for another try.
    if (exported)
        accept();
}

void main_menu_open_ledger_clicked()
{
    open_ledger_window(QStringLiteral("打开"));
}

void main_menu_import_export_ledger_clicked()
{
    open_ledger_window(QStringLiteral("导入"));
}

}  // namespace fixtally
