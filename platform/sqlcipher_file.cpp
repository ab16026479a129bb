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

// Pinned cipher settings: a later SQLCipher must read today's files with the same values.
// Each is run with the schema name of the database it keys ("main" or an attached one).
constexpr const char* pinned_cipher_settings[] = {
    "cipher_page_size = 4096",
    "kdf_iter = 64000",
    "cipher_use_hmac = ON",
};

bool pin_cipher_settings(sqlite3* db, const char* schema, QString* error)
{
    for (const char* setting : pinned_cipher_settings) {
        const QByteArray pragma =
            QByteArray("PRAGMA ") + schema + '.' + setting + ';';
        if (!run(db, pragma.constData(), error))
            return false;
    }
    return true;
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
    const bool ok = sqlite3_key(db, key.constData(), int(key.size())) == SQLITE_OK
                    && pin_cipher_settings(db, "main", error)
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

bool attach_keyed_database(sqlite3* db, const QString& path, const QString& schema,
                           const QString& password, QString* error)
{
    sqlite3_stmt* statement = nullptr;
    const QByteArray text = QByteArray("ATTACH DATABASE ? AS ") + schema.toUtf8() + " KEY ?;";
    const QByteArray file = QFile::encodeName(path);
    const QByteArray key = password.toUtf8();
    int rc = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &statement, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_bind_text(statement, 1, file.constData(), int(file.size()), SQLITE_TRANSIENT);
    if (rc == SQLITE_OK)
        rc = sqlite3_bind_text(statement, 2, key.constData(), int(key.size()), SQLITE_TRANSIENT);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(statement) == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR;
    if (rc != SQLITE_OK && error)
        *error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(statement);
    if (rc != SQLITE_OK)
        return false;
    const QByteArray name = schema.toUtf8();
    // The settings must be in place before the attached file is first read or written.
    const bool ok = pin_cipher_settings(db, name.constData(), error) &&
                    run(db, (QByteArray("SELECT count(*) FROM ") + name + ".sqlite_master;").constData(),
                        error);
    if (!ok)
        run(db, (QByteArray("DETACH DATABASE ") + name + ';').constData(), nullptr);
    return ok;
}

}  // namespace platform
