#include "platform/ini_profile.h"
#include "platform/private_file.h"
#include "platform/registry.h"
#include "platform/work_file.h"
#include "platform/workbook.h"
#include "platform/workbook_writer.h"
#include "settings_files.h"
#include "support/log_lines.h"
#include "support/file_bytes.h"
#include "support/sync_log.h"

#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <limits>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

using namespace platform;
using fixtally::test::EachSettingsFileTest;
using fixtally::test::each_settings_file_with;
using fixtally::test::file_bytes;
using fixtally::test::fill_settings_file_to;
using fixtally::test::LogLines;
using fixtally::test::SettingsCaseName;
using fixtally::test::SettingsFolder;
using fixtally::test::SyncLog;
using fixtally::test::write_ini_key;
using fixtally::test::write_registry_value;

namespace {

// One way the program finishes a file: `write` puts new content at `path` and says whether it
// took effect.
struct DurableWrite {
    const char* case_name;
    const char* target;  // in the test's folder
    bool target_exists;  // an earlier file stands there
    bool (*write)(const QString& path);
};

void PrintTo(const DurableWrite& value, std::ostream* out)
{
    *out << value.case_name;
}

bool replace_whole_file(const QString& path)
{
    return took_effect(replace_file(path, "new content"));
}

bool save_workbook(const QString& path)
{
    Workbook book;
    book.set_value(QStringLiteral("A1"), QStringLiteral("修理单"));
    return took_effect(book.save_as(path));
}

bool finish_workbook_writer(const QString& path)
{
    WorkbookWriter writer;
    return writer.open(path) && writer.write_row({QStringLiteral("修理单")}) &&
           took_effect(writer.finish());
}

bool write_work_file(const QString& path, RenameTarget mode)
{
    WorkFile file(QFileInfo(path).absolutePath());
    return file.is_open() && ::write(file.handle(), "complete", 8) == 8 &&
           took_effect(file.put_in_place(path, mode));
}

bool put_unnamed_file_under_a_new_name(const QString& path)
{
    return write_work_file(path, RenameTarget::must_be_new);
}

// Named as a database needs its working file, then renamed over the earlier file.
bool put_named_file_over_another(const QString& path)
{
    WorkFile file(QFileInfo(path).absolutePath());
    return !file.named_path().isEmpty() && ::write(file.handle(), "complete", 8) == 8 &&
           took_effect(file.put_in_place(path, RenameTarget::replace));
}

const DurableWrite durable_writes[] = {
    {"ReplaceFile", "skinh.she", true, replace_whole_file},
    {"ReplaceFileNew", "down.ini", false, replace_whole_file},
    {"IniKey", "config.ini", true, write_ini_key},
    {"RegistryValue", "fixtally/registry.ini", true, write_registry_value},
    {"WorkbookSave", "list.xlsx", true, save_workbook},
    {"WorkbookWriterFinish", "list.xlsx", true, finish_workbook_writer},
    {"UnnamedWorkFileToANewName", "backup.sjk", false, put_unnamed_file_under_a_new_name},
    {"NamedWorkFileOverAnother", "ledger.sjk", true, put_named_file_over_another},
};

class DurableWriteTest : public ::testing::TestWithParam<DurableWrite> {
protected:
    SettingsFolder dir;
    QString target = dir.file_path(QString::fromUtf8(GetParam().target));

    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(target).absolutePath()));
        if (GetParam().target_exists) {
            QFile earlier(target);
            ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
            earlier.write("[config]\r\nver=1.0\r\n");
        }
    }

    QStringList files() const
    {
        return QDir(QFileInfo(target).absolutePath())
            .entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

    QByteArray target_bytes() const
    {
        QFile in(target);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<missing>");
    }
};

// A write reported done survives a power cut: its file reached the disk before it got its name
// (else the name may stand for an empty or cut file), and the folder after (else the name may
// vanish), by every way a file is finished.
TEST_P(DurableWriteTest, TheFileIsSyncedBeforeItsNameAndTheFolderAfter)
{
    const SyncLog log(target);
    ASSERT_TRUE(GetParam().write(target));
    EXPECT_TRUE(log.synced_before_and_after_naming());
}

// A file the disk does not sync is never given its name: the earlier file (or none) stays, and
// nothing of the write is left beside it.
int failing_file_sync(int)
{
    errno = EIO;
    return -1;
}

