/*
 * Holds the per-group rights as two tables: menu actions, named by pointer-to-member into
 * Ui_MainWindow, and toolbar module buttons, named by place. Each row carries one flag each for
 * groups 2, 3 and 4. apply_group_rights enables or disables both kinds for the signed-in group,
 * and group_may_use_module answers from the toolbar table, mapping module m to place 2m+1.
 */
#include "core/group_rights.h"

#include "core/globals.h"
#include "core/main_window.h"
#include "core/module_switch.h"
#include "ui_main_window.h"

#include <QAction>
#include <array>

namespace fixtally {

namespace {

// Usable for groups 2, 3 and 4 (group 1 keeps everything).
struct EntryRight {
    QAction* Ui_MainWindow::*entry;
    std::array<bool, 3> usable;
};

constexpr bool Y = true;
constexpr bool N = false;

// The action_module_0 to 8 rows carry the same flags as toolbar_rights places 1 to 17, so a menu
// entry and its button agree; change both together.
const std::array<EntryRight, 27> entry_rights = {{
    {&Ui_MainWindow::action_new_delete_ledger, {N, N, N}},
    {&Ui_MainWindow::action_open_ledger, {N, N, N}},
    {&Ui_MainWindow::action_import_export_ledger, {N, N, N}},
    {&Ui_MainWindow::action_user_management, {N, N, N}},
    {&Ui_MainWindow::action_change_password, {Y, Y, Y}},
    {&Ui_MainWindow::action_module_0, {N, N, Y}},
    {&Ui_MainWindow::action_module_1, {Y, N, N}},
    {&Ui_MainWindow::action_module_2, {N, N, N}},
    {&Ui_MainWindow::action_module_3, {N, Y, N}},
    {&Ui_MainWindow::action_module_4, {Y, N, N}},
    {&Ui_MainWindow::action_module_5, {Y, Y, N}},
    {&Ui_MainWindow::action_module_6, {N, N, Y}},
    {&Ui_MainWindow::action_module_7, {N, N, N}},
    {&Ui_MainWindow::action_module_8, {N, N, Y}},
    {&Ui_MainWindow::action_expense_items, {N, N, Y}},
    {&Ui_MainWindow::action_repair_items, {Y, N, N}},
    {&Ui_MainWindow::action_part_names, {N, Y, N}},
    {&Ui_MainWindow::action_contact_categories, {N, N, Y}},
    {&Ui_MainWindow::action_employee_categories, {N, N, Y}},
    {&Ui_MainWindow::action_tool_config, {N, N, N}},
    {&Ui_MainWindow::action_backup, {N, N, N}},
    {&Ui_MainWindow::action_restore, {N, N, N}},
    {&Ui_MainWindow::action_reset, {N, N, N}},
    {&Ui_MainWindow::action_compact, {N, N, N}},
    {&Ui_MainWindow::action_excel_import, {N, N, N}},
    {&Ui_MainWindow::action_upgrade_data, {N, N, N}},
    {&Ui_MainWindow::action_online_update, {N, N, N}},
}};

// The toolbar's module buttons at places 1, 3, ..., 17, usable for groups 2, 3 and 4.
struct ToolbarRight {
    int place;
    std::array<bool, 3> usable;
};

const std::array<ToolbarRight, 9> toolbar_rights = {{
    {1, {N, N, Y}},
    {3, {Y, N, N}},
    {5, {N, N, N}},
    {7, {N, Y, N}},
    {9, {Y, N, N}},
    {11, {Y, Y, N}},
    {13, {N, N, Y}},
    {15, {N, N, N}},
    {17, {N, N, Y}},
}};

}  // namespace

bool group_may_use_module(int module)
{
    // Group 1 may use modules 0 to 8, one for each toolbar row.
    if (current_user_rights == 1)
        return module >= 0 && module < int(toolbar_rights.size());
    if (current_user_rights < 2 || current_user_rights > 4)
        return false;
    for (const ToolbarRight& right : toolbar_rights) {
        // Module m is the button at place 2m+1: for group 3 and module 5, place 11 gives {Y, Y,
        // N}[1], which is true.
        if (right.place == 2 * module + 1)
            return right.usable[std::size_t(current_user_rights - 2)];
    }
    return false;
}

bool group_may_use_current_module()
{
    return group_may_use_module(current_module());
}

void apply_group_rights()
{
    MainWindow* window = main_window();
    // For group 1, or a user outside groups 2 to 4, every entry and button stays as it is.
    if (!window || current_user_rights < 2 || current_user_rights > 4)
        return;
    const std::size_t group = std::size_t(current_user_rights - 2);

    for (const EntryRight& right : entry_rights)
        ((*window->ui).*right.entry)->setEnabled(right.usable[group]);

    for (const ToolbarRight& right : toolbar_rights)
        window->toolbar_button(right.place)->setEnabled(right.usable[group]);
}

}  // namespace fixtally
