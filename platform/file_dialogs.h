#pragma once
#include <QString>

class QWidget;

namespace platform {

enum class FileDialogMode { open, save };

// Returns the chosen path, or the empty text when the user cancelled.
QString choose_file(QWidget* parent, const QString& title, const QString& filter,
                    const QString& start_folder, FileDialogMode mode,
                    const QString& default_suffix = QString());
QString choose_folder(QWidget* parent, const QString& title, const QString& start_folder);

}  // namespace platform
