#include "platform/sqlcipher_file.h"

#include <QFile>
#include <sqlite3.h>

namespace platform {

namespace {

bool run(sqlite3* db, const char* statement, QString* error)
{
    char* message = nullptr;
    const int rc = sqlite3_exec(db, statement, nullptr, nullptr, &message);
    if (rc != SQLITE_OK && error)
        *error = QString::fromUtf8(message ? message : sqlite3_errstr(rc));
    sqlite3_free(message);
    return rc == SQLITE_OK;
}

}  // namespace

sqlite3* open_keyed_database(const QString& path, const QString& password, bool create,
                             QString* error)
{
    if (!create && !QFile::exists(path)) {
        if (error)
            *error = QStringLiteral("file not found");
        return nullptr;
    }
    sqlite3* db = nullptr;
    // A connection is used by the GUI thread alone: no per-call locking.
    const int flags =
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr) != SQLITE_OK) {
        if (error)
            *error = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        return nullptr;
    }
    const QByteArray key = password.toUtf8();
    // Pinned cipher settings: a later SQLCipher must read today's files with the same values.
    const bool ok = sqlite3_key(db, key.constData(), int(key.size())) == SQLITE_OK
                    && run(db, "PRAGMA cipher_page_size = 4096;", error)
                    && run(db, "PRAGMA kdf_iter = 64000;", error)
                    && run(db, "PRAGMA cipher_use_hmac = ON;", error)
                    // Reading the schema proves the key: a wrong one fails here.
                    && run(db, "SELECT count(*) FROM sqlite_master;", error)
                    && run(db, "PRAGMA journal_mode = DELETE;", error);
    if (!ok) {
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 2000);
    return db;
}

}  // namespace platform
