#pragma once
#include "platform/private_file.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {
class SheetTexts;
class WorkbookWriter;
}  // namespace platform

namespace fixtally {

// What the Excel export and import share: the main window's file dialog and the workbook
// reads and saves, which run on a worker thread while the windows keep repainting.

// The title rows of the contact and employee sheets: the export writes them and the import
// reads its columns in this order, so an exported sheet imports again.
const QStringList& contact_sheet_titles();
const QStringList& employee_sheet_titles();
// Title texts from UTF-8 literals.
QStringList sheet_titles(std::initializer_list<const char*> names);

// Shows the shared file dialog (通用对话框_公用) to save (`save` true) or open a workbook,
// starting where it was last used; `proposed_name` is the file name it shows when saving.
// The chosen path, or the empty text when the user cancelled.
QString choose_workbook_file(bool save, const QString& proposed_name = QString());

// Reads the workbook on a worker thread; the GUI thread processes events meanwhile, and setting
// `stop` there ends the read at once (cancelled). The read keeps the sheet's columns 1 to
// `columns`, those the import reads.
bool open_workbook(platform::SheetTexts& sheet, const QString& path, int columns,
                   const std::atomic_bool& stop);

// Writes the rows handed to it into `book` on a worker thread, so that the GUI thread reads the
// next rows of a list while the library writes the ones before them. Rows go over in small
// batches and only a few batches wait at a time: memory stays that of a few thousand rows.
// Once rows are handed over, the worker alone touches `book`.
class WorkbookRowFeed {
public:
    explicit WorkbookRowFeed(platform::WorkbookWriter& book);
    // Unfinished: the worker stops (rows not yet written are dropped) and is waited for.
    ~WorkbookRowFeed();
    WorkbookRowFeed(const WorkbookRowFeed&) = delete;
    WorkbookRowFeed& operator=(const WorkbookRowFeed&) = delete;

    // Hands over the next row; waits while the worker is behind. False once a write failed.
    bool push(QStringList row);
    // Writes the rows left and finishes the workbook (packing it is the long part), while the
    // GUI thread processes events; failed unless every row was written and the file is in place.
    platform::WriteOutcome finish();

private:
    using Batch = std::vector<QStringList>;
    void hand_over();
    void work();

    platform::WorkbookWriter& book_;
    Batch filling_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Batch> waiting_;  // guarded by mutex_, as are the three flags
    bool ending_ = false;        // no more rows: finish the workbook
    bool stopping_ = false;      // abandoned: stop without finishing
    bool failed_ = false;
    platform::WriteOutcome finished_ = platform::WriteOutcome::failed;
    std::thread worker_;
};

// Keeps the windows responsive through a long loop over rows: step() shows the progress and
// lets pending events be processed on its first call and then whenever a few milliseconds of
// work have passed. Doing it on every row would cost more than the rows' own work.
class ProgressPacer {
public:
    explicit ProgressPacer(std::function<void(int done)> show_progress);
    void step(int done);

private:
    std::function<void(int)> show_progress_;
    QElapsedTimer since_last_;
};

// Marks an export or an import read or save as running, so that a second one started while
// events are processed is refused: started() is false while another guard is alive.
class ExcelWorkGuard {
public:
    ExcelWorkGuard();
    ~ExcelWorkGuard();
    ExcelWorkGuard(const ExcelWorkGuard&) = delete;
    ExcelWorkGuard& operator=(const ExcelWorkGuard&) = delete;
    bool started() const;

private:
    bool started_ = false;
};

}  // namespace fixtally
