#include "core/list_loaders.h"
#include "core/main_window.h"
#include "core/module_switch.h"
#include "core/settings.h"
#include "core/window_openers.h"
#include "platform/database.h"
#include "platform/message_box.h"
#include "platform/report_list.h"
#include "platform/shared_library.h"
#include "platform/workbook_writer.h"
#include "support/excel_fixture.h"
#include "support/ledger_files_fixture.h"
#include "support/main_window_fixture.h"
#include "support/sync_log.h"
#include "ui_main_window.h"

#include <sys/stat.h>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

namespace fixtally {
namespace {

using test::read_xlsx_with_openpyxl;
using test::ReadSheet;

class ExcelExportTest : public test::MainWindowFixture {
protected:
    QString out(const char* name) const
    {
        return QDir(program_folder()).filePath(QString::fromUtf8(name));
    }

    // Answers the save dialog with `path` and presses 导出EXCEL表.
    void export_current_list(const QString& path)
    {
        script.file_answers.push_back(path);
        QTest::mouseClick(window->ui->销售记录EXCEL, Qt::LeftButton);
    }

    // The sheet's texts, row by row.
    static std::vector<QStringList> texts(const ReadSheet& sheet)
    {
        std::vector<QStringList> rows;
        for (const auto& row : sheet.rows) {
            QStringList cells;
            for (const auto& cell : row) cells << cell.text;
            rows.push_back(cells);
        }
        return rows;
    }

    // `count` expenses of 5 March 2012 with the amounts 10, 11, ...
    void insert_expenses(int count)
    {
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(insert_row(QStringLiteral("日常开支表"),
                                   {{QStringLiteral("开支日期"), QStringLiteral("2012-03-05")},
                                    {QStringLiteral("开支金额"), 10.0 + i}}));
    }

