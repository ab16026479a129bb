#include "core/main_window_access.h"
#include "core/settings.h"
#include "core/window_openers.h"
#include "maintenance/ledger_compaction.h"
#include "maintenance/ledger_file_steps.h"
#include "platform/database.h"
#include "platform/sqlcipher_file.h"
#include "platform/work_file.h"
#include "support/ledger_files_fixture.h"
#include "support/sync_log.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

using namespace fixtally;
using namespace fixtally::test;

namespace {

// Far below the size of any ledger: every copy or compaction hits it half-way.
constexpr rlim_t full_disk = 16 * 1024;

// One failure injected into one file step. `run` does the step with the failure in place
// and `check` looks at the files afterwards; every case also checks that the open ledger
// keeps its rows and that no success text was shown.
struct InjectedFailure {
    const char* case_name;
    std::function<void(class LedgerFileSteps&)> run;
    QString failure_text;  // the message that must be shown; empty: a killed process shows none
    std::function<void(class LedgerFileSteps&)> check;
};

void PrintTo(const InjectedFailure& value, std::ostream* out)
{
    *out << value.case_name;
}

// A main window on a ledger of 30 expenses, a backup of 300 and a ledger outside the folders.
class LedgerFileSteps : public LedgerFilesFixture {
public:
    // The failure steps below are free functions of the case table.
    using LedgerFilesFixture::all_files;
    using LedgerFilesFixture::backup_folder;
    using LedgerFilesFixture::bytes_of;
    using LedgerFilesFixture::date_folder;
    using LedgerFilesFixture::in_backup;
    using LedgerFilesFixture::in_date;
    using LedgerFilesFixture::listed_rows;
    using LedgerFilesFixture::rows_in;
    using LedgerFilesFixture::run_window;
    using MainWindowFixture::ledger_path;
    using MainWindowFixture::program_folder;
    using MainWindowFixture::script;

    void SetUp() override
    {
        open_main_with_expenses(30);
        ASSERT_TRUE(QDir().mkpath(backup_folder()));
        backup = make_ledger_with_expenses(in_backup(QStringLiteral("b.sjk")), 300);
        outside = make_ledger_with_expenses(program_folder() + QStringLiteral("outside.sjk"), 7);
        ledger_bytes = bytes_of(ledger_path());
        backup_bytes = bytes_of(backup);
    }

    void press_in(void (*opener)(), const char* box, const QString& file, const char* button)
    {
        run_window(opener, [&](QDialog* window) {
            if (box) {
                EXPECT_TRUE(select_file(window, box, file));
            }
            click(window, button);
        });
    }

