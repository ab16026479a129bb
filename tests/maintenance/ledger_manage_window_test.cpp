/*
 * Tests the window opened by main_menu_new_delete_ledger_clicked, which creates and deletes ledger
 * files in the date folder. The fixture helper `create` runs the window once. It fills the name
 * box by typing or pasting, presses 新建帐册创建按钮, and returns what 新建删除文件框 lists afterwards. Each test
 * can then check the messages, the files on disk and the listing together. Every test calls
 * open_main first, so fixtally.sjk is the current ledger that the create and delete cases run
 * against.
 */
#include "core/globals.h"
#include "core/window_openers.h"
#include "maintenance/ledger_file_steps.h"
#include "support/ledger_files_fixture.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>

using namespace fixtally;
using namespace fixtally::test;

namespace {

class LedgerManageWindowTest : public LedgerFilesFixture {
protected:
    // Types `name`, presses "创建" and gives what the file box lists afterwards.
    // A control character cannot be typed: `pasted` puts the name in as a paste would.
    QStringList create(const QString& name, bool pasted = false)
    {
        // Filled inside the callback and returned after run_window comes back; it stays empty if
        // the callback never reaches the listing.
        QStringList listed;
        run_window(main_menu_new_delete_ledger_clicked, [&](QDialog* window) {
            // insert puts the whole string in at the cursor without key events, so a tab or DEL
            // reaches the edit's text.
            if (pasted)
                control<QLineEdit>(window, "新建账册名编辑框")->insert(name);
            else
                type_text(window, "新建账册名编辑框", name);
            click(window, "新建帐册创建按钮");
            // Read after the click, so the result shows the box as refreshed by the creation and
            // not as it was when the window opened.
            listed = listed_files(window, "新建删除文件框");
        });
        return listed;
    }
};

// `typed` goes into the name box and `file` is the name expected on disk and in the list;
// `case_name` only labels the gtest case.
struct CreatedName {
    const char* case_name;
    const char* typed;
    const char* file;
};

// Lets gtest print the case name instead of the raw bytes of the struct in test names and failure
// output.
void PrintTo(const CreatedName& value, std::ostream* out)
{
    *out << value.case_name;
}

class NewLedgerNameTest : public LedgerManageWindowTest,
                          public ::testing::WithParamInterface<CreatedName> {};

// Each case expects exactly one success message, a ledger file with zero rows in the date folder,
// the name in the list, and no change of the current ledger.
TEST_P(NewLedgerNameTest, TypedNameGetsSjkAppendedAndAnEmptyLedger)
{
    open_main();
    const QString file = QString::fromUtf8(GetParam().file);
    const QStringList listed = create(QString::fromUtf8(GetParam().typed));

    EXPECT_EQ(message_texts(), QStringList{QStringLiteral("账册创建成功！")});
    // Index 0 is safe here only because the line above already required exactly one message.
    EXPECT_EQ(script.shown_messages[0].title, QStringLiteral("提示..."));
    EXPECT_EQ(script.shown_messages[0].flags, 0x40);
    EXPECT_TRUE(is_ledger_file(in_date(file)));
    EXPECT_EQ(rows_in(in_date(file)), 0);
    EXPECT_TRUE(listed.contains(file)) << listed.join(u',').toStdString();
    // The new ledger is not opened.
    EXPECT_EQ(current_ledger_file, QStringLiteral("fixtally.sjk"));
}

// Traces: "2010年帐册" gains ".sjk"; "测试.sjk" already ends in the suffix and is kept; "A.SJK" shows
// the suffix check ignores case and keeps the typed case; "2010." becomes "2010..sjk" because a
// trailing dot is not stripped; the blank inside "店 2012" survives.
INSTANTIATE_TEST_SUITE_P(
    Names, NewLedgerNameTest,
    ::testing::Values(CreatedName{"YearLedger", "2010年帐册", "2010年帐册.sjk"},
                      CreatedName{"SuffixTypedIsNotDoubled", "测试.sjk", "测试.sjk"},
                      CreatedName{"UpperCaseSuffixIsKept", "A.SJK", "A.SJK"},
                      CreatedName{"InnerDotsAreFine", "2010.", "2010..sjk"},
                      CreatedName{"DotsInTheMiddle", "a..b", "a..b.sjk"},
                      CreatedName{"InnerBlanksKept", "店 2012", "店 2012.sjk"}),
    [](const auto& info) { return std::string(info.param.case_name); });

// "fixtally" maps onto the open ledger's file; the row inserted first proves the file was not
// recreated, since its count stays 1.
TEST_F(LedgerManageWindowTest, ExistingNameIsReportedAndTheFileKept)
{
    open_main();
    ASSERT_TRUE(insert_row(QStringLiteral("日常开支表"),
                           {{QStringLiteral("开支项目"), QStringLiteral("房租")}}));
    create(QStringLiteral("fixtally"));
    EXPECT_EQ(message_texts(), QStringList{QStringLiteral("已存在此账册！")});
    EXPECT_EQ(rows_in(ledger_path()), 1);

    // Clears the recorded texts so the next expectation sees only the two creations, success
    // followed by the duplicate report.
    forget_messages();
    create(QStringLiteral("2010年帐册"));
    create(QStringLiteral("2010年帐册"));
    EXPECT_EQ(message_texts(),
              (QStringList{QStringLiteral("账册创建成功！"), QStringLiteral("已存在此账册！")}));
}

TEST_F(LedgerManageWindowTest, EmptyNameAsksForOne)
{
    open_main();
    // An empty name only asks for one; the date folder still holds just the open ledger.
    create(QString());
    EXPECT_EQ(message_texts(), QStringList{QStringLiteral("请输入帐册名！")});
    EXPECT_EQ(sjk_files(date_folder()), QStringList{QStringLiteral("fixtally.sjk")});
}

// A typed name is a bare file name: nothing is written outside the ledger folder or hidden.
TEST_F(LedgerManageWindowTest, NamesLeavingTheLedgerFolderAreRefused)
{
    open_main();
    // Each name breaks one rule: a path separator of either kind, a leading dot (which covers ".",
    // "..", ".sjk" and ".hidden"), or a control character (tab, DEL).
    const QStringList refused = {
        QStringLiteral("../outside"), QStringLiteral("sub/ledger"), QStringLiteral("sub\\ledger"),
        QStringLiteral(".hidden"),    QStringLiteral(".."),         QStringLiteral("."),
        QStringLiteral(".sjk"),       QStringLiteral("tab\tname"),  QStringLiteral("del\x7f")};
    for (const QString& name : refused) {
        forget_messages();
        // Control characters cannot be typed: they are pasted.
        create(name, name.contains(u'\t') || name.contains(QChar(0x7f)));
        EXPECT_EQ(message_texts(),
                  QStringList{QStringLiteral("帐册名不能含有 / \\ 或控制字符，也不能以 . 开头！")})
            << name.toStdString();
    }
    // After every refusal the folder still lists only the open ledger, and no outside.sjk appeared
    // in the program folder.
    EXPECT_EQ(all_files(date_folder()), QStringList{QStringLiteral("fixtally.sjk")});
    EXPECT_FALSE(QFile::exists(program_folder() + QStringLiteral("outside.sjk")));
}

// Selecting the current ledger and pressing 新建帐册创建按钮1 gives the in-use message and leaves the file
// on disk.
TEST_F(LedgerManageWindowTest, OpenLedgerCannotBeDeleted)
{
    open_main();
    run_window(main_menu_new_delete_ledger_clicked, [&](QDialog* window) {
        ASSERT_TRUE(select_file(window, "新建删除文件框", QStringLiteral("fixtally.sjk")));
        click(window, "新建帐册创建按钮1");
    });
    EXPECT_EQ(message_texts(), QStringList{QStringLiteral("此帐册文件使用中，无法删除...！")});
    EXPECT_TRUE(QFile::exists(ledger_path()));
}

TEST_F(LedgerManageWindowTest, OtherLedgerIsDeletedAtOnceAndTheListRefreshed)
{
    open_main();
    // A second ledger gives the delete a file that is not in use.
    make_ledger_with_expenses(in_date(QStringLiteral("2011年帐册.sjk")), 2);
    QStringList before;
    QStringList after;
    run_window(main_menu_new_delete_ledger_clicked, [&](QDialog* window) {
        before = listed_files(window, "新建删除文件框");
        ASSERT_TRUE(select_file(window, "新建删除文件框", QStringLiteral("2011年帐册.sjk")));
        click(window, "新建帐册创建按钮1");
        after = listed_files(window, "新建删除文件框");
    });
    EXPECT_EQ(message_texts(), QStringList{QStringLiteral("删除帐册成功！")});
    // The list before and after the press, read in the same window run, shows the deleted name
    // gone without reopening the window.
    EXPECT_EQ(before,
              (QStringList{QStringLiteral("2011年帐册.sjk"), QStringLiteral("fixtally.sjk")}));
    EXPECT_EQ(after, QStringList{QStringLiteral("fixtally.sjk")});
    EXPECT_FALSE(QFile::exists(in_date(QStringLiteral("2011年帐册.sjk"))));
}

TEST_F(LedgerManageWindowTest, DeleteWithoutSelectionAndFailedDeleteAreReported)
{
    open_main();
    make_ledger_with_expenses(in_date(QStringLiteral("gone.sjk")), 0);
    run_window(main_menu_new_delete_ledger_clicked, [&](QDialog* window) {
        // First press with nothing selected; then the selected file is removed from disk so that
        // the second press fails, giving the two messages in this order.
        click(window, "新建帐册创建按钮1");
        ASSERT_TRUE(select_file(window, "新建删除文件框", QStringLiteral("gone.sjk")));
        ASSERT_TRUE(QFile::remove(in_date(QStringLiteral("gone.sjk"))));  // gone meanwhile
        click(window, "新建帐册创建按钮1");
    });
    EXPECT_EQ(message_texts(),
              (QStringList{QStringLiteral("请先选择帐册名！"), QStringLiteral("删除帐册失败！")}));
}

TEST_F(LedgerManageWindowTest, CancelClosesTheWindow)
{
    open_main();
    // Starts true so the check fails if the callback never runs.
    bool visible_after = true;
    run_window(main_menu_new_delete_ledger_clicked, [&](QDialog* window) {
        EXPECT_EQ(window->windowTitle(), QStringLiteral("【新建删除帐册】窗口..."));
        click(window, "新建帐册取消按钮");
        visible_after = window->isVisible();
    });
    EXPECT_FALSE(visible_after);
    // Cancel closes the window without showing any message.
    EXPECT_TRUE(script.shown_messages.empty());
}

}  // namespace
