// 记事本: the text editor that Fixtally carries and starts from its tools menu.
#include "notepad/text_codec.h"
#include "platform/qt_translations.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSaveFile>

namespace {

// One window holds one document: path_ names its file (empty until the first open or successful
// save), the document's modified flag drives the title's star and the unsaved-changes prompt, and
// whichever encoding action is checked decides how write_to encodes.
class EditorWindow : public QMainWindow {
public:
    EditorWindow()
    {
        editor_ = new QPlainTextEdit(this);
        setCentralWidget(editor_);
        resize(720, 520);

        QMenu* file = menuBar()->addMenu(QStringLiteral("文件(&F)"));
        file->addAction(QStringLiteral("新建(&N)"), QKeySequence::New, this, [this] {
            // Runs only after may_discard agrees, then empties the path and text and resets the
            // encoding to UTF-8.
            if (may_discard())
                set_document(QString(), QString(), QByteArrayLiteral("UTF-8"));
        });
        file->addAction(QStringLiteral("打开(&O)..."), QKeySequence::Open, this, [this] {
            if (!may_discard())
                return;
            const QString path =
                QFileDialog::getOpenFileName(this, QStringLiteral("打开"), QString(),
                                             QStringLiteral("文本文件 (*.txt);;所有文件 (*)"));
            if (!path.isEmpty())
                open_file(path);
        });
        file->addAction(QStringLiteral("保存(&S)"), QKeySequence::Save, this, [this] { save(); });
        file->addAction(QStringLiteral("另存为(&A)..."), QKeySequence::SaveAs, this,
                        [this] { save_as(); });
        file->addSeparator();
        file->addAction(QStringLiteral("退出(&X)"), QKeySequence::Quit, this, [this] { close(); });

        QMenu* encoding = menuBar()->addMenu(QStringLiteral("编码(&E)"));
        // A QActionGroup is exclusive by default, so checking one of the two encoding actions
        // unchecks the other.
        auto* group = new QActionGroup(this);
        utf8_ = encoding->addAction(QStringLiteral("UTF-8"));
        gbk_ = encoding->addAction(QStringLiteral("GBK"));
        for (QAction* action : {utf8_, gbk_}) {
            action->setCheckable(true);
            group->addAction(action);
        }
        // modificationChanged fires only when the flag flips, so the title gains its star on the
        // first edit and loses it when a save or load clears the flag.
        connect(editor_->document(), &QTextDocument::modificationChanged, this,
                [this] { show_title(); });
        // Starting as an untitled UTF-8 document leaves one encoding action checked before any
        // file is opened.
        set_document(QString(), QString(), QByteArrayLiteral("UTF-8"));
    }

    // Replaces the document without asking about unsaved changes; the Open action calls
    // may_discard first. If the file cannot be opened, a warning is shown and the current text
    // stays as it was.
    void open_file(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            QMessageBox::warning(this, QStringLiteral("记事本"),
                                 QStringLiteral("无法打开文件：") + path);
            return;
        }
        const DecodedText decoded = decode_text_file(file.readAll());
        set_document(path, decoded.text, decoded.encoding);
    }

protected:
    // Ignoring the event keeps the window open when the user cancels or a save fails.
    void closeEvent(QCloseEvent* event) override
    {
        if (may_discard())
            event->accept();
        else
            event->ignore();
    }

private:
    void set_document(const QString& path, const QString& text, const QByteArray& encoding)
    {
        path_ = path;
        editor_->setPlainText(text);
        (encoding == "GBK" ? gbk_ : utf8_)->setChecked(true);
        // The flag is cleared after the text is loaded, so freshly loaded or emptied text shows no
        // star.
        editor_->document()->setModified(false);
        show_title();
    }

    void show_title()
    {
        const QString name =
            path_.isEmpty() ? QStringLiteral("无标题") : QFileInfo(path_).fileName();
        setWindowTitle((editor_->document()->isModified() ? QStringLiteral("*") : QString()) +
                       name + QStringLiteral(" - 记事本"));
    }

    // Returns false when the user cancels the Save As dialog or the write fails, and may_discard
    // passes that on so closing, New or Open is abandoned.
    bool save() { return path_.isEmpty() ? save_as() : write_to(path_); }

    bool save_as()
    {
        const QString path =
            QFileDialog::getSaveFileName(this, QStringLiteral("另存为"), path_,
                                         QStringLiteral("文本文件 (*.txt);;所有文件 (*)"));
        // An empty path means the dialog was cancelled; nothing is written.
        return !path.isEmpty() && write_to(path);
    }

    bool write_to(const QString& path)
    {
        // Follows the menu, not the encoding the file was read in: a file opened as GBK is saved
        // as GBK unless the user checks UTF-8 first.
        const QByteArray encoding =
            gbk_->isChecked() ? QByteArrayLiteral("GBK") : QByteArrayLiteral("UTF-8");
        QByteArray bytes;
        // Encoding happens before the target is opened, so a refused character leaves the file on
        // disk untouched.
        if (!encode_text_file(editor_->toPlainText(), encoding, bytes)) {
            QMessageBox::warning(this, QStringLiteral("记事本"),
                                 QStringLiteral("有字符无法用 ") + QString::fromLatin1(encoding) +
                                     QStringLiteral(" 编码保存，请改用 UTF-8。"));
            return false;
        }
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // open, a short write or a failed commit keeps the old file.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
            !file.commit()) {
            QMessageBox::warning(this, QStringLiteral("记事本"),
                                 QStringLiteral("无法保存文件：") + path);
            return false;
        }
        // path_ changes only after a successful write, so a failed Save As keeps the previous
        // name.
        path_ = path;
        editor_->document()->setModified(false);
        show_title();
        return true;
    }

    // True when nothing unsaved would be lost, after asking.
    bool may_discard()
    {
        if (!editor_->document()->isModified())
            return true;
        const auto answer = QMessageBox::question(
            this, QStringLiteral("记事本"), QStringLiteral("文件已修改，是否保存？"),
            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        // Save answers with save()'s result; Cancel, or closing the box, gives false.
        if (answer == QMessageBox::Save)
            return save();
        return answer == QMessageBox::Discard;
    }

    QPlainTextEdit* editor_ = nullptr;
    QAction* utf8_ = nullptr;
    QAction* gbk_ = nullptr;
    QString path_;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    platform::install_qt_chinese_texts(app);
    EditorWindow window;
    // Only the first argument after the program name is opened, and it is opened before the window
    // is shown.
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() > 1)
        window.open_file(arguments.at(1));
    window.show();
    return app.exec();
}
