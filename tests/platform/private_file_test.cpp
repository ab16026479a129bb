#include "platform/private_file.h"
#include "platform/sqlcipher_file.h"
#include "settings_files.h"
#include "support/ledger_files_fixture.h"
#include "support/sync_log.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>
#include <iterator>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

using namespace platform;
using fixtally::test::FailingRename;
using fixtally::test::EachSettingsFileTest;
using fixtally::test::each_settings_file_with;
using fixtally::test::SettingsCaseName;
using fixtally::test::SyncLog;

namespace {

// Sets the umask while it lives.
class Umask {
public:
    explicit Umask(mode_t mask) : previous_(::umask(mask)) {}
    ~Umask() { ::umask(previous_); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t previous_;
};

class PrivateFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;

    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    static void write(const QString& file, const QByteArray& bytes)
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(bytes), bytes.size());
    }

    static QByteArray read(const QString& file)
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<missing>");
    }

    static mode_t mode_of(const QString& file)
    {
        struct stat info {};
        EXPECT_EQ(::lstat(QFile::encodeName(file).constData(), &info), 0);
        return info.st_mode & 07777;
    }

    QStringList files() const
    {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
};

TEST_F(PrivateFileTest, ANewNameIsNeverPutOverAnExistingFile)
{
    write(path("new"), "new");
    write(path("kept"), "kept");

    EXPECT_EQ(rename_file(path("new"), path("kept"), RenameTarget::must_be_new), WriteOutcome::failed);
    EXPECT_EQ(read(path("kept")), "kept");
    EXPECT_EQ(read(path("new")), "new");

    EXPECT_EQ(rename_file(path("new"), path("free"), RenameTarget::must_be_new), WriteOutcome::done);
    EXPECT_EQ(read(path("free")), "new");
    EXPECT_EQ(files(), (QStringList{"free", "kept"}));

    EXPECT_EQ(rename_file(path("free"), path("kept"), RenameTarget::replace), WriteOutcome::done);
    EXPECT_EQ(files(), QStringList{"kept"});
    EXPECT_EQ(read(path("kept")), "new");
}

// A failed rename must neither be reported as done nor fall back to a copy under the final
// name: the target stays as it was (or absent) and the finished file keeps its own name.
TEST_F(PrivateFileTest, AFailingRenameChangesNothingAndSaysSo)
{
    write(path("done"), "complete");
    write(path("old"), "old");
    FailingRename disk;

    EXPECT_EQ(rename_file(path("done"), path("fresh"), RenameTarget::must_be_new), WriteOutcome::failed);
    EXPECT_EQ(rename_file(path("done"), path("old"), RenameTarget::replace), WriteOutcome::failed);
    EXPECT_EQ(replace_file(path("old"), "replacement"), WriteOutcome::failed);
    EXPECT_EQ(
        create_keyed_file(path("store.edb"), QStringLiteral("k"), [](sqlite3*) { return true; }), WriteOutcome::failed);

    EXPECT_EQ(read(path("old")), "old");
    EXPECT_EQ(read(path("done")), "complete");
    // No copy under a final name, and no working file left behind.
    EXPECT_EQ(files(), (QStringList{"done", "old"}));
}

// A rename is durable only once the folders that hold the new name and held the old one are
// synced after it: every rename and every file replaced syncs them, with the new name already in.
TEST_F(PrivateFileTest, ARenameSyncsBothFoldersAfterIt)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    write(path("done"), "complete");
    {
        const SyncLog log(path("sub/final"));
        ASSERT_EQ(rename_file(path("done"), path("sub/final"), RenameTarget::must_be_new),
                  WriteOutcome::done);
        EXPECT_EQ(log.synced_folders(), (QStringList{path("sub"), dir.path()}));
        EXPECT_TRUE(log.synced_before_and_after_naming());
    }
    {
        const SyncLog log(path("settings"));
        ASSERT_EQ(replace_file(path("settings"), "new"), WriteOutcome::done);
        EXPECT_EQ(log.synced_folders(), QStringList{dir.path()});
        EXPECT_TRUE(log.synced_before_and_after_naming());
    }
    // A rename that did not happen syncs no folder.
    const SyncLog log;
    FailingRename disk;
    EXPECT_EQ(rename_file(path("sub/final"), path("again"), RenameTarget::replace),
              WriteOutcome::failed);
    EXPECT_TRUE(log.synced_folders().isEmpty());
}