TEST_P(DurableWriteTest, AFileTheDiskDoesNotSyncIsNotNamed)
{
    const QByteArray before = target_bytes();
    const QStringList names_before = files();
    const FileSyncCall previous = set_file_sync_call(failing_file_sync);
    EXPECT_FALSE(GetParam().write(target));
    set_file_sync_call(previous);
    EXPECT_EQ(target_bytes(), before);
    EXPECT_EQ(files(), names_before);
}

INSTANTIATE_TEST_SUITE_P(Writes, DurableWriteTest, ::testing::ValuesIn(durable_writes),
                         [](const auto& info) { return std::string(info.param.case_name); });

// ---- What killed runs left in a folder that files are rewritten in ----

class RewriteTest : public ::testing::Test {
protected:
    SettingsFolder dir;

    static void write(const QString& path, const QByteArray& bytes, mode_t mode = 0600)
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly)) << path.toStdString();
        out.write(bytes);
        out.close();
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    }

    static mode_t mode_of(const QString& path)
    {
        struct stat file {};
        EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &file), 0) << path.toStdString();
        return file.st_mode & 07777;
    }

    static QStringList files(const QString& folder)
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
};

// The program folder, img/, the skin data's folder and the registry folder are written only
// through replace_file(): each rewrite there takes away the working files that a killed run of
// ours left, and nothing that only looks like one.
TEST_F(RewriteTest, ARewriteRemovesOurLeftoversBesideItAndNothingElse)
{
    const struct {
        const char* what;
        QString folder;
        bool (*write)(const QString& path);
        const char* target;
    } rewrites[] = {
        {"replace_file", dir.file_path(QStringLiteral("img")), replace_whole_file, "down.ini"},
        {"ini key", dir.path(), write_ini_key, "config.ini"},
        {"registry value", dir.file_path(QStringLiteral("fixtally")), write_registry_value,
         "registry.ini"},
    };
    const QStringList leftovers = {QStringLiteral(".fixtally-work-00000000000000aa"),
                                   QStringLiteral(".fixtally-work-00000000000000aa-journal")};
    const QStringList look_alikes = {QStringLiteral(".FIXTALLY-WORK-00000000000000aa"),
                                     QStringLiteral(".fixtally-work-00000000000000a"),
                                     QStringLiteral("config.ini.tmp")};
    for (const auto& rewrite : rewrites) {
        SCOPED_TRACE(rewrite.what);
        ASSERT_TRUE(QDir().mkpath(rewrite.folder));
        for (const QString& name : leftovers + look_alikes)
            write(QDir(rewrite.folder).filePath(name), "left behind");

        ASSERT_TRUE(
            rewrite.write(QDir(rewrite.folder).filePath(QString::fromUtf8(rewrite.target))));

        QStringList expected = look_alikes;
        expected << QString::fromUtf8(rewrite.target);
        expected.sort();
        EXPECT_EQ(files(rewrite.folder), expected);
        for (const QString& name : look_alikes) QFile::remove(QDir(rewrite.folder).filePath(name));
    }
}

// A rewritten file keeps the permissions the shop gave it; a new one is its owner's alone.
TEST_F(RewriteTest, ARewrittenFileKeepsItsPermissionsAndANewOneIsOwnerOnly)
{
    const QString config = dir.file_path(QStringLiteral("config.ini"));
    const QString registry = dir.file_path(QStringLiteral("fixtally/registry.ini"));
    for (const mode_t mode : {mode_t(0644), mode_t(0640), mode_t(0600)}) {
        SCOPED_TRACE(mode);
        write(config, "[config]\r\nver=1.0\r\n", mode);
        ASSERT_TRUE(write_ini_key(config));
        EXPECT_EQ(mode_of(config), mode);
        ASSERT_TRUE(replace_whole_file(config));
        EXPECT_EQ(mode_of(config), mode);
    }

    QFile::remove(config);
    ASSERT_TRUE(write_ini_key(config));
    EXPECT_EQ(mode_of(config), mode_t(0600));
    ASSERT_TRUE(write_registry_value(registry));
    EXPECT_EQ(mode_of(registry), mode_t(0600));
    EXPECT_EQ(read_registry_text(QStringLiteral("Fixtally")), QStringLiteral("4242"));
}

// ---- What stands at the name of a settings file ----

