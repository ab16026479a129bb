/*
 * Drives the 维修记录 add and modify window from the main window. It checks the order number, the
 * stored row, the list, the summary line and the shown messages. open_repairs sets the clock, the
 * working year and the settings' DayNO and daynumber keys before the main window opens.
 * open_for_add and on_next_window queue a driver that works the window while it is shown. The
 * number is the date as yyyyMMdd followed by a serial kept in daynumber: the window reserves it on
 * opening, advances it after each add and hands it back on closing, while DayNO holds the day of
 * month that serial belongs to.
 */
#include "core/globals.h"
#include "core/main_window.h"
#include "core/main_window_access.h"
#include "core/settings.h"
#include "platform/ini_profile.h"
#include "support/records_fixture.h"
#include "support/file_bytes.h"
#include "ui_main_window.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace fixtally {
namespace {

using test::click;
using test::file_bytes;
using test::fill_settings_file_to;
using test::control_as;
using test::pick;
using test::press_enter;
using test::text;
using test::type;

// The ledger columns in stored order; ledger_rows joins them with | so whole rows can be compared.
const QStringList repair_columns = {"维修单号", "维修日期", "维修项目", "规格型号", "数量",
                                    "报价",     "维修成本", "实收金额", "登记",     "联系人",
                                    "联系电话", "备注",     "录入员"};

class RepairWindowTest : public test::RecordsFixture {
protected:
    // The main window on 维修记录 on `today`, with the settings' serial keys as given
    // (nullptr leaves a key out) and two repair items.
    void open_repairs(QDate today = QDate(2011, 5, 3), const char* day_no = nullptr,
                      const char* day_number = nullptr)
    {
        prepare({.rights = 2,
                 .working_year = QString::number(today.year()),
                 .now = QDateTime(today, QTime(10, 0))});
        if (day_no) {
            ASSERT_TRUE(write_setting("DayNO", day_no));
        }
        if (day_number) {
            ASSERT_TRUE(write_setting("daynumber", day_number));
        }
        // Two items let a test pick one and then the other, so each pick changes the list's
        // selection.
        ASSERT_TRUE(insert_row("维修项目表", {{"维修项目", "换屏"}}));
        ASSERT_TRUE(insert_row("维修项目表", {{"维修项目", "刷机"}}));
        ASSERT_TRUE(open_window());
    }

    // Stores a job dated 2011-05-02 with 报价 80, 维修成本 30 and 实收金额 50; handed_back sets 登记 to 1 or
    // 0.
    void insert_repair(const QString& number, bool handed_back)
    {
        ASSERT_TRUE(insert_row("维修记录表", {{"维修单号", number},
                                              {"维修日期", "2011-05-02"},
                                              {"维修项目", "刷机"},
                                              {"规格型号", "X1"},
                                              {"数量", 2},
                                              {"报价", 80.0},
                                              {"维修成本", 30.0},
                                              {"实收金额", 50.0},
                                              {"登记", handed_back ? 1 : 0},
                                              {"联系人", "张三"},
                                              {"联系电话", "13800000000"},
                                              {"备注", "旧"},
                                              {"录入员", "老王"}}));
    }

    void open_for_add(std::function<void(QDialog*)> driver)
    {
        // The driver is queued before the click, because the click opens the window it drives.
        on_next_window(std::move(driver));
        QTest::mouseClick(window->ui->销售记录添加, Qt::LeftButton);
    }

    QString setting(const char* key) const { return read_setting(key); }

