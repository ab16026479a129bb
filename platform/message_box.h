#pragma once
#include <QString>

class QWidget;

namespace platform {

// The Windows message-box flag values the program passes; they combine with |.
enum MessageFlag : int {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_DEFBUTTON2 = 0x100,
};

// The answers, as Windows numbers them.
enum MessageAnswer : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// Title that a box shown without a title of its own carries.
inline constexpr const char* default_message_title = "信息：";

// Shows a modal message box and returns the button pressed. An empty title gives
// default_message_title.
int message_box(QWidget* parent, const QString& text, const QString& title = QString(),
                int flags = MB_OK);

}  // namespace platform
