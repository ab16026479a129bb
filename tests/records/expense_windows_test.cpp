/*
 * Tests the daily expense record window. It covers picking an item from the list, rounding amounts
 * to cents, quick-find filtering, and reporting when the database refuses an insert or update.
 * Modify mode fills the window from the selected row, keeps the stored operator and closes on
 * success. Other tests cover which controls run the mode's button on Enter. Seeding adds three
 * items, one of them holding % and _, and, on request, one stored expense. Each driver is queued
 * before the main window's add or modify click. The tests then compare message texts, ledger rows,
 * list cells and the summary line.
 */
#include "core/globals.h"
#include "core/main_window.h"
#include "core/main_window_access.h"
#include "platform/message_box.h"
#include "support/records_fixture.h"
#include "ui_main_window.h"

#include <QDateEdit>
#include <QPushButton>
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

// These are the column order for ledger_rows; the expected strings join the values with "|" in
// this order.
const QStringList expense_columns = {"开支日期", "开支项目", "开支金额", "备注", "操作员"};

class ExpenseWindowTest : public test::RecordsFixture {
protected:
    // The main window on 日常开支 with two expense items and, when asked, one stored
    // expense of March 2012 entered by 老王.
    void open_expenses(bool with_record = false)
    {
        prepare();
        ASSERT_TRUE(insert_row("开支项目表", {{"开支项目", "房租"}}));
        ASSERT_TRUE(insert_row("开支项目表", {{"开支项目", "水电费"}}));
        // This item name holds the LIKE characters % and _ so that the quick-find test can show
        // how they act as patterns.
        ASSERT_TRUE(insert_row("开支项目表", {{"开支项目", "100%_纸"}}));
        // Only the modify tests ask for this row. It is then the only expense, at list row 0.
        if (with_record) {
            ASSERT_TRUE(insert_row("日常开支表", {{"开支日期", "2012-03-05"},
                                                  {"开支项目", "房租"},
                                                  {"开支金额", 1500.0},
                                                  {"备注", "三月"},
                                                  {"操作员", "老王"}}));
        }
        ASSERT_TRUE(open_window());
    }

    void open_for_add(std::function<void(QDialog*)> driver)
    {
        // The driver is queued before the click that opens the window.
        on_next_window(std::move(driver));
        QTest::mouseClick(window->ui->销售记录添加, Qt::LeftButton);
    }

    void open_for_modify(std::function<void(QDialog*)> driver)
    {
        select_list_row(0);
        on_next_window(std::move(driver));
        QTest::mouseClick(window->ui->销售记录修改, Qt::LeftButton);
    }
};

TEST_F(ExpenseWindowTest, AddShowsTheAddStateAndStoresTheRecord)
{
    ASSERT_NO_FATAL_FAILURE(open_expenses());
    bool still_open = false;
    open_for_add([&](QDialog* w) {
        EXPECT_EQ(w->windowTitle(), "添加日常开支记录...");
        EXPECT_TRUE(control_as<QPushButton>(w, "开支添加按钮")->isVisible());
        EXPECT_FALSE(control_as<QPushButton>(w, "开支修改按钮")->isVisible());
        // In add mode the modify button is both hidden and disabled, so Enter cannot reach it.
        EXPECT_FALSE(control_as<QPushButton>(w, "开支修改按钮")->isEnabled());
        EXPECT_EQ(text(w, "开支操作员编辑框"), "店长");
        // The date box starts on this day, and the add stores that value unchanged, as the ledger
        // check shows.
        EXPECT_EQ(control_as<QDateEdit>(w, "日常开支日期框")->date(), QDate(2012, 3, 15));
        EXPECT_EQ(list_items(w, "开支项目选择列表框"), QStringList({"房租", "水电费", "100%_纸"}));

        // Picking an item copies its name into the item edit box, which is what the add reads.
        pick(w, "开支项目选择列表框", "水电费");
        EXPECT_EQ(text(w, "日常开支项目编辑框"), "水电费");
        // 12.345 is stored as 12.35. It is rounded from the typed digits, whereas the double
        // nearest 12.345 lies just below it and would round to 12.34.
        type(w, "开支总金额编辑框", "12.345");
        type(w, "日常开支备注编辑框", "三月电费");
        click(w, "开支添加按钮");

        EXPECT_EQ(shown_texts(), QStringList({"成功添加日常开支记录！"}));
        // After an add the item, amount and remark clear, while the operator and date stay for the
        // next entry.
        EXPECT_EQ(text(w, "日常开支项目编辑框"), "");
        EXPECT_EQ(text(w, "开支总金额编辑框"), "");
        EXPECT_EQ(text(w, "日常开支备注编辑框"), "");
        EXPECT_EQ(text(w, "开支操作员编辑框"), "店长");
        EXPECT_EQ(control_as<QDateEdit>(w, "日常开支日期框")->date(), QDate(2012, 3, 15));
        still_open = w->isVisible();
    });
    EXPECT_TRUE(still_open);
    EXPECT_EQ(ledger_rows("日常开支表", expense_columns),
              QStringList({"2012-03-15|水电费|12.35|三月电费|店长"}));
    ASSERT_EQ(list_row_count(), 1);
    // mid(1) skips the first list column. The date is shown in 年月日 form.
    EXPECT_EQ(list_row(0).mid(1), QStringList({"2012年3月15日", "水电费", "12.35", "三月电费", "店长"}));
    // The summary adds up the month's amounts, 12.35 here, and counts the rows.
    EXPECT_EQ(summary_line_text(), "2012年3月开支金额：12.35元   |   日常开支：共1条记录");
    // The script records each message box with its title and flags: an information icon with an OK
    // button.
    const platform::ShownMessage& message = script.shown_messages.at(0);
    EXPECT_EQ(message.title, "提示...");
    EXPECT_EQ(message.flags, platform::MB_ICONINFORMATION | platform::MB_OK);
}

