#pragma once
#include "platform/network.h"

#include <QByteArray>
#include <QDialog>
#include <atomic>
#include <memory>

namespace Ui {
class UpdateWindow;
}
class QThread;

namespace fixtally {

// "在线升级窗口...": downloads the update package on a worker thread (resuming a broken
// download when asked), checks its signature, starts it and closes. 取消 stops the transfer.
class UpdateWindow : public QDialog {
    Q_OBJECT
public:
    explicit UpdateWindow(QWidget* parent = nullptr);
    ~UpdateWindow() override;

    std::unique_ptr<Ui::UpdateWindow> ui;
    // The key the package's signature must check out against; the build's key.
    QByteArray public_key;

    void start_button_clicked();
    void cancel_button_clicked();
    bool downloading() const;
    // Lets the window's events run until the download has ended.
    void wait_for_download();

signals:
    // From the worker; connected queued, so only the window's thread touches the widgets.
    void progress_changed(qint64 total, qint64 position);
    void download_ended(int outcome);

private:
    void run_download(const QString& url, const QString& target, qint64 max_bytes);
    int ask_on_window_thread(const QString& text, const QString& title, int flags);
    void show_progress(qint64 total, qint64 position);
    void finish(int outcome);
    void stop_worker();

    QThread* worker_ = nullptr;
    std::atomic_bool stop_ = false;
    QString target_;
};

// The package's address and the file it becomes: "Fixtally " + version + ".run" in the
// program folder (the version keeps its digits and dots only).
QString update_package_url();
QString update_target_file();
// The largest package the download accepts: the setting "UpdateMaxSize" in megabytes, at most
// 4096 (a larger number takes that bound); 512 when it is missing, 0 or not a whole number.
qint64 update_max_package_bytes();
// The message for a download's result; empty when it completed or was stopped by 取消.
QString download_failure_text(platform::DownloadResult result);
// "  文件大小:12.5KB  已下载:3KB  " and the bar position (hundredths of a percent).
QString update_progress_text(qint64 total, qint64 position);
int update_bar_position(qint64 total, qint64 position);

}  // namespace fixtally
