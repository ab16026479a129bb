#pragma once
#include <QString>

struct sqlite3;

namespace platform {

// Opens an SQLCipher file keyed with `password`, with the cipher settings pinned so that a
// later SQLCipher reads today's files, and the rollback journal (a closed file is exactly one
// file). Without `create` a missing file fails. Returns nullptr when the file is missing, is
// no database or the password is wrong; `error` then says why.
sqlite3* open_keyed_database(const QString& path, const QString& password, bool create,
                             QString* error = nullptr);

// Attaches the SQLCipher file `path` to the open database `db` under the name `schema` (a
// fixed identifier of the caller, never outside input), keyed with `password` as a bound value
// and with the same pinned cipher settings. An existing empty file becomes a new keyed
// database. False (nothing attached) when the file is no database or the password is wrong.
bool attach_keyed_database(sqlite3* db, const QString& path, const QString& schema,
                           const QString& password, QString* error = nullptr);

}  // namespace platform