TEST_F(ExpenseWindowTest, AClickOnTheItemStillSelectedAfterAnAddChoosesItAgain)
{
    ASSERT_NO_FATAL_FAILURE(open_expenses());
    open_for_add([&](QDialog* w) {
        pick(w, "开支项目选择列表框", "水电费");
        type(w, "开支总金额编辑框", "12");
        click(w, "开支添加按钮");
        // The add empties the item box, but the list keeps 水电费 selected.
        ASSERT_EQ(text(w, "日常开支项目编辑框"), "");
        // The list still selects 水电费: a click on it is a choice all the same.
        pick(w, "开支项目选择列表框", "水电费");
        EXPECT_EQ(text(w, "日常开支项目编辑框"), "水电费");
        type(w, "开支总金额编辑框", "8");
        click(w, "开支添加按钮");
    });
    EXPECT_EQ(shown_texts(), QStringList({"成功添加日常开支记录！", "成功添加日常开支记录！"}));
    // Whole amounts are stored without a decimal part.
    EXPECT_EQ(ledger_rows("日常开支表", {"开支项目", "开支金额"}),
              QStringList({"水电费|12", "水电费|8"}));
}

TEST_F(ExpenseWindowTest, AmountsAreRoundedToCentsFromTheTypedDigits)
{
    ASSERT_NO_FATAL_FAILURE(open_expenses());
    open_for_add([&](QDialog* w) {
        // A pick of the item already chosen changes no selection: the items alternate.
        bool rent = true;
        for (const char* amount : {"1234567.89", "12", "0.005", "99999999.995"}) {
            pick(w, "开支项目选择列表框", rent ? "房租" : "水电费");
            rent = !rent;
            type(w, "开支总金额编辑框", amount);
            click(w, "开支添加按钮");
        }
    });
    // Each amount is rounded half up from its digits: 1234567.89 stays as it is, 12 stays 12,
    // 0.005 becomes 0.01, and 99999999.995 carries through every digit to 100000000.
    EXPECT_EQ(ledger_rows("日常开支表", {"开支金额"}),
              QStringList({"1234567.89", "12", "0.01", "100000000"}));
}

TEST_F(ExpenseWindowTest, MissingItemOrAmountWritesNothing)
{
    ASSERT_NO_FATAL_FAILURE(open_expenses());
    open_for_add([&](QDialog* w) {
        // An amount with no item is refused as incomplete.
        type(w, "开支总金额编辑框", "30");
        click(w, "开支添加按钮");
        pick(w, "开支项目选择列表框", "房租");
        // An item with an empty amount is refused the same way, and the item box keeps 房租.
        type(w, "开支总金额编辑框", "");
        click(w, "开支添加按钮");
        EXPECT_EQ(text(w, "日常开支项目编辑框"), "房租");
    });
    EXPECT_EQ(shown_texts(),
              QStringList({"日常开支记录内容不完整！", "日常开支记录内容不完整！"}));
    // Neither refusal wrote a row.
    EXPECT_TRUE(ledger_rows("日常开支表", {"序号"}).isEmpty());
}

