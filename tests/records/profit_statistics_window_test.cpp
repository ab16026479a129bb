/*
 * Tests the profit statistics dialog, which the profit module opens to compute the figures of
 * chosen months into the ledger. Each test writes records and month rows through ProfitFixture and
 * opens the main window on the profit module with a period chosen. It then queues a driver that
 * the script runs on the dialog once the dialog opens modally; the driver ticks boxes and clicks
 * save or cancel. After the opening click returns, the tests check the stored month rows, the
 * messages shown, profit_month_key and the refreshed profit list. The last test builds the dialog
 * on its own to check its template.
 */
#include "records/profit_statistics_window.h"
#include "core/globals.h"
#include "core/main_window.h"
#include "core/module_switch.h"
#include "platform/message_box.h"
#include "platform/report_list.h"
#include "support/profit_fixture.h"
#include "ui_main_window.h"
#include "ui_profit_statistics_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

namespace fixtally {
namespace {

using Rows = std::vector<QStringList>;

class ProfitStatisticsTest : public test::ProfitFixture {
protected:
    // Opens the main window on the profit module showing `period`; the records must be in the
    // ledger by then (the start computes March's row, today being 15 March 2012).
    void open_on_profit_module(int period)
    {
        // Stops before opening if writing the records failed, since the start already computes
        // from the ledger.
        ASSERT_FALSE(HasFailure());
        ASSERT_TRUE(open_window());
        switch_module(module_profit);
        window->ui->销售记录组合框->setCurrentIndex(period);
    }

    // Opens the statistics window from the main window's "统计..." button; `use` ticks and
    // clicks in it as a user would. The window is left open when `use` leaves it open.
    void use_statistics_window(std::function<void(ProfitStatisticsWindow&)> use)
    {
        // The driver is queued before the click because the click opens the dialog modally. The
        // driver works the dialog and notes whether it is still shown while the dialog still
        // exists.
        script.modal_drivers.push_back([this, use](QDialog* dialog) {
            auto* statistics = qobject_cast<ProfitStatisticsWindow*>(dialog);
            ASSERT_TRUE(statistics);
            use(*statistics);
            still_open = statistics->isVisible();
        });
        QTest::mouseClick(window->ui->销售记录修改, Qt::LeftButton);
        // Exactly one modal dialog may have opened, and it must be the statistics window.
        ASSERT_EQ(script.opened_modals, QStringList{QStringLiteral("ProfitStatisticsWindow")});
    }

    static void tick(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton); }
    static void save(ProfitStatisticsWindow& w)
    {
        QTest::mouseClick(w.ui->盈利情况保存, Qt::LeftButton);
    }

    Rows profit_list() const { return window->ui->盈利情况列表->list_model()->rows(); }

