#pragma once
#include "platform/private_file.h"

#include <QString>

namespace platform {

// A file that is written first and given its final name only once it is complete, so that a
// reader never sees half of it under that name.
//
// Where the file system allows it the file has no name at all while it is written (O_TMPFILE):
// a process killed half-way leaves nothing behind. Elsewhere, and while a database library needs
// a path to open, it carries a working name that only this program makes: ".fixtally-work-"
// and 16 hexadecimal digits (SQLite adds "-journal" for its journal). The file is locked
// (flock) from before it has a name until this object goes, so the cleanup of another run, of
// another account in the same folder or of this one never takes a file that is being written.
class WorkFile {
public:
    // A new, empty, owner-only working file in `folder`; see is_open().
    explicit WorkFile(const QString& folder);
    // A file that was not put in place is removed, with a journal left beside it.
    ~WorkFile();
    WorkFile(const WorkFile&) = delete;
    WorkFile& operator=(const WorkFile&) = delete;

    bool is_open() const { return fd_ >= 0; }
    // The open descriptor to write through, -1 when no file could be made.
    int handle() const { return fd_; }
    // The file's working name in its folder, given now when it has none yet: for a library that
    // opens its files by path. Empty when no name could be given.
    QString named_path();
    // Flushes the file to disk and gives it the name `target` in the same folder (a rename,
    // which syncs the folder): rename_file()'s outcome. When it failed `target` is as it was.
    WriteOutcome put_in_place(const QString& target, RenameTarget mode);

private:
    bool give_name();

    QString folder_;
    QString path_;  // the working name, empty while the file has none
    int fd_ = -1;
};

// Removes from `folder` what a killed run left of its working files: regular files with exactly
// the working name form, and the journals beside them, whose lock no process holds. Symbolic
// links, files with any other name and files still being written are left alone.
void remove_stale_work_files(const QString& folder);

// Test seam: false makes every working file a named one, as on a file system without O_TMPFILE;
// returns the setting it replaced.
bool allow_unnamed_work_files(bool allowed);

}  // namespace platform