// A rename that took effect is never reported as not done: a folder sync that fails on the disk
// makes it unconfirmed, one the file system does not allow counts as done. Either way the file
// stands under its new name with its content.
struct FolderSyncCase {
    const char* label;
    int error;
    WriteOutcome outcome;
};

class FolderSyncTest : public PrivateFileTest,
                       public ::testing::WithParamInterface<FolderSyncCase> {};

TEST_P(FolderSyncTest, TheOutcomeTellsWhatIsOnDisk)
{
    const FolderSyncCase& c = GetParam();
    write(path("done"), "complete");
    write(path("final"), "earlier");
    const SyncLog folder_sync(path("final"), c.error);
    EXPECT_EQ(rename_file(path("done"), path("final"), RenameTarget::replace), c.outcome);
    EXPECT_EQ(read(path("final")), "complete");
    EXPECT_FALSE(QFile::exists(path("done")));

    EXPECT_EQ(replace_file(path("settings"), "new"), c.outcome);
    EXPECT_EQ(read(path("settings")), "new");
    EXPECT_EQ(files(), (QStringList{QStringLiteral("final"), QStringLiteral("settings")}));
}

INSTANTIATE_TEST_SUITE_P(
    Errors, FolderSyncTest,
    ::testing::Values(FolderSyncCase{"disk_error", EIO, WriteOutcome::unconfirmed},
                      FolderSyncCase{"not_supported", EINVAL, WriteOutcome::done},
                      FolderSyncCase{"folder_not_openable", EACCES, WriteOutcome::done}),
    [](const auto& info) { return std::string(info.param.label); });

// A file system without RENAME_NOREPLACE: the rename becomes a hard link and an unlink of the
// old name. When that unlink fails the new name is taken back and the rename reported failed;
// when the new name cannot be taken back either, the complete file stands under it, and the
// outcome says so as for any rename.
int rename_without_noreplace(const char* from, const char* to, unsigned int flags)
{
    if (flags != 0) {
        errno = EINVAL;
        return -1;
    }
    return ::rename(from, to);
}

int refused_unlink_of_done(const char* path)
{
    if (QFileInfo(QFile::decodeName(path)).fileName() == QStringLiteral("done")) {
        errno = EPERM;
        return -1;
    }
    return ::unlink(path);
}

int refused_unlink_of_any(const char*)
{
    errno = EPERM;
    return -1;
}

struct LinkFallbackCase {
    const char* case_name;
    UnlinkCall unlink;
    int folder_error;
    WriteOutcome outcome;
    QStringList files;  // in the folder afterwards
};

void PrintTo(const LinkFallbackCase& value, std::ostream* out)
{
    *out << value.case_name;
}

class LinkFallbackTest : public PrivateFileTest,
                         public ::testing::WithParamInterface<LinkFallbackCase> {};

TEST_P(LinkFallbackTest, TheOutcomeTellsWhatStandsUnderTheNewName)
{
    const LinkFallbackCase& c = GetParam();
    write(path("done"), "complete");
    const RenameCall previous_rename = set_rename_call(rename_without_noreplace);
    const UnlinkCall previous_unlink = set_unlink_call(c.unlink);
    WriteOutcome outcome;
    int error = 0;
    {
        const SyncLog disk(QString(), c.folder_error);
        outcome = rename_file(path("done"), path("final"), RenameTarget::must_be_new);
        error = errno;
    }
    set_unlink_call(previous_unlink);
    set_rename_call(previous_rename);

    EXPECT_EQ(outcome, c.outcome);
    EXPECT_EQ(files(), c.files);
    if (took_effect(outcome))
        EXPECT_EQ(read(path("final")), "complete");
    else
        EXPECT_EQ(error, EPERM);  // why the old name stayed
}

INSTANTIATE_TEST_SUITE_P(
    Unlinks, LinkFallbackTest,
    ::testing::Values(
        LinkFallbackCase{"Works", nullptr, 0, WriteOutcome::done, {"final"}},
        LinkFallbackCase{"OldNameStays", refused_unlink_of_done, 0, WriteOutcome::failed, {"done"}},
        LinkFallbackCase{"NeitherNameGoes", refused_unlink_of_any, 0, WriteOutcome::done,
                         {"done", "final"}},
        LinkFallbackCase{"NeitherNameGoesOnAFailingDisk", refused_unlink_of_any, EIO,
                         WriteOutcome::unconfirmed, {"done", "final"}}),
    [](const auto& info) { return std::string(info.param.case_name); });

