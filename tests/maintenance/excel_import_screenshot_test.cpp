/*
 * Renders the import window after it has read a two-row contact sheet, then grabs it as an image.
 * The order matters: the sheet is written first, then 导入通讯录单选框 is clicked, and the file answer is
 * queued before 选择文件按钮 is clicked, because that click opens the file dialog that takes the answer.
 */
#include "maintenance/excel_import_window.h"
#include "platform/report_list.h"
#include "support/excel_fixture.h"
#include "support/main_window_fixture.h"
#include "ui_excel_import_window.h"

#include <QDir>
#include <QTest>

namespace fixtally {
namespace {

// Writes the import window, with a read contact sheet, to the PNG named by the environment
// variable FIXTALLY_SCREENSHOT (for the documentation); skipped without it.
class ExcelImportScreenshot : public test::MainWindowFixture {};

TEST_F(ExcelImportScreenshot, ImportWindowWithReadRows)
{
    const QByteArray target = qgetenv("FIXTALLY_SCREENSHOT");
    if (target.isEmpty())
        GTEST_SKIP() << "FIXTALLY_SCREENSHOT is not set";
    ASSERT_TRUE(open());
    const QString path = QDir(program_folder()).filePath(QStringLiteral("通讯录.xlsx"));
    // The first row holds only the 序号 title. Each data row fills eight columns.
    ASSERT_TRUE(test::write_xlsx_fixture(
        path, {{QStringLiteral("序号")},
               {1, QStringLiteral("2012年4月5日"), QStringLiteral("张三"), QStringLiteral("客户"),
                QStringLiteral("男"), QStringLiteral("13800001234"), QStringLiteral("北京市海淀区"),
                QStringLiteral("店长")},
               {2, QStringLiteral("2012年4月6日"), QStringLiteral("李四"), QStringLiteral("供应商"),
                QStringLiteral("女"), QStringLiteral("02112345678"), QStringLiteral("上海市"),
                QStringLiteral("店长")}}));
    ExcelImportWindow w;
    w.show();
    QTest::mouseClick(w.ui->导入通讯录单选框, Qt::LeftButton);
    script.file_answers.push_back(path);
    QTest::mouseClick(w.ui->选择文件按钮, Qt::LeftButton);
    // Set after the read, because a read changes the caption to show the file's path.
    w.setWindowTitle(QStringLiteral("EXCEL数据导入窗口..."));
    // Gives the window time to lay out and paint before the grab.
    QTest::qWait(200);
    ASSERT_TRUE(w.grab().save(QString::fromLocal8Bit(target)));
}

}  // namespace
}  // namespace fixtally