// What stands at the settings file's name before the write, made in `folder` at `path`.
struct StandingFile {
    const char* case_name;
    // False when this machine cannot make it (the test is then skipped).
    bool (*make)(const QString& path, const QString& folder);
    bool written;  // true: the write replaces it; false: the write fails and it stays
};

void PrintTo(const StandingFile& value, std::ostream* out)
{
    *out << value.case_name;
}

bool make_file(const QString& path, mode_t mode)
{
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write("[other]\r\nkept=1\r\n") > 0 &&
           (out.close(), ::chmod(QFile::encodeName(path).constData(), mode) == 0);
}

bool own_file(const QString& path, const QString&)
{
    return make_file(path, 0640);
}

bool read_only_file(const QString& path, const QString&)
{
    return make_file(path, 0444);
}

bool owner_read_only_file(const QString& path, const QString&)
{
    return make_file(path, 0466);
}

// An account that is not this one.
uid_t another_account()
{
    return ::geteuid() == 65534 ? 65533 : 65534;
}

// Another account's file, writable by all: only root can give a file away.
bool another_accounts_file(const QString& path, const QString&)
{
    return make_file(path, 0666) &&
           ::chown(QFile::encodeName(path).constData(), another_account(), gid_t(-1)) == 0;
}

bool link_to_nowhere(const QString& path, const QString& folder)
{
    return QFile::link(QDir(folder).filePath(QStringLiteral("gone/settings.ini")), path);
}

bool link_to_a_read_only_file(const QString& path, const QString& folder)
{
    const QString target = QDir(folder).filePath(QStringLiteral("elsewhere.ini"));
    return make_file(target, 0444) && QFile::link(target, path);
}

const StandingFile standing_files[] = {
    {"OwnFile", own_file, true},
    {"ReadOnly", read_only_file, false},
    {"OwnerMayNotWrite", owner_read_only_file, false},
    {"AnotherAccounts", another_accounts_file, false},
    {"DanglingLink", link_to_nowhere, true},
    {"LinkToAReadOnlyFile", link_to_a_read_only_file, true},
};

struct FileState {
    bool is_link = false;
    QByteArray bytes;
    mode_t mode = 0;
    uid_t owner = 0;
    bool operator==(const FileState&) const = default;
};

void PrintTo(const FileState& value, std::ostream* out)
{
    *out << (value.is_link ? "link, " : "") << "mode " << std::oct << value.mode << std::dec
         << ", owner " << value.owner << ", \"" << value.bytes.toStdString() << '"';
}

FileState state_of(const QString& path)
{
    struct stat file {};
    if (::lstat(QFile::encodeName(path).constData(), &file) != 0)
        return {};
    QFile in(path);
    return {S_ISLNK(file.st_mode), in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray(),
            mode_t(file.st_mode & 07777), file.st_uid};
}

class SettingsFileTest : public EachSettingsFileTest<StandingFile> {
protected:
    const StandingFile& standing = settings_case;

    void SetUp() override
    {
        if (!standing.make(path, dir.path()))
            GTEST_SKIP() << "this account cannot make it: " << std::strerror(errno);
    }
};

// A settings file is rewritten only where the shop could write it in place: a file it may not
// write, or another account's, is never taken over. A symbolic link at the name that leads to a
// file, or nowhere, is replaced by the written file; what it leads to is never touched.
TEST_P(SettingsFileTest, IsReplacedOnlyWhereTheShopCouldWriteIt)
{
    const QString beyond_link = QFileInfo(path).symLinkTarget();
    const FileState before = state_of(path);
    const FileState beyond_before = state_of(beyond_link);

    EXPECT_EQ(file.read(path), QString());
    EXPECT_EQ(file.write(path), standing.written);

    if (standing.written) {
        const FileState after = state_of(path);
        EXPECT_FALSE(after.is_link);
        EXPECT_EQ(after.owner, ::geteuid());
        EXPECT_FALSE(file.read(path).isEmpty());
    } else {
        EXPECT_EQ(state_of(path), before);
    }
    // Nothing made or changed where a link led.
    EXPECT_EQ(state_of(beyond_link), beyond_before);
    EXPECT_FALSE(QFileInfo::exists(dir.file_path(QStringLiteral("gone"))));
}

INSTANTIATE_TEST_SUITE_P(Standing, SettingsFileTest,
                         each_settings_file_with(standing_files), SettingsCaseName());

