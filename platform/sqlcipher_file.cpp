#include "platform/sqlcipher_file.h"

#include "platform/work_file.h"

#include <sqlite3.h>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <atomic>
#include <mutex>

namespace platform {

namespace {

std::atomic_int key_derivation_iterations{program_key_iterations};

bool run(sqlite3* db, const char* statement, QString* error)
{
    char* message = nullptr;
    const int rc = sqlite3_exec(db, statement, nullptr, nullptr, &message);
    if (rc != SQLITE_OK && error)
        *error = QString::fromUtf8(message ? message : sqlite3_errstr(rc));
    sqlite3_free(message);
    return rc == SQLITE_OK;
}

// The rows of a pragma that reads a value, one text per row; false when it failed.
bool pragma_rows(sqlite3* db, const char* statement, QStringList* rows, QString* error)
{
    sqlite3_stmt* query = nullptr;
    int rc = sqlite3_prepare_v2(db, statement, -1, &query, nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(query)) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(query, 0));
            rows->append(QString::fromUtf8(text ? text : ""));
        }
    }
    const bool ok = rc == SQLITE_DONE;
    if (!ok && error)
        *error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(query);
    return ok;
}

// Settings that later SQLCipher releases give other defaults, run with the schema name of the
// database they key ("main" or an attached one). The library at hand (3.4.1) knows the first
// three; the HMAC and key derivation algorithms became settings only later, and there the SHA1
// of today's files must be named. A pragma that the library does not know reads no value, so it
// is set only where it reads one.
constexpr std::pair<const char*, const char*> pinned_cipher_settings[] = {
    {"cipher_page_size", "4096"},
    {"kdf_iter", nullptr},  // key_iterations()
    {"cipher_use_hmac", "ON"},
};
constexpr std::pair<const char*, const char*> later_cipher_settings[] = {
    {"cipher_hmac_algorithm", "HMAC_SHA1"},
    {"cipher_kdf_algorithm", "PBKDF2_HMAC_SHA1"},
};

bool pin_cipher_settings(sqlite3* db, const char* schema, QString* error)
{
    const QByteArray prefix = QByteArray("PRAGMA ") + schema + '.';
    for (const auto& [setting, value] : pinned_cipher_settings) {
        const QByteArray text = value ? QByteArray(value) : QByteArray::number(key_iterations());
        if (!run(db, (prefix + setting + " = " + text + ';').constData(), error))
            return false;
    }
    for (const auto& [setting, value] : later_cipher_settings) {
        QStringList known;
        if (pragma_rows(db, (prefix + setting + ';').constData(), &known, nullptr) &&
            !known.isEmpty() &&
            !run(db, (prefix + setting + " = " + value + ';').constData(), error))
            return false;
    }
    return true;
}

}  // namespace

void set_key_iterations(int iterations)
{
    key_derivation_iterations = iterations;
}

int key_iterations()
{
    return key_derivation_iterations;
}

namespace {

std::mutex keyed_open_hook_mutex;
KeyedOpenHook keyed_open_hook;

void run_keyed_open_hook(const QString& path)
{
    KeyedOpenHook hook;
    {
        const std::lock_guard lock(keyed_open_hook_mutex);
        hook = keyed_open_hook;
    }
    if (hook)
        hook(path);
}

}  // namespace

void set_keyed_open_hook(KeyedOpenHook hook)
{
    const std::lock_guard lock(keyed_open_hook_mutex);
    keyed_open_hook = std::move(hook);
}

sqlite3* open_keyed_database(const QString& path, const QString& password, bool create,
                             QString* error, KeyedOpenFailure* failure)
{
    run_keyed_open_hook(path);
    const auto fail = [failure](KeyedOpenFailure kind) {
        if (failure)
            *failure = kind;
        return nullptr;
    };
    if (failure)
        *failure = KeyedOpenFailure::none;
    if (!create && !QFile::exists(path)) {
        if (error)
            *error = QStringLiteral("file not found");
        return fail(KeyedOpenFailure::unusable);
    }
    sqlite3* db = nullptr;
    // A connection is used by the GUI thread alone: no per-call locking.
    const int flags =
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr) != SQLITE_OK) {
        if (error)
            *error = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        return fail(KeyedOpenFailure::unusable);
    }
    const QByteArray key = password.toUtf8();
    const bool keyed = sqlite3_key(db, key.constData(), int(key.size())) == SQLITE_OK &&
                       pin_cipher_settings(db, "main", error)
                       // Reading the schema proves the key: a wrong one fails here.
                       && run(db, "SELECT count(*) FROM sqlite_master;", error);
    if (!keyed) {
        sqlite3_close(db);
        return fail(KeyedOpenFailure::unusable);
    }
    // A damaged page fails its HMAC and the check stops with an error, or the check names
    // what it found; either way the file is left alone.
    QStringList findings;
    QString check_error;
    if (!pragma_rows(db, "PRAGMA quick_check;", &findings, &check_error) ||
        findings != QStringList{QStringLiteral("ok")}) {
        if (error)
            *error = check_error.isEmpty() ? findings.join(u'\n') : check_error;
        sqlite3_close(db);
        return fail(KeyedOpenFailure::damaged);
    }
    if (!run(db, "PRAGMA journal_mode = DELETE;", error)) {
        sqlite3_close(db);
        return fail(KeyedOpenFailure::unusable);
    }
    sqlite3_busy_timeout(db, 2000);
    return db;
}

WriteOutcome create_keyed_file(const QString& path, const QString& password,
                               const std::function<bool(sqlite3*)>& fill)
{
    const QFileInfo target(path);
    if (target.exists() || target.isSymLink())
        return WriteOutcome::failed;
    // SQLite makes a new database in the empty file, which it opens by path.
    WorkFile scratch(target.absolutePath());
    const QString scratch_path = scratch.named_path();
    if (scratch_path.isEmpty())
        return WriteOutcome::failed;
    sqlite3* db = open_keyed_database(scratch_path, password, true);
    if (!db)
        return WriteOutcome::failed;
    const bool filled = fill(db);
    const bool closed = sqlite3_close(db) == SQLITE_OK;
    if (!closed || !filled)
        return WriteOutcome::failed;
    // A file that appeared under `path` meanwhile stays untouched.
    return scratch.put_in_place(path, RenameTarget::must_be_new);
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
    const bool ok =
        pin_cipher_settings(db, name.constData(), error) &&
        run(db, (QByteArray("SELECT count(*) FROM ") + name + ".sqlite_master;").constData(),
            error);
    if (!ok)
        run(db, (QByteArray("DETACH DATABASE ") + name + ';').constData(), nullptr);
    return ok;
}

}  // namespace platform
