/*
 * Tests the repair slip printed from the edit menu for the selected repair job. Each test inserts
 * one repair row, opens the main window on the repair module and queues a driver. The driver
 * copies the slip window's PrintGrid into the fixture, then presses one of its buttons. Assertions
 * read the copied grid, the recorded message boxes, or the text of the PDF the preview writes.
 * Without a selected row the action shows only a hint.
 */
#include "core/globals.h"
#include "core/main_window.h"
#include "core/module_switch.h"
#include "core/window_openers.h"
#include "maintenance/print_grid_widget.h"
#include "maintenance/print_renderer.h"
#include "maintenance/repair_slip.h"
#include "platform/report_list.h"
#include "support/main_window_fixture.h"
#include "support/print_fixture.h"
#include "ui_main_window.h"

#include <QPrinterInfo>
#include <QPushButton>
#include <QTest>

namespace fixtally {
namespace {

class RepairSlipTest : public test::MainWindowFixture {
protected:
    // Every test that writes a PDF uses this folder, so a failed one stops the test first.
    void SetUp() override { ASSERT_TRUE(pdf_dir.isValid()); }

    // The main window on the repair module with one repair job of March 2012; `remark` is its
    // 备注.
    MainWindow* open_with_repair(const QString& remark = QStringLiteral("屏幕有划痕"))
    {
        prepare({.shop_name = QStringLiteral("修缮小铺")});
        // The after-sales number printed on the slip's last row.
        shop_phone = QStringLiteral("0755-12345678");
        // EXPECT rather than ASSERT, since ASSERT cannot be used in a function returning a value;
        // HasFailure below catches the failure instead.
        EXPECT_TRUE(insert_row(QStringLiteral("维修记录表"),
                               {{QStringLiteral("维修单号"), QStringLiteral("2012030510000")},
                                {QStringLiteral("维修日期"), QStringLiteral("2012-03-05")},
                                {QStringLiteral("维修项目"), QStringLiteral("换屏")},
                                {QStringLiteral("规格型号"), QStringLiteral("X9")},
                                {QStringLiteral("数量"), 2},
                                {QStringLiteral("报价"), 120.0},
                                {QStringLiteral("维修成本"), 45.5},
                                {QStringLiteral("实收金额"), 74.5},
                                {QStringLiteral("登记"), 0},
                                {QStringLiteral("联系人"), QStringLiteral("王五")},
                                {QStringLiteral("联系电话"), QStringLiteral("13800001111")},
                                {QStringLiteral("备注"), remark},
                                {QStringLiteral("录入员"), QStringLiteral("店员甲")}}));
        // Returns null when the insert failed or the window did not open, and the tests'
        // ASSERT_TRUE stops there.
        if (HasFailure() || !open_window())
            return nullptr;
        switch_module(module_repair);
        return window;
    }

    platform::ReportListView* repair_list() { return window->module_list(module_repair); }

    void print_slip_from_menu() { window->ui->action_edit_print_slip->trigger(); }

    // A driver for the slip window that keeps its grid and presses one of its buttons.
    std::function<void(QDialog*)> press(const char* button)
    {
        return [this, button](QDialog* dialog) {
            // The grid is copied into the fixture's slip before the click, so the test still holds
            // it once the button has done its work.
            slip = dialog->findChild<PrintGridWidget*>(QStringLiteral("条码打印高级表格"))->grid();
            QTest::mouseClick(dialog->findChild<QPushButton*>(QString::fromUtf8(button)),
                              Qt::LeftButton);
        };
    }

    QStringList slip_texts() const
    {
        QStringList texts;
        // Reads column 0 only, one text per slip row.
        for (int row = 0; row < slip.row_count(); ++row)
            texts << slip.cell(row, 0).text;
        return texts;
    }

