/*
 * Drives the Excel import window from the main window's menu and checks three things: what reaches
 * the ledger tables, which messages are shown, and how the main window's page and summary line
 * change. Each test writes a sheet with a fixture writer and opens the window through
 * with_import_window. It then clicks a kind radio, queues the file answer, clicks 选择文件按钮 and
 * finally 保存数据导入按钮. The scripted message box answers the save question with OK unless
 * message_answers holds another answer. Parameterized suites cover export-then-import round trips,
 * hostile workbooks, a broken or stopped reader program, stopping a stuck read, and the rights
 * groups 2 to 4. ExcelImportReaderTest swaps the reader program and its limits, and restores both
 * in TearDown.
 */
#include "core/globals.h"
#include "core/main_window.h"
#include "core/module_switch.h"
#include "core/window_openers.h"
#include "maintenance/excel_import_window.h"
#include "platform/message_box.h"
#include "platform/report_list.h"
#include "platform/workbook.h"
#include "support/excel_fixture.h"
#include "support/main_window_fixture.h"
#include "ui_excel_import_window.h"
#include "ui_main_window.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <functional>

namespace fixtally {
namespace {

using test::SheetRows;
using test::write_damaged_xls_fixture;
using test::write_far_right_xlsx_fixture;
using test::write_long_cell_xlsx_fixture;
using test::write_xls_fixture;
using test::write_xls_sheet_bomb_fixture;
using test::write_xlsx_fixture;

// A case of a test table prints as its name.
template <typename Case>
    requires requires(const Case& c) { c.name; }
// gtest finds PrintTo by argument-dependent lookup, so each case struct in this namespace prints
// as its name instead of as raw bytes. The constraint limits this to types with a name member.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

// Helpers that run the import window and read back what it left: the rows in its list, the message
// texts and the caption that a read gives.
class ExcelImportTest : public test::MainWindowFixture {
protected:
    QString file(const char* name) const
    {
        return QDir(program_folder()).filePath(QString::fromUtf8(name));
    }

    // Opens the import window from the menu and hands it to `drive`.
    void with_import_window(std::function<void(ExcelImportWindow&)> drive)
    {
        // The driver runs once the menu action has opened the window modally, so `drive` executes
        // while the dialog is open. static_cast assumes that the modal opened by
        // action_excel_import is an ExcelImportWindow.
        script.modal_drivers.push_back([drive = std::move(drive)](QDialog* dialog) {
            drive(*static_cast<ExcelImportWindow*>(dialog));
        });
        // trigger() returns only after the modal and its driver are done, so checks made after
        // with_import_window see the saved state.
        window->ui->action_excel_import->trigger();
        EXPECT_EQ(script.opened_modals.size(), 1);
    }

    void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    // Selects the kind and reads `path` into the window's list.
    void read(ExcelImportWindow& w, QRadioButton* kind, const QString& path)
    {
        // The kind must be chosen before the file. With no kind, 选择文件按钮 only shows 请先选择导入项目！ and
        // asks for no file.
        click(kind);
        // Queued before the click, since the file dialog opens inside the click and takes the next
        // queued answer.
        script.file_answers.push_back(path);
        click(w.ui->选择文件按钮);
    }

    static std::vector<QStringList> list_rows(ExcelImportWindow& w)
    {
        return w.ui->导入超级列表框->list_model()->rows();
    }

    QStringList messages() const
    {
        // Texts only, in the order shown, so a test can compare the whole sequence at once.
        QStringList texts;
        for (const auto& shown : script.shown_messages) texts << shown.text;
        return texts;
    }

    static QString caption_of(const QString& path)
    {
        // For example, a read of /p/配件.xlsx gives the caption 数据导入（/p/配件.xlsx）.
        return QStringLiteral("数据导入（") + path + QStringLiteral("）");
    }

