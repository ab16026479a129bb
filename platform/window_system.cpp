/*
 * Answers two desktop questions: whether tray icons show, where a test script's setting wins over
 * Qt's answer, and whether a window manager runs, read on X11 from the EWMH check property of the
 * root window.
 */
#include "platform/window_system.h"

#include "platform/test_script.h"

#include <QGuiApplication>
#include <QSystemTrayIcon>
#include <xcb/xcb.h>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// only_if_exists is set, so a name no client has interned gives XCB_ATOM_NONE rather than a new
// atom; a failed reply does too.
xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 1, std::uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

// An EWMH window manager names its check window on the root window.
bool x11_window_manager_running(xcb_connection_t* connection)
{
    const xcb_atom_t check = atom(connection, "_NET_SUPPORTING_WM_CHECK");
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (check == XCB_ATOM_NONE || !screen)
        return false;
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, screen->root, check, XCB_ATOM_WINDOW, 0, 1);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    // Reads one 32-bit item at most; it counts only when typed WINDOW and long enough for a window
    // id.
    const bool named = reply && reply->type == XCB_ATOM_WINDOW &&
                       xcb_get_property_value_length(reply) >= int(sizeof(xcb_window_t));
    std::free(reply);
    return named;
}

}  // namespace

bool system_tray_available()
{
    if (TestScript* script = test_script(); script && script->system_tray)
        return *script->system_tray;
    return QSystemTrayIcon::isSystemTrayAvailable();
}

bool window_manager_running()
{
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                              : nullptr;
    // Without an X11 interface or connection, as on other platforms, a manager is assumed.
    return !x11 || !x11->connection() || x11_window_manager_running(x11->connection());
}

}  // namespace platform
