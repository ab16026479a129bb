#pragma once
#include "support/main_window_fixture.h"

#include "platform/private_file.h"
#include "platform/work_file.h"

#include <sys/resource.h>
#include <QDialog>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace fixtally::test {

// A main window on the ledger "fixtally.sjk" for the ledger file windows, with helpers to
// drive a window by its control names and to look at ledger files on disk.
//
//   run_window(main_menu_backup_clicked, [&](QDialog* window) { click(window, "备份按钮"); });
class LedgerFilesFixture : public MainWindowFixture {
protected:
    // Opens the main window (default setup, or `setup`) and forgets what it showed.
    void open_main(const MainWindowSetup& setup = {});
    // The same on a ledger holding `expenses` expenses of March 2012, which its list shows.
    void open_main_with_expenses(int expenses);

    // Queues `driver` for the next modal window and runs `opener`, which opens it.
    void run_window(void (*opener)(), const std::function<void(QDialog*)>& driver);

    QString date_folder() const;    // the ledger folder
    QString backup_folder() const;  // the backup folder
    QString in_date(const QString& name) const;
    QString in_backup(const QString& name) const;

    // A new empty ledger in the ledger folder (or at `path`) holding `expenses` expense rows
    // of 12 March 2012, so that the expense list of the main window tells ledgers apart.
    QString make_ledger_with_expenses(const QString& path, int expenses);
    // The rows of `table` in the ledger at `path`, -1 when it does not open as a ledger.
    static int rows_in(const QString& path, const QString& table = QStringLiteral("日常开支表"));
    // The rows the main window's current list shows.
    static int listed_rows();

    static QByteArray bytes_of(const QString& path);

    QStringList message_texts() const;
    void forget_messages();

    // The .sjk files of a folder and every other file, hidden ones too.
    static QStringList sjk_files(const QString& folder);
    static QStringList all_files(const QString& folder);
};

// Overwrites page `page` (counted from 0, pages of 4096 bytes) of the file at `path` with
// zeros, as a failing disk or a cut copy leaves it.
void zero_ledger_page(const QString& path, qint64 page);

// Controls of a window by template name.
template <class T>
T* control(QDialog* window, const char* name)
{
    T* found = window->findChild<T*>(QString::fromUtf8(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}
void click(QDialog* window, const char* button);
// Selects `file` in the file box `box`; false when the box does not list it.
bool select_file(QDialog* window, const char* box, const QString& file);
QStringList listed_files(QDialog* window, const char* box);
void type_text(QDialog* window, const char* edit, const QString& text);

// While it lives, no file of this process may grow past `bytes` (a full disk for every file
// write, also for root); a write past it fails instead of ending the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*old_handler_)(int) = nullptr;
};

// Runs `work` in a child process that the system kills (SIGXFSZ) as soon as a file it writes
// grows past `bytes`: a copy killed half-way. True when the child was killed so.
bool run_killed_half_way(rlim_t bytes, const std::function<void()>& work);

// While it lives, every rename of a finished file, and every link that would give one its
// final name, fails with an I/O error, as a dying disk or a network share can make it fail.
class FailingRename {
public:
    FailingRename();
    ~FailingRename();
    FailingRename(const FailingRename&) = delete;
    FailingRename& operator=(const FailingRename&) = delete;

private:
    platform::RenameCall previous_;
    platform::LinkCall previous_link_;
};

// Posts a click of the left button (or a double click) on `widget` at `at` (its middle when
// not given) as the window system would deliver it: it arrives at the next event processing,
// for instance during a wait of the operation that is running.
void post_click(QWidget* widget, std::optional<QPoint> at = std::nullopt, bool twice = false);

}  // namespace fixtally::test
