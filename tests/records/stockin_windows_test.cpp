/*
 * Exercises the stock-in record window: adding, modifying, the total shown as you type, the checks
 * on part and count, and the query window. open_stockins seeds two parts and, when asked, one
 * stock-in whose amount is already in the part's count. Each save moves the part's count by the
 * difference and sets the part's purchase price. Tests check three things: the stock-in ledger,
 * the parts read back through parts(), and the main window's list and summary.
 */
#include "core/main_window.h"
#include "core/main_window_access.h"
#include "core/module_switch.h"
#include "support/stock_fixture.h"
#include "ui_main_window.h"

#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>

namespace fixtally {
namespace {

using test::click;
using test::control_as;
using test::list_items;
using test::pick;
using test::press_enter;
using test::text;
using test::type;

// These columns are read in this order and joined with '|' by ledger_rows.
const QStringList stockin_columns = {"入库日期", "配件名称", "入库数量", "单价",
                                     "总金额",   "录入员",   "备注"};
// The warning shown when a movement names a part that is not in 配件名称表.
const QString missing_part = "请先添加该配件名称，因没有该配件名称，所以不能修改配件库存！";

class StockinWindowTest : public test::StockFixture {
protected:
    // Parts 螺丝 (count 3) and 垫片 (count 1); with `stored`, a stock-in of 5 螺丝 whose count
    // already holds it (8).
    void open_stockins(bool stored = false)
    {
        prepare();
        add_part("螺丝", stored ? 8 : 3);
        add_part("垫片", 1);
        if (stored)
            add_stockin("螺丝", 5);
        ASSERT_TRUE(open_window());
        switch_module(module_stockin);
    }

