/*
 * Covers ledger names that contain dots. A table of names states which ones is_bare_file_name
 * accepts: inner and trailing dots pass, while separators, control characters and a leading dot
 * fail. DoubleDotLedgerTest then opens a ledger really named "2010..sjk" and runs the data link,
 * backup, export, restore and open on it in one test. Each step checks its messages and row
 * counts. The backup and the export must have no group or other permission bits. The steps share
 * one connection and depend on order: the restore reads the backup made earlier.
 */
#include "core/globals.h"
#include "core/main_window_access.h"
#include "core/window_openers.h"
#include "maintenance/ledger_file_steps.h"
#include "platform/database.h"
#include "support/ledger_files_fixture.h"

#include <sys/stat.h>
#include <QDir>
#include <QFile>

using namespace fixtally;
using namespace fixtally::test;

namespace {

// `bare` is the result expected from is_bare_file_name for `name`.
struct NameCase {
    const char* case_name;
    QString name;
    bool bare;
};

void PrintTo(const NameCase& value, std::ostream* out)
{
    *out << value.case_name;
}

class BareFileNameTest : public ::testing::TestWithParam<NameCase> {};

// Refused is only what leaves the folder or hides the file; dots inside a name are fine.
TEST_P(BareFileNameTest, RefusesOnlyWhatLeavesTheFolderOrHidesTheFile)
{
    EXPECT_EQ(is_bare_file_name(GetParam().name), GetParam().bare);
}

// "a.sjk.." passes because only a leading dot counts; "." and ".." fail under that same rule, and
// "../a.sjk" fails for its slash as well.
INSTANTIATE_TEST_SUITE_P(
    Names, BareFileNameTest,
    ::testing::Values(NameCase{"DoubleDotBeforeTheSuffix", QStringLiteral("2010..sjk"), true},
                      NameCase{"DoubleDotInside", QStringLiteral("a..b.sjk"), true},
                      NameCase{"TrailingDots", QStringLiteral("a.sjk.."), true},
                      NameCase{"Chinese", QStringLiteral("2010年帐册.sjk"), true},
                      NameCase{"Empty", QString(), false},
                      NameCase{"Dot", QStringLiteral("."), false},
                      NameCase{"DotDot", QStringLiteral(".."), false},
                      NameCase{"Hidden", QStringLiteral(".a.sjk"), false},
                      NameCase{"Slash", QStringLiteral("../a.sjk"), false},
                      NameCase{"SlashInside", QStringLiteral("a/b.sjk"), false},
                      NameCase{"Backslash", QStringLiteral("a\\b.sjk"), false},
                      NameCase{"Newline", QStringLiteral("a\nb.sjk"), false},
                      NameCase{"Delete", QStringLiteral("a\x7f.sjk"), false}),
    [](const auto& info) { return std::string(info.param.case_name); });

// The permission bits a file gives to anyone but its owner.
unsigned shared_bits(const QString& path)
{
    // Zeroed first; if stat fails, the EXPECT below reports it and the mask reads zeroed bits.
    struct stat file {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &file), 0);
    // 077 keeps the group and other bits: mode 0600 gives 0, mode 0644 gives 044.
    return file.st_mode & 077;
}

class DoubleDotLedgerTest : public LedgerFilesFixture {
protected:
    void SetUp() override
    {
        // The row is inserted before the window opens, so the main list starts with one row.
        prepare({.ledger_file = QStringLiteral("2010..sjk")});
        ASSERT_TRUE(insert_row(QStringLiteral("日常开支表"),
                               {{QStringLiteral("开支日期"), QStringLiteral("2012-03-02")}}));
        ASSERT_NE(open_window(), nullptr);
        ASSERT_TRUE(ledger_connection().is_open());
        // Clears what opening produced, so each step's value(1) is its own second message.
        forget_messages();
    }
};

// A ledger the shop already has under such a name goes through every file operation.
TEST_F(DoubleDotLedgerTest, EveryFileOperationWorksOnIt)
{
    main_menu_data_link_clicked();
    // QList::value gives an empty string when there are fewer messages, so a missing reply fails
    // the comparison instead of reading out of range.
    EXPECT_EQ(message_texts().value(1), QStringLiteral("链接数据成功！"));

    forget_messages();
    // The backup name is built from the fixture's clock followed by the ledger name, with the
    // double dot kept.
    const QString backup = QStringLiteral("2012年3月15日10时_备份2010..sjk");
    run_window(main_menu_backup_clicked, [](QDialog* window) { click(window, "备份按钮"); });
    EXPECT_EQ(message_texts().value(1),
              QStringLiteral("数据备份成功！备份文件名为【") + backup + QStringLiteral("】"));
    EXPECT_EQ(rows_in(in_backup(backup)), 1);
    EXPECT_EQ(shared_bits(in_backup(backup)), 0u);  // ledgers stay the owner's alone

    forget_messages();
    const QString exported = program_folder() + QStringLiteral("导出..sjk");
    script.file_answers.push_back(exported);
    run_window(main_menu_import_export_ledger_clicked,
               [](QDialog* window) { click(window, "导出帐册按钮"); });
    EXPECT_EQ(message_texts().value(1), QStringLiteral("导出数据帐册成功！"));
    EXPECT_EQ(rows_in(exported), 1);
    EXPECT_EQ(shared_bits(exported), 0u);
    EXPECT_TRUE(ledger_connection().is_open());

    // A restore of the backup after a change brings the backup's row count back.
    ASSERT_TRUE(ledger_connection().execute(QStringLiteral("DELETE FROM 日常开支表")));
    forget_messages();
    run_window(main_menu_restore_clicked, [&](QDialog* window) {
        EXPECT_TRUE(select_file(window, "文件框1", backup));
        click(window, "恢复备份按钮");
    });
    // Only the question is recorded, with no further message after it.
    EXPECT_EQ(message_texts(), QStringList{QStringLiteral("是否恢复当前数据？")});
    EXPECT_EQ(rows_in(in_date(QStringLiteral("2010..sjk"))), 1);
    EXPECT_EQ(listed_rows(), 1);

    // And another such ledger opens.
    make_ledger_with_expenses(in_date(QStringLiteral("2011..sjk")), 3);
    forget_messages();
    run_window(main_menu_open_ledger_clicked, [](QDialog* window) {
        EXPECT_TRUE(select_file(window, "打开帐册文件框", QStringLiteral("2011..sjk")));
        click(window, "打开帐册按钮");
    });
    EXPECT_EQ(message_texts().value(1), QStringLiteral("数据打开成功！"));
    EXPECT_EQ(current_ledger_file, QStringLiteral("2011..sjk"));
    EXPECT_TRUE(ledger_connection().is_open());
}

}  // namespace
