/*
 * Shared pieces of the Excel export and import. It provides the sheet titles, a file dialog that
 * remembers its folder, and a workbook read that runs while events are processed. WorkbookRowFeed
 * moves rows from the GUI thread to a writer thread in batches of 256, with at most 8 batches
 * queued. ProgressPacer limits progress updates, and ExcelWorkGuard uses a global flag to refuse a
 * second run.
 */
#include "maintenance/excel_exchange.h"

#include "core/main_window.h"
#include "platform/background_work.h"
#include "platform/clock.h"
#include "platform/file_dialogs.h"
#include "platform/workbook.h"
#include "platform/workbook_writer.h"

#include <QDir>
#include <QFileInfo>

namespace fixtally {

namespace {

// Read and written only by ExcelWorkGuard, with no lock.
bool excel_work_running = false;

QStringList texts(std::initializer_list<const char*> names)
{
    QStringList list;
    for (const char* name : names) list << QString::fromUtf8(name);
    return list;
}

}  // namespace

const QStringList& contact_sheet_titles()
{
    // Built once, on the first call; the returned reference stays valid for the life of the
    // program.
    static const QStringList titles =
        texts({"序号", "录入时间", "姓名", "通讯类别", "性别", "联系电话", "住址", "录入员"});
    return titles;
}

const QStringList& employee_sheet_titles()
{
    static const QStringList titles =
        texts({"序号", "入职时间", "姓名", "员工分类", "性别", "年龄", "身份证号码", "住址", "学历",
               "手机", "电话", "QQ", "邮箱", "录入员"});
    return titles;
}

QStringList sheet_titles(std::initializer_list<const char*> names)
{
    return texts(names);
}

QString choose_workbook_file(bool save, const QString& proposed_name)
{
    MainWindow* window = main_window();
    if (!window)
        return {};
    // The start folder is stored on the main window and updated only when a path is chosen, so
    // cancelling keeps the old folder.
    const QString folder = window->file_dialog_start_folder;
    // Saving writes .xlsx; opening also reads the older .xls.
    const QString path = platform::choose_file(
        window, QString(),
        save ? QStringLiteral("*.xlsx (*.xlsx)") : QStringLiteral("*.xlsx *.xls (*.xlsx *.xls)"),
        save ? QDir(folder).filePath(proposed_name) : folder,
        save ? platform::FileDialogMode::save : platform::FileDialogMode::open,
        save ? QStringLiteral("xlsx") : QString());
    if (!path.isEmpty())
        window->file_dialog_start_folder = QFileInfo(path).absolutePath();
    return path;
}

bool open_workbook(platform::SheetTexts& sheet, const QString& path, int columns,
                   const std::atomic_bool& stop)
{
    bool opened = false;
    // opened is captured by reference, and sheet.open receives &stop so a cancel reaches the read.
    platform::run_beside_events([&] { opened = sheet.open(path, columns, &stop); });
    return opened;
}

namespace {
constexpr std::size_t feed_batch_rows = 256;
// Up to 8 × 256 = 2048 rows wait, plus one batch being filled and one being written.
constexpr std::size_t feed_waiting_batches = 8;
}  // namespace

WorkbookRowFeed::WorkbookRowFeed(platform::WorkbookWriter& book)
    : book_(book), worker_([this] { work(); })
{
    filling_.reserve(feed_batch_rows);
}

WorkbookRowFeed::~WorkbookRowFeed()
{
    {
        std::lock_guard lock(mutex_);
        // Set under the lock so the worker's wait predicate sees it; the worker then returns
        // without finishing the book.
        stopping_ = true;
    }
    changed_.notify_all();
    if (worker_.joinable())
        worker_.join();
}

bool WorkbookRowFeed::push(QStringList row)
{
    // filling_ belongs to the pushing thread and needs no lock.
    filling_.push_back(std::move(row));
    if (filling_.size() >= feed_batch_rows)
        hand_over();
    std::lock_guard lock(mutex_);
    // A failure in an earlier batch shows up on a later push.
    return !failed_;
}

void WorkbookRowFeed::hand_over()
{
    std::unique_lock lock(mutex_);
    // Blocks while 8 batches wait; the worker notifies after each pop.
    changed_.wait(lock, [this] { return waiting_.size() < feed_waiting_batches; });
    waiting_.push_back(std::move(filling_));
    lock.unlock();
    changed_.notify_all();
    // Resets the moved-from vector to a known empty state.
    filling_ = {};
    filling_.reserve(feed_batch_rows);
}

platform::WriteOutcome WorkbookRowFeed::finish()
{
    // The last partial batch is queued before ending is set, so the worker writes it before it
    // finishes the book.
    if (!filling_.empty())
        hand_over();
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    changed_.notify_all();
    // finished_ is read after the join, so it needs no lock.
    platform::run_beside_events([this] { worker_.join(); });
    return finished_;
}

void WorkbookRowFeed::work()
{
    for (;;) {
        std::unique_lock lock(mutex_);
        // stopping_ is tested first, so an abandoned feed drops any queued batches.
        changed_.wait(lock, [this] { return stopping_ || ending_ || !waiting_.empty(); });
        if (stopping_)
            return;
        if (waiting_.empty()) {  // ending, every row written
            const bool written = !failed_;
            lock.unlock();
            // The book is finished outside the lock, and only if no row write failed.
            const platform::WriteOutcome finished =
                written ? book_.finish() : platform::WriteOutcome::failed;
            lock.lock();
            finished_ = finished;
            return;
        }
        Batch batch = std::move(waiting_.front());
        waiting_.pop_front();
        // After a failure, batches are still popped, which frees hand_over, but they are not
        // written.
        const bool write = !failed_;
        lock.unlock();
        changed_.notify_all();
        bool written = true;
        for (std::size_t i = 0; write && written && i < batch.size(); ++i)
            written = book_.write_row(batch[i]);
        if (!written) {
            lock.lock();
            failed_ = true;
        }
    }
}

ProgressPacer::ProgressPacer(std::function<void(int)> show_progress)
    : show_progress_(std::move(show_progress))
{
}

void ProgressPacer::step(int done)
{
    constexpr qint64 interval_ms = 15;
    // The first call always shows because the timer is not yet valid; after that, a step shows
    // only once more than 15 ms have passed since the last one shown.
    if (since_last_.isValid() && !since_last_.hasExpired(interval_ms))
        return;
    show_progress_(done);
    platform::process_pending_events();
    since_last_.start();
}

// Only the guard that found the flag clear sets started_. A refused guard leaves the flag alone in
// its destructor, so the running guard's flag survives.
ExcelWorkGuard::ExcelWorkGuard() : started_(!excel_work_running)
{
    excel_work_running = true;
}

ExcelWorkGuard::~ExcelWorkGuard()
{
    if (started_)
        excel_work_running = false;
}

bool ExcelWorkGuard::started() const
{
    return started_;
}

}  // namespace fixtally
