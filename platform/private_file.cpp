#include "platform/private_file.h"

#include "platform/work_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

namespace platform {

namespace {

int system_rename(const char* from, const char* to, unsigned int flags)
{
    return flags == 0 ? ::rename(from, to) : ::renameat2(AT_FDCWD, from, AT_FDCWD, to, flags);
}

// Closes `fd` without losing the errno of what went before.
void close_keeping_errno(int fd)
{
    const int error = errno;
    ::close(fd);
    errno = error;
}

int system_sync_folder(const char* folder)
{
    const int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const int rc = ::fsync(fd);
    close_keeping_errno(fd);
    return rc;
}

qint64 system_free_bytes(const QString& folder)
{
    struct statvfs disk {};
    if (::statvfs(QFile::encodeName(folder).constData(), &disk) != 0)
        return -1;
    return qint64(disk.f_bavail) * qint64(disk.f_frsize);
}

RenameCall rename_call = system_rename;
UnlinkCall unlink_call = ::unlink;
FolderSyncCall folder_sync_call = system_sync_folder;
FileSyncCall file_sync_call = ::fsync;
FreeBytesCall free_bytes_call = system_free_bytes;

// A file system without RENAME_NOREPLACE: a hard link refuses an existing name as well. When
// the old name cannot be dropped the new one is taken back, so that nothing changed. When that
// fails too, the complete file stands under its new name (and its old one): true, as for a
// rename, since `to` names the file.
bool link_then_unlink(const char* from, const char* to)
{
    if (::link(from, to) != 0)
        return false;
    if (unlink_call(from) == 0)
        return true;
    const int error = errno;
    if (unlink_call(to) != 0) {
        qWarning("%s was named %s, but neither name could be dropped again: %s", from, to,
                 std::strerror(error));
        return true;
    }
    errno = error;
    return false;
}

// Syncs `folder` after a file was given its name in it (or left it). Where the file system or
// the folder does not allow the sync (EINVAL, EACCES) there is nothing more we can do, and the
// name counts as durable as SQLite counts it; false, logged, when the disk failed it.
bool sync_folder(const QString& folder)
{
    if (folder_sync_call(QFile::encodeName(folder).constData()) == 0)
        return true;
    const int error = errno;
    if (error == EINVAL || error == EACCES)
        return true;
    qWarning("The folder %s could not be synced after a file was named: %s", qPrintable(folder),
             std::strerror(error));
    return false;
}

// Opens the file `path` itself (never through a link) and syncs it.
bool sync_file_at(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = sync_file(fd);
    close_keeping_errno(fd);
    return synced;
}

// What a file written over `path` keeps of what stands there.
struct Kept {
    mode_t mode;                 // the permission bits
    std::optional<gid_t> group;  // none for a new file, which gets this account's group
};

// What a file written over `path` keeps: the permission bits and group of the regular file
// there, or the owner's bits alone for a new file (a link there is replaced, so its target's do
// not count). Nothing when what stands there is not this account's to replace: a regular file
// that another account owns, or that its owner may not write. The owner's write bit is asked
// rather than access(2), which lets root write any file: a file made read-only stays so for root
// too. Whatever else stands there (nothing, a link, a folder) is left to the rename.
std::optional<Kept> what_to_keep(const QString& path)
{
    struct stat file {};
    if (::lstat(QFile::encodeName(path).constData(), &file) != 0 || !S_ISREG(file.st_mode))
        return Kept{0600, std::nullopt};
    if (file.st_uid != ::geteuid() || (file.st_mode & S_IWUSR) == 0) {
        qWarning("%s is not this account's to write: left as it is", qPrintable(path));
        errno = EACCES;
        return std::nullopt;
    }
    return Kept{mode_t(file.st_mode & 0777), file.st_gid};
}

// Gives the file open at `fd`, written for `path`, the group it keeps, and returns the
// permission bits it may then have. A group this account may not give (one it is no member of)
// does not fail the write: the file keeps the group a new file gets there. The old group's
// members are then among the other accounts, and the new group's were among them before, so
// both the group and the others get only what the old file let both its group and others do.
mode_t give_kept_group(int fd, const Kept& kept, const QString& path)
{
    if (!kept.group || ::fchown(fd, uid_t(-1), *kept.group) == 0)
        return kept.mode;
    qWarning("%s could not keep its group (%s): its group and others may do only what both could",
             qPrintable(path), std::strerror(errno));
    const mode_t group_and_others = (kept.mode >> 3) & kept.mode & 07;
    return (kept.mode & 0700) | (group_and_others << 3) | group_and_others;
}

// The permission bits of a program made of a file with `mode`: a run bit beside each read bit.
mode_t with_run_bits(mode_t mode)
{
    return mode | ((mode & 0444) >> 2);
}

// The process's umask without changing it (umask(2) can only be read by setting it).
mode_t current_umask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
            if (!line.startsWith("Umask:"))
                continue;
            bool ok = false;
            const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
            if (ok)
                return mode_t(mask & 0777);
        }
    }
    return 022;
}

}  // namespace

