#pragma once
#include "platform/private_file.h"

#include <QString>
#include <vector>

namespace platform {

// Windows-style profile (INI) functions on a GBK file. Every call reads or rewrites the file
// itself: nothing is cached. Section and key names match case-insensitively.

// The most bytes a profile file may hold, far above what the program writes (a few hundred): a
// larger file is never read (it gives no values, and a write fails and leaves it as it is), so
// that a huge or sparse file never holds the program or its memory.
inline constexpr qint64 largest_profile_file = 1024 * 1024;

// The value, or the empty text when the file, section or key is missing, or when the file is
// not a regular file or is larger than largest_profile_file.
QString read_profile(const QString& file, const QString& section, const QString& key);
// A key and the value it is given.
struct ProfileEntry {
    QString key;
    QString value;
};

// Gives each key its value, in order, creating the keys, the section or the file when missing,
// in one rewrite of the whole file by replace_file(), whose outcome this is: all of them or none.
// Fails, leaving the file as it is, where it could not be read, a key has no name, or the file
// would grow past largest_profile_file.
WriteOutcome write_profile(const QString& file, const QString& section,
                           const std::vector<ProfileEntry>& entries);
// The same with one key.
WriteOutcome write_profile(const QString& file, const QString& section, const QString& key,
                           const QString& value);

// GBK <-> Unicode, as the profile files and exchanged texts are stored.
QByteArray to_gbk(const QString& text);
QString from_gbk(const QByteArray& bytes);

}  // namespace platform