// The fallback, like the rename it stands for, never puts a file over an existing one.
TEST_F(PrivateFileTest, TheLinkFallbackLeavesAnExistingNameAlone)
{
    write(path("final"), "complete");
    write(path("other"), "other");
    const RenameCall previous_rename = set_rename_call(rename_without_noreplace);
    EXPECT_EQ(rename_file(path("other"), path("final"), RenameTarget::must_be_new), WriteOutcome::failed);
    set_rename_call(previous_rename);
    EXPECT_EQ(read(path("final")), "complete");
    EXPECT_EQ(files(), (QStringList{"final", "other"}));
}

struct ModeCase {
    const char* case_name;
    mode_t umask;
    mode_t expected;
};

void PrintTo(const ModeCase& value, std::ostream* out)
{
    *out << value.case_name;
}

class NewFileModeTest : public PrivateFileTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(NewFileModeTest, AFileMadeOwnerOnlyGetsTheModeOfANormalNewFile)
{
    write(path("book.xlsx"), "PK");
    ASSERT_EQ(::chmod(QFile::encodeName(path("book.xlsx")).constData(), 0600), 0);
    Umask mask(GetParam().umask);

    EXPECT_TRUE(give_new_file_mode(path("book.xlsx")));
    EXPECT_EQ(mode_of(path("book.xlsx")), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Umasks, NewFileModeTest,
                         ::testing::Values(ModeCase{"Usual", 022, 0644},
                                           ModeCase{"GroupShared", 002, 0664},
                                           ModeCase{"Strict", 077, 0600},
                                           ModeCase{"NoOthers", 027, 0640}),
                         [](const auto& info) { return std::string(info.param.case_name); });

TEST_F(PrivateFileTest, NewFileModeFollowsNoLinkAndLeavesFoldersAlone)
{
    write(path("secret"), "s");
    ASSERT_EQ(::chmod(QFile::encodeName(path("secret")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(path("secret"), path("book.xlsx")));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    ASSERT_EQ(::chmod(QFile::encodeName(path("folder")).constData(), 0700), 0);
    Umask mask(022);

    EXPECT_FALSE(give_new_file_mode(path("book.xlsx")));
    EXPECT_FALSE(give_new_file_mode(path("folder")));
    EXPECT_FALSE(give_new_file_mode(path("missing")));
    EXPECT_EQ(mode_of(path("secret")), mode_t(0600));
    EXPECT_EQ(mode_of(path("folder")), mode_t(0700));
}

// ---- The group of a rewritten settings file ----

// Accounts and groups of the test's own: root may take any number, named or not.
constexpr uid_t saver_account = 40001;
constexpr gid_t saver_group = 40101;  // the saver's own: the group a new file gets
constexpr gid_t file_group = 40102;   // the file's group before the save

// Someone who may use the file: an account and its groups, the first its own.
struct Account {
    const char* name;
    uid_t uid;
    std::vector<gid_t> groups;
};

// Every class of account that the permission bits tell apart, before the save and after it.
const Account account_classes[] = {
    {"owner", saver_account, {saver_group}},
    {"member of the old group", 40002, {file_group}},
    {"member of the new group", 40003, {saver_group}},
    {"member of both groups", 40004, {file_group, saver_group}},
    {"anyone else", 40005, {40103}},
};

// Runs `act` in a child process as `account`; its exit status, or -1 when it did not run as it.
int run_as(const Account& account, const std::function<int()>& act)
{
    const pid_t child = ::fork();
    if (child == 0) {
        const bool switched = ::setgroups(account.groups.size(), account.groups.data()) == 0 &&
                              ::setgid(account.groups.front()) == 0 &&
                              ::setuid(account.uid) == 0;
        _exit(switched ? act() : 255);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) == 255)
        return -1;
    return WEXITSTATUS(status);
}

// What an account may do with a file, as the system answers its open.
struct Access {
    bool read = false;
    bool write = false;
    bool operator==(const Access&) const = default;
    bool within(const Access& other) const
    {
        return (!read || other.read) && (!write || other.write);
    }
};

void PrintTo(const Access& value, std::ostream* out)
{
    *out << (value.read ? "r" : "-") << (value.write ? "w" : "-");
}

Access access_of(const Account& account, const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const int answer = run_as(account, [&name] {
        int may = 0;
        for (const auto& [flags, bit] : {std::pair{O_RDONLY, 1}, std::pair{O_WRONLY, 2}}) {
            const int fd = ::open(name.constData(), flags | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                may |= bit;
                ::close(fd);
            }
        }
        return may;
    });
    EXPECT_GE(answer, 0) << "could not act as " << account.name;
    return {(answer & 1) != 0, (answer & 2) != 0};
}

struct GroupCase {
    const char* case_name;
    mode_t mode;         // the file's permissions before the save
    bool saver_in_group;  // the saver may give the file its group
    mode_t mode_after;
};

void PrintTo(const GroupCase& value, std::ostream* out)
{
    *out << value.case_name;
}

// Where the saver may not keep the group, the new group and the others may each do only what
// both the old group and the others could.
const GroupCase group_cases[] = {
    {"Kept0664", 0664, true, 0664},
    {"Kept0640", 0640, true, 0640},
    {"Kept0604", 0604, true, 0604},
    {"NotKept0604", 0604, false, 0600},
    {"NotKept0606", 0606, false, 0600},
    {"NotKept0646", 0646, false, 0644},
    {"NotKept0624", 0624, false, 0600},
    {"NotKept0664", 0664, false, 0644},
    {"NotKept0660", 0660, false, 0600},
    {"NotKept0640", 0640, false, 0600},
    {"NotKept0644", 0644, false, 0644},
};

class SettingsGroupTest : public EachSettingsFileTest<GroupCase> {
protected:
    const GroupCase& group_case = settings_case;
    Account saver{"the saver", saver_account, {saver_group}};

    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "only root can act as other accounts and give files to them";
        if (group_case.saver_in_group)
            saver.groups.push_back(file_group);
        // The saver's folders; every account may pass through them to the file.
        const QString folder = QFileInfo(path).absolutePath();
        for (const QString& each : {dir.path(), folder}) {
            const QByteArray name = QFile::encodeName(each);
            ASSERT_EQ(::chown(name.constData(), saver_account, saver_group), 0);
            ASSERT_EQ(::chmod(name.constData(), 0711), 0);
        }
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_GT(out.write("[HKEY_LOCAL_MACHINE]\r\n[config]\r\n"), 0);
        out.close();
        const QByteArray name = QFile::encodeName(path);
        ASSERT_EQ(::chown(name.constData(), saver_account, file_group), 0);
        ASSERT_EQ(::chmod(name.constData(), group_case.mode), 0);
    }
};

// A rewritten settings file keeps its group where the saver may give it, and then everyone
// keeps what they could do. Where the saver may not, the file gets the saver's group and no
// account can do more with it than before: not the owner, not the old group's members (now
// among the others), not the new group's (among the others before), nor anyone else.
TEST_P(SettingsGroupTest, NoAccountMayDoMoreWithTheRewrittenFile)
{
    std::vector<Access> before;
    for (const Account& account : account_classes)
        before.push_back(access_of(account, path));

    ASSERT_EQ(run_as(saver, [this] { return file.write(path) ? 0 : 1; }), 0);
    EXPECT_EQ(file.read(path), QString::fromUtf8(file.written));

    struct stat after {};
    ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &after), 0);
    EXPECT_TRUE(S_ISREG(after.st_mode));
    EXPECT_EQ(after.st_uid, saver_account);
    EXPECT_EQ(after.st_gid, group_case.saver_in_group ? file_group : saver_group);
    EXPECT_EQ(after.st_mode & 07777, group_case.mode_after)
        << "mode " << std::oct << (after.st_mode & 07777) << ", wanted " << group_case.mode_after;

    for (size_t i = 0; i < std::size(account_classes); ++i) {
        const Account& account = account_classes[i];
        SCOPED_TRACE(account.name);
        const Access now = access_of(account, path);
        EXPECT_TRUE(now.within(before[i])) << "before " << ::testing::PrintToString(before[i])
                                           << ", after " << ::testing::PrintToString(now);
        if (group_case.saver_in_group || account.uid == saver_account) {
            EXPECT_EQ(now, before[i]);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Groups, SettingsGroupTest,
                         each_settings_file_with(group_cases), SettingsCaseName());

}  // namespace
