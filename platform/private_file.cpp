#include "platform/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>

namespace platform {

namespace {

int system_rename(const char* from, const char* to, unsigned int flags)
{
    if (flags == 0)
        return ::rename(from, to);
    const int rc = ::renameat2(AT_FDCWD, from, AT_FDCWD, to, flags);
    if (rc == 0 || (errno != EINVAL && errno != ENOSYS))
        return rc;
    // A file system without RENAME_NOREPLACE: a hard link refuses an existing name as well.
    if (::link(from, to) != 0)
        return -1;
    ::unlink(from);
    return 0;
}

RenameCall rename_call = system_rename;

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

bool create_owner_only_file(const QString& path)
{
    const QFileInfo existing(path);
    if (existing.exists() || existing.isSymLink())
        return true;
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

bool replace_file(const QString& path, const QByteArray& bytes)
{
    const QFileInfo target(path);
    QTemporaryFile scratch(target.absolutePath() + u'/' + target.fileName() +
                           QStringLiteral(".XXXXXX"));
    if (!scratch.open() || scratch.write(bytes) != bytes.size() || !scratch.flush())
        return false;
    scratch.close();
    // rename() replaces the name itself: a link there is dropped, its target left untouched.
    if (!rename_file(scratch.fileName(), target.absoluteFilePath(), RenameTarget::replace))
        return false;
    scratch.setAutoRemove(false);
    return true;
}

bool rename_file(const QString& from, const QString& to, RenameTarget target)
{
    if (from.isEmpty() || to.isEmpty())
        return false;
    return rename_call(QFile::encodeName(from).constData(), QFile::encodeName(to).constData(),
                       target == RenameTarget::must_be_new ? RENAME_NOREPLACE : 0) == 0;
}

RenameCall set_rename_call(RenameCall call)
{
    const RenameCall previous = rename_call;
    rename_call = call ? call : system_rename;
    return previous;
}

bool give_new_file_mode(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat file {};
    const bool done = ::fstat(fd, &file) == 0 && S_ISREG(file.st_mode) &&
                      ::fchmod(fd, 0666 & ~current_umask()) == 0;
    ::close(fd);
    return done;
}

}  // namespace platform
