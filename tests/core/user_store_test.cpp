/*
 * Tests UserStore, a cursor over an encrypted user file, against real files in a temporary folder.
 * Each test builds a file with create_user_store or the fixture helper, opens a UserStore on it,
 * and moves a one-based current record with first, skip, go_to and search before reading or
 * writing that record's fields. read_raw_secrets opens the same file with the same key through the
 * platform layer and reads the password and token columns directly. Tests use it to check what
 * reached disk apart from what the store reports. The UserStoreTest fixture gives every test its
 * own folder and path, with helpers that build stores of names and list them in record order.
 */
#include "core/user_store.h"

#include "platform/password_hash.h"
#include "platform/sqlcipher_file.h"
#include "support/user_store_fixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <QFile>
#include <QTemporaryDir>

namespace fixtally {
namespace {

// Every file here is created and opened with this one key, and read_raw_secrets always decrypts
// with it too. A test that writes with another key can't be read back through that helper.
const QString store_key = QStringLiteral("store-key-for-tests");

// What the file itself holds for one record, read past the store.
struct RawSecrets {
    // The stored password column as text. When written through the store it holds a hash. It is
    // empty when the file or the record could not be read.
    QString password;
    // The stored token digest column. It is empty both when no remember token is set and when
    // reading failed, so callers can't tell those two cases apart from this field alone.
    QString token_digest;
};

// Reads the two secret columns of the record_number-th row, counting from one in 序号 order. Tests
// compare the result with the store's record of the same number. If opening, preparing, binding or
// stepping fails, the returned fields are left empty, so the caller's checks fail instead of
// crashing.
RawSecrets read_raw_secrets(const QString& path, int record_number)
{
    RawSecrets raw;
    // A null handle means the file could not be opened with the shared key. In that case the empty
    // RawSecrets is returned before any statement is prepared.
    sqlite3* db = platform::open_keyed_database(path, store_key, false);
    if (!db)
        return raw;
    sqlite3_stmt* stmt = nullptr;
    // OFFSET is bound to record_number - 1, so record 1 reads the row with the lowest 序号. For
    // example, record 2 binds OFFSET 1 and skips exactly one row.
    const char* sql = "SELECT 密码, 令牌摘要 FROM 用户 ORDER BY 序号 LIMIT 1 OFFSET ?";
    // The && chain stops at the first step that fails, so no column is read unless a row was
    // actually returned.
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_bind_int(stmt, 1, record_number - 1) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
        raw.password =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        raw.token_digest =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
    }
    // sqlite3_finalize accepts a null statement, so this line runs whether or not prepare
    // succeeded. Closing the connection leaves the file to the store under test.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return raw;
}

// Builds a search predicate that compares the stored name exactly, with no trimming or case
// folding. The name is captured by value, so the predicate stays valid after the argument is gone.
UserStore::Predicate named(const QString& name)
{
    return [name](const UserStore& store) { return store.name() == name; };
}

// Matches records that carry the remember mark. The clearing-loop test uses it to find every
// marked record in turn.
UserStore::Predicate remembered()
{
    return [](const UserStore& store) { return store.remember(); };
}

// Gives each test a fresh temporary folder and one UserStore. Both are destroyed with the fixture
// after the test body has run.
class UserStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Stops the test before any path is built if the temporary folder could not be made.
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("password.edb"));
    }

    // A store whose users carry only names (and group 2 after the first): no password hashing,
    // so that tests of the record order stay quick.
    void make_store_with_names(const QStringList& names)
    {
        // The first name goes through create_user_store, which hashes a password and makes record
        // 1 with rights 1. An empty list makes names.value(0) an empty QString rather than
        // failing.
        ASSERT_TRUE(create_user_store(path, store_key, names.value(0), QStringLiteral("pw")));
        ASSERT_TRUE(store.open(path, store_key));
        for (qsizetype i = 1; i < names.size(); ++i) {
            // Each later name is appended and then written by modify on the new current record, so
            // record i+1 holds names[i] with group 2.
            ASSERT_TRUE(store.append());
            ASSERT_TRUE(store.modify({.name = names.at(i), .rights = 2}));
        }
        // Leaves the cursor on record 1, so every test starts from a known position.
        store.first();
    }

    QStringList names_in_order()
    {
        QStringList names;
        // Walks from record 1 with skip until after_last. This leaves the fixture's cursor past
        // the end, so callers must reposition before reading a record again.
        for (store.first(); !store.after_last(); store.skip()) names << store.name();
        return names;
    }

    // The folder is removed together with its files when the fixture is destroyed.
    QTemporaryDir dir;
    // Points at password.edb inside dir. The file doesn't exist until a test creates it.
    QString path;
    UserStore store;
};

