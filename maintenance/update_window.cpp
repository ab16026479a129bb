#include "maintenance/update_window.h"

#include "controls/crystal_progress_bar.h"
#include "core/globals.h"
#include "core/maker_hosts.h"
#include "core/notice.h"
#include "core/settings.h"
#include "core/window_openers.h"
#include "platform/conversions.h"
#include "platform/message_box.h"
#include "platform/modal.h"
#include "platform/network.h"
#include "platform/private_file.h"
#include "platform/process.h"
#include "platform/signature.h"
#include "ui_update_window.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>

#ifndef FIXTALLY_UPDATE_PUBLIC_KEY
#define FIXTALLY_UPDATE_PUBLIC_KEY ""
#endif

namespace fixtally {

namespace {

enum Outcome : int { package_ready, download_failed, package_ready_unconfirmed };

const QString package_path = QStringLiteral("/updater/gavrent/kelvorath.rar");
constexpr qint64 max_signature_bytes = 1024;
constexpr qint64 megabyte = 1024 * 1024;
constexpr qint64 default_max_package_megabytes = 512;
// No package comes near it; a larger setting would let a host fill the disk.
constexpr qint64 largest_max_package_megabytes = 4096;

// A transfer that was broken off or stopped can go on from what it wrote; one that never
// reached the host left the file as it was. Every other failure removes the partial file.
bool leaves_resumable_part(platform::DownloadResult result)
{
    using platform::DownloadResult;
    return result == DownloadResult::stopped || result == DownloadResult::read_error ||
           result == DownloadResult::no_connection;
}

QString kilobytes(qint64 bytes)
{
    return platform::number_to_text(qRound64(double(bytes) / 1024.0 * 100.0) / 100.0);
}

// One rename: an earlier package under the target's name stays until the new one replaces it.
// The run bits are given before, so the package never stands under its name without them, and
// the rename syncs the downloaded file first, so a power cut never leaves the name on a cut file.
// A rename the disk did not confirm still put the package in place: the update goes on.
platform::WriteOutcome move_into_place(const QString& partial, const QString& target)
{
    if (!platform::give_run_bits(partial))
        return platform::WriteOutcome::failed;
    return platform::rename_file(partial, target, platform::RenameTarget::replace);
}

}  // namespace

QString update_package_url()
{
    return update_host_url(package_path);
}

QString update_target_file()
{
    static const QRegularExpression not_version(QStringLiteral("[^0-9.]"));
    const QString version = read_setting(QStringLiteral("ver")).remove(not_version);
    return program_folder + QStringLiteral("Fixtally ") + version + QStringLiteral(".run");
}

qint64 update_max_package_bytes()
{
    static const QRegularExpression whole_number(QStringLiteral("^[0-9]+$"));
    const QString setting = read_setting(QStringLiteral("UpdateMaxSize")).trimmed();
    if (!whole_number.match(setting).hasMatch())
        return default_max_package_megabytes * megabyte;
    bool fits = false;
    const qint64 megabytes = setting.toLongLong(&fits);
    if (fits && megabytes == 0)
        return default_max_package_megabytes * megabyte;
    // Digits beyond a 64-bit number are a larger value too.
    return (fits ? std::min(megabytes, largest_max_package_megabytes)
                 : largest_max_package_megabytes) *
           megabyte;
}

QString download_failure_text(platform::DownloadResult result)
{
    using platform::DownloadResult;
    switch (result) {
        case DownloadResult::complete:
        case DownloadResult::stopped:
            return {};
        case DownloadResult::no_session:
            return QStringLiteral("Internet连接错误!");
        case DownloadResult::write_error:
            return QStringLiteral("不能打开本地的文件!");
        case DownloadResult::read_error:
            return QStringLiteral("读文件出错!");
        case DownloadResult::too_large:
            return QStringLiteral(
                "升级文件超过允许的大小（config.ini 的 UpdateMaxSize），已删除。");
        case DownloadResult::no_space:
            return QStringLiteral("磁盘空间不足，不能下载升级文件！");
        case DownloadResult::restart_needed:
        case DownloadResult::no_connection:
        case DownloadResult::http_error:
            break;
    }
    return QStringLiteral("不能打开该URL!");
}

QString update_progress_text(qint64 total, qint64 position)
{
    return QStringLiteral("  文件大小:") + kilobytes(total) + QStringLiteral("KB  ") +
           QStringLiteral("已下载:") + kilobytes(position) + QStringLiteral("KB  ");
}

int update_bar_position(qint64 total, qint64 position)
{
    // Without a Content-Length the bar stays at its start.
    return total > 0 ? int(position * 10000 / total) : 0;
}

UpdateWindow::UpdateWindow(QWidget* parent)
    : QDialog(parent),
      ui(std::make_unique<Ui::UpdateWindow>()),
      public_key(QByteArray::fromHex(FIXTALLY_UPDATE_PUBLIC_KEY))
{
    ui->setupUi(this);
    connect(ui->在线升级开始按钮, &QPushButton::clicked, this, &UpdateWindow::start_button_clicked);
    connect(ui->按钮2, &QPushButton::clicked, this, &UpdateWindow::cancel_button_clicked);
    connect(this, &UpdateWindow::progress_changed, this, &UpdateWindow::show_progress,
            Qt::QueuedConnection);
    connect(this, &UpdateWindow::download_ended, this, &UpdateWindow::finish, Qt::QueuedConnection);
}

UpdateWindow::~UpdateWindow()
{
    stop_worker();
}

bool UpdateWindow::downloading() const
{
    return worker_ && worker_->isRunning();
}

void UpdateWindow::wait_for_download()
{
    while (downloading()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    QCoreApplication::processEvents();
}

void UpdateWindow::stop_worker()
{
    stop_ = true;
    // The worker may be waiting for a question on this thread: keep the events running.
    wait_for_download();
    delete worker_;
    worker_ = nullptr;
}

void UpdateWindow::start_button_clicked()
{
    // One download at a time: a second press while one runs does nothing.
    if (downloading())
        return;
    const QString url = update_package_url();
    if (url.isEmpty()) {
        platform::message_box(this, QStringLiteral("没有设置升级服务器，不能在线升级。"));
        return;
    }
    target_ = update_target_file();
    ui->在线升级进度条->setValue(0);
    if (update_progress_bar) {
        update_progress_bar->crystal_bar_attach(ui->在线升级进度条);
        update_progress_bar->crystal_bar_set_color_style(4);
        update_progress_bar->crystal_bar_set_text_style(
            5, QStringLiteral("程序升级中，请稍等，目前已完成： "));
    }
    delete worker_;
    stop_ = false;
    worker_ =
        QThread::create([this, url, target = target_, max_bytes = update_max_package_bytes()] {
            run_download(url, target, max_bytes);
        });
    worker_->start();
}

void UpdateWindow::cancel_button_clicked()
{
    // The window goes at once; the worker sees the flag at its next step and starts nothing.
    stop_ = true;
    reject();
    stop_worker();
}

int UpdateWindow::ask_on_window_thread(const QString& text, const QString& title, int flags)
{
    int answer = platform::IDCANCEL;
    QMetaObject::invokeMethod(
        this, [&] { answer = platform::message_box(this, text, title, flags); },
        Qt::BlockingQueuedConnection);
    return answer;
}

void UpdateWindow::run_download(const QString& url, const QString& target, qint64 max_bytes)
{
    const QString partial = target + QStringLiteral(".tmp");
    platform::DownloadRequest request{
        .url = url,
        .progress = [this](qint64 total,
                           qint64 position) { emit progress_changed(total, position); },
        .stop = &stop_,
        .max_bytes = max_bytes};
    if (QFile::exists(partial) &&
        ask_on_window_thread(QStringLiteral("升级文件已存在，是否断点续传？"),
                             QStringLiteral("升级程序小提示："),
                             platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::IDYES)
        request.offset = QFileInfo(partial).size();

    auto result = platform::download_to_file(request, partial);
    if (result == platform::DownloadResult::restart_needed) {
        // The server sent the whole file instead of the rest, or had no rest: start over.
        request.offset = 0;
        result = platform::download_to_file(request, partial);
    }

    // After 取消 nothing more happens: no signature, no message, nothing moved or started;
    // what has arrived stays for a resume.
    if (stop_)
        return;
    QString failure = download_failure_text(result);
    platform::WriteOutcome placed = platform::WriteOutcome::failed;
    if (failure.isEmpty()) {
        const QByteArray signature = platform::http_get(
            url + QStringLiteral(".sig"), {.max_bytes = max_signature_bytes, .stop = &stop_});
        if (stop_)
            return;
        // A package downloaded but not trusted is removed, never started.
        if (!platform::verify_file_signature(partial, signature, public_key)) {
            failure = QStringLiteral("升级文件校验失败，已删除，请重新升级！");
        } else {
            placed = move_into_place(partial, target);
            if (!platform::took_effect(placed))
                failure = QStringLiteral("不能打开本地的文件!");
        }
    }
    if (!failure.isEmpty() && !leaves_resumable_part(result))
        QFile::remove(partial);

    if (!failure.isEmpty()) {
        ask_on_window_thread(failure, QString(), platform::MB_OK);
        emit download_ended(download_failed);
        return;
    }
    emit download_ended(placed == platform::WriteOutcome::unconfirmed ? package_ready_unconfirmed
                                                                      : package_ready);
}

void UpdateWindow::show_progress(qint64 total, qint64 position)
{
    ui->在线升级标签->setText(update_progress_text(total, position));
    const int bar_position = std::min(10000, update_bar_position(total, position));
    // The crystal bar paints from the bar's own value.
    ui->在线升级进度条->setValue(bar_position);
}

void UpdateWindow::finish(int outcome)
{
    // 取消 may have come between the worker's last look at the flag and this.
    if (outcome == download_failed || stop_)
        return;  // the window stays open, ready for another try
    // Silent when all is well; a package the disk did not confirm is told, as every file step
    // tells it, and still started.
    if (outcome == package_ready_unconfirmed)
        show_notice(this, done_text(QStringLiteral("升级文件已下载。"),
                                    platform::WriteOutcome::unconfirmed));
    platform::start_program(target_);
    accept();
}

void main_menu_online_update_clicked()
{
    // The menu entry is usable by administrators only; the handler checks it again.
    if (current_user_rights != 1)
        return;
    UpdateWindow window;
    platform::open_modal(&window);
}

}  // namespace fixtally
