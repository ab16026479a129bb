#pragma once
#include <QString>
#include <functional>
#include <optional>

class QObject;

struct sqlite3;

namespace fixtally {

// The fields of a user record that modify() writes; a field left empty keeps its value.
struct UserChange {
    std::optional<QString> name = {};
    // Stored as an Argon2id hash, never in the clear. A new password also drops the remember
    // mark and its token, whatever `remember` says.
    std::optional<QString> password = {};
    std::optional<int> rights = {};
    // A mark written here carries no remember token; set_remember() gives one.
    std::optional<bool> remember = {};
};

// The users in "password.edb": an SQLCipher file keyed with the user-store password, one table
// of users in the order they were appended. Records are numbered from 1; a current record moves
// over them, and one past the last is "after last". Every write goes to the file at once.
// A store that could not be opened behaves as empty: no records, every search misses.
class UserStore {
public:
    using Predicate = std::function<bool(const UserStore&)>;

    UserStore();
    ~UserStore();
    UserStore(const UserStore&) = delete;
    UserStore& operator=(const UserStore&) = delete;

    // Closes what was open, then opens `path`; the first record becomes current.
    bool open(const QString& path, const QString& password);
    void close();
    bool is_open() const;

    int record_count() const;
    int current_record() const;  // 1-based; record_count() + 1 when after last
    void first();
    void skip();  // one record on, never beyond after last
    bool after_last() const;
    // Out of range goes after last and gives false.
    bool go_to(int record_number);

    // Tests the records from the current one on, the current one included; `matches` sees the
    // store with the tested record current. A hit stays current and gives true; a miss gives
    // false and leaves the current record where it was.
    bool search(const Predicate& matches);

    // The current record's fields; after last (or on an empty store): empty text, 0, false.
    QString name() const;
    int rights() const;
    bool remember() const;

    // Exact comparison against the current record's stored hash; a record whose password was
    // never written matches no password.
    bool password_matches(const QString& typed) const;

    // Marking gives a fresh random token (only its digest is stored) for the caller to keep;
    // clearing drops the digest. Gives the empty text when clearing or when the write failed.
    QString set_remember(bool remember);
    // True when the current record is marked and `token` is the one its mark was set with.
    bool token_matches(const QString& token) const;

    // Writes the given fields of the current record in one statement; false after last or
    // when the file refused the write (nothing is then written).
    bool modify(const UserChange& change);
    // Adds an empty record (no password, group 0, not remembered) at the end; it becomes current.
    bool append();
    // Adds a whole user (not remembered) at the end in one statement, so a failure leaves no
    // half-written record; it becomes current.
    bool append_user(const QString& name, const QString& password, int rights);
    // Deletes `count` records from `first_record` on; numbers past the end delete nothing.
    bool delete_rows(int first_record, int count);
    // Rewrites the file so that deleted records are gone from it for good.
    bool purge();

private:
    struct Row;
    std::optional<Row> current_row() const;
    std::optional<qint64> current_id() const;

    sqlite3* db_ = nullptr;
    int current_ = 1;
};

// Starts opening the store at `path` on a worker thread, so that its key derivation, the
// slowest step before the login window shows, runs while the rest of start-up does. The next
// UserStore::open() of the same path with the same password takes that connection; an open()
// of anything else closes it first. Run on the GUI thread; a second call replaces the first.
void open_user_store_ahead(const QString& path, const QString& password);
// Calls `ready` once that opening has finished: through `context`'s event loop while it runs
// (dropped when `context` goes first), at once when it has finished or none was started.
void when_user_store_ahead_ready(QObject* context, const std::function<void()>& ready);
// True while a store opened ahead waits to be taken by UserStore::open().
bool user_store_opening_ahead();

// Checks `typed` against a hash no password matches, taking the time a real check takes.
void spend_password_check(const QString& typed);

// Writes a new user store at `path` keyed with `password`, holding one user of group 1.
// Refuses to overwrite an existing file; leaves no file behind when it fails.
bool create_user_store(const QString& path, const QString& password, const QString& admin_name,
                       const QString& admin_password);

}  // namespace fixtally