    QTemporaryDir pdf_dir;
    PrintGrid slip;
};

TEST_F(RepairSlipTest, WithoutASelectedRowOnlyExplains)
{
    ASSERT_TRUE(open_with_repair());
    ASSERT_EQ(repair_list()->list_model()->row_count(), 1);
    // No row is current yet; the other tests select row 0 before printing.
    ASSERT_EQ(repair_list()->current_row(), -1);

    print_slip_from_menu();

    // No slip window opens; only the hint message is shown.
    EXPECT_TRUE(script.opened_modals.isEmpty());
    ASSERT_EQ(script.shown_messages.size(), 1u);
    EXPECT_EQ(script.shown_messages[0].text, QStringLiteral("请先选择打印维修记录！"));
    EXPECT_EQ(script.shown_messages[0].title, QStringLiteral("提示..."));
    EXPECT_EQ(script.shown_messages[0].flags, 0x40);
}

TEST_F(RepairSlipTest, SlipHoldsTheSelectedJobAndTheAfterSalesPhone)
{
    ASSERT_TRUE(open_with_repair());
    repair_list()->set_current_row(0);
    script.modal_drivers.push_back(press("条码取消按钮"));

    print_slip_from_menu();

    EXPECT_EQ(script.opened_modals, QStringList{QStringLiteral("店铺条码打印窗口")});
    // The slip reformats the stored values: 2012-03-05 prints as 2012年3月5日, the quote 120.0 as 120
    // and 登记 0 as 登记中. Blank rows sit at index 1 and 13, and neither the cost nor the amount
    // received appears.
    EXPECT_EQ(slip_texts(),
              (QStringList{QStringLiteral("修缮小铺维修凭证条"), QString(),
                           QStringLiteral("维修单号：2012030510000"),
                           QStringLiteral("维修日期：2012年3月5日"),
                           QStringLiteral("维修项目：换屏"), QStringLiteral("规格型号：X9"),
                           QStringLiteral("维修数量：2"), QStringLiteral("维修报价：120"),
                           QStringLiteral("维修登记：登记中"), QStringLiteral("联 系 人：王五"),
                           QStringLiteral("联系电话：13800001111"),
                           QStringLiteral("备    注：屏幕有划痕"),
                           QStringLiteral("操 作 员：店员甲"), QString(),
                           QStringLiteral("【售后电话】0755-12345678")}));
    EXPECT_TRUE(slip.cell(0, 0).bold);
    // The title row is bold with taller text than a field row.
    EXPECT_GT(slip.cell(0, 0).text_height, slip.cell(2, 0).text_height);
}

TEST_F(RepairSlipTest, EmptyRemarkLeavesTheLabelAlone)
{
    ASSERT_TRUE(open_with_repair(QString()));
    repair_list()->set_current_row(0);
    script.modal_drivers.push_back(press("条码取消按钮"));
    print_slip_from_menu();
    // Index 11 is the remark row. value() returns an empty string on a short list, so the test
    // fails instead of reading past the end.
    EXPECT_EQ(slip_texts().value(11), QStringLiteral("备    注："));
}

TEST_F(RepairSlipTest, PreviewPrintsTheSlipsFields)
{
    ASSERT_TRUE(open_with_repair());
    repair_list()->set_current_row(0);
    const QString pdf = pdf_dir.filePath(QStringLiteral("slip.pdf"));
    test::PreviewRecord preview;
    script.modal_drivers.push_back(press("条码打印预览按钮"));
    script.modal_drivers.push_back(test::print_preview_to_pdf(pdf, &preview));

    print_slip_from_menu();

    EXPECT_EQ(preview.pages, 1);
    EXPECT_TRUE(script.shown_messages.empty());
    const QStringList pages = test::pdf_pages(pdf);
    ASSERT_EQ(pages.size(), 1);
    for (const char* text : {"修缮小铺维修凭证条", "维修单号：2012030510000", "维修日期：2012年3月5日",
                             "维修登记：登记中", "联系电话：13800001111", "【售后电话】0755-12345678"})
        EXPECT_TRUE(pages[0].contains(QString::fromUtf8(text))) << text;
    // The cost and the profit are not for the customer's eyes.
    EXPECT_FALSE(pages[0].contains(QStringLiteral("45.5")));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("74.5")));
}

TEST_F(RepairSlipTest, PrintWithoutAPrinterSaysSo)
{
    // With a default printer the print button would send a real job, so the test runs only where
    // none is set.
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "this machine has a default printer";
    ASSERT_TRUE(open_with_repair());
    repair_list()->set_current_row(0);
    script.modal_drivers.push_back(press("条码打印按钮"));

    print_slip_from_menu();

    // Exactly one message, and it is the no-printer one.
    ASSERT_EQ(script.shown_messages.size(), 1u);
    EXPECT_EQ(script.shown_messages[0].text, no_printer_message());
    EXPECT_EQ(script.shown_messages[0].flags, 0x10);
}

}  // namespace
}  // namespace fixtally
