/*
 * Drives the 日常开支 and 维修记录 query windows from the main window and checks what they leave in the
 * list, in the summary line and among the shown messages. Each test fills both ledgers through
 * open_filled. query then switches the module, queues a driver for the window that 销售查询 opens, and
 * clicks the button. The driver types, picks radios and presses search while that window is shown,
 * and the list and messages are read back through the fixture. Text matches, show-all and the 登记
 * yes/no choice are covered, and each repair text radio is checked for its miss message.
 */
#include "core/main_window.h"
#include "core/main_window_access.h"
#include "core/module_switch.h"
#include "support/records_fixture.h"
#include "ui_main_window.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QTest>

namespace fixtally {
namespace {

using test::click;
using test::control_as;
using test::type;

class QueryWindowTest : public test::RecordsFixture {
protected:
    // Three expenses and three repairs, one of each outside the month the lists show.
    void open_filled()
    {
        prepare();
        // Every expense is 10.0, so a list holding one expense sums to 10元 in the summary line.
        for (const auto& [day, item, clerk] :
             {std::tuple{"2012-03-01", "房租", "老王"}, std::tuple{"2012-03-02", "水电费", "店长"},
              std::tuple{"2011-12-30", "100%纸", "老王"}}) {
            ASSERT_TRUE(insert_row("日常开支表", {{"开支日期", day},
                                                  {"开支项目", item},
                                                  {"开支金额", 10.0},
                                                  {"操作员", clerk}}));
        }
        // Each repair has 实收金额 5.0 and no 维修成本, so a show-all of the three totals 15元 of profit
        // and 0元 of cost.
        for (const auto& [number, day, handed_back, contact] :
             {std::tuple{"2012030110000", "2012-03-01", 1, "张三"},
              std::tuple{"2012030210000", "2012-03-02", 0, "O'Neil"},
              std::tuple{"2011123010000", "2011-12-30", 1, "李四"}}) {
            ASSERT_TRUE(insert_row("维修记录表", {{"维修单号", number},
                                                  {"维修日期", day},
                                                  {"登记", handed_back},
                                                  {"联系人", contact},
                                                  {"实收金额", 5.0}}));
        }
        ASSERT_TRUE(open_window());
    }

    void query(int module, std::function<void(QDialog*)> driver)
    {
        // The driver has to be queued before the click, because the click opens the window it
        // drives.
        switch_module(module);
        on_next_window(std::move(driver));
        QTest::mouseClick(window->ui->销售查询, Qt::LeftButton);
    }

