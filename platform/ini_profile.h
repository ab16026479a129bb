#pragma once
#include "platform/private_file.h"

#include <QString>

namespace platform {

// Windows-style profile (INI) functions on a GBK file. Every call reads or rewrites the file
// itself: nothing is cached. Section and key names match case-insensitively.

// The value, or the empty text when the file, section or key is missing.
QString read_profile(const QString& file, const QString& section, const QString& key);
// Replaces the key's value, creating the key, the section or the file when missing; the file is
// rewritten whole by replace_file(), whose outcome this is.
WriteOutcome write_profile(const QString& file, const QString& section, const QString& key,
                           const QString& value);

// GBK <-> Unicode, as the profile files and exchanged texts are stored.
QByteArray to_gbk(const QString& text);
QString from_gbk(const QByteArray& bytes);

}  // namespace platform
