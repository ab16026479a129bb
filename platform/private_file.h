#pragma once
#include <QString>

namespace platform {

// What a write that ends by giving its file the final name came to. The shop is told what is on
// disk: a file that stands under its name is never reported as not written.
enum class WriteOutcome {
    failed,       // not under its name: the target is as it was
    done,         // under its name, and the disk confirmed it
    unconfirmed,  // under its name, but the disk failed the folder's sync (EIO): a power cut
                  // may still undo it
};
// True when the file stands under its name, confirmed on disk or not.
inline bool took_effect(WriteOutcome outcome)
{
    return outcome != WriteOutcome::failed;
}

// What a file is for: data, or a program that the shop's account starts.
enum class FileKind { data, program };

// Replaces `path` by a new file holding `bytes`: written as a working file in the same folder
// (platform/work_file.h), synced and renamed over it, and the folder synced, so a reader never
// sees half a file and a symbolic link at `path` is replaced, not followed. The new file keeps
// the permissions and the group of the regular file it replaces; where this account may not give
// it that group, it has the group a new file gets there, and that group and the other accounts
// may each do only what the old file let both its group and the others do (0664 becomes 0644,
// 0604 becomes 0600), so that no account can do more with it than before. A new one is readable
// by its owner alone. A program gets its run bits as well (give_run_bits()), before it is synced
// and named, so that the name never stands for it without them.
// A regular file that this account could not write in place is refused (failed, EACCES, the
// file as it was): one whose owner is another account, or whose owner may not write it (root
// too, whom the system would let write it). What killed runs of ours left in that folder is
// removed first.
WriteOutcome replace_file(const QString& path, const QByteArray& bytes,
                          FileKind kind = FileKind::data);

// Gives the regular file at `path` (never through a link) the run bits of a program: a run bit
// beside each read bit. For a finished file before it gets its name (rename_file()); false when
// it could not (errno says why).
bool give_run_bits(const QString& path);

// Whether a rename may put its file over one that is already there.
enum class RenameTarget { replace, must_be_new };

// Gives the finished file `from` its final name `to` in one step of the file system, never by
// copying: either `to` is the complete file afterwards or nothing changed (where a file system
// without RENAME_NOREPLACE makes a must_be_new rename a hard link and an unlink, and neither the
// old name nor the new one can be dropped, `to` is the complete file and `from` still names it).
// The file is synced first (a sync that fails leaves it unrenamed), so that a power cut never
// leaves a short or empty file under `to`. With must_be_new an existing `to` is left alone and
// the rename fails. The folders of `from` and `to` are synced afterwards, so a rename reported
// done survives a power cut. A folder that the file system does not let us sync (EINVAL, EACCES
// when opening it) counts as synced, as SQLite counts it; a disk error makes the outcome
// unconfirmed, logged.
// failed: not renamed (errno says why).
WriteOutcome rename_file(const QString& from, const QString& to, RenameTarget target);

// The two halves of rename_file() around the step that gives the name, for a file named
// another way (an unnamed file linked to its final name, platform/work_file.h).
// Flushes the file open at `fd` to disk; false (errno says why) when the disk failed it.
bool sync_file(int fd);
// Syncs the folder of `to` and, when it is another, the folder of `from` once `to` names the
// file: done, or unconfirmed when the disk failed a sync (rename_file() says which count).
WriteOutcome sync_folders_after_naming(const QString& to, const QString& from);

// The system calls behind rename_file(), each replaceable by a test that fails the way a disk
// can; each setter returns the call it replaced (null puts the system's back).
// rename(2) semantics with renameat2(2) flags:
using RenameCall = int (*)(const char* from, const char* to, unsigned int flags);
RenameCall set_rename_call(RenameCall call);
// unlink(2) where a file system without RENAME_NOREPLACE makes the rename a hard link and an
// unlink: of the old name, and of the new one when the old cannot be dropped:
using UnlinkCall = int (*)(const char* path);
UnlinkCall set_unlink_call(UnlinkCall call);
// open(2) and fsync(2) of a folder:
using FolderSyncCall = int (*)(const char* folder);
FolderSyncCall set_folder_sync_call(FolderSyncCall call);
// fsync(2) of the file about to be given its name:
using FileSyncCall = int (*)(int fd);
FileSyncCall set_file_sync_call(FileSyncCall call);

// The bytes an unprivileged process may still write on the file system of `folder`; -1 when it
// cannot be told.
qint64 free_bytes(const QString& folder);
// A test puts in a disk of its own; returns the call it replaced (null puts statvfs(2) back).
using FreeBytesCall = qint64 (*)(const QString& folder);
FreeBytesCall set_free_bytes_call(FreeBytesCall call);

// Gives the regular file at `path` the permissions of a normal new file (0666 less the umask),
// for files made to be passed on, such as exported workbooks; a symbolic link is not followed.
bool give_new_file_mode(const QString& path);

}  // namespace platform