    std::vector<QStringList> list_rows(int module) const
    {
        return window->module_list(module)->list_model()->rows();
    }
};

TEST_F(ExcelExportTest, TheRepairListGoesToTheSheetAsTextUnderItsTitles)
{
    prepare();
    ASSERT_TRUE(insert_row(QStringLiteral("维修记录表"),
                           {{QStringLiteral("维修单号"), QStringLiteral("=1+1")},
                            {QStringLiteral("维修日期"), QStringLiteral("2012-03-05")},
                            {QStringLiteral("规格型号"), QStringLiteral("0012")},
                            {QStringLiteral("数量"), 2},
                            {QStringLiteral("实收金额"), 1.5},
                            {QStringLiteral("登记"), 1}}));
    ASSERT_TRUE(insert_row(QStringLiteral("维修记录表"),
                           {{QStringLiteral("维修单号"), QStringLiteral("WX2")},
                            {QStringLiteral("维修日期"), QStringLiteral("2012-03-06")}}));
    ASSERT_TRUE(open_window());
    switch_module(module_repair);
    const QString path = out("维修.xlsx");

    export_current_list(path);

    ASSERT_EQ(script.shown_messages.size(), 1u);
    EXPECT_EQ(script.shown_messages[0].text, QStringLiteral("维修记录导出成功!"));
    EXPECT_EQ(script.shown_messages[0].title, QStringLiteral("提示..."));
    EXPECT_EQ(script.shown_messages[0].flags, platform::MB_ICONINFORMATION | platform::MB_OK);
    EXPECT_EQ(script.opened_urls, QStringList{path});
    // Proposed in the program folder under the date of today, whatever its time.
    ASSERT_EQ(script.file_dialog_starts.size(), 1);
    EXPECT_EQ(script.file_dialog_starts[0],
              QDir(program_folder()).filePath(QStringLiteral("2012年3月15日_维修记录")));

    const ReadSheet sheet = read_xlsx_with_openpyxl(path);
    ASSERT_TRUE(sheet.ok);
    const auto rows = texts(sheet);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (QStringList{"维修单号", "维修日期", "维修项目", "规格型号", "数量",
                                    "维修报价", "维修成本", "维修利润", "登记", "联系人",
                                    "联系电话", "备注", "录入员"}));
    const auto shown = list_rows(module_repair);
    EXPECT_EQ(rows[1], shown[0]);
    EXPECT_EQ(rows[2], shown[1]);
    EXPECT_EQ(rows[1][0], QStringLiteral("=1+1"));
    EXPECT_EQ(rows[1][1], QStringLiteral("2012年3月5日"));
    EXPECT_EQ(rows[1][3], QStringLiteral("0012"));
    EXPECT_EQ(rows[1][7], QStringLiteral("1.5"));
    EXPECT_EQ(rows[1][8], QStringLiteral("已出货"));
    for (const auto& row : sheet.rows)
        for (const auto& cell : row) {
            EXPECT_EQ(cell.format, QStringLiteral("@"));
            if (!cell.text.isEmpty()) {
                EXPECT_EQ(cell.type, QStringLiteral("s"));
            }
        }
    // Columns about as wide as the list shows them.
    ASSERT_EQ(sheet.widths.size(), 13u);
    EXPECT_GT(sheet.widths[2], sheet.widths[4]);
}

TEST_F(ExcelExportTest, EmployeesFillFourteenColumnsUnderTheImportTitles)
{
    prepare();
    ASSERT_TRUE(insert_row(QStringLiteral("员工信息表"),
                           {{QStringLiteral("姓名"), QStringLiteral("李四")},
                            {QStringLiteral("员工分类"), QStringLiteral("维修")},
                            {QStringLiteral("邮箱"), QStringLiteral("li@example.com")}}));
    ASSERT_TRUE(open_window());
    switch_module(module_employee);

    export_current_list(out("员工.xlsx"));

    const auto rows = texts(read_xlsx_with_openpyxl(out("员工.xlsx")));
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_EQ(rows[0].size(), 14);
    EXPECT_EQ(rows[0][3], QStringLiteral("员工分类"));  // the list calls it 职员分类
    EXPECT_EQ(rows[0][13], QStringLiteral("录入员"));
    EXPECT_EQ(rows[1][12], QStringLiteral("li@example.com"));
    EXPECT_EQ(script.shown_messages.back().text, QStringLiteral("员工信息记录导出成功!"));
}

TEST_F(ExcelExportTest, StockWithoutPricesKeepsItsTitledEmptyColumns)
{
    prepare({.rights = 2});
    ASSERT_TRUE(insert_row(QStringLiteral("配件名称表"),
                           {{QStringLiteral("配件名称"), QStringLiteral("屏幕")},
                            {QStringLiteral("配件库存数量"), 3},
                            {QStringLiteral("配件进货价"), 20.0}}));
    ASSERT_TRUE(open_window());
    switch_module(module_stock);

    export_current_list(out("库存.xlsx"));

    const auto rows = texts(read_xlsx_with_openpyxl(out("库存.xlsx")));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (QStringList{"配件名称", "配件库存数量", "配件进货单价", "配件进货总金额"}));
    EXPECT_EQ(rows[1], (QStringList{"屏幕", "3", "", ""}));
}

TEST_F(ExcelExportTest, AnEmptyListGivesTheTitleRowAlone)
{
    ASSERT_TRUE(open());
    switch_module(module_withdrawal);

    export_current_list(out("领取.xlsx"));

    const auto rows = texts(read_xlsx_with_openpyxl(out("领取.xlsx")));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].size(), 7);
    ASSERT_EQ(script.shown_messages.size(), 1u);
    EXPECT_EQ(script.shown_messages[0].text, QStringLiteral("配件配件领取记录导出成功!"));
    EXPECT_EQ(script.opened_urls.size(), 1);
}

TEST_F(ExcelExportTest, CancellingTheDialogDoesNothing)
{
    ASSERT_TRUE(open());
    QTest::mouseClick(window->ui->销售记录EXCEL, Qt::LeftButton);
    EXPECT_EQ(script.file_dialog_starts.size(), 1);
    EXPECT_TRUE(script.shown_messages.empty());
    EXPECT_TRUE(script.opened_urls.empty());
}

TEST_F(ExcelExportTest, AFailedSaveIsReportedAndNothingOpens)
{
    ASSERT_TRUE(open());
    export_current_list(out("no-such-folder/开支.xlsx"));
    ASSERT_EQ(script.shown_messages.size(), 1u);
    EXPECT_TRUE(script.shown_messages[0].text.startsWith(QStringLiteral("EXCEL表保存失败")));
    EXPECT_EQ(script.shown_messages[0].flags, platform::MB_ICONERROR | platform::MB_OK);
    EXPECT_TRUE(script.opened_urls.empty());
}