TEST_F(ExpenseWindowTest, RefusedAddIsReportedAndKeepsTheInput)
{
    ASSERT_NO_FATAL_FAILURE(open_expenses());
    // The trigger aborts every insert, so the add fails at the database after the input checks
    // pass.
    ASSERT_TRUE(execute("CREATE TRIGGER refuse BEFORE INSERT ON 日常开支表 "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    open_for_add([&](QDialog* w) {
        pick(w, "开支项目选择列表框", "房租");
        type(w, "开支总金额编辑框", "30");
        click(w, "开支添加按钮");
        // A refused add keeps the item and amount so they can be saved again.
        EXPECT_EQ(text(w, "日常开支项目编辑框"), "房租");
        EXPECT_EQ(text(w, "开支总金额编辑框"), "30");
    });
    EXPECT_EQ(shown_texts(), QStringList({"添加日常开支记录失败！"}));
    ASSERT_TRUE(execute("DROP TRIGGER refuse"));
    // The table is still empty, so the refused insert left no row.
    EXPECT_TRUE(ledger_rows("日常开支表", {"序号"}).isEmpty());
}

TEST_F(ExpenseWindowTest, QuickFindMatchesAnywhereAndKeepsWildcards)
{
    ASSERT_NO_FATAL_FAILURE(open_expenses());
    open_for_add([&](QDialog* w) {
        // 电 matches in the middle of 水电费, so the find matches anywhere in the name.
        type(w, "开支项目查找框", "电");
        EXPECT_EQ(list_items(w, "开支项目选择列表框"), QStringList({"水电费"}));
        // _ is kept as a pattern character and matches any single character, so all three items
        // show.
        type(w, "开支项目查找框", "_");  // any one character: every item
        EXPECT_EQ(list_items(w, "开支项目选择列表框").size(), 3);
        // % and _ act as patterns too. Only an item with 纸 after some character matches, which is
        // 100%_纸.
        type(w, "开支项目查找框", "%_纸");
        EXPECT_EQ(list_items(w, "开支项目选择列表框"), QStringList({"100%_纸"}));
        // A lone single quote matches no item.
        type(w, "开支项目查找框", "'");
        EXPECT_TRUE(list_items(w, "开支项目选择列表框").isEmpty());
        // Clearing the find box shows every item again.
        type(w, "开支项目查找框", "");
        EXPECT_EQ(list_items(w, "开支项目选择列表框").size(), 3);
    });
}

TEST_F(ExpenseWindowTest, ModifyFillsFromTheRowKeepsTheOperatorAndCloses)
{
    ASSERT_NO_FATAL_FAILURE(open_expenses(true));
    bool still_open = true;
    open_for_modify([&](QDialog* w) {
        EXPECT_EQ(w->windowTitle(), "修改日常开支记录...");
        EXPECT_FALSE(control_as<QPushButton>(w, "开支添加按钮")->isVisible());
        EXPECT_TRUE(control_as<QPushButton>(w, "开支修改按钮")->isVisible());
        EXPECT_EQ(control_as<QDateEdit>(w, "日常开支日期框")->date(), QDate(2012, 3, 5));
        EXPECT_EQ(text(w, "日常开支项目编辑框"), "房租");
        // The stored 1500.0 is shown as "1500".
        EXPECT_EQ(text(w, "开支总金额编辑框"), "1500");
        EXPECT_EQ(text(w, "日常开支备注编辑框"), "三月");
        // The operator box shows the stored 老王. The modify writes it back unchanged, as the ledger
        // check shows, not the current user.
        EXPECT_EQ(text(w, "开支操作员编辑框"), "老王");
        // 1234567.894 rounds down to 1234567.89.
        type(w, "开支总金额编辑框", "1234567.894");
        type(w, "日常开支备注编辑框", "it's 房东's");
        // Enter on the amount box runs the modify; on success the window closes.
        press_enter(w, "开支总金额编辑框");
        still_open = w->isVisible();
    });
    EXPECT_FALSE(still_open);
    EXPECT_EQ(shown_texts(), QStringList({"更改日常开支记录数据成功！"}));
    EXPECT_EQ(ledger_rows("日常开支表", expense_columns),
              QStringList({"2012-03-05|房租|1234567.89|it's 房东's|老王"}));
    // The main list shows the updated remark in column 4.
    EXPECT_EQ(list_row(0).at(4), "it's 房东's");
}

TEST_F(ExpenseWindowTest, ModifyRefusesAnAmountThatIsNoNumber)
{
    ASSERT_NO_FATAL_FAILURE(open_expenses(true));
    bool still_open = false;
    open_for_modify([&](QDialog* w) {
        // "-" and "." can be typed into the box but are not numbers. Each click gives the failure
        // message, the window stays open and the stored 1500 is kept.
        for (const char* amount : {"-", "."}) {
            type(w, "开支总金额编辑框", amount);
            click(w, "开支修改按钮");
        }
        still_open = w->isVisible();
    });
    EXPECT_TRUE(still_open);
    EXPECT_EQ(shown_texts(),
              QStringList({"更改日常开支记录数据失败", "更改日常开支记录数据失败"}));
    EXPECT_EQ(ledger_rows("日常开支表", {"开支金额"}), QStringList({"1500"}));
}

TEST_F(ExpenseWindowTest, RefusedModifyKeepsTheWindowOpen)
{
    ASSERT_NO_FATAL_FAILURE(open_expenses(true));
    // The trigger aborts every update, so the modify fails at the database.
    ASSERT_TRUE(execute("CREATE TRIGGER refuse BEFORE UPDATE ON 日常开支表 "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    bool still_open = false;
    open_for_modify([&](QDialog* w) {
        type(w, "开支总金额编辑框", "20");
        click(w, "开支修改按钮");
        still_open = w->isVisible();
        // The refused modify leaves the typed amount in the box.
        EXPECT_EQ(text(w, "开支总金额编辑框"), "20");
    });
    EXPECT_TRUE(still_open);
    EXPECT_EQ(shown_texts(), QStringList({"更改日常开支记录数据失败"}));
}

// Enter runs the button of the mode (focusing it first) on the controls of the window's row,
// and does nothing on the others.
TEST_F(ExpenseWindowTest, EnterRunsTheVisibleButtonOnlyWhereTheWindowHandlesIt)
{
    ASSERT_NO_FATAL_FAILURE(open_expenses());
    open_for_add([&](QDialog* w) {
        pick(w, "开支项目选择列表框", "房租");
        type(w, "开支总金额编辑框", "5");
        // These controls are not in the window's Enter row, so Enter on them does nothing even
        // though the item and amount are filled.
        for (const char* quiet : {"开支项目查找框", "日常开支日期框", "开支取消按钮"})
            press_enter(w, quiet);
        EXPECT_TRUE(shown_texts().isEmpty());
        EXPECT_TRUE(w->isVisible());

        press_enter(w, "日常开支备注编辑框");
        // Enter on the remark box moves the focus to the add button before running it.
        EXPECT_TRUE(control_as<QPushButton>(w, "开支添加按钮")->hasFocus());
        EXPECT_EQ(shown_texts(), QStringList({"成功添加日常开支记录！"}));
        // After that add the boxes are empty, so Enter from the item list gives the incomplete
        // message.
        press_enter(w, "开支项目选择列表框");  // the boxes are empty now
        EXPECT_EQ(shown_texts().last(), "日常开支记录内容不完整！");
    });
    // Only the add of 5 reached the ledger.
    EXPECT_EQ(ledger_rows("日常开支表", {"开支金额"}), QStringList({"5"}));
}

TEST_F(ExpenseWindowTest, AModeOfNeitherTextDoesNothing)
{
    ASSERT_NO_FATAL_FAILURE(open_expenses());
    open_for_add([&](QDialog* w) {
        // The mode is changed after the window opened in add mode. With a value that names neither
        // button, Enter neither adds nor modifies.
        record_window_mode = QStringLiteral("柱状图");
        pick(w, "开支项目选择列表框", "房租");
        type(w, "开支总金额编辑框", "5");
        press_enter(w, "开支总金额编辑框");
    });
    EXPECT_TRUE(shown_texts().isEmpty());
    EXPECT_TRUE(ledger_rows("日常开支表", {"序号"}).isEmpty());
}

}  // namespace
}  // namespace fixtally
