/*
 * Exercises the compaction, data-reset and data-upgrade windows of the maintenance menu on ledger
 * files. CompactionWindowTest compacts files chosen in the backup folder. DataResetWindowTest
 * ticks check boxes and confirms. DataUpgradeWindowTest picks an upgrade radio button, presses
 * upgrade, and reads column names through columns_of. The parameterized DataUpgradeFailureTest
 * builds a ledger in each way that makes an upgrade fail, optionally under a FileSizeLimit, and
 * requires both upgrade steps to report failure and leave the file's bytes unchanged.
 */
#include "core/ledger_schema.h"
#include "core/main_window_access.h"
#include "core/settings.h"
#include "core/window_openers.h"
#include "maintenance/ledger_compaction.h"
#include "maintenance/ledger_file_steps.h"
#include "platform/database.h"
#include "platform/message_box.h"
#include "support/ledger_files_fixture.h"
#include "support/ledger_fixture.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRadioButton>
#include <functional>
#include <optional>

using namespace fixtally;
using namespace fixtally::test;

namespace {

class CompactionWindowTest : public LedgerFilesFixture {
protected:
    void SetUp() override
    {
        open_main();
        // The compaction window does not create this folder, as
        // WindowListsTheBackupFolderWithoutMakingIt shows, so tests that need it rely on this
        // step.
        ASSERT_TRUE(QDir().mkpath(backup_folder()));
    }