WriteOutcome replace_file(const QString& path, const QByteArray& bytes, FileKind kind)
{
    const std::optional<Kept> kept = what_to_keep(path);
    if (!kept)
        return WriteOutcome::failed;
    const QFileInfo target(path);
    // What a run killed while rewriting a file here left goes with this write.
    remove_stale_work_files(target.absolutePath());
    WorkFile scratch(target.absolutePath());
    QFile out;
    if (!scratch.is_open() ||
        !out.open(scratch.handle(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle) ||
        out.write(bytes) != bytes.size() || !out.flush())
        return WriteOutcome::failed;
    const mode_t mode = give_kept_group(scratch.handle(), *kept, path);
    if (::fchmod(scratch.handle(), kind == FileKind::program ? with_run_bits(mode) : mode) != 0)
        return WriteOutcome::failed;
    // rename() replaces the name itself: a link there is dropped, its target left untouched.
    return scratch.put_in_place(target.absoluteFilePath(), RenameTarget::replace);
}

WriteOutcome rename_file(const QString& from, const QString& to, RenameTarget target)
{
    if (from.isEmpty() || to.isEmpty())
        return WriteOutcome::failed;
    const QByteArray old_name = QFile::encodeName(from);
    const QByteArray new_name = QFile::encodeName(to);
    if (!sync_file_at(old_name))
        return WriteOutcome::failed;
    const unsigned int flags = target == RenameTarget::must_be_new ? RENAME_NOREPLACE : 0;
    bool renamed = rename_call(old_name.constData(), new_name.constData(), flags) == 0;
    if (!renamed && flags != 0 && (errno == EINVAL || errno == ENOSYS))
        renamed = link_then_unlink(old_name.constData(), new_name.constData());
    if (!renamed)
        return WriteOutcome::failed;
    return sync_folders_after_naming(to, from);
}

bool sync_file(int fd)
{
    if (file_sync_call(fd) == 0)
        return true;
    const int error = errno;
    qWarning("A file could not be synced before it was given its name: %s", std::strerror(error));
    errno = error;
    return false;
}

WriteOutcome sync_folders_after_naming(const QString& to, const QString& from)
{
    const QString new_folder = QFileInfo(to).absolutePath();
    const QString old_folder = QFileInfo(from).absolutePath();
    bool confirmed = sync_folder(new_folder);
    if (old_folder != new_folder)
        confirmed = sync_folder(old_folder) && confirmed;
    return confirmed ? WriteOutcome::done : WriteOutcome::unconfirmed;
}

RenameCall set_rename_call(RenameCall call)
{
    return std::exchange(rename_call, call ? call : system_rename);
}

UnlinkCall set_unlink_call(UnlinkCall call)
{
    return std::exchange(unlink_call, call ? call : ::unlink);
}

FolderSyncCall set_folder_sync_call(FolderSyncCall call)
{
    return std::exchange(folder_sync_call, call ? call : system_sync_folder);
}

qint64 free_bytes(const QString& folder)
{
    return free_bytes_call(folder);
}

FileSyncCall set_file_sync_call(FileSyncCall call)
{
    return std::exchange(file_sync_call, call ? call : ::fsync);
}

FreeBytesCall set_free_bytes_call(FreeBytesCall call)
{
    return std::exchange(free_bytes_call, call ? call : system_free_bytes);
}

namespace {

// Gives the regular file at `path` (never through a link) the mode that `mode_for` makes of its
// present permission bits; false with errno when it could not.
bool set_regular_file_mode(const QString& path, mode_t (*mode_for)(mode_t))
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat file {};
    bool done = false;
    if (::fstat(fd, &file) == 0) {
        if (S_ISREG(file.st_mode))
            done = ::fchmod(fd, mode_for(file.st_mode & 0777)) == 0;
        else
            errno = EINVAL;
    }
    close_keeping_errno(fd);
    return done;
}

}  // namespace

bool give_run_bits(const QString& path)
{
    return set_regular_file_mode(path, with_run_bits);
}

bool give_new_file_mode(const QString& path)
{
    return set_regular_file_mode(path, [](mode_t) { return mode_t(0666 & ~current_umask()); });
}

}  // namespace platform
