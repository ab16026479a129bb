#pragma once

namespace platform {

// True when the desktop shows tray icons. A test script may say otherwise.
bool system_tray_available();
// True when something places and sizes the top-level windows: a window manager on X11, the
// compositor elsewhere. Without one, nobody acts on a request to maximise a window.
bool window_manager_running();

}  // namespace platform
