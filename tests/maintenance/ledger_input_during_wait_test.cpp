#include "core/window_openers.h"
#include "support/ledger_files_fixture.h"

#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <functional>

using namespace fixtally;
using namespace fixtally::test;

namespace {

// A file operation waits for the database to let go of the ledger. A second click of its
// button, or a double click in the file list, that arrives meanwhile must not start the
// operation again inside the running one.
struct BusyOperation {
    const char* case_name;
    void (*opener)();
    const char* box;       // the file box to select `file` in, or null
    const char* button;    // the button that starts the operation
    const char* question;  // the operation's question, asked once per run
    const char* again;     // what the user clicks again: a button, or the file box (double click)
};

void PrintTo(const BusyOperation& value, std::ostream* out)
{
    *out << value.case_name;
}

class InputDuringWaitTest : public LedgerFilesFixture,
                            public ::testing::WithParamInterface<BusyOperation> {
protected:
    void SetUp() override
    {
        open_main_with_expenses(2);
        ASSERT_TRUE(QDir().mkpath(backup_folder()));
        make_ledger_with_expenses(in_backup(QStringLiteral("b.sjk")), 5);
        script.file_answers.push_back(program_folder() + QStringLiteral("out.sjk"));
    }

    // Posts the second click on what `again` names, so that it comes during the wait.
    static void click_again_later(QDialog* window, const char* again)
    {
        if (auto* button = window->findChild<QPushButton*>(QString::fromUtf8(again))) {
            post_click(button);
            return;
        }
        auto* box = control<QListWidget>(window, again);
        ASSERT_NE(box, nullptr);
        ASSERT_NE(box->currentItem(), nullptr);
        post_click(box->viewport(), box->visualItemRect(box->currentItem()).center(), true);
    }
};

TEST_P(InputDuringWaitTest, RunsTheOperationOnce)
{
    const BusyOperation& operation = GetParam();
    run_window(operation.opener, [&](QDialog* window) {
        if (operation.box) {
            EXPECT_TRUE(select_file(window, operation.box, QStringLiteral("b.sjk")) ||
                        select_file(window, operation.box, QStringLiteral("fixtally.sjk")));
        }
        click_again_later(window, operation.again);
        click(window, operation.button);
    });

    EXPECT_EQ(message_texts().count(QString::fromUtf8(operation.question)), 1)
        << message_texts().join(u'|').toStdString();
    EXPECT_LE(script.file_dialog_starts.size(), 1);
    EXPECT_GT(script.waited_ms, 0);
    // At most the one backup of this run.
    EXPECT_LE(sjk_files(backup_folder()).size(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, InputDuringWaitTest,
    ::testing::Values(BusyOperation{"Open", main_menu_open_ledger_clicked, "打开帐册文件框",
                                    "打开帐册按钮", "是否打开【fixtally.sjk】帐册数据？",
                                    "打开帐册按钮"},
                      BusyOperation{"Export", main_menu_import_export_ledger_clicked, nullptr,
                                    "导出帐册按钮", "是否导出当前帐册？", "导出帐册按钮"},
                      BusyOperation{"Backup", main_menu_backup_clicked, nullptr, "备份按钮",
                                    "是否备份当前数据？", "备份按钮"},
                      BusyOperation{"Restore", main_menu_restore_clicked, "文件框1", "恢复备份按钮",
                                    "是否恢复当前数据？", "恢复备份按钮"},
                      BusyOperation{"RestoreThenDoubleClick", main_menu_restore_clicked, "文件框1",
                                    "恢复备份按钮", "是否恢复当前数据？", "文件框1"}),
    [](const auto& info) { return std::string(info.param.case_name); });

}  // namespace