// A machine without libxlsxwriter: the export names the library before a file is asked for,
// and blames neither the file nor its folder.
TEST_F(ExcelExportTest, WithoutTheWriterLibraryTheMessageNamesItAndNothingIsAsked)
{
    platform::refuse_shared_library(platform::xlsxwriter_library_name);
    ASSERT_TRUE(open());
    export_current_list(out("开支.xlsx"));
    ASSERT_EQ(script.shown_messages.size(), 1u);
    const QString reason =
        QString::fromStdString(platform::shared_library_failure(platform::xlsxwriter_library_name));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_EQ(script.shown_messages[0].text,
              QStringLiteral("不能写EXCEL表：缺少程序库 libxlsxwriter.so.4（") + reason +
                  QStringLiteral("），请重新安装本程序！"));
    EXPECT_EQ(script.shown_messages[0].flags, platform::MB_ICONERROR | platform::MB_OK);
    EXPECT_TRUE(script.file_dialog_starts.isEmpty());
    EXPECT_FALSE(QFile::exists(out("开支.xlsx")));
    EXPECT_TRUE(script.opened_urls.empty());
}

// The sheet cannot be put in place (the disk fails at the last step): the earlier file at the
// path stays as it was, the failure is reported and nothing is opened.
TEST_F(ExcelExportTest, AFailedWriteKeepsTheEarlierFile)
{
    prepare();
    ASSERT_NO_FATAL_FAILURE(insert_expenses(3));
    ASSERT_TRUE(open_window());
    QFile earlier(out("开支.xlsx"));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();
    {
        test::FailingRename failing;
        export_current_list(out("开支.xlsx"));
    }
    ASSERT_EQ(script.shown_messages.size(), 1u);
    EXPECT_TRUE(script.shown_messages[0].text.startsWith(QStringLiteral("EXCEL表保存失败")));
    EXPECT_TRUE(script.opened_urls.empty());
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), QByteArray("earlier"));
    EXPECT_EQ(
        QDir(program_folder()).entryList({QStringLiteral("*开支*")}, QDir::Files | QDir::Hidden),
        QStringList{QStringLiteral("开支.xlsx")});
}

// The sheet is in place but the disk did not confirm it: the export is reported done, with the
// warning, and the sheet is opened.
TEST_F(ExcelExportTest, AnUnconfirmedWriteIsReportedDoneWithTheWarning)
{
    prepare();
    ASSERT_NO_FATAL_FAILURE(insert_expenses(3));
    ASSERT_TRUE(open_window());
    {
        test::DiskErrorOnFolderSync disk;
        export_current_list(out("开支.xlsx"));
    }
    ASSERT_EQ(script.shown_messages.size(), 1u);
    EXPECT_TRUE(script.shown_messages[0].text.endsWith(test::power_cut_warning()));
    EXPECT_EQ(script.shown_messages[0].flags, platform::MB_ICONINFORMATION | platform::MB_OK);
    EXPECT_EQ(script.opened_urls, QStringList{out("开支.xlsx")});
    EXPECT_EQ(texts(read_xlsx_with_openpyxl(out("开支.xlsx"))).size(), 4u);
}

TEST_F(ExcelExportTest, ASecondExportWhileOneRunsIsRefused)
{
    prepare();
    ASSERT_NO_FATAL_FAILURE(insert_expenses(5));
    ASSERT_TRUE(open_window());
    script.file_answers = {out("一.xlsx"), out("二.xlsx")};
    // Runs while the first export processes events between its rows.
    QTimer::singleShot(0, [] { export_expense_list_xls(); });
    export_expense_list_xls();

    EXPECT_EQ(script.file_dialog_starts.size(), 1);
    EXPECT_EQ(script.opened_urls, QStringList{out("一.xlsx")});
    EXPECT_EQ(texts(read_xlsx_with_openpyxl(out("一.xlsx"))).size(), 6u);
    EXPECT_FALSE(QFile::exists(out("二.xlsx")));
}