// A freshly created store holds only the creating user, as record 1 with rights 1 and no remember
// mark. Closing it drops the count back to 0.
TEST_F(UserStoreTest, OpensWithItsPasswordAndStartsAtTheFirstRecord)
{
    ASSERT_TRUE(create_user_store(path, store_key, QStringLiteral("admin"), QStringLiteral("pw")));

    ASSERT_TRUE(store.open(path, store_key));
    EXPECT_TRUE(store.is_open());
    EXPECT_EQ(store.record_count(), 1);
    EXPECT_EQ(store.current_record(), 1);
    EXPECT_FALSE(store.after_last());
    EXPECT_EQ(store.name(), QStringLiteral("admin"));
    EXPECT_EQ(store.rights(), 1);
    EXPECT_FALSE(store.remember());

    store.close();
    EXPECT_FALSE(store.is_open());
    EXPECT_EQ(store.record_count(), 0);
}

TEST_F(UserStoreTest, AStoreThatCannotBeOpenedBehavesAsEmpty)
{
    ASSERT_TRUE(create_user_store(path, store_key, QStringLiteral("admin"), QStringLiteral("pw")));
    const QString garbage = dir.filePath(QStringLiteral("garbage.edb"));
    {
        QFile file(garbage);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Writes 8192 copies of one letter, enough bytes for the file to be read but nothing that
        // opens as a keyed database.
        file.write(QByteArray(8192, 'x'));
    }
    const QString missing = dir.filePath(QStringLiteral("missing.edb"));

    // The wrong password differs from store_key only in the case of its first letter, so this case
    // shows the key comparison is exact.
    const struct {
        const char* what;
        QString path;
        QString password;
    } cases[] = {
        {"wrong password", path, QStringLiteral("Store-key-for-tests")},
        {"missing file", missing, store_key},
        {"not a database", garbage, store_key},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UserStore failed;
        EXPECT_FALSE(failed.open(c.path, c.password));
        EXPECT_FALSE(failed.is_open());
        EXPECT_EQ(failed.record_count(), 0);
        failed.first();
        EXPECT_TRUE(failed.after_last());
        EXPECT_FALSE(failed.search([](const UserStore&) { return true; }));
        EXPECT_EQ(failed.name(), QString());
        EXPECT_EQ(failed.rights(), 0);
        EXPECT_FALSE(failed.password_matches(QStringLiteral("pw")));
        EXPECT_FALSE(failed.append());
        EXPECT_FALSE(failed.modify({.name = QStringLiteral("x")}));
        EXPECT_EQ(failed.set_remember(true), QString());
        EXPECT_FALSE(failed.purge());
    }
    EXPECT_FALSE(QFile::exists(missing)) << "opening must never create the store";

    // A failed open also closes the store that was open before.
    ASSERT_TRUE(store.open(path, store_key));
    // The store that was open is dropped even though this open fails, so record_count falls from 1
    // to 0.
    EXPECT_FALSE(store.open(missing, store_key));
    EXPECT_EQ(store.record_count(), 0);
}

TEST_F(UserStoreTest, CreateRefusesAnExistingFileAndLeavesNothingWhenItFails)
{
    ASSERT_TRUE(create_user_store(path, store_key, QStringLiteral("admin"), QStringLiteral("pw")));
    // A different key and user name on the existing path must not overwrite it. The original admin
    // record is checked right after.
    EXPECT_FALSE(create_user_store(path, QStringLiteral("other"), QStringLiteral("intruder"),
                                   QStringLiteral("pw")));
    ASSERT_TRUE(store.open(path, store_key));
    EXPECT_EQ(store.record_count(), 1);
    EXPECT_EQ(store.name(), QStringLiteral("admin"));

    // The parent folder doesn't exist, so creation fails and must leave no file at the path.
    const QString unreachable = dir.filePath(QStringLiteral("no-such-folder/password.edb"));
    EXPECT_FALSE(
        create_user_store(unreachable, store_key, QStringLiteral("admin"), QStringLiteral("pw")));
    EXPECT_FALSE(QFile::exists(unreachable));
}

