#include "core/user_store.h"

#include "platform/conversions.h"
#include "platform/password_hash.h"
#include "platform/sqlcipher_file.h"

#include <sqlite3.h>
#include <QCryptographicHash>
#include <QFile>
#include <QThread>
#include <QVariant>
#include <algorithm>
#include <memory>
#include <utility>

namespace fixtally {

namespace {

// 序号 is the row id; declaring it keeps ids (and so the record order) stable across VACUUM.
constexpr const char* create_table_sql =
    "CREATE TABLE 用户 ("
    "序号 INTEGER PRIMARY KEY, "
    "用户名 TEXT NOT NULL DEFAULT '', "
    "密码 TEXT NOT NULL DEFAULT '', "
    "权限 INTEGER NOT NULL DEFAULT 0, "
    "记住密码 INTEGER NOT NULL DEFAULT 0 CHECK (记住密码 IN (0, 1)), "
    "令牌摘要 TEXT NOT NULL DEFAULT '')";

// One prepared statement with its values bound; finalized when it goes out of scope.
class Statement {
public:
    Statement(sqlite3* db, const QByteArray& sql, const QVariantList& values = {})
    {
        if (!db ||
            sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt_, nullptr) != SQLITE_OK)
            return;
        for (int i = 0; i < values.size(); ++i) {
            if (!bind(i + 1, values.at(i))) {
                sqlite3_finalize(stmt_);
                stmt_ = nullptr;
                return;
            }
        }
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // True while a result row is there to read.
    bool next_row() { return stmt_ && sqlite3_step(stmt_) == SQLITE_ROW; }
    // Runs a statement that returns no rows.
    bool run() { return stmt_ && sqlite3_step(stmt_) == SQLITE_DONE; }

    QString text(int column) const
    {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return QString::fromUtf8(bytes, sqlite3_column_bytes(stmt_, column));
    }
    qint64 integer(int column) const { return sqlite3_column_int64(stmt_, column); }

private:
    bool bind(int index, const QVariant& value)
    {
        if (value.typeId() == QMetaType::QString) {
            const QByteArray utf8 = value.toString().toUtf8();
            return sqlite3_bind_text(stmt_, index, utf8.constData(), int(utf8.size()),
                                     SQLITE_TRANSIENT) == SQLITE_OK;
        }
        return sqlite3_bind_int64(stmt_, index, value.toLongLong()) == SQLITE_OK;
    }

    sqlite3_stmt* stmt_ = nullptr;
};

bool has_user_table(sqlite3* db)
{
    Statement query(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?",
                    {QStringLiteral("用户")});
    return query.next_row() && query.integer(0) == 1;
}

QByteArray password_digest(const QString& password)
{
    return QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256);
}

// A connection being opened on a worker thread, with what it was asked for (the password only
// as a digest). Closed when nobody takes it.
struct OpeningAhead {
    QString path;
    QByteArray password_digest;
    std::unique_ptr<QThread> worker;
    sqlite3* connection = nullptr;  // written by the worker, read once it has finished

    ~OpeningAhead()
    {
        worker->wait();
        sqlite3_close(connection);
    }
};

// Started and taken on the GUI thread only.
std::unique_ptr<OpeningAhead> opening_ahead;

// The connection opened ahead for `path` and `password`, once it is ready; null when none was
// started, it did not open, or it was started for another file or password (that one is
// closed).
sqlite3* take_opened_ahead(const QString& path, const QString& password)
{
    const std::unique_ptr<OpeningAhead> ahead = std::move(opening_ahead);
    if (!ahead || ahead->path != path || ahead->password_digest != password_digest(password))
        return nullptr;
    ahead->worker->wait();
    return std::exchange(ahead->connection, nullptr);
}

}  // namespace

void open_user_store_ahead(const QString& path, const QString& password)
{
    auto ahead = std::make_unique<OpeningAhead>();
    ahead->path = path;
    ahead->password_digest = password_digest(password);
    // The connection is used by one thread at a time: the worker until it has finished, then
    // the GUI thread alone.
    ahead->worker.reset(QThread::create([opening = ahead.get(), path, password] {
        opening->connection = platform::open_keyed_database(path, password, false);
    }));
    ahead->worker->start();
    opening_ahead = std::move(ahead);
}

