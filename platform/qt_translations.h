#pragma once

class QCoreApplication;

namespace platform {

// Makes Chinese (China) the default locale, whatever the system's, so that Qt's dialogs write
// types and dates in Chinese; then installs Qt's own Chinese texts (message-box buttons, file
// and print dialogs, the standard context menus) from the Qt installation's translations
// folder. False when those texts are not there; they then stay English. Run at start, before
// any window.
bool install_qt_chinese_texts(QCoreApplication& app);

}  // namespace platform
