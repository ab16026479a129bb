#include "platform/file_dialogs.h"

#include "platform/test_script.h"

#include <QFileDialog>

namespace platform {

namespace {

QString next_answer(std::deque<QString>& answers)
{
    if (answers.empty())
        return {};
    QString answer = answers.front();
    answers.pop_front();
    return answer;
}

}  // namespace

QString choose_file(QWidget* parent, const QString& title, const QString& filter,
                    const QString& start_folder, FileDialogMode mode,
                    const QString& default_suffix)
{
    if (TestScript* script = test_script()) {
        script->file_dialog_starts << start_folder;
        return next_answer(script->file_answers);
    }
    QFileDialog dialog(parent, title, start_folder, filter);
    dialog.setAcceptMode(mode == FileDialogMode::save ? QFileDialog::AcceptSave
                                                      : QFileDialog::AcceptOpen);
    dialog.setFileMode(mode == FileDialogMode::save ? QFileDialog::AnyFile
                                                    : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(default_suffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString choose_folder(QWidget* parent, const QString& title, const QString& start_folder)
{
    if (TestScript* script = test_script())
        return next_answer(script->folder_answers);
    return QFileDialog::getExistingDirectory(parent, title, start_folder);
}

}  // namespace platform
