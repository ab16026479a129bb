#include "maintenance/update_window.h"

#include "controls/crystal_progress_bar.h"
#include "core/globals.h"
#include "core/maker_hosts.h"
#include "core/settings.h"
#include "core/window_openers.h"
#include "platform/conversions.h"
#include "platform/message_box.h"
#include "platform/modal.h"
#include "platform/network.h"
#include "platform/process.h"
#include "platform/signature.h"
#include "ui_update_window.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#ifndef FIXTALLY_UPDATE_PUBLIC_KEY
#define FIXTALLY_UPDATE_PUBLIC_KEY ""
#endif

namespace fixtally {

namespace {

enum Outcome : int { package_ready, download_failed, download_stopped };

const QString package_path = QStringLiteral("/updater/gavrent/kelvorath.rar");
constexpr qint64 max_signature_bytes = 1024;

QString kilobytes(qint64 bytes)
{
    return platform::number_to_text(qRound64(double(bytes) / 1024.0 * 100.0) / 100.0);
}

// A package downloaded but not trusted is removed, never started.
bool keep_verified(const QString& partial, const QByteArray& signature, const QByteArray& key)
{
    if (platform::verify_file_signature(partial, signature, key))
        return true;
    QFile::remove(partial);
    return false;
}

bool move_into_place(const QString& partial, const QString& target)
{
    QFile::remove(target);
    if (!QFile::rename(partial, target) && !(QFile::copy(partial, target) && QFile::remove(partial)))
        return false;
    QFile file(target);
    return file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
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
    connect(this, &UpdateWindow::download_ended, this, &UpdateWindow::finish,
            Qt::QueuedConnection);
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
    worker_ = QThread::create([this, url, target = target_] { run_download(url, target); });
    worker_->start();
}

void UpdateWindow::cancel_button_clicked()
{
    stop_worker();
    reject();
}

int UpdateWindow::ask_on_window_thread(const QString& text, const QString& title, int flags)
{
    int answer = platform::IDCANCEL;
    QMetaObject::invokeMethod(
        this, [&] { answer = platform::message_box(this, text, title, flags); },
        Qt::BlockingQueuedConnection);
    return answer;
}

void UpdateWindow::run_download(const QString& url, const QString& target)
{
    const QString partial = target + QStringLiteral(".tmp");
    platform::DownloadRequest request{
        .url = url,
        .progress = [this](qint64 total, qint64 position) { emit progress_changed(total, position); },
        .stop = &stop_};
    if (QFile::exists(partial) &&
        ask_on_window_thread(QStringLiteral("升级文件已存在，是否断点续传？"),
                             QStringLiteral("升级程序小提示："),
                             platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::IDYES)
        request.offset = QFileInfo(partial).size();

    auto result = platform::download_to_file(request, partial);
    if (result == platform::DownloadResult::restart_needed) {
        // The server sent the whole file instead of the rest: start over.
        request.offset = 0;
        result = platform::download_to_file(request, partial);
    }

    QString failure;
    switch (result) {
    case platform::DownloadResult::complete:
        break;
    case platform::DownloadResult::stopped:
        emit download_ended(download_stopped);
        return;
    case platform::DownloadResult::write_error:
        failure = QStringLiteral("不能打开本地的文件!");
        break;
    case platform::DownloadResult::read_error:
        failure = QStringLiteral("读文件出错!");
        break;
    default:
        failure = QStringLiteral("不能打开该URL!");
        break;
    }
    if (failure.isEmpty() &&
        !keep_verified(partial, platform::http_get(url + QStringLiteral(".sig"), max_signature_bytes),
                       public_key))
        failure = QStringLiteral("升级文件校验失败，已删除，请重新升级！");
    if (failure.isEmpty() && !move_into_place(partial, target))
        failure = QStringLiteral("不能打开本地的文件!");

    if (!failure.isEmpty())
        ask_on_window_thread(failure, QString(), platform::MB_OK);
    emit download_ended(failure.isEmpty() ? package_ready : download_failed);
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
    if (outcome != package_ready)
        return;  // the window stays open, ready for another try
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