// A settings file that is not a regular file (a pipe, device, socket or folder, or a link to one)
// gives no values and is never replaced, and never holds the program at a read.
class SettingsNotAFileTest : public EachSettingsFileTest<fixtally::test::NotAFile> {
protected:
    void SetUp() override
    {
        if (!settings_case.make(path, dir.path()))
            GTEST_SKIP() << "this account cannot make it: " << std::strerror(errno);
    }
};

TEST_P(SettingsNotAFileTest, IsNeverWaitedOnReadOrReplaced)
{
    fixtally::test::expect_left_alone(file, path);
}

INSTANTIATE_TEST_SUITE_P(Standing, SettingsNotAFileTest,
                         each_settings_file_with(fixtally::test::not_a_file_cases()), SettingsCaseName());

// ---- How large a settings file may be ----

// A settings file grown to a size: what the program wrote (its own value, or another section
// alone), then one long comment line up to the size, or a hole past the bound (a sparse file
// costs no disk).
struct SettingsSize {
    const char* case_name;
    // The size; 0 when this file system takes none of the sizes tried (the test is skipped).
    qint64 (*size)(const QString& path);
    bool holds_the_value;  // else only a section of another program
    bool kept;             // false: never read (no values), never replaced
};

void PrintTo(const SettingsSize& value, std::ostream* out)
{
    *out << value.case_name;
}

qint64 at_the_bound(const QString&)
{
    return largest_profile_file;
}

qint64 one_byte_over(const QString&)
{
    return largest_profile_file + 1;
}

qint64 two_gib(const QString&)
{
    return qint64(2) << 30;
}

// The largest size the file system gives a file, found by trying from the largest offset down.
qint64 largest_the_file_system_takes(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    for (qint64 size = std::numeric_limits<off_t>::max(); size > (qint64(2) << 30); size /= 2) {
        if (::truncate(name.constData(), off_t(size)) == 0)
            return size;
    }
    return 0;
}

const SettingsSize settings_sizes[] = {
    {"AtTheBound", at_the_bound, true, true},
    // The value added would take the file past the bound: the write fails, the file stays.
    {"AtTheBoundTheWriteWouldGrow", at_the_bound, false, false},
    {"OneByteOver", one_byte_over, true, false},
    {"SparseTwoGiB", two_gib, true, false},
    {"SparseLargest", largest_the_file_system_takes, true, false},
};

class SettingsSizeTest : public EachSettingsFileTest<SettingsSize> {
protected:
    const SettingsSize& size_case = settings_case;
    qint64 size = 0;

    void SetUp() override
    {
        if (size_case.holds_the_value) {
            ASSERT_TRUE(file.write(path));
        } else {
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            ASSERT_GT(out.write("[other]\r\nkept=1\r\n"), 0);
        }
        size = size_case.size(path);
        if (size == 0)
            GTEST_SKIP() << "this file system takes no file larger than 2 GiB";
        if (size > largest_profile_file) {
            ASSERT_TRUE(QFile::resize(path, size));
            return;
        }
        ASSERT_NO_FATAL_FAILURE(fill_settings_file_to(path, size));
    }
};

