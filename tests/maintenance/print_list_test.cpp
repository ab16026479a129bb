/*
 * Tests the list print: first list_print_title on its own for each module, then the whole path
 * from the main window's print action through the title and orientation window and the preview to
 * a PDF. Each main-window test queues two modal drivers in script.modal_drivers before printing.
 * The first is press_preview for the title window and the second is test::print_preview_to_pdf for
 * the preview. Afterwards the test reads the PDF's text with test::pdf_pages or the recorded
 * messages. Some tests also call fill_print_grid_from_list directly to inspect the PrintGrid the
 * list yields.
 */
#include "core/globals.h"
#include "core/main_window.h"
#include "core/module_switch.h"
#include "core/window_openers.h"
#include "maintenance/list_print.h"
#include "maintenance/print_renderer.h"
#include "platform/report_list.h"
#include "support/main_window_fixture.h"
#include "support/print_fixture.h"
#include "ui_main_window.h"
#include "ui_print_preview_window.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <optional>

namespace fixtally {
namespace {

using test::PreviewRecord;

// ---- The title of each module's print ----

struct TitleCase {
    // Used only by PrintTo and the instantiation's name generator, so each value must be a unique,
    // valid test name.
    const char* name;
    int module;
    int period_index;
    // The expected titles put this text right after the shop name, with the working year inserted
    // only before 全年: 2012年4月 already carries its year and 今天 gets none.
    const char* period_text;
    // std::nullopt means the module has no list print at all.
    std::optional<QString> title;  // with the shop name "修缮小铺" and the working year 2012
};

// Lets gtest print just the case name in failure messages instead of the struct's raw bytes.
void PrintTo(const TitleCase& c, std::ostream* out)
{
    *out << c.name;
}

class ListPrintTitleTest : public ::testing::TestWithParam<TitleCase> {};

// Three title shapes are expected. Period modules read shop + period + list name, e.g. 修缮小铺 +
// 2012全年 + 日常开支记录表. Stock, contacts and employees ignore the period and join shop and list name
// with ―. The chart yields no title.
TEST_P(ListPrintTitleTest, ShopNamePeriodAndList)
{
    // The expected titles contain these values though no case carries them, so the title is built
    // from these globals and they must be set before the call.
    shop_name = QStringLiteral("修缮小铺");
    working_year = QStringLiteral("2012");
    const TitleCase& c = GetParam();
    EXPECT_EQ(list_print_title(c.module, c.period_index, QString::fromUtf8(c.period_text)), c.title);
    // Puts the globals back so they don't leak into later tests; EXPECT_EQ does not abort, so this
    // still runs after a mismatch.
    reset_globals();
}

INSTANTIATE_TEST_SUITE_P(
    Modules, ListPrintTitleTest,
    ::testing::Values(
        TitleCase{"expense_whole_year", module_expense, 0, "全年",
                  QStringLiteral("修缮小铺2012全年日常开支记录表")},
        TitleCase{"expense_april", module_expense, 4, "2012年4月",
                  QStringLiteral("修缮小铺2012年4月日常开支记录表")},
        TitleCase{"repair_today", module_repair, 13, "今天",
                  QStringLiteral("修缮小铺今天维修记录表")},
        TitleCase{"profit_whole_year", module_profit, 0, "全年",
                  QStringLiteral("修缮小铺2012全年盈利情况记录表")},
        TitleCase{"stockin_march", module_stockin, 3, "2012年3月",
                  QStringLiteral("修缮小铺2012年3月配件入库记录表")},
        TitleCase{"withdrawal_whole_year", module_withdrawal, 0, "全年",
                  QStringLiteral("修缮小铺2012全年配件领取记录表")},
        TitleCase{"stock", module_stock, 0, "全年", QStringLiteral("修缮小铺―配件库存记录表")},
        TitleCase{"contacts", module_contact, 5, "2012年5月",
                  QStringLiteral("修缮小铺―客户通讯记录表")},
        TitleCase{"employees", module_employee, 0, "全年",
                  QStringLiteral("修缮小铺―员工信息记录表")},
        TitleCase{"chart_prints_nothing", module_chart, 0, "全年", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The list print through the main window ----

class ListPrintTest : public test::MainWindowFixture {
protected:
    // Every test writes its PDFs into this temporary folder, so a folder that could not be created
    // stops the test before anything prints.
    void SetUp() override { ASSERT_TRUE(pdf_dir.isValid()); }

    // The main window on the expense module (March 2012) holding `rows` expense rows, each
    // with its own key and remark.
    MainWindow* open_with_expenses(int rows)
    {
        // Returns null when the window fails to open; callers wrap this in ASSERT_TRUE, so the
        // test ends there.
        MainWindow* opened = open({.shop_name = QStringLiteral("修缮小铺")});
        if (!opened)
            return nullptr;
        switch_module(module_expense);
        std::vector<QStringList> texts;
        // With rows 0 the loop adds nothing and the list stays empty. The remark is zero-padded to
        // three digits, so row 7 gets 备注007号 and row 123 gets 备注123号.
        for (int row = 1; row <= rows; ++row)
            texts.push_back({QString::number(row), QStringLiteral("2012年3月5日"),
                             QStringLiteral("电费"), QStringLiteral("12.5"),
                             QStringLiteral("备注%1号").arg(row, 3, 10, QLatin1Char('0')),
                             QStringLiteral("店长")});
        // Each row is six texts in the list's column order: key, date, item, amount, remark,
        // operator; the grid test finds the remark in column 4.
        expense_list()->list_model()->set_rows(std::move(texts));
        return opened;
    }

    // The same view the print reads, so fill_print_grid_from_list can be called on it to inspect
    // the grid a print would build.
    platform::ReportListView* expense_list() { return window->module_list(module_expense); }

    QString pdf(const QString& name) { return pdf_dir.filePath(name); }

    // A driver for the print preview window: optionally edits the title or picks landscape,
    // then presses "打印预览".
    std::function<void(QDialog*)> press_preview(std::optional<QString> new_title = std::nullopt,
                                                bool pick_landscape = false)
    {
        // Captures this, so what it sees lands in the fixture's seen_title and seen_portrait; it
        // runs when the title and orientation window opens as a modal.
        return [this, new_title, pick_landscape](QDialog* dialog) {
            // Read before any edit, so these record what the window offered on opening, not what
            // the driver then typed or picked.
            seen_title = dialog->findChild<QLineEdit*>(QStringLiteral("编辑框_打印标题"))->text();
            seen_portrait = dialog->findChild<QRadioButton*>(QStringLiteral("纸张方向_纵向"))->isChecked();
            if (new_title) {
                auto* box = dialog->findChild<QLineEdit*>(QStringLiteral("编辑框_打印标题"));
                box->setFocus();
                // Ctrl+A then Delete empties the box; an engaged but empty new_title then commits
                // an empty string, leaving the title blank.
                QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(box, Qt::Key_Delete);
                // Chinese comes from the input method, as the user types it.
                QInputMethodEvent typed;
                // A QInputMethodEvent with only a commit string inserts that text at the cursor,
                // the way a finished input-method composition does.
                typed.setCommitString(*new_title);
                QCoreApplication::sendEvent(box, &typed);
            }
            if (pick_landscape)
                QTest::mouseClick(dialog->findChild<QRadioButton*>(QStringLiteral("纸张方向_横向")),
                                  Qt::LeftButton);
            // Pressed last, so the preview is built from the edited title and the chosen
            // orientation.
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("按钮_打印预览")),
                              Qt::LeftButton);
        };
    }

    // Triggers the menu action, the user's path; the drivers queued before this call work the
    // dialogs it opens.
    void print_from_menu() { window->ui->action_print->trigger(); }

    QTemporaryDir pdf_dir;
    // Overwritten by each press_preview run; in a test that prints twice they hold what the second
    // window showed.
    QString seen_title;
    bool seen_portrait = false;
};

TEST_F(ListPrintTest, PreviewPrintsTheTitleColumnTitlesAndRows)
{
    ASSERT_TRUE(open_with_expenses(3));
    PreviewRecord preview;
    // Queued in the order the dialogs are expected to open: the title window first, then the
    // preview, which writes the PDF and fills preview.
    script.modal_drivers.push_back(press_preview());
    script.modal_drivers.push_back(test::print_preview_to_pdf(pdf(QStringLiteral("list.pdf")), &preview));

    print_from_menu();

    // Each modal is recorded by object name, so this checks both dialogs opened, in this order,
    // and no others.
    EXPECT_EQ(script.opened_modals,
              (QStringList{QStringLiteral("打印预览窗口"), QStringLiteral("print_preview")}));
    EXPECT_EQ(seen_title, QStringLiteral("修缮小铺2012年3月日常开支记录表"));
    EXPECT_TRUE(seen_portrait);
    // Three rows fit on one portrait page, and no message box appeared along the way.
    EXPECT_EQ(preview.pages, 1);
    EXPECT_FALSE(preview.landscape);
    EXPECT_TRUE(script.shown_messages.empty());

    // pdf_pages yields one string of extracted text per page; each expected word, including the
    // 第1页/共1页 footer, is searched in that text.
    const QStringList pages = test::pdf_pages(pdf(QStringLiteral("list.pdf")));
    ASSERT_EQ(pages.size(), 1);
    const QString& page = pages[0];
    for (const char* text : {"修缮小铺2012年3月日常开支记录表", "序号", "开支日期", "开支项目",
                             "开支金额", "备注", "操作员", "2012年3月5日", "电费", "备注001号",
                             "备注003号", "第1页/共1页"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(text))) << text;
}

// The preview opens at a size where a page can be read: most of the screen, the page fitted to
// the window's width (not a whole page in a small window).
TEST_F(ListPrintTest, PreviewOpensLargeWithThePageFittedToItsWidth)
{
    ASSERT_TRUE(open_with_expenses(3));
    PreviewRecord preview;
    script.modal_drivers.push_back(press_preview());
    script.modal_drivers.push_back(
        test::print_preview_to_pdf(pdf(QStringLiteral("size.pdf")), &preview));

    print_from_menu();

    // An empty available area would make every bound below trivially true, so it is checked first.
    ASSERT_FALSE(preview.available.isEmpty());
    EXPECT_TRUE(preview.fits_width);
    // Width must reach 80 percent of the available width, capped at 1000, in integer arithmetic.
    // On 1920 by 1080 available that means at least min(1536, 1000) = 1000 wide and 864 high.
    EXPECT_GE(preview.size.width(), std::min(preview.available.width() * 8 / 10, 1000));
    EXPECT_GE(preview.size.height(), preview.available.height() * 8 / 10);
    EXPECT_LE(preview.size.width(), preview.available.width());
    EXPECT_LE(preview.size.height(), preview.available.height());
    EXPECT_GE(preview.zoom, 0.75) << "the page at " << preview.zoom * 100 << " %";
}

// A 200-row list: the pages break between rows, every page repeats the title and the column
// titles, and landscape (no shrinking: the table fits) takes more pages than portrait (shrunk
// to the paper width).
struct OrientationCase {
    // Doubles as the test name suffix, as in TitleCase.
    const char* name;
    bool landscape;
    int pages;
};

void PrintTo(const OrientationCase& c, std::ostream* out)
{
    *out << c.name;
}

class LongListPrintTest : public ListPrintTest,
                          public ::testing::WithParamInterface<OrientationCase> {};

TEST_P(LongListPrintTest, BreaksBetweenRowsAndRepeatsTheFixedRows)
{
    // 200 rows force several pages in either orientation.
    ASSERT_TRUE(open_with_expenses(200));
    PreviewRecord preview;
    script.modal_drivers.push_back(press_preview(std::nullopt, GetParam().landscape));
    script.modal_drivers.push_back(test::print_preview_to_pdf(pdf(QStringLiteral("long.pdf")), &preview));

    print_from_menu();

    EXPECT_EQ(preview.landscape, GetParam().landscape);
    // With the row counts given below, 64 rows per page make 4 portrait pages (64, 64, 64, 8). At
    // 28 rows per page landscape makes 8 pages (7 x 28 = 196, then 4).
    EXPECT_EQ(preview.pages, GetParam().pages);
    const QStringList pages = test::pdf_pages(pdf(QStringLiteral("long.pdf")));
    ASSERT_EQ(pages.size(), GetParam().pages);
    const QString title = QStringLiteral("修缮小铺2012年3月日常开支记录表");
    for (int index = 0; index < pages.size(); ++index) {
        // A count of exactly one per page shows the title and the 开支日期 column title repeat on
        // every page and are never doubled.
        EXPECT_EQ(pages[index].count(title), 1) << "page " << index + 1;
        EXPECT_EQ(pages[index].count(QStringLiteral("开支日期")), 1) << "page " << index + 1;
        // Each footer carries its own page number and the total, e.g. 第2页/共4页.
        EXPECT_TRUE(pages[index].contains(
            QStringLiteral("第%1页/共%2页").arg(index + 1).arg(pages.size())));
    }
    // Every row is whole on exactly one page: its key and its remark on one line there.
    for (int row = 1; row <= 200; ++row) {
        const QString remark = QStringLiteral("备注%1号").arg(row, 3, 10, QLatin1Char('0'));
        int pages_with_row = 0;
        for (const QString& page : pages) {
            // Matching is done per extracted text line, so a row counts as whole only when its
            // remark, key and date come out on the same line.
            for (const QString& line : page.split(QLatin1Char('\n'))) {
                if (!line.contains(remark))
                    continue;
                ++pages_with_row;
                // The key must be the first text on the line followed by a space, so for row 1 the
                // line must begin with "1 ", not with "10" or "100".
                EXPECT_TRUE(line.trimmed().startsWith(QString::number(row) + QLatin1Char(' ')))
                    << line.toStdString();
                EXPECT_TRUE(line.contains(QStringLiteral("2012年3月5日")));
            }
        }
        // Zero would mean the row was lost or split across a break; two would mean it printed
        // twice.
        EXPECT_EQ(pages_with_row, 1) << "row " << row;
    }
}

// A4 less the margins: portrait 180 x 275 mm, landscape 267 x 188 mm. The expense table is
// 262.3 mm wide: portrait shrinks it to 180 mm (64 rows of 5.9 mm under the 20.9 mm of fixed
// rows), landscape prints it at full size (28 rows).
INSTANTIATE_TEST_SUITE_P(Orientations, LongListPrintTest,
                         ::testing::Values(OrientationCase{"portrait", false, 4},
                                           OrientationCase{"landscape", true, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListPrintTest, ReopeningThePrintStartsInPortraitAgain)
{
    ASSERT_TRUE(open_with_expenses(1));
    PreviewRecord first;
    // The first print picks landscape; the second driver picks nothing, so seen_portrait then
    // shows the orientation the window opens with.
    script.modal_drivers.push_back(press_preview(std::nullopt, true));
    script.modal_drivers.push_back(test::print_preview_to_pdf(pdf(QStringLiteral("a.pdf")), &first));
    print_from_menu();
    ASSERT_TRUE(first.landscape);

    PreviewRecord second;
    script.modal_drivers.push_back(press_preview());
    script.modal_drivers.push_back(test::print_preview_to_pdf(pdf(QStringLiteral("b.pdf")), &second));
    print_from_menu();
    // True here means the first print's landscape choice was not carried over into the reopened
    // window.
    EXPECT_TRUE(seen_portrait);
    EXPECT_FALSE(second.landscape);
}

TEST_F(ListPrintTest, EditedTitleIsPrintedAndAnEmptyTitleLeavesNoTitleRow)
{
    ASSERT_TRUE(open_with_expenses(2));
    // Four drivers serve the two prints below: the first pair types 三月开支, the second pair clears
    // the title with an engaged but empty optional.
    script.modal_drivers.push_back(press_preview(QStringLiteral("三月开支")));
    script.modal_drivers.push_back(test::print_preview_to_pdf(pdf(QStringLiteral("edited.pdf"))));
    script.modal_drivers.push_back(press_preview(QString()));
    script.modal_drivers.push_back(test::print_preview_to_pdf(pdf(QStringLiteral("untitled.pdf"))));

    print_from_menu();
    print_from_menu();

    const QStringList edited = test::pdf_pages(pdf(QStringLiteral("edited.pdf")));
    ASSERT_EQ(edited.size(), 1);
    EXPECT_TRUE(edited[0].contains(QStringLiteral("三月开支")));
    // The default list name is absent, so the typed title replaced it rather than being added to
    // it.
    EXPECT_FALSE(edited[0].contains(QStringLiteral("日常开支记录表")));
    const QStringList untitled = test::pdf_pages(pdf(QStringLiteral("untitled.pdf")));
    ASSERT_EQ(untitled.size(), 1);
    // No 记录表 anywhere means no default title came back for the empty one, while the body row still
    // prints.
    EXPECT_FALSE(untitled[0].contains(QStringLiteral("记录表")));
    EXPECT_TRUE(untitled[0].contains(QStringLiteral("备注002号")));

    // An empty title gives the grid a title row of height 0, the hidden-title case that paginate
    // lets the body use (see AHiddenTitleRowGivesItsRoomToTheBody).
    const PrintGrid grid = fill_print_grid_from_list(*expense_list(), QString(), false);
    EXPECT_EQ(grid.row_height(0), 0);
}

TEST_F(ListPrintTest, GridTakesTheListsWidthsAlignmentsAndLines)
{
    ASSERT_TRUE(open_with_expenses(2));
    const PrintGrid grid = fill_print_grid_from_list(*expense_list(), QStringLiteral("T"), false);

    ASSERT_EQ(grid.column_count(), 6);
    // Four rows are the title, the column titles and the two expense rows; the first two are fixed
    // and repeat on each page.
    ASSERT_EQ(grid.row_count(), 4);
    EXPECT_EQ(grid.fixed_rows, 2);
    // Both expected widths are the list's column width times 3.3: 110 x 3.3 = 363 and 50 x 3.3 =
    // 165.
    EXPECT_EQ(grid.column_width(1), 363) << "a list column 110 wide";
    EXPECT_EQ(grid.column_width(0), 165) << "a list column 50 wide";
    EXPECT_EQ(grid.row_height(0), 150);
    EXPECT_EQ(grid.cell(0, 0).text_height, 60);
    EXPECT_TRUE(grid.cell(0, 5).bold);
    // Asking the title row's last column still finds the block, and it spans all six columns, so
    // the title is one merged cell across the table.
    EXPECT_EQ(grid.merged_block(0, 5)->columns, 6);
    EXPECT_EQ(grid.cell(1, 4).text, QStringLiteral("备注"));
    EXPECT_EQ(grid.cell(3, 4).text, QStringLiteral("备注002号"));
    // The key column reads from the left, the others sit in the middle of their cells.
    EXPECT_EQ(grid.cell(3, 0).alignment, 4);
    EXPECT_EQ(grid.cell(3, 3).alignment, 5);
    EXPECT_EQ(grid.cell(1, 0).alignment, 4);
    // A body cell is boxed on all four sides.
    EXPECT_EQ(grid.cell(2, 2).borders,
              border_left | border_top | border_right | border_bottom);
    EXPECT_TRUE(grid.page.a4_paper);
    EXPECT_EQ(grid.page.margin_bottom, 120);
    EXPECT_EQ(grid.page.page_numbers, page_number_bottom_centre);
}

TEST_F(ListPrintTest, EmptyListPrintsTheTitleAndColumnTitlesOnly)
{
    ASSERT_TRUE(open_with_expenses(0));
    script.modal_drivers.push_back(press_preview());
    script.modal_drivers.push_back(test::print_preview_to_pdf(pdf(QStringLiteral("empty.pdf"))));
    print_from_menu();

    const QStringList pages = test::pdf_pages(pdf(QStringLiteral("empty.pdf")));
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("修缮小铺2012年3月日常开支记录表")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("开支项目")));
    const PrintGrid grid = fill_print_grid_from_list(*expense_list(), QStringLiteral("T"), false);
    // With no rows only the two fixed rows remain, and the column-title row is still boxed on all
    // four sides.
    EXPECT_EQ(grid.row_count(), 2);
    EXPECT_EQ(grid.cell(1, 0).borders, border_left | border_top | border_right | border_bottom);
}

TEST_F(ListPrintTest, ThePrinterRefusingTheJobIsReportedAndNothingHangs)
{
    ASSERT_TRUE(open_with_expenses(2));
    script.modal_drivers.push_back(press_preview());
    // The subfolder was never created inside the temporary folder, so the PDF cannot be written
    // and the print job is refused.
    script.modal_drivers.push_back(
        test::print_preview_to_pdf(pdf(QStringLiteral("no-such-folder/list.pdf"))));

    print_from_menu();

    // Exactly one message means the refusal is reported once; the test returning at all shows no
    // modal loop is left waiting.
    ASSERT_EQ(script.shown_messages.size(), 1u);
    EXPECT_EQ(script.shown_messages[0].text, print_refused_message());
    EXPECT_EQ(script.shown_messages[0].flags, 0x10);
}

TEST_F(ListPrintTest, ChartModulePrintsNothing)
{
    ASSERT_TRUE(open_with_expenses(1));
    switch_module(module_chart);
    // Uses the main menu's click handler rather than the action; with the chart module no window
    // opens and no message shows, in line with its nullopt title.
    main_menu_print_clicked();
    EXPECT_TRUE(script.opened_modals.isEmpty());
    EXPECT_TRUE(script.shown_messages.empty());
}

}  // namespace
}  // namespace fixtally
