#pragma once

namespace fixtally {

// Makes menu entries and toolbar buttons unusable by the signed-in user's group, once, when
// the main window is created.
void apply_group_rights();

}  // namespace fixtally