    // After refused reads the one contact category read from `earlier` stays, under its
    // caption, and 保存 writes it as what it was read as, nothing as part names.
    void save_the_categories_read_before(ExcelImportWindow& w, const QString& earlier)
    {
        EXPECT_EQ(w.windowTitle(), caption_of(earlier));
        EXPECT_EQ(list_rows(w), (std::vector<QStringList>{{"客户"}}));
        // The save question gets the script's default OK, so the click goes on to the write.
        click(w.ui->保存数据导入按钮);
    }
    // Call this after with_import_window returns, because the write and its success message come
    // from the save inside the window.
    void expect_only_the_categories_saved()
    {
        EXPECT_EQ(messages().back(), QStringLiteral("通讯类别数据导入成功！"));
        EXPECT_EQ(column_texts(QStringLiteral("通讯类别表"), QStringLiteral("通讯类别")),
                  QStringList{"客户"});
        // The part table stays empty: the refused part reads left neither their kind nor any rows
        // for the save to use.
        EXPECT_TRUE(
            column_texts(QStringLiteral("配件名称表"), QStringLiteral("配件名称")).isEmpty());
    }
};

TEST_F(ExcelImportTest, PartNamesFollowTheReadingAndDuplicateRules)
{
    prepare();
    // 电池 is held before the import with a stock of 3 and a 进货价 of 20, so the sheet's 50 for it
    // must change neither.
    ASSERT_TRUE(insert_row(QStringLiteral("配件名称表"),
                           {{QStringLiteral("配件名称"), QStringLiteral("电池")},
                            {QStringLiteral("配件库存数量"), 3},
                            {QStringLiteral("配件进货价"), 20.0}}));
    const QString path = file("配件.xlsx");
    const SheetRows sheet = {
        {QStringLiteral("配件名称"), QStringLiteral("配件库存数量")},  // never read
        {QStringLiteral("屏幕"), QStringLiteral("12个")},
        {QStringLiteral("电池"), 50},                                  // already held: skipped
        {QStringLiteral("屏幕"), 5},                                   // repeated: added once
        {QStringLiteral("　 "), QStringLiteral("7")},                  // no name: left out
        {QStringLiteral("O'Neil 排线"), QStringLiteral("十")},
        {QStringLiteral(" 　"), QStringLiteral("  ")},                 // blank: reading ends
        {QStringLiteral("后面"), 1},
    };
    ASSERT_TRUE(write_xlsx_fixture(path, sheet));
    ASSERT_TRUE(open_window());
    ASSERT_EQ(current_module(), module_expense);
    // Taken while the expense page shows, so the test can later prove that reading turns the page
    // without running the module switch.
    const QString summary = window->ui->销售记录标签->text();

    with_import_window([&](ExcelImportWindow& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("EXCEL数据导入窗口..."));
        read(w, w.ui->配件库存单选框, path);
        EXPECT_EQ(w.windowTitle(), caption_of(path));
        // The stock page shows, without the module switch: the summary line is unchanged.
        EXPECT_EQ(window->ui->高级选择夹1->currentIndex(), module_stock);
        EXPECT_EQ(window->ui->销售记录标签->text(), summary);
        const auto* model = w.ui->导入超级列表框->list_model();
        ASSERT_EQ(model->column_count(), 2);
        EXPECT_EQ(model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
                  QStringLiteral("配件库存数量"));
        // Reading keeps the repeated 屏幕 and the already held 电池. Only saving skips them.
        EXPECT_EQ(list_rows(w), (std::vector<QStringList>{{"屏幕", "12个"},
                                                          {"电池", "50"},
                                                          {"屏幕", "5"},
                                                          {"O'Neil 排线", "十"}}));
        // Reading shows no message. The first message of the test is the save question.
        EXPECT_TRUE(script.shown_messages.empty());

        // Saving closes the window. The progress bar ends at 4, one step for each listed row, the
        // skipped rows included.
        click(w.ui->保存数据导入按钮);
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(w.ui->数据导入进度条->value(), 4);
    });

