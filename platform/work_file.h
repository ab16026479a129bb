#pragma once
#include "platform/private_file.h"

#include <QString>

namespace platform {

// A file that is written first and given its final name only once it is complete, so that a
// reader never sees half of it under that name.
//
// Where the file system allows it (and /proc lets an unnamed file be named) the file has no name
// at all while it is written (O_TMPFILE): a process killed half-way leaves nothing behind.
// Elsewhere, while a database library needs a path to open, and for the moment between its
// working name and a rename over an existing file, it carries a working name that only this
// program makes: ".fixtally-work-" and 16 hexadecimal digits (SQLite adds "-journal" for its
// journal). The file is locked (flock) from before it has a name until this object goes, so
// the cleanup of another run, of another account in the same folder or of this one never takes
// a file that is being written.
class WorkFile {
public:
    // A new, empty, owner-only working file in `folder`; see is_open().
    explicit WorkFile(const QString& folder);
    // A file that was not put in place is removed, with a journal left beside it; so is a
    // working name that stayed beside a file put in place (rename_file()).
    ~WorkFile();
    WorkFile(const WorkFile&) = delete;
    WorkFile& operator=(const WorkFile&) = delete;

    bool is_open() const { return fd_ >= 0; }
    // The open descriptor to write through, -1 when no file could be made.
    int handle() const { return fd_; }
    // The file's working name in its folder, given now when it has none yet: for a library that
    // opens its files by path. Empty when no name could be given.
    QString named_path();
    // Flushes the file to disk and gives it the name `target` in the same folder, then syncs
    // the folder: rename_file()'s outcome. An unnamed file is linked straight to a `target`
    // that is not there yet, never carrying a working name; one that is there is replaced by a
    // rename when `mode` allows it. When it failed `target` is as it was.
    WriteOutcome put_in_place(const QString& target, RenameTarget mode);

private:
    bool give_name();
    WriteOutcome link_to(const QString& target);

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

// The system calls behind a working file, each replaceable by a test; each setter returns the
// call it replaced (null puts the system's back).
// linkat(2) of an open file, reached by its path in the fd folder, to a new name:
using LinkCall = int (*)(const char* open_file, const char* name);
LinkCall set_link_call(LinkCall call);
// flock(2) of a working file as it is made:
using LockCall = int (*)(int fd, int operation);
LockCall set_lock_call(LockCall call);
// The folder in which an open file is reached by path, "/proc/self/fd/" (null puts it back); a
// test points it elsewhere to act as a system without /proc. Returns the one it replaced.
const char* set_fd_folder(const char* folder);

}  // namespace platform