void when_user_store_ahead_ready(QObject* context, const std::function<void()>& ready)
{
    if (!opening_ahead || opening_ahead->worker->isFinished()) {
        ready();
        return;
    }
    // Connected before the finished check, so that an opening that ends in between is not
    // missed; whichever comes second finds `ready` called already.
    auto called = std::make_shared<bool>(false);
    const auto once = [called, ready] {
        if (!std::exchange(*called, true))
            ready();
    };
    QObject::connect(opening_ahead->worker.get(), &QThread::finished, context, once,
                     Qt::QueuedConnection);
    if (opening_ahead->worker->isFinished())
        once();
}

bool user_store_opening_ahead()
{
    return opening_ahead != nullptr;
}

struct UserStore::Row {
    qint64 id = 0;
    QString name;
    QString password_hash;
    int rights = 0;
    bool remember = false;
    QString token_digest;
};

UserStore::UserStore() = default;

UserStore::~UserStore()
{
    close();
}

bool UserStore::open(const QString& path, const QString& password)
{
    close();
    // One that failed ahead is tried again: the file may have been put right meanwhile.
    db_ = take_opened_ahead(path, password);
    if (!db_)
        db_ = platform::open_keyed_database(path, password, false);
    if (db_ && !has_user_table(db_))
        close();
    if (!db_)
        return false;
    // Overwrite freed pages, so that a deleted user's hash or token digest does not linger.
    Statement(db_, "PRAGMA secure_delete = ON").next_row();
    current_ = 1;
    return true;
}

void UserStore::close()
{
    sqlite3_close(db_);
    db_ = nullptr;
    current_ = 1;
}

bool UserStore::is_open() const
{
    return db_ != nullptr;
}

int UserStore::record_count() const
{
    Statement query(db_, "SELECT count(*) FROM 用户");
    return query.next_row() ? platform::saturated_int(query.integer(0)) : 0;
}

int UserStore::current_record() const
{
    return current_;
}

void UserStore::first()
{
    current_ = 1;
}

void UserStore::skip()
{
    current_ = std::min(current_ + 1, record_count() + 1);
}

bool UserStore::after_last() const
{
    return current_ > record_count();
}

bool UserStore::go_to(int record_number)
{
    const int count = record_count();
    const bool valid = record_number >= 1 && record_number <= count;
    current_ = valid ? record_number : count + 1;
    return valid;
}

bool UserStore::search(const Predicate& matches)
{
    const int start = current_;
    const int count = record_count();
    for (current_ = start; current_ <= count; ++current_) {
        if (matches(*this))
            return true;
    }
    current_ = start;
    return false;
}

std::optional<UserStore::Row> UserStore::current_row() const
{
    if (current_ < 1)
        return std::nullopt;
    Statement query(db_,
                    "SELECT 序号, 用户名, 密码, 权限, 记住密码, 令牌摘要 FROM 用户 "
                    "ORDER BY 序号 LIMIT 1 OFFSET ?",
                    {current_ - 1});
    if (!query.next_row())
        return std::nullopt;
    return Row{query.integer(0),      query.text(1),
               query.text(2),         platform::saturated_int(query.integer(3)),
               query.integer(4) != 0, query.text(5)};
}

std::optional<qint64> UserStore::current_id() const
{
    const auto row = current_row();
    return row ? std::optional(row->id) : std::nullopt;
}

QString UserStore::name() const
{
    const auto row = current_row();
    return row ? row->name : QString();
}

int UserStore::rights() const
{
    const auto row = current_row();
    return row ? row->rights : 0;
}

bool UserStore::remember() const
{
    const auto row = current_row();
    return row && row->remember;
}

bool UserStore::password_matches(const QString& typed) const
{
    const auto row = current_row();
    return row && platform::verify_password(row->password_hash, typed);
}

