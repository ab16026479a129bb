/*
 * Tests LedgerOpenWindow, which main_menu_open_ledger_clicked opens in open mode and
 * main_menu_import_export_ledger_clicked in import/export mode. The fixture opens the main window
 * with one expense and puts a second ledger with three into the date folder, so a row count tells
 * which ledger is connected. Tests drive the window through run_window and read back the messages,
 * the FileName setting, current_ledger_file, the connection and script.waited_ms. waited_ms stays
 * 0 when no operation got past its question. Import and export take their path from
 * script.file_answers and must have it queued before the button is pressed; an IDCANCEL queued in
 * message_answers refuses the next question.
 */
#include "core/globals.h"
#include "core/ledger_schema.h"
#include "core/main_window_access.h"
#include "core/settings.h"
#include "core/window_openers.h"
#include "maintenance/ledger_file_steps.h"
#include "platform/database.h"
#include "platform/message_box.h"
#include "support/ledger_files_fixture.h"

#include <QFile>
#include <QListWidget>
#include <QPushButton>

using namespace fixtally;
using namespace fixtally::test;

namespace {

class LedgerOpenWindowTest : public LedgerFilesFixture {
protected:
    void SetUp() override
    {
        // The open ledger lists one expense of March 2012, the other ledger three.
        open_main_with_expenses(1);
        make_ledger_with_expenses(in_date(QStringLiteral("2011年帐册.sjk")), 3);
    }

