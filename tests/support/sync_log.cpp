/*
 * Swaps the platform's file and folder sync calls for recorders while a SyncLog lives, and
 * restores the previous calls on destruction. Each recorder appends an Event telling what was
 * synced and which file, by device and inode, stood at the watched path at that moment, then still
 * performs the real sync. synced_before_and_after_naming replays these events to check their
 * order. The recorders are static and reach the log through one file-level pointer, so only one
 * SyncLog may be alive at a time.
 */
#include "support/sync_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

namespace fixtally::test {

namespace {

// The live log the static recorders write to; set by the constructor and cleared by the
// destructor.
SyncLog* current = nullptr;

SyncLog::FileId id_of(const struct stat& file)
{
    return {file.st_dev, file.st_ino};
}

SyncLog::FileId file_at(const QString& path)
{
    struct stat file {};
    // lstat identifies a symbolic link at the path as the link itself. A failed lstat, as when
    // nothing stands at the path, gives the zero id.
    return ::lstat(QFile::encodeName(path).constData(), &file) == 0 ? id_of(file)
                                                                    : SyncLog::FileId{};
}

}  // namespace

SyncLog::SyncLog(const QString& watched, int folder_error)
    : watched_(watched),
      folder_error_(folder_error),
      previous_file_sync_(platform::set_file_sync_call(record_file_sync)),
      previous_folder_sync_(platform::set_folder_sync_call(record_folder_sync))
{
    current = this;
}

SyncLog::~SyncLog()
{
    platform::set_file_sync_call(previous_file_sync_);
    platform::set_folder_sync_call(previous_folder_sync_);
    current = nullptr;
}

int SyncLog::record_file_sync(int fd)
{
    struct stat file {};
    ::fstat(fd, &file);
    // The synced file is identified through its descriptor, so the id holds even once the file is
    // renamed. at_watched shows whether it already stood at the watched path.
    current->events_.push_back({false, {}, id_of(file), file_at(current->watched_)});
    return ::fsync(fd);
}

int SyncLog::record_folder_sync(const char* folder)
{
    current->events_.push_back(
        {true, QDir::cleanPath(QFile::decodeName(folder)), {}, file_at(current->watched_)});
    const int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    // The real sync's outcome is discarded: the caller sees -1 with errno set to the configured
    // error, or 0 when that error is 0.
    errno = current->folder_error_;
    return current->folder_error_ == 0 ? 0 : -1;
}

::testing::AssertionResult SyncLog::synced_before_and_after_naming() const
{
    const FileId named = file_at(watched_);
    if (named == FileId{})
        return ::testing::AssertionFailure() << "nothing stands at " << watched_.toStdString();
    // Both sides are cleaned, so this folder compares equal to the folder_path that
    // record_folder_sync stored.
    const QString folder = QDir::cleanPath(QFileInfo(watched_).absolutePath());
    bool file_synced = false;
    for (const Event& event : events_) {
        // This looks for a sync of the named file taken before it stood at the path, as when a
        // temporary file is synced and then renamed over the watched name.
        if (!event.folder && event.synced == named && event.at_watched != named)
            file_synced = true;
        // Only a folder sync that comes after that file sync, and sees the file already in place,
        // completes the check.
        if (file_synced && event.folder && event.folder_path == folder && event.at_watched == named)
            return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << (file_synced ? "the folder was not synced after the file got its name"
                           : "the file was not synced before it got its name")
           << " (" << events_.size() << " syncs seen)";
}

QStringList SyncLog::synced_folders() const
{
    QStringList folders;
    for (const Event& event : events_)
        if (event.folder)
            folders << event.folder_path;
    return folders;
}

QString power_cut_warning()
{
    return QStringLiteral("\n注意：磁盘未能确认这次写入，断电后这次更改可能丢失。");
}

}  // namespace fixtally::test
