#pragma once
#include <QString>

namespace platform {

// Makes `path` an empty file readable and writable by its owner alone, unless something
// already stands there; the files written in place later keep these permissions. False when
// it could not be made.
bool create_owner_only_file(const QString& path);

// Replaces `path` by a new file holding `bytes`: written under a temporary name in the same
// folder and renamed over it, so a reader never sees half a file and a symbolic link at `path`
// is replaced, not followed.
bool replace_file(const QString& path, const QByteArray& bytes);

// Whether a rename may put its file over one that is already there.
enum class RenameTarget { replace, must_be_new };

// Gives the finished file `from` its final name `to` in one step of the file system, never by
// copying: either `to` is the complete file afterwards or nothing changed. With must_be_new an
// existing `to` is left alone and the rename fails. False on any failure (errno says why).
bool rename_file(const QString& from, const QString& to, RenameTarget target);

// The system call behind rename_file(): rename(2) semantics with renameat2(2) flags. A test
// puts in one that fails the way a disk can; returns the one it replaced.
using RenameCall = int (*)(const char* from, const char* to, unsigned int flags);
RenameCall set_rename_call(RenameCall call);

// Gives the regular file at `path` the permissions of a normal new file (0666 less the umask),
// for files made to be passed on, such as exported workbooks; a symbolic link is not followed.
bool give_new_file_mode(const QString& path);

}  // namespace platform