TEST_F(UserStoreTest, AppendedRecordIsEmptyAndWritesReachTheFileAtOnce)
{
    make_store_with_names({QStringLiteral("admin")});

    ASSERT_TRUE(store.append());
    EXPECT_EQ(store.record_count(), 2);
    EXPECT_EQ(store.current_record(), 2);
    EXPECT_EQ(store.name(), QString());
    EXPECT_EQ(store.rights(), 0);
    EXPECT_FALSE(store.remember());
    EXPECT_FALSE(store.password_matches(QString())) << "a never-written password matches nothing";

    ASSERT_TRUE(store.modify({.name = QStringLiteral("张三"), .rights = 3}));
    ASSERT_TRUE(store.modify({.rights = 4}));  // omitted fields keep their values

    // A second store on the same file (as the users window's) sees the write without a close.
    UserStore other;
    ASSERT_TRUE(other.open(path, store_key));
    ASSERT_TRUE(other.go_to(2));
    EXPECT_EQ(other.name(), QStringLiteral("张三"));
    EXPECT_EQ(other.rights(), 4);
    ASSERT_TRUE(other.go_to(1));
    EXPECT_EQ(other.name(), QStringLiteral("admin")) << "only the current record is written";
    EXPECT_EQ(other.rights(), 1);

    // go_to past the last record fails but still moves the cursor to after_last. From there,
    // modify writes nothing and the count stays at 2.
    EXPECT_FALSE(store.go_to(3));
    EXPECT_TRUE(store.after_last());
    EXPECT_FALSE(store.modify({.name = QStringLiteral("ghost")}));
    EXPECT_EQ(store.record_count(), 2);
}

TEST_F(UserStoreTest, PasswordIsStoredOnlyAsAHash)
{
    const QString clear = QStringLiteral("Secret-123");
    ASSERT_TRUE(create_user_store(path, store_key, QStringLiteral("admin"), clear));
    // Reads the file directly. The column must hold an argon2id hash string that verifies against
    // the clear password, never the clear password itself.
    const RawSecrets created = read_raw_secrets(path, 1);
    EXPECT_NE(created.password, clear);
    EXPECT_TRUE(created.password.startsWith(QStringLiteral("$argon2id$")));
    EXPECT_TRUE(platform::verify_password(created.password, clear));

    ASSERT_TRUE(store.open(path, store_key));
    EXPECT_TRUE(store.password_matches(clear));
    // A change of case or a trailing blank both make the password fail to match.
    EXPECT_FALSE(store.password_matches(QStringLiteral("secret-123")));
    EXPECT_FALSE(store.password_matches(clear + QLatin1Char(' ')));

    const QString changed = QStringLiteral("0-42");
    // Changing only the password rehashes it in the file and leaves the name as it was.
    ASSERT_TRUE(store.modify({.password = changed}));
    const RawSecrets modified = read_raw_secrets(path, 1);
    EXPECT_NE(modified.password, changed);
    EXPECT_TRUE(platform::verify_password(modified.password, changed));
    EXPECT_FALSE(store.password_matches(clear));
    EXPECT_EQ(store.name(), QStringLiteral("admin"));
}

TEST_F(UserStoreTest, SearchTestsFromTheCurrentRecordOnAndAMissStaysPut)
{
    make_store_with_names(
        {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("b")});

    // Search starts at record 1 and stops at the first 'b', which is record 2.
    EXPECT_TRUE(store.search(named(QStringLiteral("b"))));
    EXPECT_EQ(store.current_record(), 2);
    EXPECT_TRUE(store.search(named(QStringLiteral("b")))) << "the current record is included";
    EXPECT_EQ(store.current_record(), 2);
    // Stepping past record 2 first is what lets the next search reach the second 'b', at record 4.
    store.skip();
    EXPECT_TRUE(store.search(named(QStringLiteral("b"))));
    EXPECT_EQ(store.current_record(), 4);

    ASSERT_TRUE(store.go_to(3));
    EXPECT_FALSE(store.search(named(QStringLiteral("a")))) << "records before the current one";
    EXPECT_EQ(store.current_record(), 3);
    EXPECT_EQ(store.name(), QStringLiteral("c"));

    store.skip();
    store.skip();
    EXPECT_TRUE(store.after_last());
    store.skip();
    EXPECT_EQ(store.current_record(), 5) << "skip stops after the last record";
    // From after_last, even an always-true predicate finds nothing, and the cursor stays past the
    // end with an empty name.
    EXPECT_FALSE(store.search([](const UserStore&) { return true; }));
    EXPECT_TRUE(store.after_last());
    EXPECT_EQ(store.name(), QString());
}

