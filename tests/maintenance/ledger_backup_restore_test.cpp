/*
 * Drives the backup, restore and data-link actions of the main menu against real ledger files,
 * then checks what they write, list and show. LedgerBackupRestoreTest opens the main window on a
 * ledger with one expense. back_up and in_restore_window open the backup or restore window through
 * run_window, act in it, and return what the window listed or whether it stayed shown. Each test
 * then checks the messages, answers and wait time recorded in script, the files in the backup
 * folder and the row counts of each ledger. A pushed IDCANCEL answer makes the next question be
 * declined.
 */
#include "core/globals.h"
#include "core/main_window_access.h"
#include "core/window_openers.h"
#include "maintenance/ledger_file_steps.h"
#include "platform/database.h"
#include "platform/message_box.h"
#include "support/ledger_files_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace fixtally;
using namespace fixtally::test;

namespace {

class LedgerBackupRestoreTest : public LedgerFilesFixture {
protected:
    void SetUp() override
    {
        // A single expense row means a count of 1 marks the open ledger. The larger counts used
        // below mark a ledger restored from a backup.
        open_main_with_expenses(1);
    }

    // Presses "备份" in a new backup window; what its file box lists afterwards.
    QStringList back_up()
    {
        QStringList listed;
        run_window(main_menu_backup_clicked, [&](QDialog* window) {
            click(window, "备份按钮");
            // The box is read inside the callback while the window still exists. After the click
            // it already lists the new backup, as FileNameMomentTest checks.
            listed = listed_files(window, "备份窗口文件框");
        });
        return listed;
    }

