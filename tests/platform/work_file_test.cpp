#include "platform/work_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>

#include <gtest/gtest.h>

using namespace platform;

namespace {

const QString our_name = QStringLiteral(".fixtally-work-0123456789abcdef");

// Working files as on a file system without O_TMPFILE while it lives.
class NamedWorkFiles {
public:
    NamedWorkFiles() : previous_(allow_unnamed_work_files(false)) {}
    ~NamedWorkFiles() { allow_unnamed_work_files(previous_); }
    NamedWorkFiles(const NamedWorkFiles&) = delete;
    NamedWorkFiles& operator=(const NamedWorkFiles&) = delete;

private:
    bool previous_;
};

class WorkFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;

    QString path(const QString& name) const { return dir.filePath(name); }

    static void write(const QString& file, const QByteArray& bytes)
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly)) << file.toStdString();
        ASSERT_EQ(out.write(bytes), bytes.size());
    }

    static QByteArray read(const QString& file)
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<missing>");
    }

    // Every name in the folder, hidden ones, links and folders too.
    QStringList names() const
    {
        return QDir(dir.path()).entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

    // A working file written half-way by a process that was then killed.
    void leave_killed_work_file(const QByteArray& bytes)
    {
        const pid_t child = fork();
        if (child == 0) {
            WorkFile file(dir.path());
            if (file.is_open())
                (void)!::write(file.handle(), bytes.constData(), size_t(bytes.size()));
            ::raise(SIGKILL);  // before the file is put in place
            _exit(1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
    }
};

TEST_F(WorkFileTest, ACompleteFileGetsItsNameAndNothingElseIsLeft)
{
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed" : "named");
        const bool previous = allow_unnamed_work_files(unnamed);
        QFile::remove(path(QStringLiteral("ledger.sjk")));
        {
            WorkFile file(dir.path());
            ASSERT_TRUE(file.is_open());
            ASSERT_EQ(::write(file.handle(), "complete", 8), 8);
            EXPECT_EQ(file.put_in_place(path(QStringLiteral("ledger.sjk")),
                                          RenameTarget::must_be_new), platform::WriteOutcome::done);
        }
        EXPECT_EQ(names(), QStringList{QStringLiteral("ledger.sjk")});
        EXPECT_EQ(read(path(QStringLiteral("ledger.sjk"))), "complete");
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(path(QStringLiteral("ledger.sjk"))).constData(), &info),
                  0);
        EXPECT_EQ(info.st_mode & 0777, mode_t(0600));

        // A new file never goes over an existing one; the working file goes with the object.
        {
            WorkFile file(dir.path());
            ASSERT_EQ(::write(file.handle(), "second", 6), 6);
            EXPECT_EQ(file.put_in_place(path(QStringLiteral("ledger.sjk")),
                                           RenameTarget::must_be_new), platform::WriteOutcome::failed);
        }
        EXPECT_EQ(names(), QStringList{QStringLiteral("ledger.sjk")});
        EXPECT_EQ(read(path(QStringLiteral("ledger.sjk"))), "complete");
        allow_unnamed_work_files(previous);
    }
}

// Unnamed where the file system allows: a process killed while writing leaves no file at all.
TEST_F(WorkFileTest, AKilledWriterLeavesNothingWhereFilesCanBeUnnamed)
{
    leave_killed_work_file(QByteArray(40000, 'x'));
    EXPECT_EQ(names(), QStringList());
}

// Elsewhere it leaves a working file of our name form, which the cleanup removes with the
// journal a database left beside it.
TEST_F(WorkFileTest, AKilledNamedWriterLeavesOurFormWhichTheCleanupRemoves)
{
    NamedWorkFiles named;
    leave_killed_work_file(QByteArray(40000, 'x'));
    const QStringList left = names();
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(left[0].startsWith(QStringLiteral(".fixtally-work-"))) << left[0].toStdString();
    EXPECT_EQ(left[0].size(), QStringLiteral(".fixtally-work-").size() + 16);
    write(path(left[0] + QStringLiteral("-journal")), "hot journal");

    remove_stale_work_files(dir.path());
    EXPECT_EQ(names(), QStringList());
}