    void add_through_window(std::function<void(QDialog*)> driver)
    {
        // Opens the window through the main window's add button, so the window starts in add mode.
        through(window->ui->销售记录添加, std::move(driver));
    }
};

TEST_F(StockinWindowTest, AddMovesTheCountAndSetsThePurchasePrice)
{
    ASSERT_NO_FATAL_FAILURE(open_stockins());
    bool still_open = false;
    add_through_window([&](QDialog* w) {
        EXPECT_EQ(w->windowTitle(), "添加配件入库记录...");
        // In add mode the modify button is hidden. The count starts at "1" and the total at "0".
        EXPECT_FALSE(control_as<QPushButton>(w, "配件入库修改按钮")->isVisible());
        EXPECT_EQ(list_items(w, "配件名称选择列表框"), QStringList({"螺丝", "垫片"}));
        EXPECT_EQ(text(w, "配件入库数量编辑框"), "1");
        EXPECT_EQ(text(w, "配件总金额编辑框"), "0");
        pick(w, "配件名称选择列表框", "螺丝");
        type(w, "配件入库数量编辑框", "5");
        type(w, "配件单价编辑框", "2.5");
        // 5 × 2.5 is shown with two decimals, as 12.50.
        EXPECT_EQ(text(w, "配件总金额编辑框"), "12.50");
        type(w, "配件入库备注编辑框", "十二月");
        click(w, "配件入库添加按钮");

        EXPECT_EQ(shown_texts(), QStringList({"成功添加配件入库记录！"}));
        for (const char* emptied : {"配件名称编辑框", "配件入库数量编辑框", "配件入库备注编辑框"})
            EXPECT_EQ(text(w, emptied), "") << emptied;
        // After an add, the name, count and remark boxes are emptied. The price and the clerk
        // stay, ready for the next entry.
        EXPECT_EQ(text(w, "配件单价编辑框"), "2.5");
        EXPECT_EQ(text(w, "配件入库录入员编辑框"), "店长");
        still_open = w->isVisible();
    });
    EXPECT_TRUE(still_open);
    EXPECT_EQ(ledger_rows("配件入库表", stockin_columns),
              QStringList({"2012-03-15|螺丝|5|2.5|12.5|店长|十二月"}));
    // 螺丝 goes from 3 to 3 + 5 = 8 and takes 2.5 as its purchase price. 垫片 is untouched.
    EXPECT_EQ(parts(), QStringList({"螺丝|8|2.5", "垫片|1|0"}));
    ASSERT_EQ(list_row_count(), 1);
    // mid(1) skips the list's first column.
    EXPECT_EQ(list_row(0).mid(1),
              QStringList({"2012年3月15日", "螺丝", "5", "2.5", "12.5", "店长", "十二月"}));
    EXPECT_EQ(summary_line_text(), "2012年3月配件进货金额：12.5元   |   配件入库：共1条记录");
}

TEST_F(StockinWindowTest, TotalIsQuantityTimesPriceWithTwoDecimals)
{
    ASSERT_NO_FATAL_FAILURE(open_stockins());
    const struct {
        const char* quantity;
        const char* price;
        const char* total;
    } cases[] = {{"3", "2.5", "7.50"}, {"", "2.5", "0.00"},     {"4", "", "0.00"},
                 {"3", "0.1", "0.30"}, {"2", "-1.25", "-2.50"}, {"7", "3", "21.00"}};
    add_through_window([&](QDialog* w) {
        for (const auto& each : cases) {
            type(w, "配件入库数量编辑框", each.quantity);
            type(w, "配件单价编辑框", each.price);
            EXPECT_EQ(text(w, "配件总金额编辑框"), each.total)
                << each.quantity << " x " << each.price;
        }
    });
}

TEST_F(StockinWindowTest, TotalIsCountedInTheCentsOfTheStoredPrice)
{
    // The price is stored, and becomes the purchase price, rounded half-up from the typed
    // digits; the total is the quantity times that price, to the cent.
    ASSERT_NO_FATAL_FAILURE(open_stockins());
    add_through_window([&](QDialog* w) {
        const struct {
            const char* quantity;
            const char* price;
            const char* total;
        } cases[] = {{"1", "1.005", "1.01"}, {"3", "1.005", "3.03"}, {"2", "0.125", "0.26"}};
        for (const auto& each : cases) {
            pick(w, "配件名称选择列表框", "螺丝");
            type(w, "配件入库数量编辑框", each.quantity);
            type(w, "配件单价编辑框", each.price);
            EXPECT_EQ(text(w, "配件总金额编辑框"), each.total)
                << each.quantity << " x " << each.price;
            click(w, "配件入库添加按钮");
        }
    });
    EXPECT_EQ(ledger_rows("配件入库表", {"入库数量", "单价", "总金额"}),
              QStringList({"1|1.01|1.01", "3|1.01|3.03", "2|0.13|0.26"}));
    // 3 + 1 + 3 + 2 = 9. The last stock-in's price, 0.13, becomes the purchase price.
    EXPECT_EQ(parts(), QStringList({"螺丝|9|0.13", "垫片|1|0"}));

    // A modify stores the same cents.
    modify_row(0, [&](QDialog* w) {
        type(w, "配件入库数量编辑框", "2");
        type(w, "配件单价编辑框", "2.675");
        // 2.675 rounds to 2.68, and 2 × 2.68 = 5.36.
        EXPECT_EQ(text(w, "配件总金额编辑框"), "5.36");
        click(w, "配件入库修改按钮");
    });
    EXPECT_EQ(shown_texts().last(), "更改配件入库记录数据成功！");
    // contains() is used, so the check does not depend on which row modify_row(0) picked.
    EXPECT_TRUE(ledger_rows("配件入库表", {"入库数量", "单价", "总金额"}).contains("2|2.68|5.36"));
}

TEST_F(StockinWindowTest, MissingPartOrQuantityWritesNothing)
{
    ASSERT_NO_FATAL_FAILURE(open_stockins());
    add_through_window([&](QDialog* w) {
        // The first click has no part picked. The second attempt has 螺丝 picked but its count
        // emptied, and Enter in the remark box tries the add too. Both give the incomplete
        // message.
        click(w, "配件入库添加按钮");
        pick(w, "配件名称选择列表框", "螺丝");
        type(w, "配件入库数量编辑框", "");
        press_enter(w, "配件入库备注编辑框");
    });
    EXPECT_EQ(shown_texts(), QStringList({"配件入库记录内容不完整！", "配件入库记录内容不完整！"}));
    EXPECT_TRUE(ledger_rows("配件入库表", {"序号"}).isEmpty());
    EXPECT_EQ(parts(), QStringList({"螺丝|3|0", "垫片|1|0"}));
}

TEST_F(StockinWindowTest, ModifyMovesTheDifferenceAndRewritesThePrice)
{
    ASSERT_NO_FATAL_FAILURE(open_stockins(true));
    bool still_open = true;
    // The stored stock-in: 5 at price 2, total 10, remark 旧, and count 8 already including it.
    modify_row(0, [&](QDialog* w) {
        EXPECT_EQ(w->windowTitle(), "修改配件入库记录...");
        EXPECT_EQ(control_as<QDateEdit>(w, "配件入库日期框")->date(), QDate(2012, 3, 5));
        EXPECT_EQ(text(w, "配件名称编辑框"), "螺丝");
        EXPECT_EQ(text(w, "配件入库数量编辑框"), "5");
        EXPECT_EQ(text(w, "配件单价编辑框"), "2");
        EXPECT_EQ(text(w, "配件总金额编辑框"), "10");
        EXPECT_EQ(text(w, "配件入库录入员编辑框"), "店长");
        EXPECT_EQ(text(w, "配件入库备注编辑框"), "旧");
        type(w, "配件入库数量编辑框", "2");
        type(w, "配件单价编辑框", "");  // an empty price becomes 0
        // Unlike in the stock edit window, Enter in the count box saves and closes the window.
        press_enter(w, "配件入库数量编辑框");
        still_open = w->isVisible();
    });
    EXPECT_FALSE(still_open);
    EXPECT_EQ(shown_texts(), QStringList({"更改配件入库记录数据成功！"}));
    EXPECT_EQ(ledger_rows("配件入库表", stockin_columns),
              QStringList({"2012-03-05|螺丝|2|0|0|店长|旧"}));
    // The count moves by the difference: 8 − 5 + 2 = 5. The empty price makes the purchase price
    // 0.
    EXPECT_EQ(parts(), QStringList({"螺丝|5|0", "垫片|1|0"}));

    modify_row(0, [&](QDialog* w) {
        type(w, "配件入库数量编辑框", "5");
        type(w, "配件单价编辑框", "1.255");
        click(w, "配件入库修改按钮");
    });
    // 5 − 2 + 5 = 8, and 1.255 rounds half-up to 1.26.
    EXPECT_EQ(parts(), QStringList({"螺丝|8|1.26", "垫片|1|0"}));
}

TEST_F(StockinWindowTest, ModifyToAnotherPartMovesBothCounts)
{
    ASSERT_NO_FATAL_FAILURE(open_stockins(true));
    modify_row(0, [&](QDialog* w) {
        pick(w, "配件名称选择列表框", "垫片");
        type(w, "配件入库数量编辑框", "4");
        click(w, "配件入库修改按钮");
    });
    EXPECT_EQ(shown_texts(), QStringList({"更改配件入库记录数据成功！"}));
    // The old part gives back its 5 (8 → 3) and the new one gains 4 (1 → 5). 垫片 takes the
    // stock-in's price of 2 as its purchase price.
    EXPECT_EQ(parts(), QStringList({"螺丝|3|0", "垫片|5|2"}));
    EXPECT_EQ(ledger_rows("配件入库表", {"配件名称", "入库数量"}), QStringList({"垫片|4"}));
}

// A part renamed since the movement was entered: the warning, then the window's own message;
// no count moves and the movement is still written.
TEST_F(StockinWindowTest, MovementOfAMissingPartWarnsAndIsStillWritten)
{
    ASSERT_NO_FATAL_FAILURE(open_stockins(true));
    ASSERT_TRUE(execute("UPDATE 配件名称表 SET 配件名称='新螺丝' WHERE 配件名称='螺丝'"));
    modify_row(0, [&](QDialog* w) {
        type(w, "配件入库数量编辑框", "7");
        click(w, "配件入库修改按钮");
    });
    EXPECT_EQ(shown_texts(), QStringList({missing_part, "更改配件入库记录数据成功！"}));
    // 新螺丝 keeps its count of 8, while the movement is rewritten with 7 under the old name.
    EXPECT_EQ(parts(), QStringList({"新螺丝|8|0", "垫片|1|0"}));
    EXPECT_EQ(ledger_rows("配件入库表", {"配件名称", "入库数量"}), QStringList({"螺丝|7"}));

    script.shown_messages.clear();
    add_through_window([&](QDialog* w) {
        pick(w, "配件名称选择列表框", "垫片");
        // The part is deleted while the window is open, after it was picked, so the add runs
        // against a part that is already gone.
        ASSERT_TRUE(execute("DELETE FROM 配件名称表 WHERE 配件名称='垫片'"));
        type(w, "配件入库数量编辑框", "2");
        click(w, "配件入库添加按钮");
    });
    EXPECT_EQ(shown_texts(), QStringList({missing_part, "成功添加配件入库记录！"}));
    EXPECT_EQ(parts(), QStringList({"新螺丝|8|0"}));
    EXPECT_EQ(ledger_rows("配件入库表", {"配件名称", "入库数量"}),
              QStringList({"螺丝|7", "垫片|2"}));
}

// The movement, its count and the purchase price land together or not at all.
TEST_F(StockinWindowTest, RefusedWriteLeavesCountAndPriceAsTheyWere)
{
    ASSERT_NO_FATAL_FAILURE(open_stockins(true));
    ASSERT_TRUE(
        execute("CREATE TRIGGER refuse_add BEFORE INSERT ON 配件入库表 "
                "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    ASSERT_TRUE(
        execute("CREATE TRIGGER refuse_change BEFORE UPDATE ON 配件入库表 "
                "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    add_through_window([&](QDialog* w) {
        pick(w, "配件名称选择列表框", "螺丝");
        type(w, "配件入库数量编辑框", "5");
        type(w, "配件单价编辑框", "9");
        click(w, "配件入库添加按钮");
        // After a refused add, the picked part stays in the box.
        EXPECT_EQ(text(w, "配件名称编辑框"), "螺丝");
    });
    bool still_open = false;
    modify_row(0, [&](QDialog* w) {
        pick(w, "配件名称选择列表框", "垫片");
        type(w, "配件单价编辑框", "9");
        click(w, "配件入库修改按钮");
        still_open = w->isVisible();
    });
    EXPECT_TRUE(still_open);
    EXPECT_EQ(shown_texts(), QStringList({"添加配件入库记录失败！", "更改配件入库记录数据失败"}));
    // Neither part's count or purchase price moved, though each attempt typed a price of 9.
    EXPECT_EQ(parts(), QStringList({"螺丝|8|0", "垫片|1|0"}));
    EXPECT_EQ(ledger_rows("配件入库表", {"配件名称", "入库数量"}), QStringList({"螺丝|5"}));
}

// A count that would leave the column's range, or an empty count, is never written.
TEST_F(StockinWindowTest, CountOutOfRangeOrEmptyIsRefusedBeforeWriting)
{
    prepare();
    // 32760 + 8 = 32768 leaves the range. The part 空 has a null count, which reads back empty in
    // parts().
    add_part("螺丝", 32760);
    add_part("空", QVariant());
    ASSERT_TRUE(open_window());
    switch_module(module_stockin);
    add_through_window([&](QDialog* w) {
        for (const char* part : {"螺丝", "空"}) {
            pick(w, "配件名称选择列表框", part);
            type(w, "配件入库数量编辑框", "8");
            type(w, "配件单价编辑框", "3");
            click(w, "配件入库添加按钮");
        }
    });
    // Each part gets its own reason first, then the window's add-failed message.
    EXPECT_EQ(shown_texts(), QStringList({"配件库存数量超出-32768至32767的范围，不能修改配件库存！",
                                          "添加配件入库记录失败！",
                                          "该配件的库存数量为空，请先在配件库存中修改库存数量！",
                                          "添加配件入库记录失败！"}));
    EXPECT_EQ(parts(), QStringList({"螺丝|32760|0", "空||0"}));
    EXPECT_TRUE(ledger_rows("配件入库表", {"序号"}).isEmpty());
}

TEST_F(StockinWindowTest, QueryByPartOrClerkAndShowAll)
{
    prepare();
    add_stockin("螺丝", 5);
    // This stock-in is dated in another year. The project search, which lists 螺丝 and 大螺丝, never
    // shows it; it shows up only under 全部显示.
    add_stockin("垫片", 2, "2011-12-30");
    ASSERT_TRUE(insert_row(
        "配件入库表",
        {{"入库日期", "2012-03-06"}, {"配件名称", "大螺丝"}, {"入库数量", 1}, {"录入员", "店长"}}));
    ASSERT_TRUE(open_window());
    switch_module(module_stockin);
    through(window->ui->销售查询, [&](QDialog* w) {
        EXPECT_EQ(w->windowTitle(), "配件入库查询...");
        EXPECT_TRUE(control_as<QRadioButton>(w, "配件入库项目查找")->isChecked());
        type(w, "配件入库查找编辑框", "螺丝");
        click(w, "配件入库查找按钮");
        EXPECT_EQ(list_row_count(), 2);
        EXPECT_EQ(summary_line_text(), "2012年3月配件进货金额：10元   |   配件入库：共2条记录");

        click(w, "配件入库操作员查找");
        type(w, "配件入库查找编辑框", "小李");
        click(w, "配件入库查找按钮");
        // The clerk search finds no row, shows its message, and keeps the previous two rows.
        EXPECT_EQ(list_row_count(), 2);  // unchanged

        click(w, "配件入库全部显示按钮");
        type(w, "配件入库查找编辑框", "");
        click(w, "配件入库查找按钮");
        // With 全部显示 chosen, the empty search box is accepted and all three stock-ins are listed,
        // with no message.
        EXPECT_EQ(list_row_count(), 3);
        EXPECT_TRUE(w->isVisible());
    });
    EXPECT_EQ(shown_texts(), QStringList({"没有查到此录入员记录！"}));
}

}  // namespace
}  // namespace fixtally
