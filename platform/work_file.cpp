#include "platform/work_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <atomic>
#include <cerrno>
#include <utility>

namespace platform {

namespace {

std::atomic_bool unnamed_allowed{true};

int system_link(const char* open_file, const char* name)
{
    return ::linkat(AT_FDCWD, open_file, AT_FDCWD, name, AT_SYMLINK_FOLLOW);
}

LinkCall link_call = system_link;
LockCall lock_call = ::flock;

// An unnamed file is named through /proc, as an unprivileged process may (AT_EMPTY_PATH needs a
// capability). Where /proc is not mounted no unnamed file could ever be named: that is checked
// once, on the first unnamed file, and working files are named ones from then on.
const char* const proc_fd_folder = "/proc/self/fd/";
enum class FdFolderState { unchecked, usable, unusable };
std::atomic<const char*> fd_folder{proc_fd_folder};
std::atomic<FdFolderState> fd_folder_state{FdFolderState::unchecked};

// Random names of 64 bits rarely meet; a few tries cover the rare case.
constexpr int name_tries = 8;

const QString journal_suffix = QStringLiteral("-journal");

// Our working names and nothing else: the prefix, 16 lower-case hexadecimal digits, and maybe
// SQLite's journal suffix. Case counts: a shop's ".FIXTALLY-WORK-..." is not ours.
const QRegularExpression work_name_form(
    QStringLiteral("^(\\.fixtally-work-[0-9a-f]{16})(-journal)?$"));

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

QString new_work_path(const QString& folder)
{
    const quint64 random = QRandomGenerator::system()->generate64();
    return QDir(folder).filePath(QStringLiteral(".fixtally-work-%1").arg(random, 16, 16, QLatin1Char('0')));
}

// True when `path` still names the file open at `fd`.
bool names_file(const QString& path, int fd)
{
    struct stat named {};
    struct stat open {};
    return ::lstat(native(path).constData(), &named) == 0 && ::fstat(fd, &open) == 0 &&
           named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

QByteArray open_file_path(int fd)
{
    return fd_folder.load() + QByteArray::number(fd);
}

// True when the fd folder leads to the file open at `fd`; asked of the system once.
bool fd_folder_reaches(int fd)
{
    FdFolderState state = fd_folder_state.load();
    if (state == FdFolderState::unchecked) {
        struct stat reached {};
        struct stat open {};
        const bool usable = ::stat(open_file_path(fd).constData(), &reached) == 0 &&
                            ::fstat(fd, &open) == 0 && reached.st_dev == open.st_dev &&
                            reached.st_ino == open.st_ino;
        state = usable ? FdFolderState::usable : FdFolderState::unusable;
        fd_folder_state.store(state);
    }
    return state == FdFolderState::usable;
}

int open_unnamed(const QString& folder)
{
    if (!unnamed_allowed)
        return -1;
    const int fd = ::open(native(folder).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0 && (!fd_folder_reaches(fd) || lock_call(fd, LOCK_EX) != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A named working file, for a file system without unnamed ones. A cleanup may take the new name
// between its creation and its lock: then the name is no longer this file's and another is tried.
int open_named(const QString& folder, QString& path)
{
    for (int i = 0; i < name_tries; ++i) {
        const QString candidate = new_work_path(folder);
        const int fd = ::open(native(candidate).constData(),
                              O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return -1;
        if (lock_call(fd, LOCK_EX) != 0) {
            // Unlocked, no cleanup would ever take it: it goes now, while it is still ours.
            if (names_file(candidate, fd))
                ::unlink(native(candidate).constData());
            ::close(fd);
            return -1;
        }
        if (names_file(candidate, fd)) {
            path = candidate;
            return fd;
        }
        ::close(fd);
    }
    return -1;
}

bool is_plain_file(const QString& path)
{
    struct stat file {};
    return ::lstat(native(path).constData(), &file) == 0 && S_ISREG(file.st_mode);
}

bool is_gone(const QString& path)
{
    struct stat file {};
    return ::lstat(native(path).constData(), &file) != 0 && errno == ENOENT;
}

// Opens the regular file `path` (never through a link) and takes its lock when no process
// holds it: the descriptor, or -1 (also when the file is another account's to open).
int lock_if_free(const QString& path)
{
    const int fd = ::open(native(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat file {};
    if (::fstat(fd, &file) == 0 && S_ISREG(file.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        names_file(path, fd))
        return fd;
    ::close(fd);
    return -1;
}

// Removes `path`, the working file `working` itself or its journal, when `working` is gone or
// no process writes it any more.
void remove_if_abandoned(const QString& working, const QString& path)
{
    if (!is_plain_file(path))
        return;
    if (path != working && is_gone(working)) {
        ::unlink(native(path).constData());
        return;
    }
    const int lock = lock_if_free(working);
    if (lock < 0)
        return;
    ::unlink(native(path).constData());
    ::close(lock);
}

}  // namespace

WorkFile::WorkFile(const QString& folder) : folder_(folder)
{
    fd_ = open_unnamed(folder);
    if (fd_ < 0)
        fd_ = open_named(folder, path_);
}

WorkFile::~WorkFile()
{
    // Removed while still locked, so no cleanup meets it half-removed.
    if (!path_.isEmpty()) {
        ::unlink(native(path_).constData());
        ::unlink(native(path_ + journal_suffix).constData());
    }
    if (fd_ >= 0)
        ::close(fd_);
}

bool WorkFile::give_name()
{
    const QByteArray open_file = open_file_path(fd_);
    for (int i = 0; i < name_tries; ++i) {
        const QString candidate = new_work_path(folder_);
        if (link_call(open_file.constData(), native(candidate).constData()) == 0) {
            path_ = candidate;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

WriteOutcome WorkFile::link_to(const QString& target)
{
    if (!sync_file(fd_) ||
        link_call(open_file_path(fd_).constData(), native(target).constData()) != 0)
        return WriteOutcome::failed;
    return sync_folders_after_naming(target, target);
}

QString WorkFile::named_path()
{
    if (fd_ < 0 || (path_.isEmpty() && !give_name()))
        return {};
    return path_;
}

WriteOutcome WorkFile::put_in_place(const QString& target, RenameTarget mode)
{
    if (fd_ < 0)
        return WriteOutcome::failed;
    // An unnamed file is linked straight to a name that is free, as a rename that must not
    // replace would be: no working name ever exists, so a kill leaves nothing behind. A name
    // that is taken (also one taken meanwhile) is replaced by a rename only when asked to.
    if (path_.isEmpty()) {
        const WriteOutcome linked = link_to(target);
        if (took_effect(linked) || mode == RenameTarget::must_be_new || errno != EEXIST)
            return linked;
    }
    if (named_path().isEmpty())
        return WriteOutcome::failed;
    // rename_file() syncs the file before it renames it.
    const WriteOutcome outcome = rename_file(path_, target, mode);
    // The name is the target's now, unless a rename made of a link and an unlink could drop
    // neither name: then the working name still stands beside the target, and goes with this
    // object.
    if (took_effect(outcome) && !names_file(path_, fd_))
        path_.clear();
    return outcome;
}

void remove_stale_work_files(const QString& folder)
{
    const QDir dir(folder);
    // By name, so a working file comes before its journal.
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names) {
        const QRegularExpressionMatch match = work_name_form.match(name);
        if (match.hasMatch())
            remove_if_abandoned(dir.filePath(match.captured(1)), dir.filePath(name));
    }
}

bool allow_unnamed_work_files(bool allowed)
{
    return unnamed_allowed.exchange(allowed);
}

LinkCall set_link_call(LinkCall call)
{
    return std::exchange(link_call, call ? call : system_link);
}

LockCall set_lock_call(LockCall call)
{
    return std::exchange(lock_call, call ? call : ::flock);
}

const char* set_fd_folder(const char* folder)
{
    fd_folder_state = FdFolderState::unchecked;
    return fd_folder.exchange(folder ? folder : proc_fd_folder);
}

}  // namespace platform
