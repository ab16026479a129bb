#pragma once

class QCoreApplication;

namespace platform {

// Installs Qt's own Chinese texts (message-box buttons, file and print dialogs, the standard
// context menus) from the Qt installation's translations folder. False when they are not
// there; the texts then stay English.
bool install_qt_chinese_texts(QCoreApplication& app);

}  // namespace platform