    QStringList list_column(int column) const
    {
        QStringList cells;
        // Reads the cell in every listed row; an empty list gives an empty QStringList.
        for (int row = 0; row < list_row_count(); ++row) cells << list_row(row).at(column);
        return cells;
    }
};

TEST_F(QueryWindowTest, ExpenseQueryByTextShowsTheMatchesAndStaysOpen)
{
    ASSERT_NO_FATAL_FAILURE(open_filled());
    bool still_open = false;
    query(module_expense, [&](QDialog* w) {
        EXPECT_EQ(w->windowTitle(), "日常开支查询...");
        EXPECT_TRUE(control_as<QRadioButton>(w, "日常开支项目查找")->isChecked());
        type(w, "开支查找编辑框", "费");
        click(w, "开支查询查找按钮");
        // Only 水电费 contains 费; the summary counts and sums the listed rows, so one row of 10.0
        // reads 10元 and 共1条记录.
        EXPECT_EQ(list_column(2), QStringList({"水电费"}));
        EXPECT_EQ(summary_line_text(), "2012年3月开支金额：10元   |   日常开支：共1条记录");

        // The user's own % stays a wildcard; the like match is on the text anywhere.
        type(w, "开支查找编辑框", "0%纸");
        click(w, "开支查询查找按钮");
        EXPECT_EQ(list_column(2), QStringList({"100%纸"}));

        click(w, "开支操作员查找");
        type(w, "开支查找编辑框", "王");
        click(w, "开支查询查找按钮");
        // Both 老王 rows come back, including the one dated 2011-12-30, so the operator search is
        // not held to the month the list showed.
        EXPECT_EQ(list_column(5), QStringList({"老王", "老王"}));
        still_open = w->isVisible();
    });
    EXPECT_TRUE(still_open);
    // A search that finds rows shows no message.
    EXPECT_TRUE(shown_texts().isEmpty());
}

TEST_F(QueryWindowTest, EmptyTextAndMissesLeaveTheListAsItWas)
{
    ASSERT_NO_FATAL_FAILURE(open_filled());
    query(module_expense, [&](QDialog* w) {
        // Empty text, an item miss and an operator miss each leave the list unchanged, so one
        // snapshot serves all three.
        const QStringList before = list_column(2);
        click(w, "开支查询查找按钮");
        type(w, "开支查找编辑框", "电脑");
        click(w, "开支查询查找按钮");
        click(w, "开支操作员查找");
        // The quote in x'y ends in the plain miss message, like any other text that matches
        // nothing.
        type(w, "开支查找编辑框", "x'y");
        click(w, "开支查询查找按钮");
        EXPECT_EQ(list_column(2), before);
    });
    EXPECT_EQ(shown_texts(), QStringList({"查找内容不能空！", "没有查到此开支项目记录！",
                                          "没有查到此操作员记录！"}));
}

TEST_F(QueryWindowTest, ShowAllListsEveryRecordWithoutReadingTheText)
{
    ASSERT_NO_FATAL_FAILURE(open_filled());
    query(module_repair, [&](QDialog* w) {
        // With 维修全部显示按钮 chosen, the empty text box raises no 查找内容不能空！, and all three repairs are
        // listed, including the 2011 one.
        click(w, "维修全部显示按钮");
        click(w, "维修查找按钮");
        EXPECT_EQ(list_row_count(), 3);
        EXPECT_EQ(summary_line_text(),
                  "2012年3月维修成本金额：0元   |   维修利润金额：15元   |   维修记录：共3条记录");
    });
    EXPECT_TRUE(shown_texts().isEmpty());
}

TEST_F(QueryWindowTest, RepairYesNoChoiceShowsItsBoxAndIgnoresTheText)
{
    ASSERT_NO_FATAL_FAILURE(open_filled());
    query(module_repair, [&](QDialog* w) {
        EXPECT_EQ(w->windowTitle(), "维修记录查询...");
        EXPECT_TRUE(control_as<QRadioButton>(w, "维修单号查找")->isChecked());
        // 维修登记选择框 starts hidden, disabled and ticked; choosing 维修登记查找 shows and enables it, and
        // choosing a text radio hides it again.
        auto* box = control_as<QCheckBox>(w, "维修登记选择框");
        EXPECT_FALSE(box->isVisible());
        EXPECT_FALSE(box->isEnabled());
        EXPECT_TRUE(box->isChecked());

        click(w, "维修登记查找");
        EXPECT_TRUE(box->isVisible());
        EXPECT_TRUE(box->isEnabled());
        type(w, "维修查找编辑框", "no such text");
        click(w, "维修登记选择框");  // unticked: the open jobs
        click(w, "维修查找按钮");
        // Only the job with 登记 0 comes back, and column 8 shows it as 登记中, even though the typed
        // text matches nothing.
        EXPECT_EQ(list_column(0), QStringList({"2012030210000"}));
        EXPECT_EQ(list_column(8), QStringList({"登记中"}));

        click(w, "维修联系人查找");
        EXPECT_FALSE(box->isVisible());
        EXPECT_FALSE(box->isEnabled());
        type(w, "维修查找编辑框", "O'N");
        click(w, "维修查找按钮");
        // The quote in O'N is matched as text against O'Neil.
        EXPECT_EQ(list_column(9), QStringList({"O'Neil"}));
    });
    EXPECT_TRUE(shown_texts().isEmpty());
}

TEST_F(QueryWindowTest, EmptyYesNoResultEmptiesTheListWithoutAMessage)
{
    ASSERT_NO_FATAL_FAILURE(open_filled());
    // With every job at 登记 1, the unticked box has nothing to find.
    ASSERT_TRUE(execute("UPDATE 维修记录表 SET 登记=1"));
    query(module_repair, [&](QDialog* w) {
        click(w, "维修登记查找");
        click(w, "维修登记选择框");
        click(w, "维修查找按钮");
        // Unlike a text miss, an empty yes/no result empties the list and shows no message.
        EXPECT_EQ(list_row_count(), 0);
    });
    EXPECT_TRUE(shown_texts().isEmpty());
}

// Pairs a repair text radio with the message its miss must show.
struct RepairRadioCase {
    const char* radio;
    const char* miss_message;
};

class RepairRadioTest : public QueryWindowTest,
                        public ::testing::WithParamInterface<RepairRadioCase> {};

TEST_P(RepairRadioTest, TextRadioReportsItsOwnMiss)
{
    ASSERT_NO_FATAL_FAILURE(open_filled());
    query(module_repair, [&](QDialog* w) {
        click(w, GetParam().radio);
        type(w, "维修查找编辑框", "没有这个");
        click(w, "维修查找按钮");
    });
    EXPECT_EQ(shown_texts(), QStringList({GetParam().miss_message}));
}

INSTANTIATE_TEST_SUITE_P(
    Radios, RepairRadioTest,
    ::testing::Values(RepairRadioCase{"维修单号查找", "没有查到此维修单号记录！"},
                      RepairRadioCase{"维修项目查找", "没有查到此维修项目记录！"},
                      RepairRadioCase{"维修联系电话查找", "没有查到此联系电话记录！"},
                      RepairRadioCase{"维修录入员查找", "没有查到此录入员记录！"},
                      RepairRadioCase{"维修联系人查找", "没有查到此联系人记录！"}),
    [](const ::testing::TestParamInfo<RepairRadioCase>& info) {
        // Test names use the index because gtest allows only ASCII letters, digits and underscores
        // in them, and the radio names are Chinese.
        return "Radio" + std::to_string(info.index);
    });

}  // namespace
}  // namespace fixtally