// The export reads the list row by row while it processes events: a reload meanwhile (here
// after every expense was deleted) changes nothing in the sheet, which holds the rows the list
// showed when the export began.
TEST_F(ExcelExportTest, AReloadWhileTheExportRunsLeavesTheSheetAsTheListWas)
{
    prepare();
    ASSERT_NO_FATAL_FAILURE(insert_expenses(3));
    ASSERT_TRUE(open_window());
    const auto shown = list_rows(module_expense);
    ASSERT_EQ(shown.size(), 3u);
    QTimer::singleShot(0, [this] {
        platform::Connection connection;
        ASSERT_TRUE(connection.open(ledger_path(), ledger_password()));
        ASSERT_TRUE(connection.execute(QStringLiteral("DELETE FROM 日常开支表"), {}));
        refresh_current_module_list();
    });
    script.file_answers.push_back(out("开支.xlsx"));
    export_expense_list_xls();

    ASSERT_EQ(list_rows(module_expense).size(), 0u);  // the reload did happen
    const auto rows = texts(read_xlsx_with_openpyxl(out("开支.xlsx")));
    ASSERT_EQ(rows.size(), 4u);
    for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(rows[i + 1], shown[i]);
}

// The main window closed while an export runs takes its list along: the export ends there,
// leaving no file, nothing shown and nothing opened.
TEST_F(ExcelExportTest, ClosingTheWindowDuringAnExportEndsIt)
{
    prepare();
    ASSERT_NO_FATAL_FAILURE(insert_expenses(3));
    ASSERT_TRUE(open_window());
    QTimer::singleShot(0, [this] { destroy_window(); });
    script.file_answers.push_back(out("开支.xlsx"));
    export_expense_list_xls();

    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(script.shown_messages.empty());
    EXPECT_TRUE(script.opened_urls.empty());
    EXPECT_EQ(
        QDir(program_folder()).entryList({QStringLiteral("*开支*")}, QDir::Files | QDir::Hidden),
        QStringList());
}

// The export's progress bar comes and goes; the five parts of the status bar stay as they were.
TEST_F(ExcelExportTest, TheStatusBarShowsItsPartsAsBeforeAfterAnExport)
{
    prepare();
    ASSERT_NO_FATAL_FAILURE(insert_expenses(3));
    ASSERT_TRUE(open_window());
    QStringList before;
    for (int i = 0; i < 5; ++i) before << window->status_part(i);
    ASSERT_FALSE(before.contains(QString()));
    // The template's status bar with the parts; the window has no other.
    ASSERT_EQ(window->findChildren<QStatusBar*>().size(), 1);
    QStatusBar* status = window->findChild<QStatusBar*>();
    const auto parts = [status] {
        return status->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    };
    ASSERT_EQ(parts().size(), 5);
    const QRect place(status->mapTo(window, QPoint(0, 0)), status->size());

    export_current_list(out("开支.xlsx"));
    QCoreApplication::processEvents();

    ASSERT_EQ(script.shown_messages.size(), 1u);
    QStringList after;
    for (int i = 0; i < 5; ++i) after << window->status_part(i);
    EXPECT_EQ(after, before);
    for (QLabel* part : parts()) {
        EXPECT_TRUE(part->isVisible()) << part->text().toStdString();
        EXPECT_GT(part->width(), 0) << part->text().toStdString();
    }
    // Nothing laid over them: still the one status bar, in its place.
    EXPECT_EQ(window->findChildren<QStatusBar*>(), QList<QStatusBar*>{status});
    EXPECT_EQ(QRect(status->mapTo(window, QPoint(0, 0)), status->size()), place);
    EXPECT_TRUE(status->currentMessage().isEmpty());
    EXPECT_TRUE(window->findChildren<QProgressBar*>().isEmpty());
}

// A workbook is made to be passed on: it gets the mode of any new file of the user, not the
// owner-only mode of the ledgers and settings.
TEST_F(ExcelExportTest, TheWorkbookGetsTheModeOfANormalNewFile)
{
    ASSERT_TRUE(open());
    const mode_t previous = ::umask(022);
    export_current_list(out("开支.xlsx"));
    ::umask(previous);

    ASSERT_EQ(script.shown_messages.size(), 1u);
    struct stat file {};
    ASSERT_EQ(::stat(QFile::encodeName(out("开支.xlsx")).constData(), &file), 0);
    EXPECT_EQ(file.st_mode & 0777, 0644u);
}

}  // namespace
}  // namespace fixtally