    // Opens the window in open mode, selects `file`, presses "打开"; whether it still shows.
    bool visible_after_open(const QString& file)
    {
        // Starts true and is overwritten inside the callback, after the press.
        bool visible = true;
        run_window(main_menu_open_ledger_clicked, [&](QDialog* window) {
            EXPECT_TRUE(select_file(window, "打开帐册文件框", file));
            click(window, "打开帐册按钮");
            visible = window->isVisible();
        });
        return visible;
    }
};

TEST_F(LedgerOpenWindowTest, ModeDecidesCaptionButtonsAndFileBox)
{
    // Filled inside the callback, because the controls are only reached there.
    struct Seen {
        QString title;
        bool open_shown, import_shown, export_shown, box_enabled;
        QStringList files;
    };
    // Runs one opener and records the caption, the buttons' visibility, the file box state and its
    // listing.
    const auto look = [&](void (*opener)()) {
        Seen seen;
        run_window(opener, [&](QDialog* window) {
            seen = {window->windowTitle(),
                    control<QPushButton>(window, "打开帐册按钮")->isVisible(),
                    control<QPushButton>(window, "导入帐册按钮")->isVisible(),
                    control<QPushButton>(window, "导出帐册按钮")->isVisible(),
                    control<QListWidget>(window, "打开帐册文件框")->isEnabled(),
                    listed_files(window, "打开帐册文件框")};
        });
        return seen;
    };
    const Seen open_mode = look(main_menu_open_ledger_clicked);
    // The opener leaves its mode in record_window_mode.
    EXPECT_EQ(record_window_mode, QStringLiteral("打开"));
    EXPECT_EQ(open_mode.title, QStringLiteral("打开帐册窗口..."));
    EXPECT_TRUE(open_mode.open_shown);
    EXPECT_FALSE(open_mode.import_shown || open_mode.export_shown);
    EXPECT_TRUE(open_mode.box_enabled);
    EXPECT_EQ(open_mode.files,
              (QStringList{QStringLiteral("2011年帐册.sjk"), QStringLiteral("fixtally.sjk")}));

    const Seen import_mode = look(main_menu_import_export_ledger_clicked);
    EXPECT_EQ(record_window_mode, QStringLiteral("导入"));
    EXPECT_EQ(import_mode.title, QStringLiteral("导入/导出帐册窗口..."));
    EXPECT_FALSE(import_mode.open_shown);
    EXPECT_TRUE(import_mode.import_shown && import_mode.export_shown);
    // The import-mode listing is captured but not checked; only the disabled box is.
    EXPECT_FALSE(import_mode.box_enabled);
}

TEST_F(LedgerOpenWindowTest, OpeningAnotherLedgerSwitchesTheListAndTheSetting)
{
    EXPECT_EQ(listed_rows(), 1);
    // A successful open closes the window.
    EXPECT_FALSE(visible_after_open(QStringLiteral("2011年帐册.sjk")));

    EXPECT_EQ(message_texts(), (QStringList{QStringLiteral("是否打开【2011年帐册.sjk】帐册数据？"),
                                            QStringLiteral("数据打开成功！")}));
    EXPECT_EQ(script.shown_messages[0].title, QStringLiteral("打开帐册询问..."));
    EXPECT_EQ(script.shown_messages[0].flags, 0x41);
    // The setting and current_ledger_file switch together, and the main list is reloaded from the
    // new ledger.
    EXPECT_EQ(read_setting(QStringLiteral("FileName")), QStringLiteral("2011年帐册.sjk"));
    EXPECT_EQ(current_ledger_file, QStringLiteral("2011年帐册.sjk"));
    EXPECT_EQ(script.waited_ms, 3000);
    EXPECT_EQ(listed_rows(), 3);
    // The shared recordset reads the newly opened ledger.
    EXPECT_TRUE(shared_recordset().open(QStringLiteral("SELECT * FROM 日常开支表")));
    EXPECT_EQ(shared_recordset().record_count(), 3);
}

TEST_F(LedgerOpenWindowTest, FileThatIsNoLedgerFailsAndIsNamedForTheNextStart)
{
    // A plain text file with the ledger suffix.
    QFile text(in_date(QStringLiteral("notes.sjk")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a ledger\n");
    text.close();

    EXPECT_TRUE(visible_after_open(QStringLiteral("notes.sjk")));
    EXPECT_EQ(message_texts().last(), QStringLiteral("链接数据库失败！"));
    // The setting already names the failed file, while the connection stays closed and the list
    // keeps its old single row.
    EXPECT_EQ(read_setting(QStringLiteral("FileName")), QStringLiteral("notes.sjk"));
    EXPECT_FALSE(ledger_connection().is_open());
    EXPECT_EQ(listed_rows(), 1);  // the list is not reloaded
}

TEST_F(LedgerOpenWindowTest, NoSelectionAndCancelledQuestionChangeNothing)
{
    run_window(main_menu_open_ledger_clicked,
               [&](QDialog* window) { click(window, "打开帐册按钮"); });
    // Pressing with nothing selected only asks for a selection.
    EXPECT_EQ(message_texts(), QStringList{QStringLiteral("请先选择帐册文件！")});

    // Answers the coming question with cancel, so setting, current file and connection stay as
    // they were.
    script.message_answers.push_back(platform::IDCANCEL);
    EXPECT_TRUE(visible_after_open(QStringLiteral("2011年帐册.sjk")));
    EXPECT_EQ(read_setting(QStringLiteral("FileName")), QStringLiteral("fixtally.sjk"));
    EXPECT_EQ(current_ledger_file, QStringLiteral("fixtally.sjk"));
    EXPECT_TRUE(ledger_connection().is_open());
    // Zero means the connection was never released.
    EXPECT_EQ(script.waited_ms, 0);
}

TEST_F(LedgerOpenWindowTest, ImportCopiesACheckedLedgerUnderTheImportName)
{
    const QString outside = program_folder() + QStringLiteral("elsewhere.sjk");
    make_ledger_with_expenses(outside, 2);
    // The import file name is built from script.now, so fixing the clock fixes the name checked
    // below.
    script.now = QDateTime(QDate(2012, 4, 5), QTime(9, 0, 7));
    script.file_answers.push_back(outside);
    QStringList listed;
    bool visible = false;
    run_window(main_menu_import_export_ledger_clicked, [&](QDialog* window) {
        click(window, "导入帐册按钮");
        listed = listed_files(window, "打开帐册文件框");
        visible = window->isVisible();
    });
    const QString imported = QStringLiteral("2012年4月5日9时0分7秒_导入帐册.sjk");
    EXPECT_EQ(message_texts(), (QStringList{QStringLiteral("是否导入当前帐册？"),
                                            QStringLiteral("导入数据帐册成功，【选择打开帐册菜单】！")}));
    EXPECT_EQ(script.shown_messages[0].title, QStringLiteral("导入帐册询问..."));
    EXPECT_EQ(rows_in(in_date(imported)), 2);
    EXPECT_TRUE(listed.contains(imported));
    // Import leaves the window open, unlike open and export.
    EXPECT_TRUE(visible);
    // The connection is not touched and the import is not opened.
    EXPECT_EQ(script.waited_ms, 0);
    EXPECT_EQ(current_ledger_file, QStringLiteral("fixtally.sjk"));
}

TEST_F(LedgerOpenWindowTest, ImportRefusesAFileThatIsNoLedger)
{
    // One real ledger made with another password and one plain text file; both are refused and the
    // date folder keeps its two ledgers.
    const QString wrong_key = program_folder() + QStringLiteral("other-key.sjk");
    ASSERT_EQ(create_empty_ledger(wrong_key, QStringLiteral("another password")), platform::WriteOutcome::done);
    const QString text = program_folder() + QStringLiteral("text.sjk");
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("hello");
    file.close();
    for (const QString& chosen : {wrong_key, text}) {
        forget_messages();
        script.file_answers.push_back(chosen);
        run_window(main_menu_import_export_ledger_clicked,
                   [&](QDialog* window) { click(window, "导入帐册按钮"); });
        EXPECT_EQ(message_texts().last(), QStringLiteral("所选文件不是有效的帐册文件，未导入！"));
    }
    EXPECT_EQ(sjk_files(date_folder()),
              (QStringList{QStringLiteral("2011年帐册.sjk"), QStringLiteral("fixtally.sjk")}));
}

TEST_F(LedgerOpenWindowTest, ExportCopiesTheOpenLedgerAndReopensIt)
{
    const QString target = program_folder() + QStringLiteral("exported.sjk");
    script.file_answers.push_back(target);
    bool visible = true;
    run_window(main_menu_import_export_ledger_clicked, [&](QDialog* window) {
        click(window, "导出帐册按钮");
        visible = window->isVisible();
    });
    EXPECT_EQ(message_texts(), (QStringList{QStringLiteral("是否导出当前帐册？"),
                                            QStringLiteral("导出数据帐册成功！")}));
    EXPECT_EQ(script.shown_messages[0].title, QStringLiteral("导出帐册询问..."));
    EXPECT_EQ(rows_in(target), 1);
    // The export waits on the connection, unlike a cancelled run, and closes the window.
    EXPECT_EQ(script.waited_ms, 2500 + 1000);
    EXPECT_FALSE(visible);
    EXPECT_TRUE(ledger_connection().is_open());
    // The recordset keeps working on the reopened connection without a new attach.
    EXPECT_TRUE(shared_recordset().open(QStringLiteral("SELECT * FROM 日常开支表")));
    EXPECT_EQ(shared_recordset().record_count(), 1);
}

TEST_F(LedgerOpenWindowTest, CancelledDialogOrQuestionLeavesTheConnectionOpen)
{
    run_window(main_menu_import_export_ledger_clicked, [&](QDialog* window) {
        // With no answer queued the file dialog counts as cancelled and no question is asked; the
        // second press gets a path, but its question is refused, so no file is written.
        click(window, "导出帐册按钮");  // the dialog is cancelled
        script.file_answers.push_back(program_folder() + QStringLiteral("x.sjk"));
        script.message_answers.push_back(platform::IDCANCEL);
        click(window, "导出帐册按钮");
    });
    EXPECT_EQ(message_texts(), QStringList{QStringLiteral("是否导出当前帐册？")});
    EXPECT_FALSE(QFile::exists(program_folder() + QStringLiteral("x.sjk")));
    EXPECT_TRUE(ledger_connection().is_open());
    EXPECT_EQ(script.waited_ms, 0);
}

TEST_F(LedgerOpenWindowTest, ExportOfAVanishedLedgerFailsAndSaysSoInAPlainBox)
{
    // The open ledger is removed before the export, which fails with three messages.
    ASSERT_TRUE(QFile::remove(ledger_path()));
    const QString target = program_folder() + QStringLiteral("exported.sjk");
    script.file_answers.push_back(target);
    bool visible = false;
    run_window(main_menu_import_export_ledger_clicked, [&](QDialog* window) {
        click(window, "导出帐册按钮");
        visible = window->isVisible();
    });
    EXPECT_EQ(message_texts(), (QStringList{QStringLiteral("是否导出当前帐册？"),
                                            QStringLiteral("导出数据帐册失败！"),
                                            QStringLiteral("连接数据库失败！")}));
    ASSERT_EQ(script.shown_messages.size(), 3u);
    // The last message comes with its own title and zero flags, and the window stays open.
    EXPECT_EQ(script.shown_messages[2].title, QStringLiteral("信息："));
    EXPECT_EQ(script.shown_messages[2].flags, 0);
    EXPECT_TRUE(visible);
    EXPECT_FALSE(QFile::exists(target));
}

}  // namespace
