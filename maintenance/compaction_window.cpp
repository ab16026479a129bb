/*
 * A dialog lists the backup folder; its compact button compacts the chosen file with the open
 * ledger's password and shows a message for each possible result. main_menu_compact_clicked opens
 * it modally over the main window. Stale work files are removed before each compaction, not once
 * per window.
 */
#include "maintenance/compaction_window.h"

#include "core/main_window.h"
#include "core/notice.h"
#include "core/settings.h"
#include "core/window_openers.h"
#include "maintenance/file_box.h"
#include "maintenance/ledger_compaction.h"
#include "maintenance/ledger_file_steps.h"
#include "platform/message_box.h"
#include "platform/modal.h"
#include "ui_compaction_window.h"

namespace fixtally {

namespace {

// A value outside the listed cases falls out of the switch and gives the empty text.
QString compaction_result_text(CompactionResult result)
{
    switch (result) {
        case compaction_done:
            return QStringLiteral("压缩成功！");
        case compaction_done_unconfirmed:
            // The unconfirmed result keeps the success text and passes it through done_text with
            // the unconfirmed outcome.
            return done_text(QStringLiteral("压缩成功！"), platform::WriteOutcome::unconfirmed);
        case compaction_engine_unavailable:
            return QStringLiteral("对不起，您的系统文件或系统函数被破坏！");
        case compaction_format_error:
            return QStringLiteral("对不起，您所选定文件格式错误");
        case compaction_file_step_failed:
            return QStringLiteral("对不起，请先关闭数据库");
        case compaction_out_of_space:
            return QStringLiteral("磁盘空间不足，数据压缩失败！");
    }
    return {};
}

}  // namespace

CompactionWindow::CompactionWindow(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::CompactionWindow>())
{
    ui->setupUi(this);
    // Fixes the dialog at the size that setupUi gave it.
    setFixedSize(size());
    connect(ui->压缩按钮, &QPushButton::clicked, this, &CompactionWindow::compact_button_clicked);
    connect(ui->按钮2, &QPushButton::clicked, this, &QDialog::reject);
    // Lists the backup folder but does not create it.
    set_file_box_folder(ui->压缩窗口文件框, backup_folder());
}

CompactionWindow::~CompactionWindow() = default;

void CompactionWindow::compact_button_clicked()
{
    const QString name = selected_file_name(ui->压缩窗口文件框);
    // Nothing selected: a notice, and no file step runs.
    if (name.isEmpty()) {
        show_notice(this, QStringLiteral("请选择数据文件。"));
        return;
    }
    remove_stale_work_files();
    // The path is the box's folder joined with the selected name, so it names a file of the backup
    // folder.
    const CompactionResult result =
        compact_ledger_file(file_box_folder(ui->压缩窗口文件框) + name, ledger_password());
    // Success and failure alike use the information icon and an empty title.
    platform::message_box(this, compaction_result_text(result), QString(),
                          platform::MB_ICONINFORMATION);
}

void main_menu_compact_clicked()
{
    // The dialog is a local and is destroyed when this function returns.
    CompactionWindow window(main_window());
    platform::open_modal(&window);
}

}  // namespace fixtally