// The cleanup takes what a killed run of ours left and nothing else: no name that only looks
// like ours, no symbolic link (nor what it points at), no folder, no file still being written.
TEST_F(WorkFileTest, CleanupRemovesOnlyAbandonedFilesOfOurExactForm)
{
    const QStringList look_alikes = {
        QStringLiteral("备份.sjk.201203.tmp"),
        QStringLiteral("notes.sjk.backup.part"),
        QStringLiteral("月报.SJK.report.TMP-journal"),
        QStringLiteral(".a.sjk.ABC123.part"),
        QStringLiteral(".FIXTALLY-WORK-0123456789abcdef"),
        QStringLiteral(".fixtally-work-0123456789ABCDEF"),
        QStringLiteral(".fixtally-work-0123456789abcde"),
        QStringLiteral(".fixtally-work-0123456789abcdef0"),
        QStringLiteral(".fixtally-work-0123456789abcdef.part"),
        QStringLiteral(".fixtally-work-0123456789abcdef-Journal"),
        QStringLiteral("x.fixtally-work-0123456789abcdef"),
        QStringLiteral("fixtally-work-0123456789abcdef"),
    };
    for (const QString& name : look_alikes) write(path(name), "the shop's");
    // A link of our exact form, to a file of the shop's, and a folder of our form.
    write(path(QStringLiteral("ledger.sjk")), "a ledger");
    ASSERT_TRUE(QFile::link(path(QStringLiteral("ledger.sjk")), path(our_name)));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("ledger.sjk")),
                            path(our_name + QStringLiteral("-journal"))));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral(".fixtally-work-fedcba9876543210")));
    // A pipe of our form, with a journal beside it: opening it must not hang the cleanup.
    const QString pipe_name = QStringLiteral(".fixtally-work-00000000000000cc");
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(pipe_name)).constData(), 0600), 0);
    write(path(pipe_name + QStringLiteral("-journal")), "beside a pipe");
    // What killed runs of ours left: a working file with its journal, and a journal alone.
    const QString abandoned = QStringLiteral(".fixtally-work-00000000000000aa");
    write(path(abandoned), "killed");
    write(path(abandoned + QStringLiteral("-journal")), "killed");
    write(path(QStringLiteral(".fixtally-work-00000000000000bb-journal")), "killed");
    // Files being written: one by this process, one by another (another account's run in the
    // same folder), each with its journal.
    NamedWorkFiles named;
    WorkFile in_flight(dir.path());
    const QString in_flight_name = QFileInfo(in_flight.named_path()).fileName();
    write(path(in_flight_name + QStringLiteral("-journal")), "live");
    int ready[2];
    int finish[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(finish), 0);
    const pid_t other = fork();
    if (other == 0) {
        {
            WorkFile theirs(dir.path());
            const QByteArray name = QFile::encodeName(QFileInfo(theirs.named_path()).fileName());
            (void)!::write(ready[1], name.constData(), size_t(name.size()));
            ::close(ready[1]);
            char done = 0;
            (void)!::read(finish[0], &done, 1);
        }
        _exit(0);
    }
    ::close(ready[1]);
    char other_name[64] = {};
    ASSERT_GT(::read(ready[0], other_name, sizeof other_name - 1), 0);
    const QStringList before = names();

    remove_stale_work_files(dir.path());

    QStringList expected = before;
    expected.removeAll(abandoned);
    expected.removeAll(abandoned + QStringLiteral("-journal"));
    expected.removeAll(QStringLiteral(".fixtally-work-00000000000000bb-journal"));
    EXPECT_EQ(names(), expected);
    EXPECT_EQ(before.size() - expected.size(), 3);
    EXPECT_TRUE(names().contains(QString::fromUtf8(other_name)));
    EXPECT_TRUE(names().contains(in_flight_name));
    EXPECT_EQ(read(path(QStringLiteral("ledger.sjk"))), "a ledger");
    for (const QString& name : look_alikes) EXPECT_EQ(read(path(name)), "the shop's");

    (void)!::write(finish[1], "x", 1);
    int status = 0;
    ASSERT_EQ(waitpid(other, &status, 0), other);
    ::close(ready[0]);
    ::close(finish[0]);
    ::close(finish[1]);
    // The other run ended without putting its file in place: it removed it itself.
    EXPECT_FALSE(names().contains(QString::fromUtf8(other_name)));
}

// ---- A kill right after the link that names the file ----

// Links as the system does and ends the process at once, as a kill there would.
int link_then_die(const char* open_file, const char* name)
{
    if (::linkat(AT_FDCWD, open_file, AT_FDCWD, name, AT_SYMLINK_FOLLOW) == 0)
        _exit(0);
    return -1;
}

