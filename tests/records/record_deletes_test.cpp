/*
 * Checks the main window's 删除 button. A table of cases runs the same delete on each module's
 * ledger, and further tests check that deleting a 配件入库 or 配件领取 movement sets the part count back.
 * Each test fills the ledgers through the stock fixture and opens the main window. It then
 * switches module, selects a list row and clicks 销售记录删除. Afterwards it reads back the shown
 * messages, the list, the ledger rows and parts(), whose rows are |-joined strings that start with
 * the name and count.
 */
#include "core/main_window.h"
#include "core/main_window_access.h"
#include "core/module_switch.h"
#include "support/stock_fixture.h"
#include "ui_main_window.h"

#include <QTest>

namespace fixtally {
namespace {

// The warning shown when a movement names a part that 配件名称表 no longer holds.
const QString missing_part = "请先添加该配件名称，因没有该配件名称，所以不能修改配件库存！";

// One module's delete, driven through the main window's 删除 button.
struct DeleteCase {
    // Becomes the gtest test name, so it holds only ASCII letters.
    const char* name;
    int module;
    const char* table;
    // Column–value pairs: the first column is read back to count rows, and the second pair's value
    // is changed to make the twin row.
    std::vector<std::pair<QString, QVariant>> row;
    const char* selection_message;
    const char* success_message;
};

const DeleteCase delete_cases[] = {
    {"Expense",
     module_expense,
     "日常开支表",
     {{"开支日期", "2012-03-05"}, {"开支项目", "房租"}},
     "请先选择要删除的日常开支记录！",
     "删除日常开支记录成功！"},
    {"Repair",
     module_repair,
     "维修记录表",
     {{"维修单号", "2012030510000"}, {"维修日期", "2012-03-05"}},
     "请先选择要删除的维修记录！",
     "删除维修记录成功！"},
    {"Stockin",
     module_stockin,
     "配件入库表",
     {{"入库日期", "2012-03-05"}, {"配件名称", "螺丝"}, {"入库数量", 5}},
     "请先选择要删除的配件入库记录！",
     "删除配件入库记录成功！"},
    {"Withdrawal",
     module_withdrawal,
     "配件领取表",
     {{"领取日期", "2012-03-05"}, {"配件名称", "螺丝"}, {"领取数量", 2}},
     "请先选择要删除的配件领取记录！",
     "删除配件领取记录成功！"},
    {"Contact",
     module_contact,
     "通讯记录表",
     {{"录入时间", "2012-03-05"}, {"姓名", "张三"}},
     "请先选择要删除的通讯录记录！",
     "删除通讯记录成功！"},
    {"Employee",
     module_employee,
     "员工信息表",
     {{"入职时间", "2012-03-05"}, {"姓名", "李四"}},
     "请先选择要删除的员工信息记录！",
     "删除员工信息记录成功！"},
};

class RecordDeleteTest : public test::StockFixture,
                         public ::testing::WithParamInterface<DeleteCase> {
protected:
    void press_delete() { QTest::mouseClick(window->ui->销售记录删除, Qt::LeftButton); }
};

// Two records, so that the right one goes: the row selected, found by its key.
TEST_P(RecordDeleteTest, DeletesTheSelectedRowAndRefreshesTheList)
{
    const DeleteCase& each = GetParam();
    prepare();
    // The part goes in first so the stock-in and withdrawal rows name a part that exists.
    add_part("螺丝", 10);
    ASSERT_TRUE(insert_row(each.table, each.row));
    std::vector<std::pair<QString, QVariant>> second = each.row;
    // For a repair the second value is the date, moved to the next day, and the 维修单号 changes with
    // it; for other modules it becomes 二号.
    second[1].second = each.module == module_repair ? QVariant("2012-03-06") : QVariant("二号");
    if (each.module == module_repair)
        second[0].second = "2012030610000";
    ASSERT_TRUE(insert_row(each.table, second));
    ASSERT_TRUE(open_window());
    switch_module(each.module);
    ASSERT_EQ(list_row_count(), 2);

    // With no row selected, the delete only asks for a selection, and both rows stay in the
    // ledger.
    press_delete();
    EXPECT_EQ(shown_texts(), QStringList({each.selection_message}));
    EXPECT_EQ(ledger_rows(each.table, {each.row[0].first}).size(), 2);

    // The first cell of list row 0 is kept so that, after the refresh, the remaining row can be
    // checked against it.
    const QString kept = list_row(0).at(0);
    select_list_row(1);
    press_delete();
    EXPECT_EQ(shown_texts().last(), each.success_message);
    ASSERT_EQ(list_row_count(), 1);
    EXPECT_EQ(list_row(0).at(0), kept);
    // Only the first row's second value is left in the ledger, so list row 1 was the twin and that
    // is the row that went.
    EXPECT_EQ(ledger_rows(each.table, {each.row[1].first}),
              QStringList({each.row[1].second.toString()}));
}

INSTANTIATE_TEST_SUITE_P(Modules, RecordDeleteTest, ::testing::ValuesIn(delete_cases),
                         [](const ::testing::TestParamInfo<DeleteCase>& info) {
                             return std::string(info.param.name);
                         });

class MovementDeleteTest : public test::StockFixture {
protected:
    void delete_row(int module, int row)
    {
        switch_module(module);
        select_list_row(row);
        QTest::mouseClick(window->ui->销售记录删除, Qt::LeftButton);
    }
};

// A stock-in of 5 from a count of 8 leaves 3; a withdrawal of 2 then gives 5 back; a stock-in
// whose parts went out may leave the count below 0.
TEST_F(MovementDeleteTest, DeletesSetTheStockBack)
{
    prepare();
    add_part("螺丝", 8);
    add_part("垫片", 1);
    // These helpers only write ledger rows: the counts stay at 8 and 1 until a delete moves them.
    add_stockin("螺丝", 5);
    add_withdrawal("张三", "螺丝", 2);
    add_stockin("垫片", 4);
    ASSERT_TRUE(open_window());
    delete_row(module_stockin, 0);
    EXPECT_EQ(parts(), QStringList({"螺丝|3|0", "垫片|1|0"}));
    delete_row(module_withdrawal, 0);
    EXPECT_EQ(parts(), QStringList({"螺丝|5|0", "垫片|1|0"}));
    delete_row(module_stockin, 0);
    EXPECT_EQ(parts(), QStringList({"螺丝|5|0", "垫片|-3|0"}));
    EXPECT_EQ(shown_texts(), QStringList({"删除配件入库记录成功！", "删除配件领取记录成功！",
                                          "删除配件入库记录成功！"}));
    // Each delete removed its own ledger row, so both ledgers end empty.
    EXPECT_TRUE(ledger_rows("配件入库表", {"序号"}).isEmpty());
    EXPECT_TRUE(ledger_rows("配件领取表", {"序号"}).isEmpty());
}

TEST_F(MovementDeleteTest, RenamedPartWarnsMovesNoCountAndIsStillDeleted)
{
    prepare();
    add_part("螺丝", 8);
    add_withdrawal("张三", "螺丝", 2);
    ASSERT_TRUE(open_window());
    // The rename comes after the list was filled, so the withdrawal still names 螺丝, which 配件名称表 no
    // longer holds.
    ASSERT_TRUE(execute("UPDATE 配件名称表 SET 配件名称='新螺丝' WHERE 配件名称='螺丝'"));
    delete_row(module_withdrawal, 0);
    // The warning comes first and the delete still succeeds, while the count under the new name
    // stays at 8.
    EXPECT_EQ(shown_texts(), QStringList({missing_part, "删除配件领取记录成功！"}));
    EXPECT_EQ(parts(), QStringList({"新螺丝|8|0"}));
    EXPECT_TRUE(ledger_rows("配件领取表", {"序号"}).isEmpty());
}

// The movement and its count go together or not at all, and a failure is reported as one.
TEST_F(MovementDeleteTest, RefusedOrVanishedRowLeavesTheCountAsItWas)
{
    prepare();
    add_part("螺丝", 8);
    add_stockin("螺丝", 5);
    add_withdrawal("张三", "螺丝", 2);
    ASSERT_TRUE(open_window());
    ASSERT_TRUE(
        execute("CREATE TRIGGER refuse BEFORE DELETE ON 配件入库表 "
                "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // The trigger aborts the delete, so the count keeps its 8 instead of dropping to 3.
    delete_row(module_stockin, 0);
    // A row that went from the ledger since the list was filled is no success either.
    switch_module(module_withdrawal);
    // The row goes from the ledger after the list was filled, so the delete finds nothing to
    // remove and must not give the 2 back.
    ASSERT_TRUE(execute("DELETE FROM 配件领取表"));
    select_list_row(0);
    QTest::mouseClick(window->ui->销售记录删除, Qt::LeftButton);
    EXPECT_EQ(shown_texts(), QStringList({"删除配件入库记录失败！", "删除配件领取记录失败！"}));
    EXPECT_EQ(parts(), QStringList({"螺丝|8|0"}));
    EXPECT_EQ(ledger_rows("配件入库表", {"入库数量"}), QStringList({"5"}));
    EXPECT_EQ(list_row_count(), 1);  // not refreshed
}

TEST_F(MovementDeleteTest, CountLeavingTheRangeRefusesTheDelete)
{
    prepare();
    // 32767 plus the 1 that deleting the withdrawal gives back is 32768, one past the top of the
    // range, so neither the count nor the ledger row changes.
    add_part("螺丝", 32767);
    add_withdrawal("张三", "螺丝", 1);
    ASSERT_TRUE(open_window());
    delete_row(module_withdrawal, 0);
    EXPECT_EQ(shown_texts(), QStringList({"配件库存数量超出-32768至32767的范围，不能修改配件库存！",
                                          "删除配件领取记录失败！"}));
    EXPECT_EQ(parts(), QStringList({"螺丝|32767|0"}));
    EXPECT_EQ(ledger_rows("配件领取表", {"领取数量"}), QStringList({"1"}));
}

}  // namespace
}  // namespace fixtally
