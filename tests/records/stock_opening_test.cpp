/*
 * Checks which dialog each main-window operation opens in the stock-in, withdrawal and stock
 * modules. SetUp seeds one part, one stock-in and one withdrawal, so row 0 exists in every
 * module's list. For each module, opened_by runs an action and returns the object names of the
 * windows it opened. The add, modify and query buttons are the same 销售 controls in every module.
 */
#include "core/globals.h"
#include "core/main_window.h"
#include "core/module_switch.h"
#include "support/stock_fixture.h"
#include "ui_main_window.h"

#include <QTest>

namespace fixtally {
namespace {

// The main window's operations on the stock-in, withdrawal and stock modules open these windows.
class StockOpeningTest : public test::StockFixture {
protected:
    void SetUp() override
    {
        StockFixture::SetUp();
        prepare();
        add_part("螺丝", 8);
        add_stockin("螺丝", 5);
        add_withdrawal("张三", "螺丝", 2);
        ASSERT_TRUE(open_window());
    }
};

TEST_F(StockOpeningTest, OperationsOpenTheModulesWindows)
{
    const struct {
        int module;
        // In the stock module the add button opens no window, so the expected list is empty.
        QString add_and_modify;  // "" where 添加 opens nothing
        QString modify;
        QString query;
    } modules[] = {
        {module_stockin, "StockinRecordWindow", "StockinRecordWindow", "StockinQueryWindow"},
        {module_withdrawal, "WithdrawalRecordWindow", "WithdrawalRecordWindow",
         "WithdrawalQueryWindow"},
        {module_stock, "", "StockEditWindow", "StockQueryWindow"},
    };
    Ui::MainWindow& ui = *window->ui;
    for (const auto& m : modules) {
        // Failure messages carry the module number, so it is clear which of the three rows failed.
        SCOPED_TRACE(m.module);
        const QStringList added =
            opened_by(m.module, [&] { QTest::mouseClick(ui.销售记录添加, Qt::LeftButton); });
        EXPECT_EQ(added,
                  m.add_and_modify.isEmpty() ? QStringList() : QStringList({m.add_and_modify}));
        EXPECT_EQ(opened_by(m.module,
                            [&] {
                                // Modify acts on the selection, so row 0 is selected first. A
                                // double click on that row must open the same window.
                                select_list_row(0);
                                QTest::mouseClick(ui.销售记录修改, Qt::LeftButton);
                            }),
                  QStringList({m.modify}));
        EXPECT_EQ(opened_by(m.module, [&] { double_click_row(m.module, 0); }),
                  QStringList({m.modify}));
        EXPECT_EQ(opened_by(m.module, [&] { QTest::mouseClick(ui.销售查询, Qt::LeftButton); }),
                  QStringList({m.query}));
    }
}

}  // namespace
}  // namespace fixtally
