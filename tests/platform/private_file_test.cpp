#include "platform/private_file.h"
#include "platform/sqlcipher_file.h"
#include "settings_files.h"
#include "support/ledger_files_fixture.h"
#include "support/sync_log.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <tuple>

#include <gtest/gtest.h>

using namespace platform;
using fixtally::test::FailingRename;
using fixtally::test::SettingsFile;
using fixtally::test::SettingsFolder;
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

// Who saves: this account, or one that is a member of no group but its own.
enum class Saver { this_account, outsider };

struct GroupCase {
    const char* case_name;
    Saver saver;
    bool shared_group;  // the file's group is "users", not the saver's own
    mode_t mode;        // the file's permissions before the save
    bool group_kept;    // false: the file gets the saver's own group
    mode_t mode_after;
};

void PrintTo(const GroupCase& value, std::ostream* out)
{
    *out << value.case_name;
}

// Where the group cannot be kept, the saver's own group gets no more than every other account.
const GroupCase group_cases[] = {
    {"OwnGroup", Saver::this_account, false, 0640, true, 0640},
    {"SharedGroup", Saver::this_account, true, 0664, true, 0664},
    {"OutsiderOthersRead", Saver::outsider, true, 0664, false, 0644},
    {"OutsiderGroupOnly", Saver::outsider, true, 0660, false, 0600},
};

// Runs `save` in a child process of account `uid` whose only group is `gid`; true when the save
// took effect.
bool saved_as(uid_t uid, gid_t gid, bool (*save)(const QString&), const QString& path)
{
    const pid_t child = ::fork();
    if (child == 0) {
        const bool switched =
            ::setgroups(0, nullptr) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0;
        _exit(switched && save(path) ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

class SettingsGroupTest
    : public ::testing::TestWithParam<std::tuple<SettingsFile, GroupCase>> {
protected:
    SettingsFolder dir;
    const SettingsFile& store = std::get<0>(GetParam());
    const GroupCase& group_case = std::get<1>(GetParam());
    QString file = dir.path_of(store);
    uid_t saver_uid = ::geteuid();
    gid_t saver_gid = ::getegid();
    gid_t file_gid = ::getegid();

    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "only root can give files to another account and group";
        const group* users = ::getgrnam("users");
        const passwd* nobody = ::getpwnam("nobody");
        if (!users || !nobody)
            GTEST_SKIP() << "no group \"users\" or account \"nobody\" here";
        if (group_case.saver == Saver::outsider) {
            saver_uid = nobody->pw_uid;
            saver_gid = nobody->pw_gid;
        }
        if (group_case.shared_group)
            file_gid = users->gr_gid;
        ASSERT_NE(saver_gid, users->gr_gid);

        const QString folder = QFileInfo(file).absolutePath();
        for (const QString& each : {dir.path(), folder})
            ASSERT_EQ(::chown(QFile::encodeName(each).constData(), saver_uid, gid_t(-1)), 0);
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_GT(out.write("[HKEY_LOCAL_MACHINE]\r\n[config]\r\n"), 0);
        out.close();
        const QByteArray name = QFile::encodeName(file);
        ASSERT_EQ(::chown(name.constData(), saver_uid, file_gid), 0);
        ASSERT_EQ(::chmod(name.constData(), group_case.mode), 0);
    }
};

TEST_P(SettingsGroupTest, KeepsItsGroupWhereTheSaverMayGiveIt)
{
    ASSERT_TRUE(saved_as(saver_uid, saver_gid, store.write, file));
    EXPECT_EQ(store.read(file), QString::fromUtf8(store.written));

    struct stat after {};
    ASSERT_EQ(::lstat(QFile::encodeName(file).constData(), &after), 0);
    EXPECT_TRUE(S_ISREG(after.st_mode));
    EXPECT_EQ(after.st_uid, saver_uid);
    EXPECT_EQ(after.st_gid, group_case.group_kept ? file_gid : saver_gid);
    EXPECT_EQ(after.st_mode & 07777, group_case.mode_after)
        << "mode " << std::oct << (after.st_mode & 07777) << ", wanted " << group_case.mode_after;
}

INSTANTIATE_TEST_SUITE_P(Groups, SettingsGroupTest,
                         ::testing::Combine(::testing::ValuesIn(fixtally::test::settings_files()),
                                            ::testing::ValuesIn(group_cases)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).case_name) + "_" +
                                    std::get<1>(info.param).case_name;
                         });

}  // namespace
