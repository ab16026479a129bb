/*
 * Checks the ledger entries of the main window's menu. One test triggers each action in turn
 * through pointers to Ui::MainWindow members and compares the names of the opened modal windows,
 * in order, with a table. It then triggers the data link, which answers with a message instead of
 * a window. A parameterised test opens the main window with rights 2, 3 and 4 and expects every
 * file action disabled and only the data link enabled.
 */
#include "core/main_window.h"
#include "support/ledger_files_fixture.h"
#include "ui_main_window.h"

#include <QAction>

using namespace fixtally;
using namespace fixtally::test;

namespace {

class LedgerMenuTest : public LedgerFilesFixture {};

// `entry` is a pointer to member, so one table can name an action of whatever ui object the window
// holds; `window` is the name expected in script.opened_modals.
struct MenuWindow {
    QAction* Ui::MainWindow::*entry;
    const char* window;
};

TEST_F(LedgerMenuTest, EachEntryOpensItsWindow)
{
    open_main();
    // Open and import/export both expect LedgerOpenWindow; the two entries open one window class.
    const MenuWindow entries[] = {
        {&Ui::MainWindow::action_new_delete_ledger, "LedgerManageWindow"},
        {&Ui::MainWindow::action_open_ledger, "LedgerOpenWindow"},
        {&Ui::MainWindow::action_import_export_ledger, "LedgerOpenWindow"},
        {&Ui::MainWindow::action_backup, "BackupWindow"},
        {&Ui::MainWindow::action_restore, "RestoreWindow"},
        {&Ui::MainWindow::action_compact, "CompactionWindow"},
        {&Ui::MainWindow::action_reset, "DataResetWindow"},
        {&Ui::MainWindow::action_upgrade_data, "DataUpgradeWindow"},
    };
    QStringList expected;
    for (const MenuWindow& item : entries) {
        (window->ui.get()->*item.entry)->trigger();
        expected << QString::fromUtf8(item.window);
    }
    EXPECT_EQ(script.opened_modals, expected);

    // The data link has no window: it asks first.
    window->ui->action_data_link->trigger();
    // Only the last message is checked, since the link asks a question before reporting.
    EXPECT_EQ(message_texts().last(), QStringLiteral("链接数据成功！"));
}

class LedgerMenuRightsTest : public LedgerFilesFixture,
                             public ::testing::WithParamInterface<int> {};

TEST_P(LedgerMenuRightsTest, OnlyTheDataLinkIsLeftToOtherGroups)
{
    open_main({.rights = GetParam()});
    const Ui::MainWindow& ui = *window->ui;
    for (QAction* entry : {ui.action_new_delete_ledger, ui.action_open_ledger,
                           ui.action_import_export_ledger, ui.action_backup, ui.action_restore,
                           ui.action_compact, ui.action_reset, ui.action_upgrade_data})
        EXPECT_FALSE(entry->isEnabled()) << entry->text().toStdString();
    EXPECT_TRUE(ui.action_data_link->isEnabled());
}

// The name generator turns 2, 3 and 4 into Group2, Group3 and Group4.
INSTANTIATE_TEST_SUITE_P(Groups, LedgerMenuRightsTest, ::testing::Values(2, 3, 4),
                         [](const auto& info) { return "Group" + std::to_string(info.param); });

}  // namespace