    // Selects `backup` in a new restore window and runs `action` there; whether the window
    // is still shown afterwards.
    bool in_restore_window(const QString& backup, const std::function<void(QDialog*)>& action)
    {
        bool visible = false;
        run_window(main_menu_restore_clicked, [&](QDialog* window) {
            EXPECT_TRUE(select_file(window, "文件框1", backup));
            action(window);
            // Read before run_window returns. False means the action closed the window, as a
            // confirmed restore does. A declined restore or a delete leaves the window shown.
            visible = window->isVisible();
        });
        return visible;
    }
};

// The moment in the names of imports, exports and backups.
struct MomentName {
    // Serves as the gtest instance name through the name generator below, and is what PrintTo
    // writes.
    const char* case_name;
    // Time of day, combined with a fixed date into script.now, which is the clock the program
    // reads.
    QTime time;
    // Expected name prefix in UTF-8. The cases show that trailing zero fields are dropped: 9:00:00
    // keeps only the hour and 0:00:00 keeps only the day. A zero between non-zero fields is kept,
    // as in 9:00:07.
    const char* text;
};

// Lets gtest print the case name instead of the struct's raw bytes when a parameter is reported.
void PrintTo(const MomentName& value, std::ostream* out)
{
    *out << value.case_name;
}


class FileNameMomentTest : public LedgerBackupRestoreTest,
                           public ::testing::WithParamInterface<MomentName> {};

TEST_P(FileNameMomentTest, NamesCarryTheDateTimeTextAndTheBackupIsWrittenUnderIt)
{
    script.now = QDateTime(QDate(2012, 4, 5), GetParam().time);
    const QString moment = QString::fromUtf8(GetParam().text);
    EXPECT_EQ(exported_ledger_name(), moment + QStringLiteral("_导出帐册.sjk"));
    EXPECT_EQ(imported_ledger_name(), moment + QStringLiteral("_导入帐册.sjk"));

    // The moment, then a fixed infix, then the open ledger's file name fixtally.sjk.
    const QString backup = moment + QStringLiteral("_备份fixtally.sjk");
    const QStringList listed = back_up();
    // The message names exactly the file written, and the box lists it.
    EXPECT_EQ(message_texts(),
              (QStringList{QStringLiteral("是否备份当前数据？"),
                           QStringLiteral("数据备份成功！备份文件名为【") + backup +
                               QStringLiteral("】")}));
    // Exactly one .sjk file is present, so the backup was written once and under this name only.
    EXPECT_EQ(sjk_files(backup_folder()), QStringList{backup});
    EXPECT_EQ(listed, QStringList{backup});
    // The copy holds the single expense created in SetUp.
    EXPECT_EQ(rows_in(in_backup(backup)), 1);
}

// Naming the instances after case_name makes failures read as, for example,
// Moments/FileNameMomentTest.…/Midnight.
INSTANTIATE_TEST_SUITE_P(
    Moments, FileNameMomentTest,
    ::testing::Values(MomentName{"FullHour", QTime(9, 0, 0), "2012年4月5日9时"},
                      MomentName{"HalfPast", QTime(9, 30, 0), "2012年4月5日9时30分"},
                      MomentName{"InnerZeroMinute", QTime(9, 0, 7), "2012年4月5日9时0分7秒"},
                      MomentName{"Midnight", QTime(0, 0, 0), "2012年4月5日"},
                      MomentName{"SecondsAfterMidnight", QTime(0, 0, 7), "2012年4月5日0时0分7秒"},
                      MomentName{"Evening", QTime(23, 59, 59), "2012年4月5日23时59分59秒"}),
    [](const auto& info) { return std::string(info.param.case_name); });

TEST_F(LedgerBackupRestoreTest, BackupAsksClosesWaitsAndReopens)
{
    // The folder does not exist before the first backup. The next test shows that opening the
    // window creates it.
    EXPECT_FALSE(QFileInfo(backup_folder()).exists());
    back_up();
    // Two messages: the question and the success note naming the file.
    ASSERT_EQ(script.shown_messages.size(), 2u);
    EXPECT_EQ(script.shown_messages[0].title, QStringLiteral("数据备份询问..."));
    EXPECT_EQ(script.shown_messages[0].flags, 0x41);
    EXPECT_EQ(script.shown_messages[1].title, QStringLiteral("提示"));
    // The cancel tests expect 0 here, so this wait occurs only after a confirmed backup.
    EXPECT_EQ(script.waited_ms, 2000);
    // The reopened connection and the shared recordset both work again on the same one-row ledger.
    EXPECT_TRUE(ledger_connection().is_open());
    EXPECT_TRUE(shared_recordset().open(QStringLiteral("SELECT * FROM 日常开支表")));
    EXPECT_EQ(shared_recordset().record_count(), 1);
}

TEST_F(LedgerBackupRestoreTest, BackupWindowMakesTheFolderAndShowsItDisabled)
{
    bool enabled = true;
    run_window(main_menu_backup_clicked, [&](QDialog* window) {
        EXPECT_EQ(window->windowTitle(), QStringLiteral("备份数据窗口..."));
        // Read inside the callback, because the window is gone once run_window returns.
        enabled = control<QListWidget>(window, "备份窗口文件框")->isEnabled();
    });
    EXPECT_TRUE(QFileInfo(backup_folder()).isDir());
    EXPECT_FALSE(enabled);
}

TEST_F(LedgerBackupRestoreTest, CancelledBackupLeavesTheConnectionOpen)
{
    // Declines the backup question. The folder still exists afterwards because the window made it
    // when it opened.
    script.message_answers.push_back(platform::IDCANCEL);
    back_up();
    EXPECT_TRUE(QFileInfo(backup_folder()).isDir());
    EXPECT_TRUE(sjk_files(backup_folder()).isEmpty());
    EXPECT_TRUE(ledger_connection().is_open());
    EXPECT_EQ(script.waited_ms, 0);
}

TEST_F(LedgerBackupRestoreTest, MissingLedgerIsReportedAndTheReopenFailsPlainly)
{
    // With the ledger file gone, the copy fails. The third message shows that the program still
    // tries to reconnect afterwards and reports that failure with its own title.
    ASSERT_TRUE(QFile::remove(ledger_path()));
    back_up();
    EXPECT_EQ(message_texts(), (QStringList{QStringLiteral("是否备份当前数据？"),
                                            QStringLiteral("提示：数据文件不存在！出错啦。"),
                                            QStringLiteral("连接数据库失败！")}));
    EXPECT_EQ(script.shown_messages[2].title, QStringLiteral("信息："));
    EXPECT_TRUE(sjk_files(backup_folder()).isEmpty());
}

TEST_F(LedgerBackupRestoreTest, RestoreAcrossLedgersPutsTheBackupUnderTheOpenName)
{
    // A backup made from ledger A (three expenses) while ledger B (one) is open.
    ASSERT_TRUE(QDir().mkpath(backup_folder()));
    // Three rows, unlike the open ledger's one, so row counts show which data ended up where.
    make_ledger_with_expenses(in_backup(QStringLiteral("A_备份A.sjk")), 3);
    EXPECT_EQ(listed_rows(), 1);

    // False: a confirmed restore closes the window.
    EXPECT_FALSE(in_restore_window(QStringLiteral("A_备份A.sjk"),
                                   [](QDialog* window) { click(window, "恢复备份按钮"); }));
    EXPECT_EQ(message_texts(), QStringList{QStringLiteral("是否恢复当前数据？")});
    EXPECT_EQ(script.shown_messages[0].title, QStringLiteral("恢复数据询问..."));
    EXPECT_EQ(rows_in(ledger_path()), 3);
    // The backup's contents are copied to the open ledger's path. The current file name is
    // unchanged and the backup file stays in place.
    EXPECT_EQ(current_ledger_file, QStringLiteral("fixtally.sjk"));
    EXPECT_EQ(rows_in(in_backup(QStringLiteral("A_备份A.sjk"))), 3);  // the backup stays
    EXPECT_EQ(script.waited_ms, 2000);
    // The main list shows 3, so a restore reloads the list, unlike the data link below.
    EXPECT_EQ(listed_rows(), 3);
    EXPECT_TRUE(shared_recordset().open(QStringLiteral("SELECT * FROM 日常开支表")));
    EXPECT_EQ(shared_recordset().record_count(), 3);
}

TEST_F(LedgerBackupRestoreTest, EnterAndDoubleClickRestoreToo)
{
    ASSERT_TRUE(QDir().mkpath(backup_folder()));
    // Two backups with different row counts, so the ledger's count tells which one was restored.
    make_ledger_with_expenses(in_backup(QStringLiteral("two.sjk")), 2);
    make_ledger_with_expenses(in_backup(QStringLiteral("four.sjk")), 4);

    QString focused;
    in_restore_window(QStringLiteral("two.sjk"), [&](QDialog* window) {
        // Return in the file box only moves focus to the restore button, which focused records.
        // The second Return, on the button, performs the restore.
        QTest::keyClick(control<QListWidget>(window, "文件框1"), Qt::Key_Return);
        // focusWidget can be null, so an empty name is recorded in that case.
        focused = window->focusWidget() ? window->focusWidget()->objectName() : QString();
        QTest::keyClick(control<QPushButton>(window, "恢复备份按钮"), Qt::Key_Return);
    });
    EXPECT_EQ(focused, QStringLiteral("恢复备份按钮"));
    EXPECT_EQ(rows_in(ledger_path()), 2);

    in_restore_window(QStringLiteral("four.sjk"), [&](QDialog* window) {
        auto* box = control<QListWidget>(window, "文件框1");
        // A double-click on the selected item restores without the button.
        emit box->itemDoubleClicked(box->currentItem());
    });
    EXPECT_EQ(rows_in(ledger_path()), 4);
    EXPECT_EQ(listed_rows(), 4);
}

TEST_F(LedgerBackupRestoreTest, RestoreWithoutSelectionOrCancelledChangesNothing)
{
    ASSERT_TRUE(QDir().mkpath(backup_folder()));
    make_ledger_with_expenses(in_backup(QStringLiteral("b.sjk")), 3);
    // No file is selected here, so pressing restore shows only the prompt and asks no question.
    run_window(main_menu_restore_clicked, [](QDialog* window) { click(window, "恢复备份按钮"); });
    EXPECT_EQ(message_texts(), QStringList{QStringLiteral("请先选择恢复备份文件！")});

    // Declining the question keeps the window shown, leaves the one-row ledger in place and
    // records no wait.
    script.message_answers.push_back(platform::IDCANCEL);
    EXPECT_TRUE(in_restore_window(QStringLiteral("b.sjk"),
                                  [](QDialog* window) { click(window, "恢复备份按钮"); }));
    EXPECT_EQ(rows_in(ledger_path()), 1);
    EXPECT_TRUE(ledger_connection().is_open());
    EXPECT_EQ(script.waited_ms, 0);
}

TEST_F(LedgerBackupRestoreTest, DeletingABackupAsksNothingAndRefreshesTheBox)
{
    ASSERT_TRUE(QDir().mkpath(backup_folder()));
    make_ledger_with_expenses(in_backup(QStringLiteral("old.sjk")), 1);
    make_ledger_with_expenses(in_backup(QStringLiteral("new.sjk")), 1);
    QStringList listed;
    EXPECT_TRUE(in_restore_window(QStringLiteral("old.sjk"), [&](QDialog* window) {
        // The first delete removes old.sjk without asking, shows only a success note and refreshes
        // the box.
        click(window, "恢复删除按钮");
        listed = listed_files(window, "文件框1");
        // After the refresh no item is current, so this press only shows the selection prompt.
        click(window, "恢复删除按钮");  // nothing selected after the refresh
    }));
    EXPECT_EQ(message_texts(), (QStringList{QStringLiteral("删除备份成功！"),
                                            QStringLiteral("请先选择删除备份文件！")}));
    EXPECT_EQ(listed, QStringList{QStringLiteral("new.sjk")});
    EXPECT_EQ(sjk_files(backup_folder()), QStringList{QStringLiteral("new.sjk")});
}

TEST_F(LedgerBackupRestoreTest, DataLinkReconnectsAndAttachesWithoutReloadingTheList)
{
    // Asks with a warning, reconnects, waits and reports, without any file being copied.
    main_menu_data_link_clicked();
    ASSERT_EQ(script.shown_messages.size(), 2u);
    EXPECT_EQ(script.shown_messages[0].text,
              QStringLiteral("【警告】当程序运行出错或显示数据出错时才尝试使用。。"));
    EXPECT_EQ(script.shown_messages[0].title, QStringLiteral("数据链接询问..."));
    EXPECT_EQ(script.shown_messages[0].flags, 0x31);
    EXPECT_EQ(script.shown_messages[1].text, QStringLiteral("链接数据成功！"));
    EXPECT_EQ(script.waited_ms, 2000);
    EXPECT_TRUE(ledger_connection().is_open());

    // A ledger replaced behind the program's back is only seen after a reload of the list.
    make_ledger_with_expenses(program_folder() + QStringLiteral("five.sjk"), 5);
    ASSERT_TRUE(QFile::remove(ledger_path()));
    ASSERT_TRUE(QFile::rename(program_folder() + QStringLiteral("five.sjk"), ledger_path()));
    main_menu_data_link_clicked();
    // The list still shows the old single row because data link never reloads it. The recordset
    // queried afterwards sees the five rows.
    EXPECT_EQ(listed_rows(), 1);
    EXPECT_TRUE(shared_recordset().open(QStringLiteral("SELECT * FROM 日常开支表")));
    EXPECT_EQ(shared_recordset().record_count(), 5);
}

TEST_F(LedgerBackupRestoreTest, DataLinkFailureAndCancel)
{
    // Declined: no wait, and the connection stays as it was.
    script.message_answers.push_back(platform::IDCANCEL);
    main_menu_data_link_clicked();
    EXPECT_EQ(script.waited_ms, 0);
    EXPECT_TRUE(ledger_connection().is_open());

    ASSERT_TRUE(QFile::remove(ledger_path()));
    // Clears earlier messages so that last() and back() refer to this attempt only.
    forget_messages();
    main_menu_data_link_clicked();
    EXPECT_EQ(message_texts().last(), QStringLiteral("链接数据库失败！"));
    EXPECT_EQ(script.shown_messages.back().title, QStringLiteral("提示..."));
    // A failed relink leaves the connection closed.
    EXPECT_FALSE(ledger_connection().is_open());
}

}  // namespace
