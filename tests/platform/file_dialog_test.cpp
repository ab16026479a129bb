/*
 * Checks the program's Chinese Qt setup. Once per suite, before any window,
 * `install_qt_chinese_texts` is applied to the running application. One test checks the default
 * locale and its short date format. The other opens a save dialog, prepared by
 * `prepare_file_dialog`, over a temporary folder holding one subfolder and one workbook. It waits
 * for the file model to load, then checks the type, size and date cells and that every column is
 * wide enough for its heading and its widest text.
 */
#include "platform/file_dialogs.h"
#include "platform/qt_translations.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// The expected size and date texts are formatted with this locale, so they match the dialog only
// if it formats as zh_CN too.
const QLocale chinese(QLocale::Chinese, QLocale::China);

class FileDialogTest : public ::testing::Test {
protected:
    // As start-up does before any window.
    static void SetUpTestSuite() { platform::install_qt_chinese_texts(*qApp); }
};

TEST_F(FileDialogTest, DefaultLocaleIsChineseWhateverTheSystemSays)
{
    EXPECT_EQ(QLocale().name(), QStringLiteral("zh_CN"));
    EXPECT_EQ(QLocale().toString(QDate(2012, 12, 13), QLocale::ShortFormat),
              QStringLiteral("2012/12/13"));
}

// A folder and a workbook in the program's save dialog: Chinese types, sizes and dates, and
// every column at least as wide as its heading and its widest text.
TEST_F(FileDialogTest, ListShowsChineseTextsInColumnsWideEnough)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("账册备份")));
    const QString workbook = dir.filePath(QStringLiteral("维修记录列表.xlsx"));
    {
        QFile file(workbook);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The zip signature, so that the type comes from the name and the content alike.
        file.write(QByteArray("PK\x03\x04", 4) + QByteArray(5000, '\0'));
    }

    QFileDialog dialog(nullptr, QStringLiteral("另存为"), dir.path(),
                       QStringLiteral("Excel 工作簿 (*.xlsx)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    platform::prepare_file_dialog(dialog);
    dialog.setViewMode(QFileDialog::Detail);
    auto* files = dialog.findChild<QFileSystemModel*>();
    auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(files, nullptr);
    ASSERT_NE(list, nullptr);
    // The spy is made before show(), since loading may start as soon as the dialog appears; a
    // signal sent earlier would be missed and the wait would end after 10 seconds.
    QSignalSpy loaded(files, &QFileSystemModel::directoryLoaded);
    dialog.show();
    ASSERT_TRUE(loaded.wait(10000));
    // Lets queued updates from the load reach the view before cells and widths are read.
    QApplication::processEvents();

    const QAbstractItemModel* shown = list->model();
    ASSERT_EQ(shown->rowCount(list->rootIndex()), 2);
    // Finds a row by its name in column 0, so the row order is not relied on; an absent name
    // yields a text that fails the comparison and names the row.
    const auto cell = [&](const QString& name, int column) {
        for (int row = 0; row < shown->rowCount(list->rootIndex()); ++row)
            if (shown->index(row, 0, list->rootIndex()).data().toString() == name)
                return shown->index(row, column, list->rootIndex()).data().toString().toStdString();
        return "(no row " + name.toStdString() + ")";
    };
    const QString folder_name = QStringLiteral("账册备份");
    const QString workbook_name = QFileInfo(workbook).fileName();
    EXPECT_EQ(cell(folder_name, 2), "文件夹");
    EXPECT_NE(cell(workbook_name, 2).find("电子表格"), std::string::npos) << cell(workbook_name, 2);
    // 4 signature bytes plus 5000 zero bytes make 5004 bytes.
    EXPECT_EQ(cell(workbook_name, 1), chinese.formattedDataSize(5004).toStdString());
    EXPECT_EQ(
        cell(workbook_name, 3),
        chinese.toString(QFileInfo(workbook).lastModified(), QLocale::ShortFormat).toStdString());

    const QHeaderView* header = list->header();
    // Column 0 draws an icon before each name, so the icon's width is added to the text's width
    // there only.
    const int icon = list->iconSize().width();
    for (int column = 0; column < header->count(); ++column) {
        const QString heading = shown->headerData(column, Qt::Horizontal).toString();
        int widest = header->fontMetrics().horizontalAdvance(heading);
        for (int row = 0; row < shown->rowCount(list->rootIndex()); ++row) {
            const QString text = shown->index(row, column, list->rootIndex()).data().toString();
            widest = std::max(
                widest, list->fontMetrics().horizontalAdvance(text) + (column == 0 ? icon : 0));
        }
        EXPECT_GE(header->sectionSize(column), widest) << heading.toStdString();
    }
}

}  // namespace
