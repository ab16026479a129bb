#pragma once
#include "platform/private_file.h"

#include <sys/types.h>
#include <cerrno>
#include <QString>
#include <QStringList>
#include <vector>

#include <gtest/gtest.h>

namespace fixtally::test {

// While it lives, records in order every file sync and every folder sync that the platform's
// durable writes make (platform/private_file.h), each with the file that stood at `watched` at
// that moment (none watched when `watched` is empty). The syncs still reach the disk; a folder
// sync then fails with `folder_error` when it is not 0, as a disk can make it fail.
class SyncLog {
public:
    explicit SyncLog(const QString& watched = QString(), int folder_error = 0);
    ~SyncLog();
    SyncLog(const SyncLog&) = delete;
    SyncLog& operator=(const SyncLog&) = delete;

    // Success when the file that now stands at the watched path was synced while it did not
    // stand there yet, and the watched path's folder was synced after it stood there.
    ::testing::AssertionResult synced_before_and_after_naming() const;
    // The folders synced, in order.
    QStringList synced_folders() const;

    // What a sync saw: the file synced (or the folder) and the file at the watched path.
    struct FileId {
        dev_t device = 0;
        ino_t inode = 0;
        bool operator==(const FileId&) const = default;
    };
    struct Event {
        bool folder;
        QString folder_path;  // folders only
        FileId synced;        // files only
        FileId at_watched;    // nothing ({0, 0}) when no file stood there
    };

private:
    static int record_file_sync(int fd);
    static int record_folder_sync(const char* folder);

    QString watched_;
    int folder_error_;
    std::vector<Event> events_;
    platform::FileSyncCall previous_file_sync_;
    platform::FolderSyncCall previous_folder_sync_;
};

// While it lives, the disk fails every folder sync with an I/O error: a rename takes effect but
// is not confirmed on disk.
class DiskErrorOnFolderSync : public SyncLog {
public:
    DiskErrorOnFolderSync() : SyncLog(QString(), EIO) {}
};

// The warning that ends the message of a step whose file the disk did not confirm.
QString power_cut_warning();

}  // namespace fixtally::test
