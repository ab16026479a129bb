#pragma once
#include <functional>
#include <vector>

class QWidget;

namespace fixtally {

// Enter in the windows of the shop records, one row per window that handles it. Controls
// named in no row, and windows without a row, have no Enter handling: Enter there does
// nothing at all (no dialog default button either).
struct EnterRow {
    const char* window;  // the window template's objectName
    // Enter runs the visible add or modify button (record windows), focusing it first.
    std::vector<const char*> run_active_button;
    // Enter only moves the focus to `action_button`; Enter on that button runs it.
    std::vector<const char*> focus_action_button;
    const char* action_button = nullptr;
};

const std::vector<EnterRow>& enter_table();

// Installs the handling of `window`'s row (found by its objectName) and takes every push
// button of the window out of the dialog's default-button handling. `run_active_button` is
// what Enter runs on the controls of the first kind; windows without such controls pass {}.
void install_enter_keys(QWidget* window, std::function<void()> run_active_button);

}  // namespace fixtally