    void compact(const QString& file)
    {
        run_window(main_menu_compact_clicked, [&](QDialog* window) {
            // An empty name skips selection, which is how NoSelectionAsksForAFile reaches the
            // prompt.
            if (!file.isEmpty()) {
                EXPECT_TRUE(select_file(window, "压缩窗口文件框", file));
            }
            click(window, "压缩按钮");
        });
    }
};

TEST_F(CompactionWindowTest, CompactedBackupKeepsEveryRowAndShrinks)
{
    // 400 rows fill enough pages that deleting most of them leaves free pages for compaction to
    // reclaim.
    const QString backup = make_ledger_with_expenses(in_backup(QStringLiteral("big.sjk")), 400);
    {
        // Free pages to reclaim: most rows go again.
        platform::Connection connection;
        // This connection is scoped to the braces, so it is closed before the size is read and
        // before compaction opens the file.
        ASSERT_TRUE(connection.open(backup, ledger_password()));
        ASSERT_TRUE(connection.execute(QStringLiteral("DELETE FROM 日常开支表 WHERE 序号 > 10")));
    }
    // The size after the deletion; the compacted file must come out smaller than this.
    const qint64 before = QFileInfo(backup).size();
    compact(QStringLiteral("big.sjk"));
    ASSERT_EQ(message_texts(), QStringList{QStringLiteral("压缩成功！")});
    EXPECT_EQ(script.shown_messages[0].title, QStringLiteral("信息："));
    EXPECT_EQ(script.shown_messages[0].flags, 0x40);
    // The count equals what the delete kept, so compaction lost no row.
    EXPECT_EQ(rows_in(backup), 10);
    EXPECT_TRUE(is_ledger_file(backup));
    EXPECT_LT(QFileInfo(backup).size(), before);
    // No leftover or temporary file remains beside the compacted one.
    EXPECT_EQ(all_files(backup_folder()), QStringList{QStringLiteral("big.sjk")});
    // The open ledger and its connection are not touched.
    EXPECT_TRUE(ledger_connection().is_open());
    // Compaction works on a backup rather than the open ledger, so there is no close, wait or
    // reopen.
    EXPECT_EQ(script.waited_ms, 0);
}

TEST_F(CompactionWindowTest, NoSelectionAsksForAFile)
{
    compact(QString());
    EXPECT_EQ(message_texts(), QStringList{QStringLiteral("请选择数据文件。")});
    EXPECT_EQ(script.shown_messages[0].title, QStringLiteral("提示..."));
}

TEST_F(CompactionWindowTest, TextFileOrOtherPasswordIsAFormatErrorAndStaysUntouched)
{
    QFile text(in_backup(QStringLiteral("x.sjk")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("this is a text file, not a ledger\n");
    text.close();
    // A valid ledger under a different password is treated the same as a text file.
    ASSERT_EQ(create_empty_ledger(in_backup(QStringLiteral("other.sjk")),
                                    QStringLiteral("another password")), platform::WriteOutcome::done);
    for (const QString& name : {QStringLiteral("x.sjk"), QStringLiteral("other.sjk")}) {
        // Taken before each attempt to show that a rejected compaction wrote nothing.
        const QByteArray before = bytes_of(in_backup(name));
        // Clears the messages on each pass, so each file's messages are checked on their own.
        forget_messages();
        compact(name);
        EXPECT_EQ(message_texts(), QStringList{QStringLiteral("对不起，您所选定文件格式错误")});
        EXPECT_EQ(bytes_of(in_backup(name)), before) << name.toStdString();
    }
    EXPECT_EQ(all_files(backup_folder()),
              (QStringList{QStringLiteral("other.sjk"), QStringLiteral("x.sjk")}));
}

TEST_F(CompactionWindowTest, MissingFileIsAFormatErrorAndCreatesNothing)
{
    const QString missing = in_backup(QStringLiteral("missing.sjk"));
    // Called directly because the window lists only existing files. It returns the format error
    // and creates no file.
    EXPECT_EQ(compact_ledger_file(missing, ledger_password()), compaction_format_error);
    EXPECT_TRUE(all_files(backup_folder()).isEmpty());
}

TEST_F(CompactionWindowTest, WindowListsTheBackupFolderWithoutMakingIt)
{
    ASSERT_TRUE(QDir(backup_folder()).removeRecursively());
    // Starts non-empty, so the isEmpty check below proves the callback ran and read an empty box.
    QStringList listed = {QStringLiteral("?")};
    run_window(main_menu_compact_clicked, [&](QDialog* window) {
        EXPECT_EQ(window->windowTitle(), QStringLiteral("数据压缩/修复窗口【压缩备份数据】..."));
        listed = listed_files(window, "压缩窗口文件框");
    });
    EXPECT_TRUE(listed.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(backup_folder()));
}

class DataResetWindowTest : public LedgerFilesFixture {
protected:
    void SetUp() override
    {
        // Rows are inserted before open_window, so the main list starts with the two expenses.
        prepare();
        for (const char* item : {"房租", "水电"})
            ASSERT_TRUE(insert_row(QStringLiteral("日常开支表"),
                                   {{QStringLiteral("开支日期"), QStringLiteral("2012-03-02")},
                                    {QStringLiteral("开支项目"), QString::fromUtf8(item)}}));
        ASSERT_TRUE(insert_row(QStringLiteral("员工分类表"),
                               {{QStringLiteral("员工分类"), QStringLiteral("技师")}}));
        ASSERT_TRUE(insert_row(QStringLiteral("维修项目表"),
                               {{QStringLiteral("维修项目"), QStringLiteral("换屏")}}));
        ASSERT_NE(open_window(), nullptr);
        // Drops the messages shown while opening, so each test sees only the reset's messages.
        forget_messages();
    }

    bool reset(const std::vector<const char*>& ticked)
    {
        bool visible = false;
        run_window(main_menu_reset_clicked, [&](QDialog* window) {
            // Each click toggles one named box.
            for (const char* box : ticked) control<QCheckBox>(window, box)->click();
            click(window, "数据重置确定按钮");
            visible = window->isVisible();
        });
        return visible;
    }
};

TEST_F(DataResetWindowTest, NothingTickedOnlyReportsSuccessAndCloses)
{
    // Even with nothing ticked, success is reported, the window closes and both expenses remain.
    EXPECT_FALSE(reset({}));
    EXPECT_EQ(message_texts(), QStringList{QStringLiteral("【所选数据重置成功】")});
    EXPECT_EQ(rows_in(ledger_path()), 2);
}

TEST_F(DataResetWindowTest, TickedTablesAreEmptiedAndReportedLineByLine)
{
    EXPECT_FALSE(reset({"员工分类选择框", "日常开支选择框"}));
    EXPECT_EQ(
        message_texts(),
        QStringList{QStringLiteral("日常开支已重置\r\n员工分类已重置\r\n【所选数据重置成功】")});
    EXPECT_EQ(script.shown_messages[0].title, QStringLiteral("提示..."));
    EXPECT_EQ(rows_in(ledger_path()), 0);
    EXPECT_EQ(rows_in(ledger_path(), QStringLiteral("员工分类表")), 0);
    EXPECT_EQ(rows_in(ledger_path(), QStringLiteral("维修项目表")), 1);
    EXPECT_EQ(listed_rows(), 2);  // the list is not reloaded
}

TEST_F(DataResetWindowTest, FailureStopsAndEmptiesNoTableAtAll)
{
    // Dropping this table makes its reset step fail partway through.
    ASSERT_TRUE(ledger_connection().execute(QStringLiteral("DROP TABLE 员工分类表")));
    // True: after a failure the window stays open.
    EXPECT_TRUE(reset({"日常开支选择框", "员工分类选择框", "维修项目选择框"}));
    EXPECT_EQ(message_texts(), QStringList{QStringLiteral("重置员工分类数据失败")});
    // One transaction: the expenses emptied before the failure are back.
    EXPECT_EQ(rows_in(ledger_path()), 2);
    EXPECT_EQ(rows_in(ledger_path(), QStringLiteral("维修项目表")), 1);
    // A plain statement still succeeds, so the failed reset left the connection usable.
    EXPECT_TRUE(ledger_connection().execute(QStringLiteral("DELETE FROM 日常开支表")));
}

class DataUpgradeWindowTest : public LedgerFilesFixture {
protected:
    bool upgrade(const char* radio)
    {
        bool visible = false;
        run_window(main_menu_upgrade_data_clicked, [&](QDialog* window) {
            // Neither radio button is checked when the window opens.
            EXPECT_FALSE(control<QRadioButton>(window, "升级单选框3")->isChecked());
            EXPECT_FALSE(control<QRadioButton>(window, "升级单选框1")->isChecked());
            // A null radio means upgrade is pressed with no choice made.
            if (radio)
                control<QRadioButton>(window, radio)->click();
            click(window, "升级按钮");
            visible = window->isVisible();
        });
        return visible;
    }

    QStringList columns_of(const QString& table)
    {
        platform::Recordset records;
        records.attach(&ledger_connection());
        // The table name is quoted as an SQL identifier.
        records.open(QStringLiteral("SELECT * FROM \"%1\"").arg(table));
        return records.column_names();
    }
};

const QString upgraded_notice = QStringLiteral("此帐册已升级！");
const QString question = QStringLiteral(
    "是否升级数据？\r\n\r\n【警告：请勿重复升级。】\r\n\r\n【重复升级可能导致数据失效。】");

TEST_F(DataUpgradeWindowTest, NewLedgerReportsEachColumnAsAlreadyUpgraded)
{
    open_main();
    // A new ledger already has every column the first step adds, so each of the four gives the
    // already-upgraded notice, and success still follows.
    EXPECT_FALSE(upgrade("升级单选框3"));
    EXPECT_EQ(
        message_texts(),
        (QStringList{question, upgraded_notice, upgraded_notice, upgraded_notice, upgraded_notice,
                     QStringLiteral("数据成功从Fixtally 3.0升级到Fixtally 4.0。")}));
    EXPECT_EQ(script.shown_messages[0].title, QStringLiteral("数据升级询问..."));
    EXPECT_EQ(script.shown_messages[0].flags, 0x31);

    forget_messages();
    // The second step adds one column, so one notice precedes its success text.
    upgrade("升级单选框1");
    EXPECT_EQ(message_texts(),
              (QStringList{question, upgraded_notice,
                           QStringLiteral("数据成功从Fixtally 4.0升级到Fixtally 5.0。")}));
}

TEST_F(DataUpgradeWindowTest, OldLayoutLedgerGetsTheMissingColumnsWithTheirDefaults)
{
    // The ledger is not made here; an old-layout one is created on the same path instead.
    prepare({.make_ledger = false});
    ASSERT_TRUE(create_old_format_ledger(ledger_path(), ledger_password()));
    // Rows present before the upgrade, used to check what the added columns hold.
    ASSERT_TRUE(insert_row(QStringLiteral("配件入库表"),
                           {{QStringLiteral("配件名称"), QStringLiteral("屏幕")}}));
    ASSERT_TRUE(insert_row(QStringLiteral("配件名称表"),
                           {{QStringLiteral("配件名称"), QStringLiteral("屏幕")}}));
    ASSERT_NE(open_window(), nullptr);
    forget_messages();

    upgrade("升级单选框3");
    EXPECT_EQ(
        message_texts(),
        (QStringList{question, QStringLiteral("数据成功从Fixtally 3.0升级到Fixtally 4.0。")}));
    // Applies the second step after the first.
    upgrade("升级单选框1");
    EXPECT_TRUE(columns_of(QStringLiteral("维修记录表")).contains(QStringLiteral("规格型号")));
    EXPECT_TRUE(columns_of(QStringLiteral("维修记录表")).contains(QStringLiteral("维修成本")));
    EXPECT_TRUE(columns_of(QStringLiteral("配件入库表")).contains(QStringLiteral("单价")));
    EXPECT_TRUE(columns_of(QStringLiteral("配件入库表")).contains(QStringLiteral("总金额")));
    EXPECT_TRUE(columns_of(QStringLiteral("配件名称表")).contains(QStringLiteral("配件进货价")));
    EXPECT_TRUE(is_ledger_file(ledger_path()));

    // Rows that were there read 0 in the added amounts; the new checks hold.
    platform::Recordset& records = shared_recordset();
    records.open(QStringLiteral("SELECT 单价, 总金额 FROM 配件入库表"));
    // Existing rows read 0 in the added amount column.
    EXPECT_EQ(records.read_number(QStringLiteral("总金额")), 0.0);
    // A 256-character value is rejected, so the added column carries a length check.
    EXPECT_FALSE(ledger_connection().execute(
        QStringLiteral("INSERT INTO 维修记录表 (规格型号) VALUES (?)"), {QString(256, u'x')}));
}

TEST_F(DataUpgradeWindowTest, CancelOrNoChoiceRunsNothingButClosesAndReloads)
{
    prepare();
    ASSERT_NE(open_window(), nullptr);
    // A row that only a reload of the list shows.
    ASSERT_TRUE(insert_row(QStringLiteral("日常开支表"),
                           {{QStringLiteral("开支日期"), QStringLiteral("2012-03-02")}}));
    forget_messages();
    script.message_answers.push_back(platform::IDCANCEL);
    EXPECT_FALSE(upgrade("升级单选框3"));
    EXPECT_EQ(message_texts(), QStringList{question});
    // 1 means the list was reloaded although the upgrade was declined and the window closed.
    EXPECT_EQ(listed_rows(), 1);

    forget_messages();
    // With no choice made, the question is still shown and nothing runs.
    EXPECT_FALSE(upgrade(nullptr));
    EXPECT_EQ(message_texts(), QStringList{question});
}

// ---- An upgrade that cannot write ----

class DataUpgradeFailureTest;

struct UpgradeFailure {
    const char* case_name;
    // Makes the ledger and opens the main window on it.
    std::function<void(DataUpgradeFailureTest&)> open;
    // When set, both upgrades run under FileSizeLimit(1).
    bool full_disk = false;
};

void PrintTo(const UpgradeFailure& value, std::ostream* out)
{
    *out << value.case_name;
}

// The using-declarations make the fixture's protected helpers public, so the free functions and
// lambdas in the parameters can call them through a test reference.
class DataUpgradeFailureTest : public DataUpgradeWindowTest,
                               public ::testing::WithParamInterface<UpgradeFailure> {
public:
    using DataUpgradeWindowTest::ledger_path;
    using DataUpgradeWindowTest::make_ledger_with_expenses;
    using DataUpgradeWindowTest::open_window;
    using DataUpgradeWindowTest::prepare;
};

// Only "the column is there already" means an upgraded ledger. Every other failure is told as
// a failure, the ledger is left as it was and no success text follows.
TEST_P(DataUpgradeFailureTest, IsReportedAsAFailureWithoutTheSuccessText)
{
    // Builds the ledger and opens the main window in the way this case describes.
    GetParam().open(*this);
    forget_messages();
    const QByteArray before = bytes_of(ledger_path());
    {
        // optional keeps a limit only for the full-disk case. Its scope ends after both upgrades,
        // before the bytes are compared.
        std::optional<FileSizeLimit> limit;
        if (GetParam().full_disk)
            limit.emplace(1);
        upgrade("升级单选框3");
        upgrade("升级单选框1");
    }
    const QString failed = QStringLiteral("数据升级失败！帐册未改变。");
    // Each upgrade asks and then reports failure; no success text appears.
    EXPECT_EQ(message_texts(), (QStringList{question, failed, question, failed}));
    EXPECT_EQ(bytes_of(ledger_path()), before);
}

// An old-layout ledger under the right password, opened in the main window.
void open_on_old_ledger(DataUpgradeFailureTest& test)
{
    test.prepare({.make_ledger = false});
    ASSERT_TRUE(create_old_format_ledger(test.ledger_path(), ledger_password()));
    ASSERT_NE(test.open_window(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Ledgers, DataUpgradeFailureTest,
    ::testing::Values(UpgradeFailure{"DamagedBeforeTheStart",
                                     [](DataUpgradeFailureTest& test) {
                                         test.prepare({.make_ledger = false});
                                         test.make_ledger_with_expenses(test.ledger_path(), 200);
                                         // Size divided by 4096, minus 1, gives the index of the
                                         // last whole 4096-byte block, so the damage sits at the
                                         // file's end.
                                         zero_ledger_page(
                                             test.ledger_path(),
                                             QFileInfo(test.ledger_path()).size() / 4096 - 1);
                                         ASSERT_NE(test.open_window(), nullptr);
                                     }},
                      UpgradeFailure{"DamagedWhileOpen",
                                     [](DataUpgradeFailureTest& test) {
                                         open_on_old_ledger(test);
                                         // Page 0 is zeroed after the window has already opened
                                         // the ledger.
                                         zero_ledger_page(test.ledger_path(), 0);
                                     }},
                      UpgradeFailure{"KeyedWithAnotherKey",
                                     [](DataUpgradeFailureTest& test) {
                                         test.prepare({.make_ledger = false});
                                         // An old-layout ledger created under a key other than
                                         // ledger_password().
                                         ASSERT_TRUE(create_old_format_ledger(
                                             test.ledger_path(), QStringLiteral("another key")));
                                         ASSERT_NE(test.open_window(), nullptr);
                                     }},
                      UpgradeFailure{"FullDisk", open_on_old_ledger, true}),
    [](const auto& info) { return std::string(info.param.case_name); });

TEST_F(DataUpgradeWindowTest, AFullDiskLeavesTheOldLedgerUsableAndALaterUpgradeWorks)
{
    prepare({.make_ledger = false});
    ASSERT_TRUE(create_old_format_ledger(ledger_path(), ledger_password()));
    ASSERT_NE(open_window(), nullptr);
    {
        // The limit's scope ends before the second attempt below.
        FileSizeLimit limit(1);
        upgrade("升级单选框3");
    }
    // The failed upgrade added no column, and the ledger can still be queried.
    EXPECT_FALSE(columns_of(QStringLiteral("维修记录表")).contains(QStringLiteral("规格型号")));
    forget_messages();
    // The same upgrade, repeated without the limit, now succeeds.
    upgrade("升级单选框3");
    EXPECT_EQ(
        message_texts(),
        (QStringList{question, QStringLiteral("数据成功从Fixtally 3.0升级到Fixtally 4.0。")}));
    EXPECT_TRUE(columns_of(QStringLiteral("配件入库表")).contains(QStringLiteral("总金额")));
}

}  // namespace
