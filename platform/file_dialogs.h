#pragma once
#include <QString>

class QFileDialog;
class QWidget;

namespace platform {

enum class FileDialogMode { open, save };

// Returns the chosen path, or the empty text when the user cancelled.
QString choose_file(QWidget* parent, const QString& title, const QString& filter,
                    const QString& start_folder, FileDialogMode mode,
                    const QString& default_suffix = QString());
QString choose_folder(QWidget* parent, const QString& title, const QString& start_folder);

// Makes `dialog` the program's file dialog: Qt's own dialog on every desktop, its sizes, types
// and dates in the default locale, and its list's columns widened to their texts whenever a
// folder has been read.
void prepare_file_dialog(QFileDialog& dialog);

}  // namespace platform