    // The question comes first and the script answers it with OK. The success message follows.
    EXPECT_EQ(messages(), (QStringList{"是否保存当前导入数据？", "配件库存数据导入成功！"}));
    EXPECT_EQ(script.shown_messages[0].title, QStringLiteral("保存导入数据询问..."));
    EXPECT_EQ(script.shown_messages[0].flags, platform::MB_ICONINFORMATION | platform::MB_OKCANCEL);
    // New names follow the held 电池 in the order the sheet gives them.
    EXPECT_EQ(column_texts(QStringLiteral("配件名称表"), QStringLiteral("配件名称")),
              (QStringList{"电池", "屏幕", "O'Neil 排线"}));
    // Only the leading digits count: 12个 gives 12 and 十 gives 0. 电池 keeps its own 3, not the
    // sheet's 50.
    EXPECT_EQ(column_texts(QStringLiteral("配件名称表"), QStringLiteral("配件库存数量")),
              (QStringList{"3", "12", "0"}));
    // New parts get a 进货价 of 0. 电池 keeps its 20.
    EXPECT_EQ(column_texts(QStringLiteral("配件名称表"), QStringLiteral("配件进货价")),
              (QStringList{"20", "0", "0"}));
    // The stock list and its summary line are reloaded.
    EXPECT_EQ(window->module_list(module_stock)->list_model()->row_count(), 3);
    // Unlike a read, a save does reload the stock list, and the summary now counts 3.
    EXPECT_TRUE(window->ui->销售记录标签->text().startsWith(QStringLiteral("配件库存：共3条记录")));
}

// Four date forms: a real date cell, the text 2012/4/5 9:30, the text 2012年4月5日, and 明天, which is
// not a date. Only 男 counts as sex 1; 女, 男士 and an empty cell all give 0.
TEST_F(ExcelImportTest, ContactsFromAnXlsWithTheirDatesAndSexes)
{
    prepare();
    const QString path = file("通讯录.xls");
    const auto contact = [](const QVariant& date, const char* name, const char* sex) {
        // Eight columns, with 录入员 last. Only the date, the name and the sex vary from row to row.
        return std::vector<QVariant>{1,  date, QString::fromUtf8(name), QStringLiteral("客户"),
                                     QString::fromUtf8(sex), QStringLiteral("138"),
                                     QStringLiteral("北京"), QStringLiteral("王五")};
    };
    const SheetRows sheet = {
        {QStringLiteral("序号")},
        contact(QDate(2012, 4, 5), "甲", "男"),
        contact(QStringLiteral("2012/4/5 9:30"), "乙", "女"),
        contact(QStringLiteral("2012年4月5日"), "丙", "男士"),
        contact(QStringLiteral("明天"), "丁", ""),
    };
    ASSERT_TRUE(write_xls_fixture(path, sheet));
    ASSERT_TRUE(open_window());

    with_import_window([&](ExcelImportWindow& w) {
        read(w, w.ui->导入通讯录单选框, path);
        ASSERT_EQ(list_rows(w).size(), 4u);
        // A real date cell is listed in the 年月日 form before anything is saved.
        EXPECT_EQ(list_rows(w)[0][1], QStringLiteral("2012年4月5日"));
        click(w.ui->保存数据导入按钮);
    });

    EXPECT_EQ(messages().back(), QStringLiteral("通讯录数据导入成功！"));
    // The 9:30 time survives the import. 明天 is stored as 0100-01-01.
    EXPECT_EQ(column_texts(QStringLiteral("通讯记录表"), QStringLiteral("录入时间")),
              (QStringList{"2012-04-05", "2012-04-05 09:30:00", "2012-04-05", "0100-01-01"}));
    EXPECT_EQ(column_texts(QStringLiteral("通讯记录表"), QStringLiteral("性别")),
              (QStringList{"1", "0", "0", "0"}));
    // 录入员 is taken from the sheet's last column for every row.
    EXPECT_EQ(column_texts(QStringLiteral("通讯记录表"), QStringLiteral("录入员")),
              (QStringList{"王五", "王五", "王五", "王五"}));
    // Unlike a pick-list import, a contact import leaves the main window on the contact page.
    EXPECT_EQ(window->ui->高级选择夹1->currentIndex(), module_contact);
    const auto shown = window->module_list(module_contact)->list_model()->rows();
    ASSERT_EQ(shown.size(), 4u);
    // The main list shows the kept time as 2012年4月5日9时30分.
    EXPECT_EQ(shown[1][1], QStringLiteral("2012年4月5日9时30分"));
    EXPECT_EQ(window->ui->销售记录标签->text(), QStringLiteral("通讯录：共4条记录"));
}

// ---- an exported sheet imports again ----

struct RoundTripCase {
    const char* name;
    int module;
    const char* table;
    QRadioButton* Ui::ExcelImportWindow::*radio;
    // Exports the current list of `module` to the queued path.
    void (*export_list)();
    // Field names and values of the one row inserted before the export.
    std::vector<std::pair<QString, QVariant>> record;
};

class RoundTripTest : public ExcelImportTest,
                      public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(RoundTripTest, AnExportedListImportsAgainAsTheSameRecords)
{
    const RoundTripCase& c = GetParam();
    prepare();
    ASSERT_TRUE(insert_row(QString::fromUtf8(c.table), c.record));
    ASSERT_TRUE(open_window());
    switch_module(c.module);
    const QString path = file("list.xlsx");
    script.file_answers.push_back(path);
    c.export_list();
    // The opened file proves the export was written before the import reads it.
    ASSERT_EQ(script.opened_urls, QStringList{path});
    const auto before = window->module_list(c.module)->list_model()->rows();
    switch_module(module_expense);

    with_import_window([&](ExcelImportWindow& w) {
        // Picks this case's radio button from this window's ui through the member pointer.
        read(w, w.ui.get()->*c.radio, path);
        click(w.ui->保存数据导入按钮);
    });

    // Importing the same sheet twice doubles the records: the copy shows as the original
    // does, but for its own 序号.
    const auto after = window->module_list(c.module)->list_model()->rows();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1].mid(1), before[0].mid(1));
    EXPECT_NE(after[1][0], before[0][0]);
}

