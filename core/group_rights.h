#pragma once

namespace fixtally {

// Makes menu entries and toolbar buttons unusable by the signed-in user's group, once, when
// the main window is created.
void apply_group_rights();

// Whether the signed-in user's group may use module t (the toolbar's module buttons of the
// rights table): 管理员 all of them, groups 2 to 4 their own, anyone else none.
bool group_may_use_module(int module);
// The same for the module shown now: every operation on the current module asks it first.
bool group_may_use_current_module();

}  // namespace fixtally