// A settings file larger than any the program writes is never read whole: it gives no values,
// the log names its size, and a write fails and leaves it as it is, since what it holds may be
// the shop's. One at the bound is read and rewritten whole; a write that would take it past the
// bound fails.
TEST_P(SettingsSizeTest, OnlyAFileWithinTheBoundIsReadOrRewritten)
{
    if (size_case.kept) {
        EXPECT_EQ(file.read(path), QString::fromUtf8(file.written));
        EXPECT_TRUE(file.write(path));
        EXPECT_EQ(QFileInfo(path).size(), size) << "the comment line was not kept";
        EXPECT_EQ(file.read(path), QString::fromUtf8(file.written));
        return;
    }
    const LogLines log;
    fixtally::test::expect_left_alone(file, path);
    // The log names the cause, with the file's size.
    if (size > largest_profile_file) {
        EXPECT_TRUE(log.has_line_with({QFileInfo(path).fileName(), QString::number(size)}))
            << log.lines().join(u'\n').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, SettingsSizeTest,
                         each_settings_file_with(settings_sizes), SettingsCaseName());

qsizetype environment_bytes(const QString& environ)
{
    QFile file(environ);
    return file.open(QIODevice::ReadOnly) ? file.readAll().size() : 0;
}

// A file that holds more than its size said (one that grew while it was read) is read up to one
// byte past the bound, and the log names the bytes found there, not a size asked again. The
// environment of a process in /proc is such a file: its size says 0.
TEST(SettingsFileGrowing, IsLoggedWithTheBytesFound)
{
    QProcessEnvironment environment;
    for (int i = 0; i < 10; ++i)
        environment.insert(QStringLiteral("FILL%1").arg(i), QString(120000, u'x'));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QStandardPaths::findExecutable(QStringLiteral("sleep")), {QStringLiteral("60")});
    if (!child.waitForStarted())
        GTEST_SKIP() << "no process with an environment of 1.2 MB: " << child.errorString().toStdString();
    const QString environ = QStringLiteral("/proc/%1/environ").arg(child.processId());
    ASSERT_EQ(QFileInfo(environ).size(), 0);
    // The child is started once its program is, a moment before its environment is laid out.
    for (int wait = 0; wait < 500 && environment_bytes(environ) == 0; ++wait)
        QThread::msleep(10);
    ASSERT_GT(environment_bytes(environ), largest_profile_file);

    const LogLines log;
    EXPECT_EQ(fixtally::test::read_ini_key(environ), QString());
    child.kill();
    child.waitForFinished();
    EXPECT_TRUE(log.has_line_with(
        {environ, QStringLiteral(" holds at least %1 bytes").arg(largest_profile_file + 1)}))
        << log.lines().join(u'\n').toStdString();
}


// ---- Several keys written together ----

// Keys written in one call at a settings file that holds the bound: each case fails at one of
// them, since the file would then hold more than the bound, or since a key has no name.
struct SeveralKeys {
    const char* case_name;
    std::vector<ProfileEntry> entries;
    bool written;  // true: all of them are written; false: none, the file stays byte for byte
};

void PrintTo(const SeveralKeys& value, std::ostream* out)
{
    *out << value.case_name;
}

const SeveralKeys several_keys[] = {
    // The first key takes the file one byte past the bound.
    {"FailsAtTheFirstKey",
     {{"year", "20130"}, {"MyName", "修理店"}, {"TEL", "0571"}},
     false},
    // The first key makes room for two bytes, the second takes three.
    {"FailsAtAMiddleKey",
     {{"year", "13"}, {"MyName", "修理店123"}, {"TEL", "0571"}},
     false},
    // Room for three and two bytes, then a new key of nine.
    {"FailsAtTheLastKey",
     {{"year", "1"}, {"MyName", "修理"}, {"TEL", "0571"}, {"style", "2"}},
     false},
    {"AMiddleKeyWithoutAName",
     {{"year", "2013"}, {"", "x"}, {"TEL", "88"}},
     false},
    // A key past the bound on its own, brought back within it by the next: the file as a whole
    // is what must fit.
    {"GrowsPastTheBoundAndBackWithin",
     {{"TEL", "05712"}, {"year", "201"}, {"MyName", "小王店"}},
     true},
};

class SeveralKeysTest : public ::testing::TestWithParam<SeveralKeys> {
protected:
    SettingsFolder dir;
    QString path = dir.file_path(QStringLiteral("config.ini"));
};

TEST_P(SeveralKeysTest, AreWrittenAllTogetherOrNotAtAll)
{
    // The program's settings, then a comment line up to the bound.
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_GT(out.write(to_gbk(
                      QStringLiteral("[config]\r\nyear=2012\r\nMyName=修理店\r\nTEL=0571\r\n"))),
                  0);
    }
    ASSERT_NO_FATAL_FAILURE(fill_settings_file_to(path));
    const QByteArray bytes = file_bytes(path);

    const SeveralKeys& c = GetParam();
    const WriteOutcome outcome = write_profile(path, QStringLiteral("config"), c.entries);
    if (!c.written) {
        EXPECT_EQ(outcome, WriteOutcome::failed);
        EXPECT_TRUE(file_bytes(path) == bytes) << "the file was changed";
        return;
    }
    EXPECT_EQ(outcome, WriteOutcome::done);
    EXPECT_EQ(file_bytes(path).size(), largest_profile_file);
    for (const ProfileEntry& entry : c.entries)
        EXPECT_EQ(read_profile(path, QStringLiteral("config"), entry.key), entry.value)
            << entry.key.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Writes, SeveralKeysTest, ::testing::ValuesIn(several_keys),
                         [](const auto& info) { return std::string(info.param.case_name); });

}  // namespace