// The records hold values that look like numbers, namely 0012 and the 18-digit ID number, plus an
// apostrophe and a date with its time. The round trip must bring all of them back as they were.
INSTANTIATE_TEST_SUITE_P(
    Lists, RoundTripTest,
    ::testing::Values(
        RoundTripCase{"Contacts",
                      module_contact,
                      "通讯记录表",
                      &Ui::ExcelImportWindow::导入通讯录单选框,
                      export_contact_list_xls,
                      {{"录入时间", "2012-04-05 09:30:00"},
                       {"姓名", "张三"},
                       {"通讯类别", "客户"},
                       {"性别", 1},
                       {"联系电话", "0012"},
                       {"住址", "O'Neil 路"},
                       {"录入员", "店长"}}},
        RoundTripCase{"Employees",
                      module_employee,
                      "员工信息表",
                      &Ui::ExcelImportWindow::员工信息单选框,
                      export_employee_list_xls,
                      {{"入职时间", "2011-12-31"},
                       {"姓名", "李四"},
                       {"员工分类", "维修"},
                       {"性别", 0},
                       {"年龄", 30},
                       {"身份证号码", "110101199001011234"},
                       {"住址", "上海"},
                       {"学历", "大专"},
                       {"手机", "139"},
                       {"电话", "021"},
                       {"QQ", "10001"},
                       {"邮箱", "li@example.com"},
                       {"录入员", "店长"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- pick lists ----

TEST_F(ExcelImportTest, APickListKeepsTheKindOfItsReadingAndTheMainPage)
{
    prepare();
    // 换屏 is held already, so of the four rows read only 刷机, once, and it's are added.
    ASSERT_TRUE(insert_row(QStringLiteral("维修项目表"), {{QStringLiteral("维修项目"), QStringLiteral("换屏")}}));
    const QString path = file("项目.xls");
    ASSERT_TRUE(write_xls_fixture(path, {{QStringLiteral("维修项目")},
                                         {QStringLiteral("换屏")},
                                         {QStringLiteral("刷机")},
                                         {QStringLiteral("刷机")},
                                         {QStringLiteral("it's")}}));
    ASSERT_TRUE(open_window());

    with_import_window([&](ExcelImportWindow& w) {
        read(w, w.ui->维修项目单选框, path);
        // Four rows are listed, because the repeated 刷机 and the held 换屏 stay until saving.
        ASSERT_EQ(list_rows(w).size(), 4u);
        // Another radio button after the reading does not change where the rows go.
        click(w.ui->开支项目单选框);
        click(w.ui->保存数据导入按钮);
    });

    // The kind chosen at reading decides the table: 维修项目表 gets the new names after 换屏, and 开支项目表
    // gets nothing.
    EXPECT_EQ(messages().back(), QStringLiteral("维修项目数据导入成功！"));
    EXPECT_EQ(column_texts(QStringLiteral("维修项目表"), QStringLiteral("维修项目")),
              (QStringList{"换屏", "刷机", "it's"}));
    EXPECT_TRUE(column_texts(QStringLiteral("开支项目表"), QStringLiteral("开支项目")).isEmpty());
    // A pick-list import leaves the main window on the expense page.
    EXPECT_EQ(window->ui->高级选择夹1->currentIndex(), module_expense);
}

// ---- refusals and errors ----

TEST_F(ExcelImportTest, RowsTheLedgerRefusesAreReportedAndTheRestSaved)
{
    prepare();
    const QString path = file("员工.xlsx");
    const auto employee = [](const QString& name, const QVariant& age) {
        // Fourteen columns, the width of the employee layout. Only 序号, 姓名 at index 2 and 年龄 at
        // index 5 are set.
        std::vector<QVariant> row(14);
        row[0] = 1;
        row[2] = name;
        row[5] = age;
        return row;
    };
    // The 256-character name and the age of 40000 are refused at saving. 25岁 is read as 25 and
    // kept.
    ASSERT_TRUE(write_xlsx_fixture(path, {{QStringLiteral("序号")},
                                          employee(QStringLiteral("甲"), 30),
                                          employee(QString(256, u'长'), 30),
                                          employee(QStringLiteral("丙"), 40000),
                                          employee(QStringLiteral("丁"), QStringLiteral("25岁"))}));
    ASSERT_TRUE(open_window());

    with_import_window([&](ExcelImportWindow& w) {
        read(w, w.ui->员工信息单选框, path);
        click(w.ui->保存数据导入按钮);
    });

    // The question, then the success message, then the warning about the refused rows.
    ASSERT_EQ(script.shown_messages.size(), 3u);
    EXPECT_EQ(script.shown_messages[1].text, QStringLiteral("员工信息数据导入成功！"));
    // Row numbers count the title as row 1, so 甲 is row 2, and the long name and the age of 40000
    // are rows 3 and 4.
    EXPECT_EQ(script.shown_messages[2].text,
              QStringLiteral("以下2行数据过长或超出范围，未能导入：\r\n第3、4行"));
    EXPECT_EQ(script.shown_messages[2].flags, platform::MB_ICONWARNING | platform::MB_OK);
    EXPECT_EQ(column_texts(QStringLiteral("员工信息表"), QStringLiteral("姓名")),
              (QStringList{"甲", "丁"}));
    EXPECT_EQ(column_texts(QStringLiteral("员工信息表"), QStringLiteral("年龄")),
              (QStringList{"30", "25"}));
}

TEST_F(ExcelImportTest, WithoutAKindOrRowsOnlyExplains)
{
    ASSERT_TRUE(open());
    const QString empty_sheet = file("空.xlsx");
    // Row 2 is blank, so reading stops there and never reaches 不读 in row 3.
    ASSERT_TRUE(write_xlsx_fixture(empty_sheet, {{QStringLiteral("开支项目")}, {QString()}, {QStringLiteral("不读")}}));

    with_import_window([&](ExcelImportWindow& w) {
        // With no kind chosen, no file dialog is opened.
        click(w.ui->选择文件按钮);
        EXPECT_EQ(messages(), QStringList{"请先选择导入项目！"});
        EXPECT_TRUE(script.file_dialog_starts.isEmpty());

        // With nothing read, saving only explains and asks no question.
        click(w.ui->保存数据导入按钮);
        EXPECT_EQ(messages().back(), QStringLiteral("请先选择需要导入项目，\r\n或选择准备导入的文件！"));

        // A sheet whose row 2 is blank gives the columns and no rows.
        read(w, w.ui->开支项目单选框, empty_sheet);
        EXPECT_EQ(w.ui->导入超级列表框->list_model()->column_count(), 1);
        EXPECT_TRUE(list_rows(w).empty());
        // With columns but no rows, saving adds one more message and the window stays open.
        click(w.ui->保存数据导入按钮);
        EXPECT_EQ(script.shown_messages.size(), 3u);
        EXPECT_TRUE(w.isVisible());
    });
}

TEST_F(ExcelImportTest, CancellingTheQuestionWritesNothing)
{
    ASSERT_TRUE(open());
    const QString path = file("分类.xlsx");
    ASSERT_TRUE(write_xlsx_fixture(path, {{QStringLiteral("员工分类")}, {QStringLiteral("学徒")}}));
    // The save question is answered with IDCANCEL.
    script.message_answers = {platform::IDCANCEL};

    with_import_window([&](ExcelImportWindow& w) {
        read(w, w.ui->员工分类单选框, path);
        click(w.ui->保存数据导入按钮);
        // After a cancel, the window stays open with its read row.
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(list_rows(w).size(), 1u);
    });

    EXPECT_EQ(messages(), QStringList{"是否保存当前导入数据？"});
    EXPECT_TRUE(column_texts(QStringLiteral("员工分类表"), QStringLiteral("员工分类")).isEmpty());
}

TEST_F(ExcelImportTest, AFileThatCannotBeReadIsReportedAndTheListStays)
{
    ASSERT_TRUE(open());
    const QString good = file("类别.xlsx");
    ASSERT_TRUE(write_xlsx_fixture(good, {{QStringLiteral("通讯类别")}, {QStringLiteral("客户")}}));
    // A plain text file under an .xlsx name. It opens but must be refused as no valid workbook.
    QFile text(file("类别.csv.xlsx"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("通讯类别\n供应商\n");
    text.close();

    with_import_window([&](ExcelImportWindow& w) {
        read(w, w.ui->通讯分类单选框, good);
        ASSERT_EQ(list_rows(w).size(), 1u);

        // The absent file gives the open error and the text file gives the invalid-workbook error.
        // Neither read clears the list read from `good`.
        read(w, w.ui->配件库存单选框, file("不存在.xlsx"));
        read(w, w.ui->配件库存单选框, file("类别.csv.xlsx"));
        EXPECT_EQ(messages(), (QStringList{"无法打开该EXCEL文件，请检查文件是否存在！",
                                           "该文件不是有效的EXCEL工作簿或已损坏，无法导入！"}));
        EXPECT_EQ(script.shown_messages[0].flags, platform::MB_ICONERROR | platform::MB_OK);
        // The earlier kind stays with its rows even though 配件库存单选框 is now checked.
        save_the_categories_read_before(w, good);
    });
    expect_only_the_categories_saved();
}

// ---- hostile workbooks ----

struct HostileCase {
    const char* name;
    // Writes the hostile file at `path`. Returning false fails the test before the window opens.
    bool (*write)(const QString& path);
    // The message expected from this case. The check also accepts the damaged and time-limit
    // messages.
    const char* message;
};

class HostileWorkbookTest : public ExcelImportTest,
                            public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileWorkbookTest, IsRefusedAndNothingIsSaved)
{
    const HostileCase& c = GetParam();
    ASSERT_TRUE(open());
    const QString path = file("hostile.xls");
    ASSERT_TRUE(c.write(path));

    with_import_window([&](ExcelImportWindow& w) {
        read(w, w.ui->配件库存单选框, path);
        // The reader may also go down as damaged, or, on a machine too busy for the sheet bomb
        // to reach the reader's memory limit first, reach its time limit.
        ASSERT_EQ(messages().size(), 1);
        EXPECT_TRUE(messages()[0] == QString::fromUtf8(c.message) ||
                    messages()[0] ==
                        QStringLiteral("该文件不是有效的EXCEL工作簿或已损坏，无法导入！") ||
                    messages()[0] == QStringLiteral("读取EXCEL表超时：文件太大或太复杂。"))
            << messages()[0].toStdString();
        EXPECT_EQ(script.shown_messages[0].flags, platform::MB_ICONERROR | platform::MB_OK);
        // A refused read leaves no rows in the list.
        EXPECT_TRUE(list_rows(w).empty());
        // The window goes on working: with nothing read, a save only explains.
        click(w.ui->保存数据导入按钮);
        EXPECT_EQ(messages().back(),
                  QStringLiteral("请先选择需要导入项目，\r\n或选择准备导入的文件！"));
        EXPECT_TRUE(w.isVisible());
    });

    // Nothing reached the part table.
    EXPECT_TRUE(column_texts(QStringLiteral("配件名称表"), QStringLiteral("配件名称")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Files, HostileWorkbookTest,
    ::testing::Values(
        // The parser crashes on it: only the reader's child process goes down.
        HostileCase{"DamagedXls", write_damaged_xls_fixture,
                    "该文件不是有效的EXCEL工作簿或已损坏，无法导入！"},
        // A tiny first sheet, then 20 sheets that would each take a quarter of a gigabyte.
        HostileCase{"SheetBomb",
                    [](const QString& path) {
                        // The first sheet is sound, with one part row. 20 is the count of
                        // oversized sheets that follow it.
                        return write_xls_sheet_bomb_fixture(
                            path, {{QStringLiteral("配件名称")}, {QStringLiteral("屏幕")}}, 20);
                    },
                    "该EXCEL文件数据过多或已损坏，无法导入！"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExcelImportTest, CellsFarToTheRightAreNeverHeld)
{
    // Each row's cell in the last column would widen the row to 16,384 cells.
    ASSERT_TRUE(open());
    const QString path = file("far.xlsx");
    // 20000 rows under the title 项目. Since the first row listed is 项目2 and the last is 项目20001,
    // the names follow the sheet's row numbers.
    ASSERT_TRUE(write_far_right_xlsx_fixture(path, 20000, QStringLiteral("项目")));

    with_import_window([&](ExcelImportWindow& w) {
        read(w, w.ui->开支项目单选框, path);
        const auto rows = list_rows(w);
        // Every row is read, and each listed row keeps a single column.
        ASSERT_EQ(rows.size(), 20000u);
        EXPECT_EQ(rows.front(), QStringList{"项目2"});
        EXPECT_EQ(rows.back(), QStringList{"项目20001"});
        click(w.ui->保存数据导入按钮);
    });

    EXPECT_EQ(messages().back(), QStringLiteral("开支项目数据导入成功！"));
    // All 20000 rows reach 开支项目表.
    EXPECT_EQ(column_texts(QStringLiteral("开支项目表"), QStringLiteral("开支项目")).size(), 20000);
}

TEST_F(ExcelImportTest, AnOverlongCellIsCutAndItsRowRefused)
{
    ASSERT_TRUE(open());
    const QString path = file("长.xlsx");
    // 10 << 20 is 10,485,760 characters in one cell under the title 维修项目. The next row holds 短.
    ASSERT_TRUE(write_long_cell_xlsx_fixture(path, QStringLiteral("维修项目"), 10 << 20));

    with_import_window([&](ExcelImportWindow& w) {
        read(w, w.ui->维修项目单选框, path);
        const auto rows = list_rows(w);
        ASSERT_EQ(rows.size(), 2u);
        // Reading cuts the cell to max_cell_characters rather than holding all 10,485,760
        // characters.
        EXPECT_EQ(rows[0][0], QString(platform::Workbook::max_cell_characters, u'长'));
        EXPECT_EQ(rows[1][0], QStringLiteral("短"));
        click(w.ui->保存数据导入按钮);
    });

    // The cut row is still refused at saving and is reported as sheet row 2, while 短 is saved.
    EXPECT_EQ(messages(), (QStringList{"是否保存当前导入数据？", "维修项目数据导入成功！",
                                       "以下1行数据过长或超出范围，未能导入：\r\n第2行"}));
    EXPECT_EQ(column_texts(QStringLiteral("维修项目表"), QStringLiteral("维修项目")),
              QStringList{"短"});
}

// ---- the reader program missing or stuck ----

class ExcelImportReaderTest : public ExcelImportTest {
protected:
    void TearDown() override
    {
        // Restores the reader program taken at construction and the default limits, so one test's
        // broken or slowed reader cannot reach the next test.
        platform::set_workbook_reader_program(build_reader_);
        platform::set_workbook_reader_limits({});
        ExcelImportTest::TearDown();
    }

    // A contact-category sheet for a first, sound read, a part sheet for the second, and the
    // path of a reader script.
    void write_sheets()
    {
        categories = file("类别.xlsx");
        parts = file("配件.xlsx");
        // Only a path here. Each case writes or points at its own script.
        reader = file("reader.sh");
        ASSERT_TRUE(write_xlsx_fixture(categories, {{QStringLiteral("通讯类别")}, {QStringLiteral("客户")}}));
        ASSERT_TRUE(write_xlsx_fixture(parts, {{QStringLiteral("配件名称")}, {QStringLiteral("屏幕")}}));
    }

    // Once the reader child `reader` has stopped itself, runs `act` from the event loop the read
    // runs; `seen` tells whether the child was found stopped.
    static void when_reader_stuck(QObject* context, const QString& reader, bool* seen,
                                  std::function<void()> act)
    {
        // Polls every 10 ms for a child of `reader` in state T, meaning stopped. It gives up after
        // 1000 tries, about 10 s. Either way `act` runs once, and *seen tells which outcome
        // happened. The timer is a child of `context`, so it goes away with the window.
        auto* poll = new QTimer(context);
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, context, [=, tries = 0]() mutable {
            *seen = test::child_process_states(reader).contains(u'T');
            if (!*seen && ++tries < 1000)
                return;
            // Stopped before `act` runs, so a further timeout cannot call `act` again while `act`
            // turns the event loop.
            poll->stop();
            poll->deleteLater();
            act();
        });
        poll->start();
    }

    // Taken when the fixture is built, before any test changes the reader, so TearDown can restore
    // it.
    const QString build_reader_ = platform::workbook_reader_program();
    QString categories;
    QString parts;
    QString reader;
};

struct ReaderFaultCase {
    const char* name;
    // Breaks the reader program; `reader` is a path for a script of the test's.
    void (*break_reader)(const QString& reader);
    // The only message the failed read may show.
    const char* message;
};

class ReaderFaultTest : public ExcelImportReaderTest,
                        public ::testing::WithParamInterface<ReaderFaultCase> {};

// A read the reader program fails names the program or the time limit, not the file, and
// leaves the list, its caption and its kind to the rows read before.
TEST_P(ReaderFaultTest, IsBlamedOnTheReaderAndTheRowsReadBeforeStay)
{
    const ReaderFaultCase& c = GetParam();
    ASSERT_TRUE(open());
    write_sheets();

    with_import_window([&](ExcelImportWindow& w) {
        read(w, w.ui->通讯分类单选框, categories);
        ASSERT_EQ(list_rows(w).size(), 1u);
        // Broken only after the sound read, so the same window has proven that it reads.
        c.break_reader(reader);
        read(w, w.ui->配件库存单选框, parts);
        // The first read showed no message, so this is the only message.
        EXPECT_EQ(messages(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(script.shown_messages[0].flags, platform::MB_ICONERROR | platform::MB_OK);
        save_the_categories_read_before(w, categories);
    });
    expect_only_the_categories_saved();
    // No process of the reader script is left, stopped or otherwise.
    EXPECT_EQ(test::child_process_states(reader), QString());
}

// Shared by the absent and non-executable cases. Both name fixtally-workbook-reader, not the file.
const char* const reader_missing_message =
    "不能读取EXCEL表：本程序的读表程序 fixtally-workbook-reader 缺失或不能运行，请重新安装本程序！";

INSTANTIATE_TEST_SUITE_P(
    Readers, ReaderFaultTest,
    ::testing::Values(
        ReaderFaultCase{"Missing",
                        [](const QString& reader) {
                            // The path with .gone appended, where no file is ever written.
                            platform::set_workbook_reader_program(reader + QStringLiteral(".gone"));
                        },
                        reader_missing_message},
        ReaderFaultCase{"NotExecutable",
                        [](const QString& reader) {
                            ASSERT_TRUE(test::write_reader_script(reader, "exit 0"));
                            // Owner read and write only, with no execute bit, so the script exists
                            // but cannot run.
                            QFile::setPermissions(reader, QFile::ReadOwner | QFile::WriteOwner);
                            platform::set_workbook_reader_program(reader);
                        },
                        reader_missing_message},
        ReaderFaultCase{"StoppedUntilTheTimeLimit",
                        [](const QString& reader) {
                            // The script stops itself with SIGSTOP, so only the 300 ms wall limit
                            // ends the read.
                            ASSERT_TRUE(test::write_reader_script(reader, "kill -STOP $$"));
                            platform::set_workbook_reader_program(reader);
                            platform::WorkbookReaderLimits limits;
                            limits.wall_ms = 300;
                            platform::set_workbook_reader_limits(limits);
                        },
                        "读取EXCEL表超时：文件太大或太复杂。"}),
    [](const auto& info) { return std::string(info.param.name); });

// A workbook that outgrows the reader's memory is named as too large, not as damaged.
TEST_F(ExcelImportReaderTest, AWorkbookBeyondTheReadersMemoryIsTooLarge)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a sanitized build bounds the reader's memory inside the reader";
#else
    ASSERT_TRUE(open());
    const QString path = file("长.xlsx");
    // One cell of 20 million characters: 60 MB of XML held at once.
    ASSERT_TRUE(write_long_cell_xlsx_fixture(path, QStringLiteral("维修项目"), 20 << 20));
    platform::WorkbookReaderLimits limits;
    // 128 << 20 gives a limit of 134,217,728 bytes, or 128 MiB.
    limits.memory_bytes = qint64(128) << 20;
    platform::set_workbook_reader_limits(limits);

    with_import_window([&](ExcelImportWindow& w) {
        read(w, w.ui->维修项目单选框, path);
        // When memory runs out, the 数据过多 message is shown and never the damaged-file one.
        EXPECT_EQ(messages(), QStringList{"该EXCEL文件数据过多或已损坏，无法导入！"});
        EXPECT_EQ(script.shown_messages[0].flags, platform::MB_ICONERROR | platform::MB_OK);
        EXPECT_TRUE(list_rows(w).empty());
    });
#endif
}

struct StopCase {
    const char* name;
    void (*stop)(ExcelImportWindow& w);
};

class StopDuringReadTest : public ExcelImportReaderTest,
                           public ::testing::WithParamInterface<StopCase> {};

// A stuck reader does not hold the window: 取消 or closing ends the child at once and the window
// closes without a message, and nothing is saved, not even the rows read before. "At once" is
// far sooner than the reader's time limit, which would end the read and close the window too.
TEST_P(StopDuringReadTest, EndsTheStuckReaderAndClosesTheWindowWithoutSaving)
{
    // The 30 s reader limit is three times the 10 s bound, so a stop that only waited for the time
    // limit would fail the elapsed check.
    constexpr int reader_time_limit_ms = 30000;
    constexpr qint64 closed_within_ms = 10000;
    ASSERT_TRUE(open());
    write_sheets();
    platform::WorkbookReaderLimits limits;
    limits.wall_ms = reader_time_limit_ms;
    platform::set_workbook_reader_limits(limits);
    bool stuck = false;
    QElapsedTimer since_stop;

    with_import_window([&](ExcelImportWindow& w) {
        read(w, w.ui->通讯分类单选框, categories);
        ASSERT_EQ(list_rows(w).size(), 1u);
        // Written and set only after the sound read, so that read still used the build's reader.
        ASSERT_TRUE(test::write_reader_script(reader, "kill -STOP $$"));
        platform::set_workbook_reader_program(reader);
        const auto stop = GetParam().stop;
        // Runs `stop` from the event loop that the second read turns, once the child is seen
        // stopped. since_stop measures from that moment.
        when_reader_stuck(&w, reader, &stuck, [&w, &since_stop, stop] {
            since_stop.start();
            stop(w);
        });
        read(w, w.ui->配件库存单选框, parts);
        // An invalid timer would mean `act` never ran before the read returned.
        ASSERT_TRUE(since_stop.isValid());
        EXPECT_LT(since_stop.elapsed(), closed_within_ms);
        EXPECT_FALSE(w.isVisible());
        // Every way of stopping rejects the dialog.
        EXPECT_EQ(w.result(), QDialog::Rejected);
    });

    // Proves the child was really found stopped, not just that the poll gave up.
    EXPECT_TRUE(stuck);
    EXPECT_TRUE(script.shown_messages.empty()) << messages().join(u'|').toStdString();
    EXPECT_EQ(test::child_process_states(reader), QString());
    // Even the category row from the sound read is not saved.
    EXPECT_TRUE(column_texts(QStringLiteral("通讯类别表"), QStringLiteral("通讯类别")).isEmpty());
    EXPECT_TRUE(column_texts(QStringLiteral("配件名称表"), QStringLiteral("配件名称")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, StopDuringReadTest,
    ::testing::Values(StopCase{"CancelButton",
                               [](ExcelImportWindow& w) {
                                   QTest::mouseClick(w.ui->数据导入取消按钮, Qt::LeftButton);
                               }},
                      StopCase{"ClosingTheWindow", [](ExcelImportWindow& w) { w.close(); }},
                      StopCase{"EscapeKey",
                               [](ExcelImportWindow& w) { QTest::keyClick(&w, Qt::Key_Escape); }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- rights ----

class ImportRightsTest : public ExcelImportTest, public ::testing::WithParamInterface<int> {};

// The menu entry is disabled for groups 2 to 4; the handler itself refuses them too.
TEST_P(ImportRightsTest, TheHandlerOpensNothingForAGroupOtherThanAdministrators)
{
    // Signs in with group 2, 3 or 4 instead of 1.
    ASSERT_TRUE(open({.rights = GetParam()}));
    // Calls the handler directly, past the disabled menu entry.
    main_menu_excel_import_clicked();
    EXPECT_TRUE(script.opened_modals.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Groups, ImportRightsTest, ::testing::Values(2, 3, 4));

class SaveRightsTest : public ExcelImportTest, public ::testing::WithParamInterface<int> {};

// Rows read by an administrator are not saved once the signed-in group is another: no question,
// nothing written, the window stays with its rows.
TEST_P(SaveRightsTest, RowsReadBeforeAreNotSavedForAnotherGroup)
{
    ASSERT_TRUE(open());
    const QString path = file("分类.xlsx");
    ASSERT_TRUE(write_xlsx_fixture(path, {{QStringLiteral("员工分类")}, {QStringLiteral("学徒")}}));

    with_import_window([&](ExcelImportWindow& w) {
        read(w, w.ui->员工分类单选框, path);
        ASSERT_EQ(list_rows(w).size(), 1u);
        // The group changes after the read, while the window is open.
        current_user_rights = GetParam();
        click(w.ui->保存数据导入按钮);
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(list_rows(w).size(), 1u);
    });

    // The save is refused without any message, not even the save question.
    EXPECT_TRUE(script.shown_messages.empty()) << messages().join(u'|').toStdString();
    EXPECT_TRUE(column_texts(QStringLiteral("员工分类表"), QStringLiteral("员工分类")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Groups, SaveRightsTest, ::testing::Values(2, 3, 4));

// A window open while the signed-in group is no longer 1 neither asks for a file nor turns the
// main window's page.
TEST_F(ExcelImportTest, AReadIsRefusedOnceTheUserIsNoAdministrator)
{
    ASSERT_TRUE(open());
    const QString path = file("配件.xlsx");
    ASSERT_TRUE(write_xlsx_fixture(path, {{QStringLiteral("配件名称")}, {QStringLiteral("屏幕")}}));
    const int page = window->ui->高级选择夹1->currentIndex();

    with_import_window([&](ExcelImportWindow& w) {
        // The group changes after the window has opened and before any read.
        current_user_rights = 3;
        read(w, w.ui->配件库存单选框, path);
        EXPECT_TRUE(script.file_dialog_starts.isEmpty());
        // The main window's page stays as it was before the window opened.
        EXPECT_EQ(window->ui->高级选择夹1->currentIndex(), page);
        EXPECT_TRUE(list_rows(w).empty());
        EXPECT_EQ(w.windowTitle(), QStringLiteral("EXCEL数据导入窗口..."));
    });
}

}  // namespace
}  // namespace fixtally
