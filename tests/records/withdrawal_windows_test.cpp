/*
 * Drives the withdrawal module's add, modify and query dialogs with simulated clicks and keys over
 * a seeded stock database, then checks the messages shown, the rows of 配件领取表 and the part counts.
 * Each test seeds through open_withdrawals or the query fixture's SetUp, which also open the main
 * window on module_withdrawal, then runs a lambda inside a dialog opened by add_through_window,
 * modify_row or through. Checks after the lambda see the state once the dialog is left. In parts()
 * the second field is the stock, and a modify moves it by the old quantity minus the new one.
 */
#include "core/main_window.h"
#include "core/main_window_access.h"
#include "core/module_switch.h"
#include "support/stock_fixture.h"
#include "ui_main_window.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace fixtally {
namespace {

using test::click;
using test::control_as;
using test::list_items;
using test::pick;
using test::press_enter;
using test::text;
using test::type;

// Texts compared whole with shown_texts(): missing_part shows when a record names a part absent
// from 配件名称表, shortage when the quantity exceeds the stock, and no_employee when no employee is
// chosen.
const QString missing_part = "请先添加该配件名称，因没有该配件名称，所以不能修改配件库存！";
const QString shortage = "配件库存量已不够,赶快进货吧！";
const QString no_employee = "请先选择领取员工！";

// Chooses `name` in the combo box with the arrow keys, as a user does.
void choose(QWidget* window, const char* combo_name, const QString& name)
{
    auto* combo = control_as<QComboBox>(window, combo_name);
    combo->setFocus();
    // Each Down moves one item from the current index, so from -1 one press picks item 0; the
    // count()+1 bound ends the loop even when `name` is absent, and the assert below then fails.
    for (int step = 0; step <= combo->count() && combo->currentText() != name; ++step)
        QTest::keyClick(combo, Qt::Key_Down);
    ASSERT_EQ(combo->currentText(), name);
}

// Its helpers assert, so a failed seeding or opening only returns from the helper; callers wrap
// them in ASSERT_NO_FATAL_FAILURE to stop the test there.
class WithdrawalWindowTest : public test::StockFixture {
protected:
    // Employees 张三 and 李四; parts 螺丝 and 垫片 with the given counts; and, when asked, a
    // withdrawal by `employee` of `quantity` 螺丝 already taken off its count.
    void open_withdrawals(int screws, int washers, int quantity = 0,
                          const QString& employee = "张三")
    {
        prepare();
        add_employee("张三");
        add_employee("李四");
        add_part("螺丝", screws);
        add_part("垫片", washers);
        // `screws` is the count stored beside the record, so open_withdrawals(0, 1, 2) shows 螺丝 at
        // stock 0 with a record of 2; a quantity of 0 adds no record.
        if (quantity > 0)
            add_withdrawal(employee, "螺丝", quantity);
        ASSERT_TRUE(open_window());
        switch_module(module_withdrawal);
    }

