#pragma once
#include "platform/private_file.h"

#include <QString>
#include <functional>

struct sqlite3;

namespace platform {

// Why open_keyed_database() gave no file.
enum class KeyedOpenFailure {
    none,
    unusable,  // missing, no database, or the password is wrong
    damaged,   // the key fits, but the integrity check found damage
};

// The key derivation's iterations (PBKDF2-HMAC-SHA1) of every keyed file: part of the file
// format, so the program always uses the first. Tests set a cheap cost for the files they make
// (as they do for password hashes); one test checks that the program's own cost is the one used.
constexpr int program_key_iterations = 64000;
void set_key_iterations(int iterations);
int key_iterations();

// Test seam: called with the path at the start of every open_keyed_database(), on the thread
// that opens, so that a test can hold an opening that runs on a worker. Empty: none.
using KeyedOpenHook = std::function<void(const QString& path)>;
void set_keyed_open_hook(KeyedOpenHook hook);

// Opens an SQLCipher file keyed with `password`, with the cipher settings pinned so that a
// later SQLCipher reads today's files, and the rollback journal (a closed file is exactly one
// file). Without `create` a missing file fails. An existing file must pass SQLite's quick
// integrity check: a damaged file is not opened, so nothing is ever written to it. Returns
// nullptr on any failure; `error` then says why and `failure` which kind it was.
sqlite3* open_keyed_database(const QString& path, const QString& password, bool create,
                             QString* error = nullptr, KeyedOpenFailure* failure = nullptr);

// Makes a new keyed file at `path`: `fill` writes its content through the open database. The
// file is made owner-only as a locked working file beside `path` (platform/work_file.h) and
// renamed into place once it is complete, so an interrupted run never leaves a half-made file
// under `path`, only a working file that the next cleanup removes. Refuses
// (failed) when `path` already exists; leaves nothing behind when it fails.
WriteOutcome create_keyed_file(const QString& path, const QString& password,
                       const std::function<bool(sqlite3*)>& fill);

// Attaches the SQLCipher file `path` to the open database `db` under the name `schema` (a
// fixed identifier of the caller, never outside input), keyed with `password` as a bound value
// and with the same pinned cipher settings. An existing empty file becomes a new keyed
// database. False (nothing attached) when the file is no database or the password is wrong.
bool attach_keyed_database(sqlite3* db, const QString& path, const QString& schema,
                           const QString& password, QString* error = nullptr);

}  // namespace platform
