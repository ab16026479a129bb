/*
 * Exercises the stock module's query window, its stock edit window, and the rights check that
 * guards the edit. open_stock seeds three parts with counts and prices, opens the main window and
 * switches to the stock module. The main window's list and summary line then show the result of
 * each query or edit. Tests compare the messages shown and the parts ledger after each dialog
 * closes.
 */
#include "core/main_window.h"
#include "core/main_window_access.h"
#include "core/module_switch.h"
#include "core/operation_dispatch.h"
#include "support/stock_fixture.h"
#include "ui_main_window.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace fixtally {
namespace {

using test::click;
using test::control_as;
using test::press_enter;
using test::text;
using test::type;

class StockWindowTest : public test::StockFixture {
protected:
    // Parts: 螺丝 with count 3 at 2.5, 垫片 with 10 at 0.1, and 大螺丝 with 0 at 1. rights is passed to
    // prepare as the user's group.
    void open_stock(int rights = 1)
    {
        prepare({.rights = rights});
        add_part("螺丝", 3, 2.5);
        add_part("垫片", 10, 0.1);
        add_part("大螺丝", 0, 1);
        ASSERT_TRUE(open_window());
        switch_module(module_stock);
    }

    // Reads column 0 of the main window's list, not of the dialog.
    QStringList list_names() const
    {
        QStringList names;
        for (int row = 0; row < list_row_count(); ++row) names << list_row(row).at(0);
        return names;
    }
};

TEST_F(StockWindowTest, QueryByNameOrEveryPart)
{
    ASSERT_NO_FATAL_FAILURE(open_stock());
    bool still_open = false;
    through(window->ui->销售查询, [&](QDialog* w) {
        EXPECT_EQ(w->windowTitle(), "配件库存余量查询...");
        auto* all = control_as<QCheckBox>(w, "配件库存选择框");
        EXPECT_FALSE(all->isChecked());

        // With the name box still empty, this click gives "查找内容不能空！".
        click(w, "配件库存查找按钮");
        type(w, "配件名称查找编辑框", "螺丝");
        // Enter in the name box only moves the focus; Enter on the button searches.
        press_enter(w, "配件名称查找编辑框");
        EXPECT_TRUE(control_as<QPushButton>(w, "配件库存查找按钮")->hasFocus());
        // Enter in the name box only moved the focus, so the list still holds all three parts.
        EXPECT_EQ(list_row_count(), 3);
        QTest::keyClick(test::control(w, "配件库存查找按钮"), Qt::Key_Return);
        // The search matches part of a name, so 大螺丝 is found too. The total is 3 × 2.5 + 0 × 1 =
        // 7.5.
        EXPECT_EQ(list_names(), QStringList({"螺丝", "大螺丝"}));
        EXPECT_EQ(summary_line_text(), "配件库存：共2条记录   |   配件库存总金额：7.5元");

        type(w, "配件名称查找编辑框", "齿轮");
        click(w, "配件库存查找按钮");
        // A search that finds nothing shows its message and leaves the previous result in the
        // list.
        EXPECT_EQ(list_names(), QStringList({"螺丝", "大螺丝"}));

        // Checking the box turns the button into 确定 and disables the name box; the next click
        // lists every part.
        click(w, "配件库存选择框");
        EXPECT_EQ(control_as<QPushButton>(w, "配件库存查找按钮")->text(), "确定");
        EXPECT_FALSE(control_as<QLineEdit>(w, "配件名称查找编辑框")->isEnabled());
        click(w, "配件库存查找按钮");
        EXPECT_EQ(list_row_count(), 3);
        click(w, "配件库存选择框");
        EXPECT_EQ(control_as<QPushButton>(w, "配件库存查找按钮")->text(), "查找");
        EXPECT_TRUE(control_as<QLineEdit>(w, "配件名称查找编辑框")->isEnabled());
        still_open = w->isVisible();
    });
    EXPECT_TRUE(still_open);
    EXPECT_EQ(shown_texts(), QStringList({"查找内容不能空！", "没有查到此配件名称记录！"}));
}

// The count box is set to 12 and the price box emptied. Enter in the count box only moves the
// focus to the button, with no message. Enter on the button saves and closes the window, and the
// empty price is stored as 0.
TEST_F(StockWindowTest, EditOverwritesCountAndPriceAndCloses)
{
    ASSERT_NO_FATAL_FAILURE(open_stock());
    bool still_open = true;
    modify_row(0, [&](QDialog* w) {
        EXPECT_EQ(w->objectName(), "StockEditWindow");
        EXPECT_EQ(w->windowTitle(), "配件库存修改...");
        EXPECT_EQ(text(w, "库存配件名称编辑框"), "螺丝");
        EXPECT_EQ(text(w, "配件库存数量编辑框"), "3");
        EXPECT_EQ(text(w, "配件单价编辑框"), "2.5");
        type(w, "配件库存数量编辑框", "12");
        type(w, "配件单价编辑框", "");
        press_enter(w, "配件库存数量编辑框");
        EXPECT_TRUE(control_as<QPushButton>(w, "配件库存修改按钮")->hasFocus());
        EXPECT_TRUE(shown_texts().isEmpty());
        QTest::keyClick(test::control(w, "配件库存修改按钮"), Qt::Key_Return);
        still_open = w->isVisible();
    });
    EXPECT_FALSE(still_open);
    EXPECT_EQ(shown_texts(), QStringList({"更改配件库存记录数据成功！"}));
    EXPECT_EQ(parts(), QStringList({"螺丝|12|0", "垫片|10|0.1", "大螺丝|0|1"}));
    // The fourth column here is 0, matching 12 × 0.
    EXPECT_EQ(list_row(0), QStringList({"螺丝", "12", "0", "0"}));

    modify_row(1, [&](QDialog* w) {
        type(w, "配件单价编辑框", "12.5");
        click(w, "配件库存修改按钮");
    });
    EXPECT_EQ(parts().at(1), "垫片|10|12.5");
    // 12 × 0 + 10 × 12.5 + 0 × 1 = 125.
    EXPECT_EQ(summary_line_text(), "配件库存：共3条记录   |   配件库存总金额：125元");
}

TEST_F(StockWindowTest, EditRefusesAnIncompleteOrOutOfRangeCount)
{
    ASSERT_NO_FATAL_FAILURE(open_stock());
    ASSERT_TRUE(
        execute("CREATE TRIGGER refuse BEFORE UPDATE ON 配件名称表 "
                "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    bool still_open = false;
    modify_row(0, [&](QDialog* w) {
        // An empty count is reported as incomplete. 32768 is one past the column's upper bound,
        // and the twenty-digit count is out of range as well, so both are refused before any
        // write. Only 40 reaches the database, where the trigger refuses it.
        for (const char* count : {"", "32768", "99999999999999999999", "40"}) {
            type(w, "配件库存数量编辑框", count);
            click(w, "配件库存修改按钮");
        }
        still_open = w->isVisible();
    });
    EXPECT_TRUE(still_open);
    const QString range = "配件库存数量超出-32768至32767的范围，不能修改配件库存！";
    EXPECT_EQ(shown_texts(),
              QStringList({"配件库存记录内容不完整！", range, range, "更改配件库存记录数据失败"}));
    EXPECT_EQ(parts().at(0), "螺丝|3|2.5");
}

class StockEditRightsTest : public StockWindowTest, public ::testing::WithParamInterface<int> {};

// The stock edit is for 管理员 alone, however it is reached: the list's double click and the
// 修改 operation (its button is unusable for the others, the menu entry too).
TEST_P(StockEditRightsTest, EditOpensForGroupOneOnly)
{
    // Parameters 1, 2 and 3 are passed to prepare as rights; only group 1 may open the edit, so
    // two openings are expected for it and none for the others.
    const int rights = GetParam();
    ASSERT_NO_FATAL_FAILURE(open_stock(rights));
    double_click_row(module_stock, 1);
    operation_modify();
    EXPECT_EQ(script.opened_modals,
              rights == 1 ? QStringList({"StockEditWindow", "StockEditWindow"}) : QStringList());
}

INSTANTIATE_TEST_SUITE_P(Groups, StockEditRightsTest, ::testing::Values(1, 2, 3),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Group" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace fixtally