    void add_through_window(std::function<void(QDialog*)> driver)
    {
        through(window->ui->销售记录添加, std::move(driver));
    }
};

TEST_F(WithdrawalWindowTest, AddNeedsAnEmployeeAndEnoughStock)
{
    ASSERT_NO_FATAL_FAILURE(open_withdrawals(3, 1));
    bool still_open = false;
    add_through_window([&](QDialog* w) {
        EXPECT_EQ(w->windowTitle(), "添加配件领取记录...");
        auto* combo = control_as<QComboBox>(w, "领取员工组合框");
        EXPECT_EQ(combo->currentIndex(), -1);
        EXPECT_EQ(combo->placeholderText(), "选择姓名");
        EXPECT_EQ(combo->count(), 2);
        EXPECT_FALSE(control_as<QLineEdit>(w, "配件库存数量编辑框")->isEnabled());
        EXPECT_EQ(list_items(w, "配件领取名称列表框"), QStringList({"螺丝", "垫片"}));

        pick(w, "配件领取名称列表框", "螺丝");
        EXPECT_EQ(text(w, "配件库存数量编辑框"), "3");
        type(w, "配件领取数量编辑框", "4");
        // Both checks fail on this click (no employee, and 4 above a stock of 3), yet only
        // no_employee shows, so the employee is checked before the stock.
        click(w, "配件领取添加按钮");
        choose(w, "领取员工组合框", "李四");
        click(w, "配件领取添加按钮");
        EXPECT_EQ(shown_texts(), QStringList({no_employee, shortage}));
        EXPECT_TRUE(ledger_rows("配件领取表", {"序号"}).isEmpty());

        // Enter on the window's own buttons does nothing; in the remark box it adds.
        type(w, "配件领取数量编辑框", "3");
        press_enter(w, "配件领取添加按钮");
        EXPECT_EQ(shown_texts().size(), 2);
        type(w, "配件领取备注编辑框", "修手机");
        press_enter(w, "配件领取备注编辑框");
        EXPECT_EQ(shown_texts().last(), "成功添加配件领取记录！");
        // A successful add clears the name and quantity but leaves the dialog open for the next
        // record.
        EXPECT_EQ(text(w, "配件领取名称编辑框"), "");
        EXPECT_EQ(text(w, "配件领取数量编辑框"), "");
        still_open = w->isVisible();
    });
    EXPECT_TRUE(still_open);
    EXPECT_EQ(ledger_rows("配件领取表",
                          {"领取日期", "领取员工", "配件名称", "领取数量", "录入员", "备注"}),
              QStringList({"2012-03-15|李四|螺丝|3|店长|修手机"}));
    EXPECT_EQ(parts(), QStringList({"螺丝|0|0", "垫片|1|0"}));
    ASSERT_EQ(list_row_count(), 1);
    EXPECT_EQ(summary_line_text(), "2012年3月配件领取：共1条记录");
}

// Stock 0 and a withdrawal of 2: the record may keep or lower its quantity, not raise it.
TEST_F(WithdrawalWindowTest, AClickOnThePartStillSelectedAfterAnAddRereadsItsStock)
{
    ASSERT_NO_FATAL_FAILURE(open_withdrawals(5, 1));
    add_through_window([&](QDialog* w) {
        choose(w, "领取员工组合框", "张三");
        pick(w, "配件领取名称列表框", "螺丝");
        type(w, "配件领取数量编辑框", "2");
        click(w, "配件领取添加按钮");
        ASSERT_EQ(text(w, "配件领取名称编辑框"), "");
        // The list row stays selected after the add cleared the name box, so this pick must refill
        // the name and reread the stock as 5 − 2 = 3 rather than the 5 read before; 4 is then
        // above 3 and refused.
        pick(w, "配件领取名称列表框", "螺丝");
        EXPECT_EQ(text(w, "配件领取名称编辑框"), "螺丝");
        EXPECT_EQ(text(w, "配件库存数量编辑框"), "3");
        type(w, "配件领取数量编辑框", "4");
        click(w, "配件领取添加按钮");
    });
    EXPECT_EQ(shown_texts(), QStringList({"成功添加配件领取记录！", shortage}));
    EXPECT_EQ(parts(), QStringList({"螺丝|3|0", "垫片|1|0"}));
}

TEST_F(WithdrawalWindowTest, ModifyMayUseTheRecordsOwnQuantity)
{
    ASSERT_NO_FATAL_FAILURE(open_withdrawals(0, 1, 2));
    bool still_open = true;
    modify_row(0, [&](QDialog* w) {
        EXPECT_EQ(w->windowTitle(), "修改配件领取记录...");
        EXPECT_EQ(text(w, "领取员工组合框"), "张三");
        EXPECT_EQ(text(w, "配件领取名称编辑框"), "螺丝");
        EXPECT_EQ(text(w, "配件领取数量编辑框"), "2");
        EXPECT_EQ(text(w, "配件库存数量编辑框"), "0");
        EXPECT_EQ(text(w, "配件领取录入员编辑框"), "店长");
        EXPECT_EQ(text(w, "配件领取备注编辑框"), "旧");
        type(w, "配件领取数量编辑框", "3");
        // Raising 2 to 3 needs 3 − 2 = 1 more than the stock of 0, so shortage shows; keeping or
        // lowering the quantity needs nothing more.
        click(w, "配件领取修改按钮");
        EXPECT_EQ(shown_texts(), QStringList({shortage}));
        // A quick find changes nothing of the old quantity.
        type(w, "配件领取查找框", "垫");
        type(w, "配件领取数量编辑框", "1");
        // Enter in the quantity box submits the modify, which closes the dialog on success; 螺丝
        // ends at 0 + 2 − 1 = 1.
        press_enter(w, "配件领取数量编辑框");
        still_open = w->isVisible();
    });
    EXPECT_FALSE(still_open);
    EXPECT_EQ(shown_texts().last(), "更改配件领取记录数据成功！");
    EXPECT_EQ(parts(), QStringList({"螺丝|1|0", "垫片|1|0"}));
    EXPECT_EQ(ledger_rows("配件领取表", {"领取员工", "配件名称", "领取数量", "录入员"}),
              QStringList({"张三|螺丝|1|店长"}));
}

// A change to another part is checked against that part's own stock, and moves both counts.
TEST_F(WithdrawalWindowTest, ModifyToAnotherPartMovesBothCounts)
{
    ASSERT_NO_FATAL_FAILURE(open_withdrawals(0, 1, 2));
    modify_row(0, [&](QDialog* w) {
        pick(w, "配件领取名称列表框", "垫片");
        EXPECT_EQ(text(w, "配件库存数量编辑框"), "1");
        type(w, "配件领取数量编辑框", "2");
        // 垫片 is checked against its own stock of 1, not against the 2 the record would give back
        // to 螺丝, so 2 is refused and 1 passes.
        click(w, "配件领取修改按钮");
        type(w, "配件领取数量编辑框", "1");
        click(w, "配件领取修改按钮");
    });
    EXPECT_EQ(shown_texts(), QStringList({shortage, "更改配件领取记录数据成功！"}));
    // 螺丝 gets its 2 back (0 + 2) and 垫片 loses 1 (1 − 1).
    EXPECT_EQ(parts(), QStringList({"螺丝|2|0", "垫片|0|0"}));
    EXPECT_EQ(ledger_rows("配件领取表", {"配件名称", "领取数量"}), QStringList({"垫片|1"}));
}

TEST_F(WithdrawalWindowTest, StoredEmployeeMissingFromTheComboChoosesNobody)
{
    ASSERT_NO_FATAL_FAILURE(open_withdrawals(5, 1, 2, "王五"));
    modify_row(0, [&](QDialog* w) {
        EXPECT_EQ(control_as<QComboBox>(w, "领取员工组合框")->currentIndex(), -1);
        click(w, "配件领取修改按钮");
    });
    EXPECT_EQ(shown_texts(), QStringList({no_employee}));
    EXPECT_EQ(ledger_rows("配件领取表", {"领取员工"}), QStringList({"王五"}));
}

TEST_F(WithdrawalWindowTest, RenamedPartWarnsMovesNoCountAndIsStillWritten)
{
    ASSERT_NO_FATAL_FAILURE(open_withdrawals(5, 1, 2));
    // Renaming after seeding leaves the record naming 螺丝, which 配件名称表 no longer holds, so the
    // stock box stays empty.
    ASSERT_TRUE(execute("UPDATE 配件名称表 SET 配件名称='新螺丝' WHERE 配件名称='螺丝'"));
    modify_row(0, [&](QDialog* w) {
        EXPECT_EQ(text(w, "配件库存数量编辑框"), "");
        type(w, "配件领取数量编辑框", "1");
        click(w, "配件领取修改按钮");
    });
    // The missing_part warning does not stop the write: the record changes to 1 while no count
    // moves.
    EXPECT_EQ(shown_texts(), QStringList({missing_part, "更改配件领取记录数据成功！"}));
    EXPECT_EQ(parts(), QStringList({"新螺丝|5|0", "垫片|1|0"}));
    EXPECT_EQ(ledger_rows("配件领取表", {"配件名称", "领取数量"}), QStringList({"螺丝|1"}));
}

TEST_F(WithdrawalWindowTest, RefusedWriteLeavesTheCountAsItWas)
{
    ASSERT_NO_FATAL_FAILURE(open_withdrawals(5, 1, 2));
    // The triggers come after seeding, so the seeded record of 2 exists and only the dialogs'
    // writes are refused.
    ASSERT_TRUE(
        execute("CREATE TRIGGER refuse_add BEFORE INSERT ON 配件领取表 "
                "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    ASSERT_TRUE(
        execute("CREATE TRIGGER refuse_change BEFORE UPDATE ON 配件领取表 "
                "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    add_through_window([&](QDialog* w) {
        choose(w, "领取员工组合框", "张三");
        pick(w, "配件领取名称列表框", "螺丝");
        type(w, "配件领取数量编辑框", "3");
        click(w, "配件领取添加按钮");
    });
    modify_row(0, [&](QDialog* w) {
        pick(w, "配件领取名称列表框", "垫片");
        type(w, "配件领取数量编辑框", "1");
        click(w, "配件领取修改按钮");
    });
    EXPECT_EQ(shown_texts(), QStringList({"添加配件领取记录失败！", "更改配件领取记录数据失败"}));
    // Neither the add of 3 nor the move to 垫片 reached the counts once the database refused the
    // write.
    EXPECT_EQ(parts(), QStringList({"螺丝|5|0", "垫片|1|0"}));
    EXPECT_EQ(ledger_rows("配件领取表", {"配件名称", "领取数量"}), QStringList({"螺丝|2"}));
}

class WithdrawalQueryTest : public WithdrawalWindowTest {
protected:
    void SetUp() override
    {
        WithdrawalWindowTest::SetUp();
        prepare();
        add_employee("张三");
        add_employee("李四");
        add_employee("王五");
        add_withdrawal("张三", "螺丝", 1);
        add_withdrawal("李四", "垫片", 1);
        add_withdrawal("张三", "大螺丝", 1, "2011-12-30");
        ASSERT_TRUE(open_window());
        switch_module(module_withdrawal);
    }
};

TEST_F(WithdrawalQueryTest, RadiosEnableTheSearchBoxAndTheComboSearchesAtOnce)
{
    bool still_open = false;
    through(window->ui->销售查询, [&](QDialog* w) {
        EXPECT_EQ(w->windowTitle(), "配件领取查询...");
        EXPECT_TRUE(control_as<QRadioButton>(w, "配件领取全部显示按钮")->isChecked());
        auto* search_box = control_as<QLineEdit>(w, "配件领取查找编辑框");
        EXPECT_FALSE(search_box->isEnabled());
        EXPECT_EQ(control_as<QComboBox>(w, "配件领取员工组合框")->currentIndex(), -1);

        choose(w, "配件领取员工组合框", "张三");
        EXPECT_EQ(list_row_count(), 2);  // from every date
        choose(w, "配件领取员工组合框", "李四");
        EXPECT_EQ(list_row_count(), 1);
        choose(w, "配件领取员工组合框", "王五");
        // 王五 has no record: a message shows and the list keeps 李四's row, whose third column is the
        // employee.
        EXPECT_EQ(shown_texts(), QStringList({"没有查到此领取员工记录！"}));
        EXPECT_EQ(list_row(0).at(2), "李四");

        click(w, "领取配件名称查找");
        EXPECT_TRUE(search_box->isEnabled());
        type(w, "配件领取查找编辑框", "螺丝");
        // Enter in the search box only moves the focus; Enter on 查找 searches.
        press_enter(w, "配件领取查找编辑框");
        EXPECT_TRUE(control_as<QPushButton>(w, "配件入库查找按钮")->hasFocus());
        // Enter in the box did not search, so the list still shows 李四's single row.
        EXPECT_EQ(list_row_count(), 1);
        QTest::keyClick(test::control(w, "配件入库查找按钮"), Qt::Key_Return);
        // Two rows, 螺丝 and 大螺丝, so the name search matches text inside a name and spans every
        // date.
        EXPECT_EQ(list_row_count(), 2);

        click(w, "配件录入员查找");
        type(w, "配件领取查找编辑框", "");
        click(w, "配件入库查找按钮");
        EXPECT_EQ(shown_texts().last(), "查找内容不能空！");

        click(w, "配件领取全部显示按钮");
        EXPECT_FALSE(search_box->isEnabled());
        click(w, "配件入库查找按钮");
        EXPECT_EQ(list_row_count(), 3);
        still_open = w->isVisible();
    });
    EXPECT_TRUE(still_open);
}

}  // namespace
}  // namespace fixtally