    // Fills the boxes that an add needs.
    static void fill_job(QDialog* w)
    {
        // An item from the list plus a quote is what an add needs; a quote without an item is
        // refused as incomplete.
        pick(w, "维修项目选择列表框", "换屏");
        type(w, "维修报价编辑框", "120");
    }
};

// ---- Order numbers ----

struct OrderCase {
    const char* name;
    QDate today;
    // day_no and day_number preset DayNO and daynumber before the window opens; nullptr leaves
    // that key out.
    const char* day_no;
    const char* day_number;
    QString shown;         // the number the window shows
    QString day_no_after;  // the settings while the window is open
    // The value of daynumber while the window is open; closing must leave one less.
    QString reserved;
};

// gtest calls this to print a case in failure output, so the name stands for the whole struct.
void PrintTo(const OrderCase& c, std::ostream* out)
{
    *out << c.name;
}

class OrderNumberTest : public RepairWindowTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(OrderNumberTest, OpeningReservesTheNextSerialAndClosingHandsItBack)
{
    const OrderCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(open_repairs(c.today, c.day_no, c.day_number));
    open_for_add([&](QDialog* w) {
        EXPECT_EQ(text(w, "维修单号编辑框"), c.shown);
        EXPECT_TRUE(control_as<QLineEdit>(w, "维修单号编辑框")->isEnabled());
        EXPECT_EQ(setting("DayNO"), c.day_no_after);
        EXPECT_EQ(setting("daynumber"), c.reserved);
        click(w, "维修取消按钮");
    });
    // Closing hands the reserved serial back: a reserved 10000 leaves 9999, and a reserved 1
    // leaves 0.
    EXPECT_EQ(setting("daynumber"), QString::number(c.reserved.toLongLong() - 1));
    EXPECT_TRUE(shown_texts().isEmpty());
}

// A DayNO that differs from today's day, or is absent, starts the day at 10000; an equal one
// counts on, so 10000 becomes 10001. Only the day of month is compared, so on 2011-06-03 a DayNO
// of 3 carries on from 10004 to 10005. Month and day are padded to two digits in the number, but
// DayNO is written as 5, not 05. An empty or non-numeric daynumber counts from 0, which gives
// serial 1 and the short number 201105031.
INSTANTIATE_TEST_SUITE_P(
    Cases, OrderNumberTest,
    ::testing::Values(
        OrderCase{"FirstOfTheDay", QDate(2011, 5, 3), "2", "10007", "2011050310000", "3", "10000"},
        OrderCase{"SecondOfTheDay", QDate(2011, 5, 3), "3", "10000", "2011050310001", "3",
                  "10001"},
        OrderCase{"NoSettingsYet", QDate(2011, 5, 3), nullptr, nullptr, "2011050310000", "3",
                  "10000"},
        OrderCase{"DayAndMonthBelowTen", QDate(2011, 1, 5), "4", "10003", "2011010510000", "5",
                  "10000"},
        OrderCase{"SameDayOfALaterMonth", QDate(2011, 6, 3), "3", "10004", "2011060310005", "3",
                  "10005"},
        OrderCase{"EmptyDaynumber", QDate(2011, 5, 3), "3", "", "201105031", "3", "1"},
        OrderCase{"DaynumberNoNumber", QDate(2011, 5, 3), "3", "abc", "201105031", "3", "1"}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

TEST_F(RepairWindowTest, TwoAddsThenCancelKeepTheLastSerialUsed)
{
    // DayNO 2 is not today's 3, so the two adds take 10000 and 10001 and leave 10002 shown and
    // reserved; cancelling hands that back, leaving 10001.
    ASSERT_NO_FATAL_FAILURE(open_repairs(QDate(2011, 5, 3), "2"));
    open_for_add([&](QDialog* w) {
        for (int i = 0; i < 2; ++i) {
            fill_job(w);
            click(w, "维修添加按钮");
            pick(w, "维修项目选择列表框", "刷机");  // the next pick changes the selection
        }
        EXPECT_EQ(text(w, "维修单号编辑框"), "2011050310002");
        click(w, "维修取消按钮");
    });
    EXPECT_EQ(ledger_rows("维修记录表", {"维修单号"}),
              QStringList({"2011050310000", "2011050310001"}));
    EXPECT_EQ(setting("daynumber"), "10001");
}

TEST_F(RepairWindowTest, RefusedSerialWriteIsReported)
{
    ASSERT_NO_FATAL_FAILURE(open_repairs());
    // config.ini becomes a folder: every settings write now fails.
    ASSERT_TRUE(QFile::remove(config_file_path()));
    ASSERT_TRUE(QDir().mkpath(config_file_path()));
    open_for_add([&](QDialog* w) {
        // The number is still worked out and shown even though saving its serial failed.
        EXPECT_EQ(text(w, "维修单号编辑框"), "2011050310000");
        EXPECT_EQ(shown_texts(), QStringList({"保存维修单号序号失败！"}));
        click(w, "维修取消按钮");
    });
    // Closing tries to hand the serial back, which is another write, so the failure is shown a
    // second time.
    EXPECT_EQ(shown_texts(), QStringList({"保存维修单号序号失败！", "保存维修单号序号失败！"}));
}

// A new day's first serial is written with its day or not at all: a day kept without its serial
// would go on from the serial of another day.
TEST_F(RepairWindowTest, ANewDayAndItsSerialAreWrittenTogetherOrNotAtAll)
{
    ASSERT_NO_FATAL_FAILURE(open_repairs(QDate(2011, 5, 3), "13"));
    // A comment line takes "config.ini" up to the most a settings file may hold: the shorter day
    // would fit, the serial's new key would not.
    ASSERT_NO_FATAL_FAILURE(fill_settings_file_to(config_file_path()));
    // The file is compared byte for byte, so neither key may be written on its own.
    const QByteArray before = file_bytes(config_file_path());
    open_for_add([&](QDialog* w) {
        EXPECT_EQ(shown_texts(), QStringList({"保存维修单号序号失败！"}));
        click(w, "维修取消按钮");
    });
    EXPECT_TRUE(file_bytes(config_file_path()) == before) << "config.ini was changed";
    EXPECT_EQ(setting("DayNO"), "13");
}

// ---- Add ----

TEST_F(RepairWindowTest, AddStoresTheJobAndPreparesTheNext)
{
    ASSERT_NO_FATAL_FAILURE(open_repairs(QDate(2011, 5, 3), "2"));
    bool still_open = false;
    open_for_add([&](QDialog* w) {
        EXPECT_EQ(w->windowTitle(), "添加维修记录...");
        // 登记出货 starts ticked, which stores 登记 as 1 and lists the job as 已出货.
        EXPECT_TRUE(control_as<QCheckBox>(w, "维修登记出货")->isChecked());
        EXPECT_EQ(text(w, "维修录入员编辑框"), "店长");
        pick(w, "维修项目选择列表框", "换屏");
        type(w, "规格型号编辑框", "P30");
        type(w, "维修报价编辑框", "120");
        type(w, "维修成本编辑框", "45.5");
        // 实收金额 follows 报价 − 维修成本 as the values are typed and is shown with two decimals: 120 −
        // 45.5 = 74.50.
        EXPECT_EQ(text(w, "维修实收金额编辑框"), "74.50");
        type(w, "维修联系人编辑框", "李四");
        type(w, "维修联系电话编辑框", "13912345678");
        type(w, "维修备注编辑框", "碎屏");
        click(w, "维修添加按钮");

        EXPECT_EQ(shown_texts(), QStringList({"添加成功维修记录！"}));
        // After an add, the per-customer boxes empty, while 规格型号, 数量 and 维修成本 keep their values
        // and the number moves on to 10001.
        for (const char* emptied : {"维修项目编辑框", "维修联系人编辑框", "维修联系电话编辑框",
                                    "维修报价编辑框", "维修实收金额编辑框", "维修备注编辑框"})
            EXPECT_EQ(text(w, emptied), "") << emptied;
        EXPECT_EQ(text(w, "规格型号编辑框"), "P30");
        EXPECT_EQ(text(w, "维修数量编辑框"), "1");
        EXPECT_EQ(text(w, "维修成本编辑框"), "45.5");
        EXPECT_EQ(text(w, "维修单号编辑框"), "2011050310001");
        still_open = w->isVisible();
    });
    EXPECT_TRUE(still_open);
    // The job is stored with today's date, and the summary totals 45.5 of cost and 74.5 of profit
    // over one record.
    EXPECT_EQ(ledger_rows("维修记录表", repair_columns),
              QStringList({"2011050310000|2011-05-03|换屏|P30|1|120|45.5|74.5|1|李四|"
                           "13912345678|碎屏|店长"}));
    ASSERT_EQ(list_row_count(), 1);
    EXPECT_EQ(list_row(0), QStringList({"2011050310000", "2011年5月3日", "换屏", "P30", "1", "120",
                                        "45.5", "74.5", "已出货", "李四", "13912345678", "碎屏",
                                        "店长"}));
    EXPECT_EQ(summary_line_text(),
              "2011年5月维修成本金额：45.5元   |   维修利润金额：74.5元   |   维修记录：共1条记录");
}

TEST_F(RepairWindowTest, NextJobDoesNotTakeTheLastCustomersPhone)
{
    ASSERT_NO_FATAL_FAILURE(open_repairs());
    open_for_add([&](QDialog* w) {
        fill_job(w);
        type(w, "维修联系人编辑框", "李四");
        type(w, "维修联系电话编辑框", "13912345678");
        click(w, "维修添加按钮");
        // The next customer leaves no number.
        pick(w, "维修项目选择列表框", "刷机");
        type(w, "维修报价编辑框", "60");
        type(w, "维修联系人编辑框", "王五");
        click(w, "维修添加按钮");
        click(w, "维修取消按钮");
    });
    // The second row's phone is empty because the box was cleared after the first add.
    EXPECT_EQ(ledger_rows("维修记录表", {"维修单号", "联系人", "联系电话"}),
              QStringList({"2011050310000|李四|13912345678", "2011050310001|王五|"}));
    ASSERT_EQ(list_row_count(), 2);
}

TEST_F(RepairWindowTest, EmptyCostIsStoredAsZero)
{
    ASSERT_NO_FATAL_FAILURE(open_repairs());
    open_for_add([&](QDialog* w) {
        fill_job(w);
        type(w, "维修成本编辑框", "");
        EXPECT_EQ(text(w, "维修实收金额编辑框"), "120.00");
        click(w, "维修添加按钮");
        // The empty cost is stored as 0 and the box then shows 0, so 实收金额 is the whole 120.
        EXPECT_EQ(text(w, "维修成本编辑框"), "0");
    });
    EXPECT_EQ(ledger_rows("维修记录表", {"维修成本", "实收金额"}), QStringList({"0|120"}));
}

TEST_F(RepairWindowTest, TakingsAreTheDifferenceOfTheStoredCents)
{
    // 报价 and 维修成本 are stored rounded half-up from the typed digits; the profit box, and
    // so the stored 实收金额, is their difference to the cent.
    const struct {
        const char* quote;
        const char* cost;
        const char* takings;
        const char* stored;  // 报价|维修成本|实收金额
    } cases[] = {{"1.005", "0", "1.01", "1.01|0|1.01"},
                 {"10.235", "0.1", "10.14", "10.24|0.1|10.14"},
                 {"0", "1.005", "-1.01", "0|1.01|-1.01"},
                 {"2.5", "1.125", "1.37", "2.5|1.13|1.37"}};
    ASSERT_NO_FATAL_FAILURE(open_repairs());
    QStringList stored;
    open_for_add([&](QDialog* w) {
        for (const auto& each : cases) {
            pick(w, "维修项目选择列表框", "换屏");
            type(w, "维修报价编辑框", each.quote);
            type(w, "维修成本编辑框", each.cost);
            EXPECT_EQ(text(w, "维修实收金额编辑框"), each.takings)
                << each.quote << " - " << each.cost;
            click(w, "维修添加按钮");
            stored << each.stored;
        }
    });
    EXPECT_EQ(ledger_rows("维修记录表", {"报价", "维修成本", "实收金额"}), stored);

    // A modify stores the same cents.
    select_list_row(0);
    on_next_window([&](QDialog* w) {
        type(w, "维修报价编辑框", "3.335");
        type(w, "维修成本编辑框", "1.005");
        EXPECT_EQ(text(w, "维修实收金额编辑框"), "2.33");
        click(w, "维修修改按钮");
    });
    QTest::mouseClick(window->ui->销售记录修改, Qt::LeftButton);
    EXPECT_TRUE(
        ledger_rows("维修记录表", {"报价", "维修成本", "实收金额"}).contains("3.34|1.01|2.33"));
}

TEST_F(RepairWindowTest, MissingBoxesAndADuplicateNumberWriteNothing)
{
    ASSERT_NO_FATAL_FAILURE(open_repairs());
    // The stored job takes 2011050310000, the very number the window will show, since DayNO is
    // unset.
    ASSERT_NO_FATAL_FAILURE(insert_repair("2011050310000", true));
    open_for_add([&](QDialog* w) {
        type(w, "维修报价编辑框", "120");
        click(w, "维修添加按钮");  // no item
        fill_job(w);
        click(w, "维修添加按钮");  // the shown number exists already
        EXPECT_EQ(text(w, "维修单号编辑框"), "2011050310000");
        // The refused add keeps the shown number and the picked item in their boxes.
        EXPECT_EQ(text(w, "维修项目编辑框"), "换屏");
    });
    EXPECT_EQ(shown_texts(), QStringList({"维修记录内容不完整！", "已存在此维修单号！"}));
    EXPECT_EQ(ledger_rows("维修记录表", {"维修单号"}), QStringList({"2011050310000"}));
}

TEST_F(RepairWindowTest, RefusedAddIsReportedAndKeepsTheNumber)
{
    ASSERT_NO_FATAL_FAILURE(open_repairs());
    ASSERT_TRUE(execute("CREATE TRIGGER refuse BEFORE INSERT ON 维修记录表 "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    open_for_add([&](QDialog* w) {
        fill_job(w);
        click(w, "维修添加按钮");
        EXPECT_EQ(text(w, "维修单号编辑框"), "2011050310000");
        EXPECT_EQ(text(w, "维修项目编辑框"), "换屏");
        EXPECT_EQ(text(w, "维修报价编辑框"), "120");
    });
    EXPECT_EQ(shown_texts(), QStringList({"添加维修记录失败！"}));
    ASSERT_TRUE(execute("DROP TRIGGER refuse"));
    EXPECT_TRUE(ledger_rows("维修记录表", {"维修单号"}).isEmpty());
    // The failed insert used no serial: closing hands back the reserved 10000 and leaves 9999.
    EXPECT_EQ(setting("daynumber"), "9999");
}

TEST_F(RepairWindowTest, EnterInAddModeRunsTheAddOnlyOnTheWindowsControls)
{
    ASSERT_NO_FATAL_FAILURE(open_repairs());
    open_for_add([&](QDialog* w) {
        fill_job(w);
        // Enter on these controls neither adds nor closes the window: no message appears, and the
        // later adds still run.
        for (const char* quiet : {"维修成本编辑框", "规格型号编辑框", "维修项目查找框",
                                  "维修记录日期框", "维修取消按钮"})
            press_enter(w, quiet);
        EXPECT_TRUE(shown_texts().isEmpty());
        // Enter on 维修登记出货 runs the add of 换屏, the first success, and moves the focus to 维修添加按钮.
        press_enter(w, "维修登记出货");
        EXPECT_TRUE(control_as<QPushButton>(w, "维修添加按钮")->hasFocus());
        fill_job(w);
        pick(w, "维修项目选择列表框", "刷机");
        // Enter on the focused add button runs the second add, of 刷机.
        press_enter(w, "维修添加按钮");
    });
    EXPECT_EQ(shown_texts(), QStringList({"添加成功维修记录！", "添加成功维修记录！"}));
    EXPECT_EQ(ledger_rows("维修记录表", {"维修项目"}), QStringList({"换屏", "刷机"}));
}

// ---- Modify ----

TEST_F(RepairWindowTest, ModifyFillsFromTheRowAndTakesTheModifyingClerk)
{
    ASSERT_NO_FATAL_FAILURE(open_repairs());
    ASSERT_NO_FATAL_FAILURE(insert_repair("2011050310000", false));
    destroy_window();
    ASSERT_TRUE(open_window());  // the list now shows the stored job
    select_list_row(0);
    const QString serial_before = setting("daynumber");
    bool still_open = true;
    on_next_window([&](QDialog* w) {
        EXPECT_EQ(w->windowTitle(), "修改维修记录...");
        // The number cannot be edited in modify mode, and the other boxes are filled from the
        // stored row.
        EXPECT_FALSE(control_as<QLineEdit>(w, "维修单号编辑框")->isEnabled());
        EXPECT_EQ(text(w, "维修单号编辑框"), "2011050310000");
        EXPECT_EQ(control_as<QDateEdit>(w, "维修记录日期框")->date(), QDate(2011, 5, 2));
        EXPECT_EQ(text(w, "维修项目编辑框"), "刷机");
        EXPECT_EQ(text(w, "维修数量编辑框"), "2");
        EXPECT_EQ(text(w, "维修实收金额编辑框"), "50");
        EXPECT_FALSE(control_as<QCheckBox>(w, "维修登记出货")->isChecked());
        // 录入员 shows the clerk now at work, 店长, not the stored 老王, and the modify stores 店长.
        EXPECT_EQ(text(w, "维修录入员编辑框"), "店长");
        control_as<QCheckBox>(w, "维修登记出货")->setChecked(true);
        type(w, "维修联系人编辑框", "O'Brien");
        type(w, "维修报价编辑框", "90");
        // With the stored cost of 30, a quote of 90 gives 60.00.
        EXPECT_EQ(text(w, "维修实收金额编辑框"), "60.00");
        // Enter on the contact box runs the modify, which closes the window on success.
        press_enter(w, "维修联系人编辑框");
        still_open = w->isVisible();
    });
    QTest::mouseClick(window->ui->销售记录修改, Qt::LeftButton);
    EXPECT_FALSE(still_open);
    EXPECT_EQ(shown_texts(), QStringList({"更改维修记录数据成功！"}));
    // The date, the item and the boxes left alone are stored as they were, and O'Brien keeps its
    // quote.
    EXPECT_EQ(ledger_rows("维修记录表", repair_columns),
              QStringList({"2011050310000|2011-05-02|刷机|X1|2|90|30|60|1|O'Brien|13800000000|"
                           "旧|店长"}));
    EXPECT_EQ(setting("daynumber"), serial_before);  // a modify leaves the serial alone
}

TEST_F(RepairWindowTest, ModifyWithAnEmptyOrBrokenNumberFailsAndStaysOpen)
{
    ASSERT_NO_FATAL_FAILURE(open_repairs());
    ASSERT_NO_FATAL_FAILURE(insert_repair("2011050310000", true));
    destroy_window();
    ASSERT_TRUE(open_window());
    select_list_row(0);
    bool still_open = false;
    on_next_window([&](QDialog* w) {
        // An empty 数量 and a 报价 of - each bring 更改维修记录数据失败, while an empty 报价 is reported as
        // incomplete.
        type(w, "维修数量编辑框", "");
        click(w, "维修修改按钮");
        type(w, "维修数量编辑框", "3");
        type(w, "维修报价编辑框", "-");
        click(w, "维修修改按钮");
        type(w, "维修报价编辑框", "");
        click(w, "维修修改按钮");
        still_open = w->isVisible();
    });
    QTest::mouseClick(window->ui->销售记录修改, Qt::LeftButton);
    EXPECT_TRUE(still_open);
    EXPECT_EQ(shown_texts(), QStringList({"更改维修记录数据失败", "更改维修记录数据失败",
                                          "维修记录内容不完整！"}));
    // None of the three tries changed the stored row, and the window stayed open after each one.
    EXPECT_EQ(ledger_rows("维修记录表", {"数量", "报价"}), QStringList({"2|80"}));
}

}  // namespace
}  // namespace fixtally
