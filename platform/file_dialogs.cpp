/*
 * Shows Qt's own open, save and folder dialogs. When a test script is active, nothing is shown:
 * file picks record the start folder, and both kinds of pick return the script's next queued
 * answer. Every dialog shown passes through prepare_file_dialog(). It puts a LocaleFileTexts proxy
 * between Qt's file system model and the view, so sizes, folder types and dates follow the default
 * locale, and it refits the list's columns each time a folder is read. Cancelling, or accepting
 * with nothing selected, gives the empty string.
 */
#include "platform/file_dialogs.h"

#include "platform/test_script.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMimeDatabase>
#include <QTreeView>

namespace platform {

namespace {

// Answers are used in queue order; an empty queue gives the empty string, just as a cancelled
// dialog does.
QString next_answer(std::deque<QString>& answers)
{
    if (answers.empty())
        return {};
    QString answer = answers.front();
    answers.pop_front();
    return answer;
}

// Qt's file list writes sizes and dates in the system's locale and names folders with an
// untranslated "Folder"; these texts follow the default locale instead.
class LocaleFileTexts : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        // Only display texts are replaced, and only over a QFileSystemModel; every other role and
        // model passes through unchanged.
        if (role != Qt::DisplayRole || !files)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex file = mapToSource(index);
        switch (index.column()) {
            case size_column:
                // Folders keep the base model's size text; only files get a size formatted by the
                // default locale.
                if (files->isDir(file))
                    break;
                return QLocale().formattedDataSize(files->size(file));
            case type_column:
                if (!files->isDir(file))
                    break;
                // Folders get the MIME database's description of inode/directory in place of the
                // model's fixed word; files keep the model's type text.
                return QMimeDatabase().mimeTypeForName(QStringLiteral("inode/directory")).comment();
            case date_column:
                return QLocale().toString(files->lastModified(file), QLocale::ShortFormat);
            default:
                break;
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    // Column positions in Qt's file system model, after the name in column 0.
    static constexpr int size_column = 1;
    static constexpr int type_column = 2;
    static constexpr int date_column = 3;
};

void fit_columns_to_texts(QTreeView* list)
{
    // Fits every header section, so the localized texts the proxy gives are not left clipped.
    for (int column = 0; column < list->header()->count(); ++column)
        list->resizeColumnToContents(column);
}

int run_dialog(QFileDialog& dialog)
{
    // Preparation has to happen before exec(), which blocks until the dialog closes.
    prepare_file_dialog(dialog);
    return dialog.exec();
}

}  // namespace

void prepare_file_dialog(QFileDialog& dialog)
{
    // A desktop's own dialog would keep the system's language and its own column widths.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Parented to the dialog, so the proxy is deleted along with it.
    auto* texts = new LocaleFileTexts(&dialog);
    dialog.setProxyModel(texts);
    auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* files = qobject_cast<QFileSystemModel*>(texts->sourceModel());
    // Without the inner list or a file system model, the proxy still applies but the columns are
    // not fitted.
    if (!list || !files)
        return;
    // With `list` as context, the connection ends when the view is destroyed.
    QObject::connect(files, &QFileSystemModel::directoryLoaded, list,
                     [list] { fit_columns_to_texts(list); });
}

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
    // Save mode accepts a name that does not exist yet; open mode accepts only an existing file.
    dialog.setFileMode(mode == FileDialogMode::save ? QFileDialog::AnyFile
                                                    : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(default_suffix);
    if (run_dialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString choose_folder(QWidget* parent, const QString& title, const QString& start_folder)
{
    // Unlike choose_file, a scripted folder pick records no start folder.
    if (TestScript* script = test_script())
        return next_answer(script->folder_answers);
    QFileDialog dialog(parent, title, start_folder);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (run_dialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

}  // namespace platform
