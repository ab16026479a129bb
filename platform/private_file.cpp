#include "platform/private_file.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cstdio>

namespace platform {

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
    if (std::rename(QFile::encodeName(scratch.fileName()).constData(),
                    QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
        return false;
    scratch.setAutoRemove(false);
    return true;
}

}  // namespace platform