// A file finished for a name that is not taken yet (a backup, an import, a new ledger, an export
// to a new name) is linked straight to it: a kill right after the link leaves the complete file
// there, never a working file beside it.
TEST_F(WorkFileTest, AKillRightAfterTheLinkLeavesOnlyTheCompleteFile)
{
    const QByteArray content(300000, 'c');
    for (const RenameTarget mode : {RenameTarget::must_be_new, RenameTarget::replace}) {
        SCOPED_TRACE(mode == RenameTarget::must_be_new ? "must be new" : "replace");
        const QString target = path(QStringLiteral("backup.sjk"));
        QFile::remove(target);
        const pid_t child = fork();
        if (child == 0) {
            set_link_call(link_then_die);
            WorkFile file(dir.path());
            if (file.is_open() &&
                ::write(file.handle(), content.constData(), size_t(content.size())) ==
                    content.size())
                file.put_in_place(target, mode);
            _exit(1);  // the link never came
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(names(), QStringList{QStringLiteral("backup.sjk")});
        EXPECT_EQ(read(target), content);
    }
}

// ---- A file system without RENAME_NOREPLACE whose unlinks fail ----

int rename_lacking_noreplace(const char* from, const char* to, unsigned int flags)
{
    if (flags != 0) {
        errno = EINVAL;
        return -1;
    }
    return ::rename(from, to);
}

int unlink_refused(const char*)
{
    errno = EPERM;
    return -1;
}

// There the rename of a named working file to a new name is a link and an unlink of the working
// name; when neither name can be dropped at that moment the file stands complete under its
// name, and its working name goes with the object.
TEST_F(WorkFileTest, AWorkingNameThatStayedBesideTheFileGoesWithTheObject)
{
    const NamedWorkFiles named;
    const RenameCall previous_rename = set_rename_call(rename_lacking_noreplace);
    const UnlinkCall previous_unlink = set_unlink_call(unlink_refused);
    {
        WorkFile file(dir.path());
        ASSERT_TRUE(file.is_open());
        ASSERT_EQ(::write(file.handle(), "complete", 8), 8);
        EXPECT_EQ(file.put_in_place(path(QStringLiteral("backup.sjk")), RenameTarget::must_be_new),
                  WriteOutcome::done);
    }
    set_unlink_call(previous_unlink);
    set_rename_call(previous_rename);
    EXPECT_EQ(names(), QStringList{QStringLiteral("backup.sjk")});
    EXPECT_EQ(read(path(QStringLiteral("backup.sjk"))), "complete");
}

// ---- Failures while a working file is made ----

int failing_lock(int, int)
{
    errno = ENOLCK;
    return -1;
}

// A working file that cannot be locked is given up, and nothing of it is left: no cleanup could
// ever remove an unlocked one safely.
TEST_F(WorkFileTest, AWorkingFileThatCannotBeLockedLeavesNothing)
{
    const LockCall previous = set_lock_call(failing_lock);
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed" : "named");
        const bool previous_unnamed = allow_unnamed_work_files(unnamed);
        {
            WorkFile file(dir.path());
            EXPECT_FALSE(file.is_open());
            EXPECT_TRUE(names().isEmpty()) << names().join(u',').toStdString();
        }
        EXPECT_EQ(names(), QStringList());
        allow_unnamed_work_files(previous_unnamed);
    }
    set_lock_call(previous);
}

// Where /proc is not mounted an unnamed file could never be named: working files are named ones
// then, and every way of finishing a file works as before.
TEST_F(WorkFileTest, WithoutProcEveryFileIsStillFinished)
{
    const char* previous = set_fd_folder("/no-proc-here/fd/");
    const QString ledger = path(QStringLiteral("ledger.sjk"));
    write(ledger, "earlier");
    const struct {
        const char* what;
        QString target;
        RenameTarget mode;
        bool named_first;  // a database library opens it by path first
    } finishes[] = {
        {"to a new name", path(QStringLiteral("backup.sjk")), RenameTarget::must_be_new, false},
        {"over a file", ledger, RenameTarget::replace, false},
        {"to a free name that may be replaced", path(QStringLiteral("export.sjk")),
         RenameTarget::replace, false},
        {"opened by path", path(QStringLiteral("new.sjk")), RenameTarget::must_be_new, true},
    };
    for (const auto& finish : finishes) {
        SCOPED_TRACE(finish.what);
        WorkFile file(dir.path());
        ASSERT_TRUE(file.is_open());
        ASSERT_EQ(::write(file.handle(), "complete", 8), 8);
        if (finish.named_first) {
            EXPECT_FALSE(file.named_path().isEmpty());
        }
        EXPECT_EQ(file.put_in_place(finish.target, finish.mode), WriteOutcome::done);
        EXPECT_EQ(read(finish.target), "complete");
    }
    EXPECT_EQ(replace_file(path(QStringLiteral("config.ini")), "[config]"), WriteOutcome::done);
    EXPECT_EQ(read(path(QStringLiteral("config.ini"))), "[config]");
    EXPECT_EQ(names(), (QStringList{QStringLiteral("backup.sjk"), QStringLiteral("config.ini"),
                                    QStringLiteral("export.sjk"), QStringLiteral("ledger.sjk"),
                                    QStringLiteral("new.sjk")}));
    set_fd_folder(previous);
}

}  // namespace
