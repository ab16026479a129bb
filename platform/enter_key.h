#pragma once

class QEvent;

namespace platform {

// True for a key press of Enter (the main keyboard's Return or the keypad's Enter).
bool is_enter_key(const QEvent* event);

}  // namespace platform