    // Only the driver sets this, so it stays false when the dialog never opened.
    bool still_open = false;
};

TEST_F(ProfitStatisticsTest, SavesEachTickedMonthInOrderAndStaysOpen)
{
    prepare();
    // January's row exists with stale figures; February's does not.
    month_row(QStringLiteral("2012年1月"), 9, 9, 9, 9);
    expense(QStringLiteral("2012-01-31"), 40);  // the last day of January counts
    expense(QStringLiteral("2012-02-01"), 100);
    expense(QStringLiteral("2012-02-29"), 200);  // a leap February runs to the 29th
    expense(QStringLiteral("2012-03-01"), 1000);
    repair(QStringLiteral("2012-02-10"), 1000);
    repair(QStringLiteral("2011-02-10"), 5000);  // another year
    stockin(QStringLiteral("2012-02-15"), 500);
    stockin(QStringLiteral("2012-01-15"), 60);
    // The list shows February, which has no row yet.
    open_on_profit_module(2);
    // February has no row yet, so the list starts empty.
    ASSERT_EQ(profit_list(), Rows{});

    use_statistics_window([](ProfitStatisticsWindow& w) {
        tick(w.ui->二月选择框);
        tick(w.ui->一月选择框);
        tick(w.ui->十二月选择框);
        save(w);
    });

    // February's row reads expenses 100 + 200 = 300, repairs 1000, stock-in 500 and profit 1000 -
    // 300 = 700. The stock-in does not lower the profit, as January's 0 - 40 = -40 shows too. The
    // 2011 repair and the March expense stay out of February.
    EXPECT_TRUE(still_open);
    EXPECT_TRUE(script.shown_messages.empty());
    // Computed month by month from January; a missing row is appended first.
    EXPECT_EQ(month_rows(), (QStringList{QStringLiteral("2012年1月 40 0 60 -40"),
                                         QStringLiteral("2012年3月 1000 0 0 -1000"),
                                         QStringLiteral("2012年2月 300 1000 500 700"),
                                         QStringLiteral("2012年12月 0 0 0 0")}));
    // The key ends on December, the last month computed, though February was ticked first.
    EXPECT_EQ(profit_month_key, QStringLiteral("2012年12月"));
    // The list was refreshed for the period it shows.
    EXPECT_EQ(profit_list(), (Rows{{"2012年2月", "300", "1000", "500", "700"}}));
}

TEST_F(ProfitStatisticsTest, NothingTickedOnlyAsksForAMonth)
{
    prepare();
    open_on_profit_module(3);
    // Taken after opening, so it already includes March's row from the start.
    const QStringList rows_before = month_rows();

    use_statistics_window([](ProfitStatisticsWindow& w) { save(w); });

    ASSERT_EQ(script.shown_messages.size(), 1u);
    EXPECT_EQ(script.shown_messages[0].text, QStringLiteral("请先选择需要统计的月份！"));
    EXPECT_EQ(script.shown_messages[0].title, QStringLiteral("提示..."));
    // The message is only informational, and the dialog stays open for the user to tick a month.
    EXPECT_EQ(script.shown_messages[0].flags, platform::MB_ICONINFORMATION | platform::MB_OK);
    EXPECT_TRUE(still_open);
    EXPECT_EQ(month_rows(), rows_before);
}

TEST_F(ProfitStatisticsTest, WholeYearBoxShowsTheYearListAndComputesNothing)
{
    prepare();
    month_row(QStringLiteral("2012年1月"), 10, 100, 5, 90);
    month_row(QStringLiteral("2011年1月"), 1, 1, 1, 1);
    expense(QStringLiteral("2012-01-05"), 999);  // not computed: the row keeps its figures
    open_on_profit_module(3);
    const QStringList rows_before = month_rows();

    use_statistics_window([](ProfitStatisticsWindow& w) {
        tick(w.ui->全年选择框);
        save(w);
    });

    EXPECT_TRUE(script.shown_messages.empty());
    // Saving the whole year leaves every row as it was: January keeps its expense of 10, not the
    // 999.
    EXPECT_EQ(month_rows(), rows_before);
    // The year's rows whatever month the combo shows.
    EXPECT_EQ(profit_list(), (Rows{{"2012年1月", "10", "100", "5", "90"},
                                   {"2012年3月", "0", "0", "0", "0"},
                                   {},
                                   {"全年合计：", "10", "100", "5", "90"}}));
    // The list switched to the year, but the combo still holds March.
    EXPECT_EQ(window->ui->销售记录组合框->currentIndex(), 3);
}

TEST_F(ProfitStatisticsTest, CancelClosesWithoutComputing)
{
    prepare();
    open_on_profit_module(3);
    const QStringList rows_before = month_rows();

    use_statistics_window([](ProfitStatisticsWindow& w) {
        tick(w.ui->一月选择框);
        QTest::mouseClick(w.ui->盈利情况取消, Qt::LeftButton);
    });

    // Cancel closes the dialog, so still_open is false, and the ticked January is never computed.
    EXPECT_FALSE(still_open);
    EXPECT_EQ(month_rows(), rows_before);
}

TEST_F(ProfitStatisticsTest, ARefusedUpdateIsReportedAndTheOtherMonthsStillSaved)
{
    prepare();
    expense(QStringLiteral("2012-02-03"), 20);
    expense(QStringLiteral("2012-04-03"), 40);
    month_row(QStringLiteral("2012年2月"), 9, 9, 9, 9);
    open_on_profit_module(2);
    // The trigger aborts any update of February's row. April has no row, so it is inserted and the
    // trigger never fires for it.
    ASSERT_TRUE(execute(QStringLiteral(
        "CREATE TRIGGER keep_february BEFORE UPDATE ON 盈利情况表 WHEN old.统计年月 = '2012年2月' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END")));

    use_statistics_window([](ProfitStatisticsWindow& w) {
        tick(w.ui->二月选择框);
        tick(w.ui->四月选择框);
        save(w);
    });

    ASSERT_EQ(script.shown_messages.size(), 1u);
    EXPECT_EQ(script.shown_messages[0].text,
              QStringLiteral("以下月份的盈利统计未能保存：2012年2月"));
    EXPECT_EQ(script.shown_messages[0].flags, platform::MB_ICONERROR | platform::MB_OK);
    // February keeps its 9s, while April is saved with expenses 40 and profit 0 - 40 = -40.
    EXPECT_EQ(month_rows(),
              (QStringList{QStringLiteral("2012年2月 9 9 9 9"), QStringLiteral("2012年3月 0 0 0 0"),
                           QStringLiteral("2012年4月 40 0 0 -40")}));
}

TEST_F(ProfitStatisticsTest, AFailedReadIsNeverStoredAsAFigure)
{
    prepare();
    month_row(QStringLiteral("2012年1月"), 9, 9, 9, 9);
    open_on_profit_module(1);
    // The stock-ins can no longer be read.
    ASSERT_TRUE(execute(QStringLiteral("DROP TABLE 配件入库表")));

    use_statistics_window([](ProfitStatisticsWindow& w) {
        tick(w.ui->一月选择框);
        save(w);
    });

    // The failed read stops January from being saved at all, so its stale 9s stay in place rather
    // than a zero stock-in being written.
    ASSERT_EQ(script.shown_messages.size(), 1u);
    EXPECT_EQ(script.shown_messages[0].text,
              QStringLiteral("以下月份的盈利统计未能保存：2012年1月"));
    EXPECT_EQ(month_rows(), (QStringList{QStringLiteral("2012年1月 9 9 9 9"),
                                         QStringLiteral("2012年3月 0 0 0 0")}));
}

TEST_F(ProfitStatisticsTest, TemplateHasTheMonthsInTwoColumnsAndTheYearBelow)
{
    ProfitStatisticsWindow w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("盈利情况统计..."));
    EXPECT_EQ(w.size(), QSize(281, 287));
    const std::array<QCheckBox*, 12> months = {
        w.ui->一月选择框, w.ui->二月选择框, w.ui->三月选择框,   w.ui->四月选择框,
        w.ui->五月选择框, w.ui->六月选择框, w.ui->七月选择框,   w.ui->八月选择框,
        w.ui->九月选择框, w.ui->十月选择框, w.ui->十一月选择框, w.ui->十二月选择框};
    const QStringList numerals = {"一", "二", "三", "四", "五",   "六",
                                  "七", "八", "九", "十", "十一", "十二"};
    for (std::size_t i = 0; i < months.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(months[i]->text(), numerals[qsizetype(i)] + QStringLiteral("月盈利统计"));
        EXPECT_FALSE(months[i]->isChecked());
        // Odd months on the left, even ones on the right of the same row.
        EXPECT_EQ(months[i]->x(), months[i % 2]->x());
        // Index i and i % 2 share a column, and i and i - i % 2 share a row: April, at index 3,
        // takes February's x and March's y.
        EXPECT_EQ(months[i]->y(), months[i - i % 2]->y());
        EXPECT_LT(months[i]->y(), w.ui->全年选择框->y());
    }
    EXPECT_LT(w.ui->一月选择框->x(), w.ui->二月选择框->x());
    EXPECT_EQ(w.ui->全年选择框->text(), QStringLiteral("全年盈利统计"));
    EXPECT_EQ(w.ui->盈利情况保存->text(), QStringLiteral("保存"));
    EXPECT_EQ(w.ui->盈利情况取消->text(), QStringLiteral("取消"));
}

}  // namespace
}  // namespace fixtally
