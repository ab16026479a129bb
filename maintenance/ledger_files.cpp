#include "core/window_openers.h"

namespace fixtally {

// Placeholder until the ledger file windows are built.

void main_menu_new_delete_ledger_clicked() {}
void main_menu_open_ledger_clicked() {}
void main_menu_import_export_ledger_clicked() {}
void main_menu_backup_clicked() {}
void main_menu_restore_clicked() {}
void main_menu_reset_clicked() {}
void main_menu_compact_clicked() {}
void main_menu_data_link_clicked() {}
void main_menu_upgrade_data_clicked() {}

}  // namespace fixtally