TEST_F(UserStoreTest, NamesAreKeptAndComparedExactly)
{
    make_store_with_names({QStringLiteral("Admin"), QStringLiteral(" 王 五 ")});
    EXPECT_EQ(names_in_order(), (QStringList{QStringLiteral("Admin"), QStringLiteral(" 王 五 ")}));

    const struct {
        QString typed;
        int found;  // record number, 0 for none
    } cases[] = {
        {QStringLiteral("Admin"), 1},
        {QStringLiteral("admin"), 0},
        {QStringLiteral("Admin "), 0},
        {QStringLiteral(" Admin"), 0},
        {QStringLiteral(" 王 五 "), 2},
        {QStringLiteral("王 五"), 0},
        {QString(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        store.first();
        EXPECT_EQ(store.search(named(c.typed)), c.found != 0);
        // A miss leaves the cursor where first put it, on record 1. A hit leaves it on the found
        // record.
        EXPECT_EQ(store.current_record(), c.found != 0 ? c.found : 1);
    }
}

TEST_F(UserStoreTest, DeleteRowsRemovesARangeAndPurgeKeepsTheOrder)
{
    make_store_with_names({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                           QStringLiteral("d"), QStringLiteral("e")});

    // Deletes two records starting at record 2, which removes b and c. The remaining a, d and e
    // are counted 1 to 3 afterwards.
    ASSERT_TRUE(store.delete_rows(2, 2));
    EXPECT_EQ(names_in_order(),
              (QStringList{QStringLiteral("a"), QStringLiteral("d"), QStringLiteral("e")}));
    // Ranges outside the records delete nothing.
    EXPECT_TRUE(store.delete_rows(4, 1));
    // Record 0, and counts of zero or below, are out of range as well. Each of these calls still
    // returns true.
    EXPECT_TRUE(store.delete_rows(0, 1));
    EXPECT_TRUE(store.delete_rows(1, 0));
    EXPECT_TRUE(store.delete_rows(1, -1));
    EXPECT_EQ(store.record_count(), 3);

    // purge runs before the append and the reopen. The reopened order shows that the deleted rows
    // stay gone and the new row lands last.
    ASSERT_TRUE(store.purge());
    ASSERT_TRUE(store.append());
    ASSERT_TRUE(store.modify({.name = QStringLiteral("f")}));
    store.close();

    ASSERT_TRUE(store.open(path, store_key));
    EXPECT_EQ(names_in_order(), (QStringList{QStringLiteral("a"), QStringLiteral("d"),
                                             QStringLiteral("e"), QStringLiteral("f")}));
    // Record numbers after purge and reopen have no gaps: the second record is d, not the deleted
    // b.
    ASSERT_TRUE(store.go_to(2));
    EXPECT_EQ(store.name(), QStringLiteral("d"));

    // Deleting every record leaves an empty store.
    ASSERT_TRUE(store.delete_rows(1, 10));
    ASSERT_TRUE(store.purge());
    EXPECT_EQ(store.record_count(), 0);
    store.first();
    EXPECT_TRUE(store.after_last());
    EXPECT_FALSE(store.search([](const UserStore&) { return true; }));
}

TEST_F(UserStoreTest, RememberMarkCarriesATokenStoredOnlyAsDigest)
{
    make_store_with_names({QStringLiteral("a"), QStringLiteral("b")});

    ASSERT_TRUE(store.go_to(2));
    // Marking returns a fresh clear token. Only the digest stored on this record can confirm it.
    const QString token = store.set_remember(true);
    ASSERT_FALSE(token.isEmpty());
    EXPECT_TRUE(store.remember());
    EXPECT_TRUE(store.token_matches(token));
    EXPECT_FALSE(store.token_matches(QString()));
    // A token that differs only in the case of its letters must not match.
    EXPECT_FALSE(store.token_matches(token.toUpper() == token ? token.toLower() : token.toUpper()));
    const RawSecrets raw = read_raw_secrets(path, 2);
    EXPECT_FALSE(raw.token_digest.isEmpty());
    // The digest on disk is never the token that was handed out.
    EXPECT_NE(raw.token_digest, token);

    ASSERT_TRUE(store.go_to(1));
    EXPECT_FALSE(store.token_matches(token)) << "a token belongs to its own record";

    ASSERT_TRUE(store.go_to(2));
    // Marking the same record again issues a new token, and the previous one stops matching.
    const QString renewed = store.set_remember(true);
    ASSERT_FALSE(renewed.isEmpty());
    EXPECT_NE(renewed, token);
    EXPECT_FALSE(store.token_matches(token));
    EXPECT_TRUE(store.token_matches(renewed));

    EXPECT_EQ(store.set_remember(false), QString());
    EXPECT_FALSE(store.remember());
    EXPECT_FALSE(store.token_matches(renewed));
    // Clearing the mark also empties the digest column in the file.
    EXPECT_EQ(read_raw_secrets(path, 2).token_digest, QString());

    // A mark written through modify carries no token, and clearing it drops the digest too.
    const QString again = store.set_remember(true);
    ASSERT_TRUE(store.modify({.remember = false}));
    EXPECT_FALSE(store.token_matches(again));
    EXPECT_EQ(read_raw_secrets(path, 2).token_digest, QString());
    // A mark set through modify sets the flag but writes no digest, so no earlier token matches.
    ASSERT_TRUE(store.modify({.remember = true}));
    EXPECT_TRUE(store.remember());
    EXPECT_FALSE(store.token_matches(again));

    store.skip();
    // After skip the cursor is past record 2, at after_last, where set_remember marks nothing and
    // returns an empty token.
    EXPECT_EQ(store.set_remember(true), QString()) << "nothing to mark after the last record";
}

TEST_F(UserStoreTest, ANewPasswordDropsTheRememberMarkAndItsToken)
{
    make_store_with_names({QStringLiteral("a"), QStringLiteral("b")});
    ASSERT_TRUE(store.go_to(1));
    const QString first_token = store.set_remember(true);
    struct Case {
        const char* what;
        UserChange change;
        bool still_remembered;
    };
    // Only a change that includes a password drops the mark and its digest. This holds even when
    // the same change asks for remember = true.
    const Case cases[] = {
        {"name and group", {.name = QStringLiteral("b"), .rights = 3}, true},
        {"password", {.password = QStringLiteral("5-5")}, false},
        {"password with a mark", {.password = QStringLiteral("6"), .remember = true}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(store.go_to(2));
        // Each case marks record 2 again, because an earlier password case has already cleared it.
        const QString token = store.set_remember(true);
        ASSERT_FALSE(token.isEmpty());
        ASSERT_TRUE(store.modify(c.change));
        EXPECT_EQ(store.remember(), c.still_remembered);
        EXPECT_EQ(store.token_matches(token), c.still_remembered);
        EXPECT_EQ(read_raw_secrets(path, 2).token_digest.isEmpty(), !c.still_remembered);
        ASSERT_TRUE(store.go_to(1));
        EXPECT_TRUE(store.token_matches(first_token)) << "other records are left alone";
    }
}

TEST_F(UserStoreTest, MarksCanBeClearedBySearchingFromTheFirstRecord)
{
    // The login window's clearing loop: first, then search and clear as often as there are records.
    make_store_with_names({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    for (const int record : {1, 3}) {
        ASSERT_TRUE(store.go_to(record));
        ASSERT_FALSE(store.set_remember(true).isEmpty());
    }

    store.first();
    // One pass per record bounds the loop. Each hit clears the mark on the found record, and the
    // next search starts there, on a record that is now unmarked, and moves on to the next mark.
    for (int i = store.record_count(); i > 0; --i) {
        if (store.search(remembered()))
            store.set_remember(false);
    }
    store.first();
    EXPECT_FALSE(store.search(remembered()));
    EXPECT_EQ(store.current_record(), 1);
}

TEST_F(UserStoreTest, FixtureWritesUsersInOrderWithTheirTokens)
{
    // The fixture writes users in list order and returns one token per user. Users written without
    // the remember flag, the fourth field, get an empty entry.
    const auto tokens =
        test::write_user_store(path,
                               {{QStringLiteral("boss"), QStringLiteral("1"), 2, false},
                                {QStringLiteral("clerk"), QStringLiteral("2"), 3, true}},
                               store_key);
    ASSERT_TRUE(tokens.has_value());
    ASSERT_EQ(tokens->size(), 2);
    EXPECT_TRUE(tokens->at(0).isEmpty());

    ASSERT_TRUE(store.open(path, store_key));
    EXPECT_EQ(names_in_order(), (QStringList{QStringLiteral("boss"), QStringLiteral("clerk")}));
    ASSERT_TRUE(store.go_to(1));
    EXPECT_EQ(store.rights(), 2);
    EXPECT_FALSE(store.remember());
    ASSERT_TRUE(store.go_to(2));
    EXPECT_EQ(store.rights(), 3);
    EXPECT_TRUE(store.token_matches(tokens->at(1)));
    EXPECT_TRUE(store.password_matches(QStringLiteral("2")));

    const QString empty_path = dir.filePath(QStringLiteral("empty.edb"));
    // An empty user list still produces a file that opens, with zero records.
    ASSERT_TRUE(test::write_user_store(empty_path, {}, store_key).has_value());
    UserStore empty;
    ASSERT_TRUE(empty.open(empty_path, store_key));
    EXPECT_EQ(empty.record_count(), 0);
}

}  // namespace
}  // namespace fixtally
