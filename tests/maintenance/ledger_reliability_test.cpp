#include "core/main_window_access.h"
#include "core/settings.h"
#include "core/window_openers.h"
#include "maintenance/ledger_compaction.h"
#include "maintenance/ledger_file_steps.h"
#include "platform/database.h"
#include "support/ledger_files_fixture.h"

#include <QDir>
#include <QFile>
#include <functional>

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
    std::function<void(class LedgerReliabilityTest&)> run;
    QString failure_text;  // the message that must be shown; empty: a killed process shows none
    std::function<void(class LedgerReliabilityTest&)> check;
};

void PrintTo(const InjectedFailure& value, std::ostream* out)
{
    *out << value.case_name;
}


class LedgerReliabilityTest : public LedgerFilesFixture,
                              public ::testing::WithParamInterface<InjectedFailure> {
public:
    // The failure steps below are free functions of the case table.
    using LedgerFilesFixture::all_files;
    using LedgerFilesFixture::backup_folder;
    using LedgerFilesFixture::bytes_of;
    using LedgerFilesFixture::listed_rows;
    using LedgerFilesFixture::rows_in;
    using LedgerFilesFixture::in_backup;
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

const QStringList success_texts = {
    QStringLiteral("数据备份成功！"), QStringLiteral("导入数据帐册成功"), QStringLiteral("导出数据帐册成功！"),
    QStringLiteral("压缩成功！")};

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

void back_up_on_full_disk(LedgerReliabilityTest& test)
{
    FileSizeLimit limit(full_disk);
    test.press_in(main_menu_backup_clicked, nullptr, {}, "备份按钮");
}

void restore_on_full_disk(LedgerReliabilityTest& test)
{
    FileSizeLimit limit(full_disk);
    test.press_in(main_menu_restore_clicked, "文件框1", QStringLiteral("b.sjk"), "恢复备份按钮");
}

void import_on_full_disk(LedgerReliabilityTest& test)
{
    test.script.file_answers.push_back(test.backup);
    FileSizeLimit limit(full_disk);
    test.press_in(main_menu_import_export_ledger_clicked, nullptr, {}, "导入帐册按钮");
}

void export_over_a_file_on_full_disk(LedgerReliabilityTest& test)
{
    ASSERT_TRUE(QFile::copy(test.outside, test.outside + QStringLiteral(".keep")));
    test.script.file_answers.push_back(test.outside);
    FileSizeLimit limit(full_disk);
    test.press_in(main_menu_import_export_ledger_clicked, nullptr, {}, "导出帐册按钮");
}

void export_into_a_folder_that_is_not_there(LedgerReliabilityTest& test)
{
    test.script.file_answers.push_back(test.program_folder() + QStringLiteral("gone/x.sjk"));
    test.press_in(main_menu_import_export_ledger_clicked, nullptr, {}, "导出帐册按钮");
}

void compact_on_full_disk(LedgerReliabilityTest& test)
{
    FileSizeLimit limit(full_disk);
    test.press_in(main_menu_compact_clicked, "压缩窗口文件框", QStringLiteral("b.sjk"), "压缩按钮");
}

void kill_a_backup_copy(LedgerReliabilityTest& test)
{
    const QString target = test.in_backup(backup_file_name(QStringLiteral("fixtally.sjk")));
    EXPECT_TRUE(run_killed_half_way(full_disk, [&] {
        copy_ledger_file(test.ledger_path(), target, CopyTarget::new_file);
    }));
}

void kill_a_restore_copy(LedgerReliabilityTest& test)
{
    ledger_connection().close();
    EXPECT_TRUE(run_killed_half_way(full_disk, [&] {
        copy_ledger_file(test.backup, test.ledger_path(), CopyTarget::replace);
    }));
}

void kill_a_compaction(LedgerReliabilityTest& test)
{
    EXPECT_TRUE(run_killed_half_way(full_disk, [&] {
        compact_ledger_file(test.backup, ledger_password());
    }));
}

void restore_a_backup_that_is_no_ledger(LedgerReliabilityTest& test)
{
    QFile text(test.in_backup(QStringLiteral("note.txt.sjk")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("a note\n");
    text.close();
    test.press_in(main_menu_restore_clicked, "文件框1", QStringLiteral("note.txt.sjk"),
                  "恢复备份按钮");
    ASSERT_TRUE(QFile::remove(test.in_backup(QStringLiteral("note.txt.sjk"))));
}

void only_the_backup_folder_has_no_working_files(LedgerReliabilityTest& test)
{
    EXPECT_EQ(LedgerReliabilityTest::all_files(test.backup_folder()), QStringList{QStringLiteral("b.sjk")});
}

void connection_is_open_again(LedgerReliabilityTest&)
{
    EXPECT_TRUE(ledger_connection().is_open());
    EXPECT_EQ(LedgerReliabilityTest::listed_rows(), 30);
}

void earlier_export_file_is_kept(LedgerReliabilityTest& test)
{
    EXPECT_EQ(LedgerReliabilityTest::bytes_of(test.outside),
              LedgerReliabilityTest::bytes_of(test.outside + QStringLiteral(".keep")));
    EXPECT_EQ(LedgerReliabilityTest::rows_in(test.outside), 7);
    connection_is_open_again(test);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, LedgerReliabilityTest,
    ::testing::Values(
        InjectedFailure{"BackupCopyOnFullDisk", back_up_on_full_disk,
                        QStringLiteral("数据备份失败！"), connection_is_open_again},
        InjectedFailure{"BackupCopyKilled", kill_a_backup_copy, QString(), nullptr},
        InjectedFailure{"RestoreCopyOnFullDisk", restore_on_full_disk,
                        QStringLiteral("恢复数据失败！当前帐册未改变。"), connection_is_open_again},
        InjectedFailure{"RestoreCopyKilled", kill_a_restore_copy, QString(), nullptr},
        InjectedFailure{"RestoreOfAFileThatIsNoLedger", restore_a_backup_that_is_no_ledger,
                        QStringLiteral("所选备份文件不是有效的帐册文件，未恢复！"),
                        connection_is_open_again},
        InjectedFailure{"ImportCopyOnFullDisk", import_on_full_disk,
                        QStringLiteral("导入数据帐册失败！"), nullptr},
        InjectedFailure{"ExportOverAnEarlierFileOnFullDisk", export_over_a_file_on_full_disk,
                        QStringLiteral("导出数据帐册失败！"), earlier_export_file_is_kept},
        InjectedFailure{"ExportIntoAMissingFolder", export_into_a_folder_that_is_not_there,
                        QStringLiteral("导出数据帐册失败！"), connection_is_open_again},
        InjectedFailure{"CompactionOnFullDisk", compact_on_full_disk,
                        QStringLiteral("对不起，请先关闭数据库"),
                        only_the_backup_folder_has_no_working_files},
        InjectedFailure{"CompactionKilled", kill_a_compaction, QString(), nullptr}),
    [](const auto& info) { return std::string(info.param.case_name); });

}  // namespace
