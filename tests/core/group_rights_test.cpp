/*
 * Checks which menu entries and toolbar buttons each user group (1 to 4) may use. Every check runs
 * on a main window opened through the fixture. One table of object names, with a usable flag per
 * group, drives the enabled-state checks after opening. It also drives the check that group
 * numbers -1, 0, 1 and 5 leave a group 2 window unchanged, and, through may_use, the choice of
 * modules whose operations must refuse to act. Other tests check that apply_group_rights leaves
 * the entries owned by the module switch alone. They also check that the Ctrl keys which turn tab
 * pages never change the current module.
 */
#include "core/group_rights.h"
#include "core/globals.h"
#include "core/main_window.h"
#include "core/module_switch.h"
#include "platform/report_list.h"
#include "support/main_window_fixture.h"
#include "ui_main_window.h"

#include <QAction>
#include <QPushButton>
#include <QTest>
#include <array>

namespace fixtally {
namespace {

// Usable (true) or not, for the groups 1, 2, 3 and 4.
struct Right {
    const char* name;  // objectName of the entry or toolbar button
    // Indexed by group − 1, so usable[0] is group 1; every row in the table has Y there, and a
    // group number outside 1 to 4 has no column.
    std::array<bool, 4> usable;
};

// One-letter aliases keep each row of the table on one line with its four columns aligned.
constexpr bool Y = true;
constexpr bool N = false;

// Row order matters: may_use counts on action_toolbar_1 being row 27, followed by the odd-numbered
// toolbar rows in module order. An entry inserted above them shifts every module lookup.
const std::vector<Right> rights_table = {
    {"action_new_delete_ledger", {Y, N, N, N}},
    {"action_open_ledger", {Y, N, N, N}},
    {"action_import_export_ledger", {Y, N, N, N}},
    {"action_user_management", {Y, N, N, N}},
    {"action_change_password", {Y, Y, Y, Y}},
    {"action_module_0", {Y, N, N, Y}},
    {"action_module_1", {Y, Y, N, N}},
    {"action_module_2", {Y, N, N, N}},
    {"action_module_3", {Y, N, Y, N}},
    {"action_module_4", {Y, Y, N, N}},
    {"action_module_5", {Y, Y, Y, N}},
    {"action_module_6", {Y, N, N, Y}},
    {"action_module_7", {Y, N, N, N}},
    {"action_module_8", {Y, N, N, Y}},
    {"action_expense_items", {Y, N, N, Y}},
    {"action_repair_items", {Y, Y, N, N}},
    {"action_part_names", {Y, N, Y, N}},
    {"action_contact_categories", {Y, N, N, Y}},
    {"action_employee_categories", {Y, N, N, Y}},
    {"action_tool_config", {Y, N, N, N}},
    {"action_backup", {Y, N, N, N}},
    {"action_restore", {Y, N, N, N}},
    {"action_reset", {Y, N, N, N}},
    {"action_compact", {Y, N, N, N}},
    {"action_excel_import", {Y, N, N, N}},
    {"action_upgrade_data", {Y, N, N, N}},
    {"action_online_update", {Y, N, N, N}},
    {"action_toolbar_1", {Y, N, N, Y}},
    {"action_toolbar_3", {Y, Y, N, N}},
    {"action_toolbar_5", {Y, N, N, N}},
    {"action_toolbar_7", {Y, N, Y, N}},
    {"action_toolbar_9", {Y, Y, N, N}},
    {"action_toolbar_11", {Y, Y, Y, N}},
    {"action_toolbar_13", {Y, N, N, Y}},
    {"action_toolbar_15", {Y, N, N, N}},
    {"action_toolbar_17", {Y, N, N, Y}},
    // Never touched by the group.
    {"action_change_user", {Y, Y, Y, Y}},
    {"action_exit", {Y, Y, Y, Y}},
    {"action_data_link", {Y, Y, Y, Y}},
    {"action_calculator", {Y, Y, Y, Y}},
    {"action_notepad", {Y, Y, Y, Y}},
    {"action_calendar", {Y, Y, Y, Y}},
    {"action_help", {Y, Y, Y, Y}},
    {"action_sponsor", {Y, Y, Y, Y}},
    {"action_about", {Y, Y, Y, Y}},
    {"action_tray_about", {Y, Y, Y, Y}},
    {"action_tray_website", {Y, Y, Y, Y}},
    {"action_tray_contact", {Y, Y, Y, Y}},
    {"action_tray_restore", {Y, Y, Y, Y}},
    {"action_tray_close", {Y, Y, Y, Y}},
};

// Looks the entry up by objectName among all the window's descendants. A name with no matching
// QAction gives nullptr, which callers assert on before using it.
QAction* entry(const MainWindow& window, const char* name)
{
    return window.findChild<QAction*>(QString::fromLatin1(name));
}

class GroupRightsTest : public test::MainWindowFixture,
                        public ::testing::WithParamInterface<int> {};

TEST_P(GroupRightsTest, MenuEntriesAndToolbarButtonsFollowTheGroup)
{
    const int group = GetParam();
    MainWindow* window = open({.rights = group});
    ASSERT_TRUE(window);
    for (const Right& right : rights_table) {
        QAction* action = entry(*window, right.name);
        ASSERT_TRUE(action) << right.name;
        // The group picks the column: group 3 reads usable[2], so action_module_3 must be enabled
        // and action_module_2 disabled.
        EXPECT_EQ(action->isEnabled(), right.usable[std::size_t(group - 1)])
            << right.name << " for group " << group;
    }
}

// One run per group, matching the table's four columns.
INSTANTIATE_TEST_SUITE_P(Groups, GroupRightsTest, ::testing::Values(1, 2, 3, 4));

class ModuleEntriesTest : public test::MainWindowFixture {};

// The group decides nothing about "打印..." and the "编辑(&E)" entries: they keep the states
// the module switch gave them.
TEST_F(ModuleEntriesTest, AreLeftToTheModuleSwitch)
{
    MainWindow* window = open({.rights = 2});
    ASSERT_TRUE(window);
    // Group 2 starts on 维修记录, where the repair slip entry is usable.
    ASSERT_TRUE(window->ui->action_edit_print_slip->isEnabled());
    // Disabled by hand, so that a re-enable by apply_group_rights would show up in the last
    // expectation.
    window->ui->action_edit_add->setEnabled(false);
    apply_group_rights();
    EXPECT_TRUE(window->ui->action_edit_print_slip->isEnabled());
    EXPECT_TRUE(window->ui->action_print->isEnabled());
    EXPECT_FALSE(window->ui->action_edit_add->isEnabled());
}

class OtherGroupRightsTest : public test::MainWindowFixture,
                             public ::testing::WithParamInterface<int> {};

TEST_P(OtherGroupRightsTest, ChangeNothing)
{
    const int group = GetParam();
    // The window always opens as group 2, whatever the parameter, so the snapshot below is group
    // 2's state.
    MainWindow* window = open({.rights = 2});
    ASSERT_TRUE(window);
    // Everything a group 2 user may not use stays so under a group number outside 2 to 4.
    std::vector<bool> before;
    for (const Right& right : rights_table)
        before.push_back(entry(*window, right.name)->isEnabled());
    // Only the global group number changes, without reopening the window, so apply_group_rights is
    // the one step that could alter the entries.
    current_user_rights = group;
    apply_group_rights();
    for (std::size_t i = 0; i < rights_table.size(); ++i)
        EXPECT_EQ(entry(*window, rights_table[i].name)->isEnabled(), before[i])
            << rights_table[i].name << " for group " << group;
}

// Group 1 is included: applying it to a group 2 window must still leave every disabled entry as it
// was.
INSTANTIATE_TEST_SUITE_P(Groups, OtherGroupRightsTest, ::testing::Values(-1, 0, 1, 5));

// The modules each group may use (the toolbar rows of the table above).
bool may_use(int group, int module)
{
    // Module m reads row 27 + m, the toolbar rows from action_toolbar_1 on. For example,
    // may_use(3, 3) reads action_toolbar_7 {Y, N, Y, N} at column 2, which is true.
    return rights_table[std::size_t(27 + module)].usable[std::size_t(group - 1)];
}

// Every key with which QTabWidget turns its pages, pressed where the user's focus is.
class PageKeysTest : public test::MainWindowFixture, public ::testing::WithParamInterface<int> {};

TEST_P(PageKeysTest, NoKeyTurnsThePage)
{
    const int group = GetParam();
    MainWindow* window = open({.rights = group});
    ASSERT_TRUE(window);
    const int start = current_module();
    // Focus starts in the list of the module the group opens on, where a user's key presses would
    // land.
    QWidget* focus = window->module_list(start);
    ASSERT_TRUE(focus);
    focus->setFocus();
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
        {Qt::Key_Tab, Qt::ControlModifier},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier},
        {Qt::Key_PageDown, Qt::ControlModifier},
        {Qt::Key_PageUp, Qt::ControlModifier},
    };
    for (const auto& [key, modifiers] : keys) {
        // Each key goes both to the focused list and straight to the tab widget, which handles
        // these keys itself.
        for (QWidget* target : {focus, static_cast<QWidget*>(window->ui->高级选择夹1)}) {
            // Three presses per key, so a page change that happens only on a later press is still
            // caught.
            for (int press = 0; press < 3; ++press) {
                QTest::keyClick(target, key, modifiers);
                ASSERT_EQ(current_module(), start) << "group " << group << " key " << key;
                // The tab widget's page index is compared to the module number, so page and module
                // indices must coincide.
                EXPECT_EQ(window->ui->高级选择夹1->currentIndex(), start);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Groups, PageKeysTest, ::testing::Values(1, 2, 3, 4));

// Whatever shows a page, the operations refuse a module that the group may not use: no window,
// no message, no file dialog, and the row stays.
class DispatchRightsTest : public test::MainWindowFixture,
                           public ::testing::WithParamInterface<int> {};

TEST_P(DispatchRightsTest, OperationsRefuseModulesTheGroupMayNotUse)
{
    const int group = GetParam();
    // prepare comes before the inserts and open_window after them, so the window loads a ledger
    // holding one repair record and one expense record.
    prepare({.rights = group});
    ASSERT_TRUE(insert_row(QStringLiteral("维修记录表"),
                           {{QStringLiteral("维修单号"), QStringLiteral("WX1")},
                            {QStringLiteral("维修日期"), QStringLiteral("2012-03-05")}}));
    ASSERT_TRUE(insert_row(QStringLiteral("日常开支表"),
                           {{QStringLiteral("开支日期"), QStringLiteral("2012-03-05")},
                            {QStringLiteral("开支金额"), 30.0}}));
    MainWindow* window = open_window();
    ASSERT_TRUE(window);
    Ui::MainWindow& ui = *window->ui;
    const std::array<QPushButton*, 5> buttons = {ui.销售记录添加, ui.销售记录修改, ui.销售记录删除,
                                                 ui.销售查询, ui.销售记录EXCEL};
    for (int module = 0; module < 9; ++module) {
        if (may_use(group, module))
            continue;
        // The page is shown directly rather than through switch_module, so any refusal must come
        // from the operations themselves.
        window->show_module_page(module);
        ASSERT_EQ(current_module(), module);
        // Row 0 is selected when the list has rows, so delete and edit operations have a record to
        // act on.
        if (platform::ReportListView* list = window->module_list(module);
            list && list->list_model()->rowCount() > 0)
            list->set_current_row(0);
        for (QPushButton* button : buttons) {
            // Each button and entry is enabled first, so the click or trigger reaches its handler
            // instead of being dropped by Qt.
            button->setEnabled(true);
            QTest::mouseClick(button, Qt::LeftButton);
        }
        for (QAction* entry : {ui.action_edit_delete, ui.action_print, ui.action_edit_print_slip}) {
            entry->setEnabled(true);
            entry->trigger();
        }
        EXPECT_TRUE(script.opened_modals.isEmpty()) << "module " << module;
        EXPECT_TRUE(script.shown_messages.empty()) << "module " << module;
        EXPECT_TRUE(script.file_dialog_starts.isEmpty()) << "module " << module;
    }
    // Both seeded records must survive every refused delete.
    EXPECT_EQ(column_texts(QStringLiteral("维修记录表"), QStringLiteral("维修单号")),
              QStringList{QStringLiteral("WX1")});
    EXPECT_EQ(column_texts(QStringLiteral("日常开支表"), QStringLiteral("开支金额")).size(), 1);

    // A module the group may use still answers: 添加 opens its record window.
    for (int module = 0; module < 9; ++module) {
        if (!may_use(group, module))
            continue;
        switch_module(module);
        ui.销售记录添加->setEnabled(true);
        QTest::mouseClick(ui.销售记录添加, Qt::LeftButton);
        break;
    }
    // Exactly one modal: none from the refused modules above, plus the record window of the usable
    // module.
    EXPECT_EQ(script.opened_modals.size(), 1);
}

// Group 1 is left out because it may use all nine modules, so the refusal loop would check
// nothing.
INSTANTIATE_TEST_SUITE_P(Groups, DispatchRightsTest, ::testing::Values(2, 3, 4));

}  // namespace
}  // namespace fixtally