QString UserStore::set_remember(bool remember)
{
    const auto id = current_id();
    if (!id)
        return {};
    const QString token = remember ? platform::random_token() : QString();
    const QString digest = remember ? platform::token_digest(token) : QString();
    if (remember && digest.isEmpty())
        return {};
    Statement update(db_, "UPDATE 用户 SET 记住密码 = ?, 令牌摘要 = ? WHERE 序号 = ?",
                     {int(remember), digest, *id});
    return update.run() && sqlite3_changes(db_) == 1 ? token : QString();
}

bool UserStore::token_matches(const QString& token) const
{
    const auto row = current_row();
    return row && row->remember && !row->token_digest.isEmpty() &&
           row->token_digest == platform::token_digest(token);
}

bool UserStore::modify(const UserChange& change)
{
    const auto id = current_id();
    if (!id)
        return false;
    QByteArrayList assignments;
    QVariantList values;
    if (change.name) {
        assignments << "用户名 = ?";
        values << *change.name;
    }
    if (change.password) {
        const QString hash = platform::hash_password(*change.password);
        if (hash.isEmpty())
            return false;
        assignments << "密码 = ?";
        values << hash;
    }
    if (change.rights) {
        assignments << "权限 = ?";
        values << *change.rights;
    }
    // A new password also ends "remember me": the token was given for the old one.
    if (change.remember || change.password) {
        assignments << "记住密码 = ?"
                    << "令牌摘要 = ''";
        values << int(!change.password && *change.remember);
    }
    if (assignments.isEmpty())
        return true;
    values << *id;
    Statement update(db_, "UPDATE 用户 SET " + assignments.join(", ") + " WHERE 序号 = ?", values);
    return update.run() && sqlite3_changes(db_) == 1;
}

bool UserStore::append()
{
    if (!Statement(db_, "INSERT INTO 用户 DEFAULT VALUES").run())
        return false;
    current_ = record_count();
    return true;
}

bool UserStore::append_user(const QString& name, const QString& password, int rights)
{
    const QString hash = platform::hash_password(password);
    if (hash.isEmpty() || !Statement(db_, "INSERT INTO 用户 (用户名, 密码, 权限) VALUES (?, ?, ?)",
                                     {name, hash, rights})
                               .run())
        return false;
    current_ = record_count();
    return true;
}

bool UserStore::delete_rows(int first_record, int count)
{
    if (!db_)
        return false;
    // SQLite reads a negative LIMIT as "no limit": such a range deletes nothing here.
    if (first_record < 1 || count < 1)
        return true;
    Statement remove(db_,
                     "DELETE FROM 用户 WHERE 序号 IN "
                     "(SELECT 序号 FROM 用户 ORDER BY 序号 LIMIT ? OFFSET ?)",
                     {count, first_record - 1});
    return remove.run();
}

bool UserStore::purge()
{
    return Statement(db_, "VACUUM").run();
}

void spend_password_check(const QString& typed)
{
    // The hash of a random text thrown away, made with the parameters of the stored hashes.
    static const QString nobody = QStringLiteral(
        "$argon2id$v=19$m=65536,t=2,p=1$96cR1j6oODyPr4EGu4KsHw$"
        "GSW3NWD6ofwCZwVnuHWuqHeFBi58UJ1vUwPYG8axzIo");
    platform::verify_password(nobody, typed);
}

bool create_user_store(const QString& path, const QString& password, const QString& admin_name,
                       const QString& admin_password)
{
    const QString hash = platform::hash_password(admin_password);
    if (hash.isEmpty())
        return false;
    return platform::took_effect(platform::create_keyed_file(path, password, [&](sqlite3* db) {
        return Statement(db, "BEGIN").run() && Statement(db, create_table_sql).run() &&
               Statement(db, "INSERT INTO 用户 (用户名, 密码, 权限) VALUES (?, ?, 1)",
                         {admin_name, hash})
                   .run() &&
               Statement(db, "COMMIT").run();
    }));
}

}  // namespace fixtally