    QString backup;
    QString outside;
    QByteArray ledger_bytes;
    QByteArray backup_bytes;
};

class LedgerReliabilityTest : public LedgerFileSteps,
                              public ::testing::WithParamInterface<InjectedFailure> {};

const QStringList success_texts = {QStringLiteral("数据备份成功！"),
                                   QStringLiteral("导入数据帐册成功"),
                                   QStringLiteral("导出数据帐册成功！"),
                                   QStringLiteral("压缩成功！"), QStringLiteral("账册创建成功！")};

TEST_P(LedgerReliabilityTest, NoLedgerLosesARecordAndTheMessageTellsTheTruth)
{
    GetParam().run(*this);

    const QStringList shown = message_texts();
    for (const QString& text : shown) {
        for (const QString& success : success_texts)
            EXPECT_FALSE(text.startsWith(success)) << text.toStdString();
    }
    if (!GetParam().failure_text.isEmpty()) {
        EXPECT_TRUE(shown.contains(GetParam().failure_text)) << shown.join(u'|').toStdString();
    }
    EXPECT_EQ(bytes_of(ledger_path()), ledger_bytes);
    EXPECT_EQ(rows_in(ledger_path()), 30);
    EXPECT_EQ(bytes_of(backup), backup_bytes);
    EXPECT_EQ(rows_in(backup), 300);
    // Nothing half-written shows up as a ledger anywhere.
    EXPECT_EQ(sjk_files(date_folder()), QStringList{QStringLiteral("fixtally.sjk")});
    EXPECT_EQ(sjk_files(backup_folder()), QStringList{QStringLiteral("b.sjk")});
    if (GetParam().check)
        GetParam().check(*this);
}

// The faults a step runs under: each is in place while it lives.
struct FullDisk : FileSizeLimit {
    FullDisk() : FileSizeLimit(full_disk) {}
};
struct NoFault {};

// The file steps, each pressed with `Fault` in place.
template <class Fault>
void back_up(LedgerFileSteps& test)
{
    [[maybe_unused]] Fault fault;
    test.press_in(main_menu_backup_clicked, nullptr, {}, "备份按钮");
}

template <class Fault>
void restore(LedgerFileSteps& test)
{
    [[maybe_unused]] Fault fault;
    test.press_in(main_menu_restore_clicked, "文件框1", QStringLiteral("b.sjk"), "恢复备份按钮");
}

template <class Fault>
void import_the_backup(LedgerFileSteps& test)
{
    test.script.file_answers.push_back(test.backup);
    [[maybe_unused]] Fault fault;
    test.press_in(main_menu_import_export_ledger_clicked, nullptr, {}, "导入帐册按钮");
}

// Exports over the ledger outside, whose bytes are kept beside it to compare.
template <class Fault>
void export_over_a_file(LedgerFileSteps& test)
{
    ASSERT_TRUE(QFile::copy(test.outside, test.outside + QStringLiteral(".keep")));
    test.script.file_answers.push_back(test.outside);
    [[maybe_unused]] Fault fault;
    test.press_in(main_menu_import_export_ledger_clicked, nullptr, {}, "导出帐册按钮");
}

template <class Fault>
void compact(LedgerFileSteps& test)
{
    [[maybe_unused]] Fault fault;
    test.press_in(main_menu_compact_clicked, "压缩窗口文件框", QStringLiteral("b.sjk"), "压缩按钮");
}

template <class Fault>
void create_a_ledger(LedgerFileSteps& test)
{
    [[maybe_unused]] Fault fault;
    test.run_window(main_menu_new_delete_ledger_clicked, [&](QDialog* window) {
        type_text(window, "新建账册名编辑框", QStringLiteral("2013年帐册"));
        click(window, "新建帐册创建按钮");
    });
}

void export_into_a_folder_that_is_not_there(LedgerFileSteps& test)
{
    test.script.file_answers.push_back(test.program_folder() + QStringLiteral("gone/x.sjk"));
    test.press_in(main_menu_import_export_ledger_clicked, nullptr, {}, "导出帐册按钮");
}

void kill_a_backup_copy(LedgerFileSteps& test)
{
    const QString target = test.in_backup(backup_file_name(QStringLiteral("fixtally.sjk")));
    EXPECT_TRUE(run_killed_half_way(
        full_disk, [&] { copy_ledger_file(test.ledger_path(), target, CopyTarget::new_file); }));
}

void kill_a_restore_copy(LedgerFileSteps& test)
{
    ledger_connection().close();
    EXPECT_TRUE(run_killed_half_way(full_disk, [&] {
        copy_ledger_file(test.backup, test.ledger_path(), CopyTarget::replace);
    }));
}

void kill_a_compaction(LedgerFileSteps& test)
{
    EXPECT_TRUE(run_killed_half_way(full_disk,
                                    [&] { compact_ledger_file(test.backup, ledger_password()); }));
}

void restore_a_backup_that_is_no_ledger(LedgerFileSteps& test)
{
    QFile text(test.in_backup(QStringLiteral("note.txt.sjk")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("a note\n");
    text.close();
    test.press_in(main_menu_restore_clicked, "文件框1", QStringLiteral("note.txt.sjk"),
                  "恢复备份按钮");
    ASSERT_TRUE(QFile::remove(test.in_backup(QStringLiteral("note.txt.sjk"))));
}

void no_working_file_is_left(LedgerFileSteps& test)
{
    EXPECT_EQ(LedgerFileSteps::all_files(test.date_folder()),
              QStringList{QStringLiteral("fixtally.sjk")});
    EXPECT_EQ(LedgerFileSteps::all_files(test.backup_folder()),
              QStringList{QStringLiteral("b.sjk")});
    EXPECT_TRUE(ledger_connection().is_open());
}

void only_the_backup_folder_has_no_working_files(LedgerFileSteps& test)
{
    EXPECT_EQ(LedgerFileSteps::all_files(test.backup_folder()),
              QStringList{QStringLiteral("b.sjk")});
}

void connection_is_open_again(LedgerFileSteps&)
{
    EXPECT_TRUE(ledger_connection().is_open());
    EXPECT_EQ(LedgerFileSteps::listed_rows(), 30);
}

void earlier_export_file_is_kept(LedgerFileSteps& test)
{
    EXPECT_EQ(LedgerFileSteps::bytes_of(test.outside),
              LedgerFileSteps::bytes_of(test.outside + QStringLiteral(".keep")));
    EXPECT_EQ(LedgerFileSteps::rows_in(test.outside), 7);
    connection_is_open_again(test);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, LedgerReliabilityTest,
    ::testing::Values(
        InjectedFailure{"BackupCopyOnFullDisk", back_up<FullDisk>, QStringLiteral("数据备份失败！"),
                        connection_is_open_again},
        InjectedFailure{"BackupCopyKilled", kill_a_backup_copy, QString(), nullptr},
        InjectedFailure{"RestoreCopyOnFullDisk", restore<FullDisk>,
                        QStringLiteral("恢复数据失败！当前帐册未改变。"), connection_is_open_again},
        InjectedFailure{"RestoreCopyKilled", kill_a_restore_copy, QString(), nullptr},
        InjectedFailure{"RestoreOfAFileThatIsNoLedger", restore_a_backup_that_is_no_ledger,
                        QStringLiteral("所选备份文件不是有效的帐册文件，未恢复！"),
                        connection_is_open_again},
        InjectedFailure{"ImportCopyOnFullDisk", import_the_backup<FullDisk>,
                        QStringLiteral("导入数据帐册失败！"), nullptr},
        InjectedFailure{"ExportOverAnEarlierFileOnFullDisk", export_over_a_file<FullDisk>,
                        QStringLiteral("导出数据帐册失败！"), earlier_export_file_is_kept},
        InjectedFailure{"ExportIntoAMissingFolder", export_into_a_folder_that_is_not_there,
                        QStringLiteral("导出数据帐册失败！"), connection_is_open_again},
        InjectedFailure{"CompactionOnFullDisk", compact<FullDisk>,
                        QStringLiteral("磁盘空间不足，数据压缩失败！"),
                        only_the_backup_folder_has_no_working_files},
        InjectedFailure{"CompactionKilled", kill_a_compaction, QString(), nullptr},
        InjectedFailure{"BackupRenameFails", back_up<FailingRename>,
                        QStringLiteral("数据备份失败！"), no_working_file_is_left},
        InjectedFailure{"RestoreRenameFails", restore<FailingRename>,
                        QStringLiteral("恢复数据失败！当前帐册未改变。"), no_working_file_is_left},
        InjectedFailure{"ImportRenameFails", import_the_backup<FailingRename>,
                        QStringLiteral("导入数据帐册失败！"), no_working_file_is_left},
        InjectedFailure{"ExportOverAnEarlierFileRenameFails", export_over_a_file<FailingRename>,
                        QStringLiteral("导出数据帐册失败！"), earlier_export_file_is_kept},
        InjectedFailure{"CompactionRenameFails", compact<FailingRename>,
                        QStringLiteral("对不起，请先关闭数据库"), no_working_file_is_left},
        InjectedFailure{"NewLedgerRenameFails", create_a_ledger<FailingRename>,
                        QStringLiteral("账册创建失败！"), no_working_file_is_left}),
    [](const auto& info) { return std::string(info.param.case_name); });

// ---- Durable renames ----

struct FinishedStep {
    const char* case_name;
    std::function<void(LedgerFileSteps&)> run;
    // The folder and the name that the step's last rename made.
    std::function<std::pair<QString, QString>(LedgerFileSteps&)> new_file;
};

void PrintTo(const FinishedStep& value, std::ostream* out)
{
    *out << value.case_name;
}

class DurableRenameTest : public LedgerFileSteps,
                          public ::testing::WithParamInterface<FinishedStep> {};

// A step reported done must survive a power cut: its new file is synced before it takes its
// name, and the folder that holds the name after.
TEST_P(DurableRenameTest, AFinishedStepSyncsTheFolderOfItsNewFile)
{
    const auto [folder, name] = GetParam().new_file(*this);
    const QString new_file = QDir(folder).filePath(name);
    {
        const SyncLog log(new_file);
        GetParam().run(*this);
        EXPECT_TRUE(log.synced_before_and_after_naming()) << new_file.toStdString();
    }
    EXPECT_TRUE(QFile::exists(new_file)) << new_file.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Steps, DurableRenameTest,
    ::testing::Values(
        FinishedStep{"Backup", back_up<NoFault>,
                     [](LedgerFileSteps& test) {
                         return std::pair(test.backup_folder(),
                                          backup_file_name(QStringLiteral("fixtally.sjk")));
                     }},
        FinishedStep{"Restore", restore<NoFault>,
                     [](LedgerFileSteps& test) {
                         return std::pair(test.date_folder(), QStringLiteral("fixtally.sjk"));
                     }},
        FinishedStep{"Import", import_the_backup<NoFault>,
                     [](LedgerFileSteps& test) {
                         return std::pair(test.date_folder(), imported_ledger_name());
                     }},
        FinishedStep{"Export", export_over_a_file<NoFault>,
                     [](LedgerFileSteps& test) {
                         return std::pair(test.program_folder(), QStringLiteral("outside.sjk"));
                     }},
        FinishedStep{"Compaction", compact<NoFault>,
                     [](LedgerFileSteps& test) {
                         return std::pair(test.backup_folder(), QStringLiteral("b.sjk"));
                     }},
        FinishedStep{"NewLedger", create_a_ledger<NoFault>,
                     [](LedgerFileSteps& test) {
                         return std::pair(test.date_folder(), QStringLiteral("2013年帐册.sjk"));
                     }}),
    [](const auto& info) { return std::string(info.param.case_name); });

// ---- Steps whose rename the disk did not confirm ----

struct UnconfirmedStep {
    const char* case_name;
    std::function<void(LedgerFileSteps&)> run;
    QString done_text;  // the start of the message that tells the step done
    // The file the step put in place and the rows it must hold.
    std::function<QString(LedgerFileSteps&)> new_file;
    int rows;
};

void PrintTo(const UnconfirmedStep& value, std::ostream* out)
{
    *out << value.case_name;
}

class UnconfirmedStepTest : public LedgerFileSteps,
                            public ::testing::WithParamInterface<UnconfirmedStep> {};

// What the shop is told is what is on disk: a step whose file is in place is reported done, with
// the warning that a power cut may undo it, and treated as done.
TEST_P(UnconfirmedStepTest, IsReportedDoneWithTheWarning)
{
    const UnconfirmedStep& step = GetParam();
    step.run(*this);

    // The step's question, then its outcome.
    const QStringList shown = message_texts();
    ASSERT_FALSE(shown.isEmpty());
    const QString& told = shown.last();
    EXPECT_TRUE(told.startsWith(step.done_text)) << told.toStdString();
    EXPECT_TRUE(told.endsWith(power_cut_warning())) << told.toStdString();
    EXPECT_EQ(rows_in(step.new_file(*this)), step.rows);
    EXPECT_TRUE(ledger_connection().is_open());
}

INSTANTIATE_TEST_SUITE_P(
    Steps, UnconfirmedStepTest,
    ::testing::Values(
        UnconfirmedStep{"Backup", back_up<DiskErrorOnFolderSync>, QStringLiteral("数据备份成功！"),
                        [](LedgerFileSteps& test) {
                            return test.in_backup(
                                backup_file_name(QStringLiteral("fixtally.sjk")));
                        },
                        30},
        UnconfirmedStep{"Import", import_the_backup<DiskErrorOnFolderSync>,
                        QStringLiteral("导入数据帐册成功"),
                        [](LedgerFileSteps& test) { return test.in_date(imported_ledger_name()); },
                        300},
        UnconfirmedStep{"Export", export_over_a_file<DiskErrorOnFolderSync>,
                        QStringLiteral("导出数据帐册成功！"),
                        [](LedgerFileSteps& test) { return test.outside; }, 30},
        UnconfirmedStep{"Compaction", compact<DiskErrorOnFolderSync>, QStringLiteral("压缩成功！"),
                        [](LedgerFileSteps& test) { return test.backup; }, 300},
        UnconfirmedStep{"NewLedger", create_a_ledger<DiskErrorOnFolderSync>,
                        QStringLiteral("账册创建成功！"),
                        [](LedgerFileSteps& test) {
                            return test.in_date(QStringLiteral("2013年帐册.sjk"));
                        },
                        0},
        // A restore says nothing when all is well; here it tells, and the list shows the
        // restored rows.
        UnconfirmedStep{"Restore", restore<DiskErrorOnFolderSync>, QStringLiteral("数据已恢复。"),
                        [](LedgerFileSteps& test) { return test.ledger_path(); }, 300}),
    [](const auto& info) { return std::string(info.param.case_name); });

TEST_F(LedgerFileSteps, AnUnconfirmedRestoreClosesTheWindowAndShowsTheRestoredRows)
{
    restore<DiskErrorOnFolderSync>(*this);
    EXPECT_EQ(listed_rows(), 300);
    EXPECT_EQ(rows_in(ledger_path()), 300);
}

// From the next opening of the ledger on, another program holds it locked, so that the
// opening fails as the file stands.
class LedgerLockedAtNextOpening {
public:
    explicit LedgerLockedAtNextOpening(const QString& ledger)
    {
        platform::set_keyed_open_hook([this, ledger](const QString& path) {
            if (path != ledger || std::exchange(locking_, true))
                return;
            EXPECT_TRUE(holder_.open(ledger, ledger_password()));
            EXPECT_TRUE(holder_.execute(QStringLiteral("BEGIN EXCLUSIVE")));
        });
    }
    ~LedgerLockedAtNextOpening()
    {
        platform::set_keyed_open_hook({});
        holder_.close();
    }
    LedgerLockedAtNextOpening(const LedgerLockedAtNextOpening&) = delete;
    LedgerLockedAtNextOpening& operator=(const LedgerLockedAtNextOpening&) = delete;

private:
    bool locking_ = false;
    platform::Connection holder_;
};

struct RestoreThenReopenFails {
    const char* case_name;
    bool disk_error;
    QString told;
};

void PrintTo(const RestoreThenReopenFails& value, std::ostream* out)
{
    *out << value.case_name;
}

class RestoreThenReopenFailsTest : public LedgerFileSteps,
                                   public ::testing::WithParamInterface<RestoreThenReopenFails> {};

// A restore whose backup is in place is told as done even when the ledger cannot be opened
// after it, with the warning when the disk did not confirm it.
TEST_P(RestoreThenReopenFailsTest, TellsTheLedgerWasReplaced)
{
    std::optional<DiskErrorOnFolderSync> disk_error;
    if (GetParam().disk_error)
        disk_error.emplace();
    {
        const LedgerLockedAtNextOpening locked(ledger_path());
        run_window(main_menu_restore_clicked, [&](QDialog* window) {
            EXPECT_TRUE(select_file(window, "文件框1", QStringLiteral("b.sjk")));
            click(window, "恢复备份按钮");
            EXPECT_TRUE(window->isVisible());
        });
    }
    EXPECT_EQ(message_texts(),
              (QStringList{QStringLiteral("是否恢复当前数据？"), GetParam().told}));
    EXPECT_FALSE(ledger_connection().is_open());
    EXPECT_EQ(bytes_of(ledger_path()), backup_bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Restores, RestoreThenReopenFailsTest,
    ::testing::Values(
        RestoreThenReopenFails{"Confirmed", false, QStringLiteral("数据已恢复，但链接数据库失败！")},
        RestoreThenReopenFails{"Unconfirmed", true,
                               QStringLiteral("数据已恢复，但链接数据库失败！") +
                                   power_cut_warning()}),
    [](const auto& info) { return std::string(info.param.case_name); });

// A new ledger that stands in the folder is not offered again as "not created".
TEST_F(LedgerFileSteps, AnUnconfirmedNewLedgerIsThereOnTheNextTry)
{
    create_a_ledger<DiskErrorOnFolderSync>(*this);
    forget_messages();
    create_a_ledger<NoFault>(*this);
    EXPECT_EQ(message_texts(), QStringList{QStringLiteral("已存在此账册！")});
}

// ---- Working files left by a step that was cut off ----

struct StartedOperation {
    const char* case_name;
    std::function<void(LedgerFileSteps&)> run;
};

void PrintTo(const StartedOperation& value, std::ostream* out)
{
    *out << value.case_name;
}

class StaleWorkFilesTest : public LedgerFileSteps {};
class StaleWorkFilesOperationTest : public LedgerFileSteps,
                                    public ::testing::WithParamInterface<StartedOperation> {};

// Names that only look like working files (a shop's own files, and the working names of earlier
// versions), a link of our exact form and the ledgers: they stay whatever runs.
const QString link_of_our_form = QStringLiteral(".fixtally-work-0123456789abcdef");
const QStringList foreign_in_date = {QStringLiteral(".a.sjk.12345.part"),
                                     QStringLiteral("notes.part"),
                                     QStringLiteral("a.sjk.abcdef.partial"),
                                     QStringLiteral("fixtally.sjk"),
                                     QStringLiteral("备份.sjk.201203.tmp"),
                                     QStringLiteral("notes.sjk.backup.part"),
                                     QStringLiteral("月报.SJK.report.TMP-journal"),
                                     QStringLiteral("2013年帐册.sjk.q1W2e3.part"),
                                     QStringLiteral("2013年帐册.sjk.q1W2e3.part-journal"),
                                     link_of_our_form};
const QStringList foreign_in_backup = {QStringLiteral(".keep"), QStringLiteral("b.sjk"),
                                       QStringLiteral("b.sjk.tmp"),
                                       QStringLiteral(".b.sjk.XyZ123.tmp-journal")};

bool is_our_working_name(const QString& name)
{
    return name.startsWith(QStringLiteral(".fixtally-work-"));
}

void touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write("left behind");
}

// A file of the shop's, which the link of our form points at.
QString link_target(LedgerFileSteps& test)
{
    const QString path = test.program_folder() + QStringLiteral("月报.txt");
    touch(path);
    return path;
}

// A backup copy killed half-way on a file system without unnamed files.
void kill_a_named_backup_copy(LedgerFileSteps& test)
{
    platform::allow_unnamed_work_files(false);
    kill_a_backup_copy(test);
    platform::allow_unnamed_work_files(true);
}

// Leaves in both folders what killed backup copies and a killed compaction leave, next to
// the names that are not ours.
void leave_working_files(LedgerFileSteps& test)
{
    kill_a_backup_copy(test);
    kill_a_named_backup_copy(test);
    kill_a_compaction(test);
    EXPECT_GE(LedgerFileSteps::all_files(test.backup_folder()).size(), 3);
    for (const QString& name : foreign_in_date) {
        if (name == link_of_our_form)
            ASSERT_TRUE(QFile::link(link_target(test), test.in_date(name)));
        else if (!QFile::exists(test.in_date(name)))
            touch(test.in_date(name));
    }
    for (const QString& name : foreign_in_backup) {
        if (!QFile::exists(test.in_backup(name)))
            touch(test.in_backup(name));
    }
}

TEST_F(StaleWorkFilesTest, AKilledCopyLeavesNothingAndAKilledCompactionOnlyOurWorkingFile)
{
    kill_a_backup_copy(*this);
    EXPECT_EQ(all_files(backup_folder()), QStringList{QStringLiteral("b.sjk")});

    // A copy sweeps its folder as it starts: the compaction comes last.
    kill_a_named_backup_copy(*this);
    kill_a_compaction(*this);
    const QStringList left = all_files(backup_folder());
    // The database and the named copy really leave something: working names of ours.
    EXPECT_GE(left.size(), 3);
    for (const QString& name : left) {
        EXPECT_TRUE(name == QStringLiteral("b.sjk") || is_our_working_name(name))
            << name.toStdString();
    }
}

// Links as the system does and ends the process at once, as a kill there would.
int link_then_die(const char* open_file, const char* name)
{
    if (::linkat(AT_FDCWD, open_file, AT_FDCWD, name, AT_SYMLINK_FOLLOW) == 0)
        _exit(0);
    return -1;
}

// A copy to a name that is not taken yet is linked straight to it: a kill right after the link
// leaves the complete copy and no working file, in the backup folder as in an export folder,
// which no later ledger step sweeps.
TEST_F(StaleWorkFilesTest, ACopyKilledRightAfterItsLinkLeavesOnlyTheCompleteCopy)
{
    const QString export_folder = program_folder() + QStringLiteral("export/");
    ASSERT_TRUE(QDir().mkpath(export_folder));
    const struct {
        const char* what;
        QString target;
        CopyTarget mode;
    } copies[] = {
        {"backup", in_backup(backup_file_name(QStringLiteral("fixtally.sjk"))),
         CopyTarget::new_file},
        {"export to a new name", export_folder + exported_ledger_name(), CopyTarget::replace},
    };
    for (const auto& copy : copies) {
        SCOPED_TRACE(copy.what);
        const QString folder = QFileInfo(copy.target).absolutePath();
        const QStringList before = all_files(folder);
        const pid_t child = fork();
        if (child == 0) {
            platform::set_link_call(link_then_die);
            copy_ledger_file(ledger_path(), copy.target, copy.mode);
            _exit(1);  // the link never came
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        QStringList expected = before + QStringList{QFileInfo(copy.target).fileName()};
        expected.sort();
        QStringList left = all_files(folder);
        left.sort();
        EXPECT_EQ(left, expected);
        EXPECT_EQ(bytes_of(copy.target), ledger_bytes);
    }
}

// Where /proc is not mounted an unnamed copy could never be named: every copy still works, and
// leaves nothing but itself.
TEST_F(StaleWorkFilesTest, WithoutProcEveryCopyWorks)
{
    const char* previous = platform::set_fd_folder("/no-proc-here/fd/");
    ledger_connection().close();
    const QString export_folder = program_folder() + QStringLiteral("export/");
    ASSERT_TRUE(QDir().mkpath(export_folder));
    const QString backup_copy = in_backup(backup_file_name(QStringLiteral("fixtally.sjk")));
    const struct {
        const char* what;
        QString source;
        QString target;
        CopyTarget mode;
    } copies[] = {
        {"backup", ledger_path(), backup_copy, CopyTarget::new_file},
        {"restore", backup, ledger_path(), CopyTarget::replace},
        {"export to a new name", ledger_path(), export_folder + exported_ledger_name(),
         CopyTarget::replace},
    };
    for (const auto& copy : copies) {
        SCOPED_TRACE(copy.what);
        const QByteArray source_bytes = bytes_of(copy.source);
        EXPECT_EQ(copy_ledger_file(copy.source, copy.target, copy.mode),
                  platform::WriteOutcome::done);
        EXPECT_EQ(bytes_of(copy.target), source_bytes);
    }
    platform::set_fd_folder(previous);
    EXPECT_EQ(all_files(date_folder()), QStringList{QStringLiteral("fixtally.sjk")});
    EXPECT_EQ(all_files(export_folder), QStringList{exported_ledger_name()});
    QStringList backups = all_files(backup_folder());
    backups.sort();
    EXPECT_EQ(backups, (QStringList{QFileInfo(backup_copy).fileName(), QStringLiteral("b.sjk")}));
}

TEST_P(StaleWorkFilesOperationTest, AFileOperationRemovesOnlyOurOwnLeftovers)
{
    leave_working_files(*this);
    forget_messages();

    // A copy of another run (another account's in the same folder) is being written.
    platform::allow_unnamed_work_files(false);
    platform::WorkFile in_flight(backup_folder());
    platform::allow_unnamed_work_files(true);
    const QString in_flight_name = QFileInfo(in_flight.named_path()).fileName();
    ASSERT_FALSE(in_flight_name.isEmpty());

    GetParam().run(*this);

    const auto sorted = [](QStringList names) {
        names.sort();
        return names;
    };
    QStringList date_files = all_files(date_folder());
    date_files.removeAll(QStringLiteral("2013年帐册.sjk"));  // made by the new-ledger case
    EXPECT_EQ(sorted(date_files), sorted(foreign_in_date)) << date_files.join(u',').toStdString();
    QStringList backup_files = all_files(backup_folder());
    // What the operation itself made there: a backup.
    backup_files.removeIf([](const QString& name) {
        return !name.startsWith(u'.') && name.contains(QStringLiteral("_备份"));
    });
    EXPECT_EQ(sorted(backup_files), sorted(foreign_in_backup + QStringList{in_flight_name}))
        << backup_files.join(u',').toStdString();
    EXPECT_EQ(bytes_of(program_folder() + QStringLiteral("月报.txt")), "left behind");
    EXPECT_TRUE(ledger_connection().is_open());
}

INSTANTIATE_TEST_SUITE_P(
    Operations, StaleWorkFilesOperationTest,
    ::testing::Values(
        StartedOperation{"Backup", back_up<NoFault>}, StartedOperation{"Restore", restore<NoFault>},
        StartedOperation{"Open",
                         [](LedgerFileSteps& test) {
                             test.press_in(main_menu_open_ledger_clicked, "打开帐册文件框",
                                           QStringLiteral("fixtally.sjk"), "打开帐册按钮");
                         }},
        StartedOperation{"Export", export_over_a_file<NoFault>},
        StartedOperation{"Import",
                         [](LedgerFileSteps& test) {
                             import_the_backup<NoFault>(test);
                             QFile::remove(test.in_date(imported_ledger_name()));
                         }},
        StartedOperation{"Compaction", compact<NoFault>},
        StartedOperation{"DataLink", [](LedgerFileSteps&) { main_menu_data_link_clicked(); }},
        StartedOperation{"NewLedger", create_a_ledger<NoFault>}),
    [](const auto& info) { return std::string(info.param.case_name); });

}  // namespace
