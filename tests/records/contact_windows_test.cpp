/*
 * Drives the contact record window in add and modify mode from the main window on the contact
 * module. open_contacts stores two categories and three contacts, all dated 2012-02-01 at 广州. Each
 * test registers a callback for the next window, then clicks the main window's button. The
 * callback checks which buttons show in that mode, the fields' starting values, refusal of an
 * incomplete entry, phone filtering, and which fields stay after saving. Afterwards the test
 * checks the messages shown, the stored row as joined by ledger_rows, and the list row.
 */
#include "core/globals.h"
#include "core/main_window.h"
#include "core/main_window_access.h"
#include "core/module_switch.h"
#include "support/records_fixture.h"
#include "ui_main_window.h"

#include <QCheckBox>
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

// The column order in which ledger_rows joins a stored row with '|'.
const QStringList contact_columns = {"录入时间", "姓名", "通讯类别", "性别",
                                     "联系电话", "住址", "录入员"};

class ContactWindowTest : public test::RecordsFixture {
protected:
    // The main window on 通讯录 with two categories and three contacts: 张三 (a man,
    // entered by 老王), 李四 (a woman) and 王五 (a man).
    void open_contacts()
    {
        prepare();
        for (const char* category : {"客户", "供应商"})
            ASSERT_TRUE(insert_row("通讯类别表", {{"通讯类别", category}}));
        for (const auto& [name, category, male, phone, clerk] :
             {std::tuple{"张三", "客户", 1, "13800000001", "老王"},
              std::tuple{"李四", "供应商", 0, "13900000002", "店长"},
              std::tuple{"王五", "客户", 1, "02088886666", "店长"}}) {
            ASSERT_TRUE(insert_row("通讯记录表", {{"录入时间", "2012-02-01"},
                                                  {"姓名", name},
                                                  {"通讯类别", category},
                                                  {"性别", male},
                                                  {"联系电话", phone},
                                                  {"住址", "广州"},
                                                  {"录入员", clerk}}));
        }
        ASSERT_TRUE(open_window());
        switch_module(module_contact);
    }
};

TEST_F(ContactWindowTest, AddStoresAMaleContactAndKeepsSexAddressAndDate)
{
    ASSERT_NO_FATAL_FAILURE(open_contacts());
    bool still_open = false;
    on_next_window([&](QDialog* w) {
        EXPECT_EQ(w->windowTitle(), "添加通讯信息记录...");
        EXPECT_TRUE(control_as<QPushButton>(w, "通讯记录添加按钮")->isVisible());
        EXPECT_FALSE(control_as<QPushButton>(w, "通讯记录修改按钮")->isVisible());
        // The clerk defaults to 店长 and, below, the date to 2012-03-15; neither value is stored by
        // open_contacts.
        EXPECT_EQ(text(w, "通讯记录录入员编辑框"), "店长");
        EXPECT_TRUE(control_as<QCheckBox>(w, "通讯记录性别")->isChecked());
        // Categories are offered in the order they were stored.
        EXPECT_EQ(list_items(w, "通讯类别选择列表框"), QStringList({"客户", "供应商"}));

        type(w, "通讯记录姓名编辑框", "O'Neil 赵");
        // With a name only, the add is refused with the first of the two expected messages.
        click(w, "通讯记录添加按钮");  // no category, no phone
        pick(w, "通讯类别选择列表框", "供应商");
        // Non-digits are dropped as typed: "(020) 8888-6666" becomes "02088886666".
        type(w, "通讯联系电话编辑框", "(020) 8888-6666");  // digits only
        EXPECT_EQ(text(w, "通讯联系电话编辑框"), "02088886666");
        type(w, "通讯记录住址编辑框", "天河路1号");
        click(w, "通讯记录添加按钮");

        // After a successful add, name, category and phone are cleared, while address, sex and
        // date stay for the next entry.
        for (const char* emptied : {"通讯记录姓名编辑框", "通讯类别编辑框", "通讯联系电话编辑框"})
            EXPECT_EQ(text(w, emptied), "") << emptied;
        EXPECT_EQ(text(w, "通讯记录住址编辑框"), "天河路1号");
        EXPECT_TRUE(control_as<QCheckBox>(w, "通讯记录性别")->isChecked());
        EXPECT_EQ(control_as<QDateEdit>(w, "通讯记录日期框")->date(), QDate(2012, 3, 15));
        still_open = w->isVisible();
    });
    QTest::mouseClick(window->ui->销售记录添加, Qt::LeftButton);
    EXPECT_TRUE(still_open);
    EXPECT_EQ(shown_texts(), QStringList({"通讯记录内容不完整！", "添加成功通讯记录！"}));
    EXPECT_EQ(ledger_rows("通讯记录表", contact_columns).last(),
              "2012-03-15|O'Neil 赵|供应商|1|02088886666|天河路1号|店长");
    ASSERT_EQ(list_row_count(), 4);
    // Column 0 is skipped. The date is shown as 2012年3月15日 and sex 1 as 男.
    EXPECT_EQ(list_row(3).mid(1), QStringList({"2012年3月15日", "O'Neil 赵", "供应商", "男",
                                               "02088886666", "天河路1号", "店长"}));
    EXPECT_EQ(summary_line_text(), "通讯录：共4条记录");
}

TEST_F(ContactWindowTest, ModifyOfAWomanKeepsHerSexAndTakesTheModifyingClerk)
{
    ASSERT_NO_FATAL_FAILURE(open_contacts());
    // Modify acts on the selected row, so it is chosen before the button is clicked.
    select_list_row(1);  // 李四, a woman
    bool still_open = true;
    on_next_window([&](QDialog* w) {
        EXPECT_EQ(w->windowTitle(), "修改通讯信息记录...");
        EXPECT_FALSE(control_as<QPushButton>(w, "通讯记录添加按钮")->isVisible());
        EXPECT_TRUE(control_as<QPushButton>(w, "通讯记录修改按钮")->isVisible());
        EXPECT_EQ(control_as<QDateEdit>(w, "通讯记录日期框")->date(), QDate(2012, 2, 1));
        EXPECT_EQ(text(w, "通讯记录姓名编辑框"), "李四");
        EXPECT_EQ(text(w, "通讯类别编辑框"), "供应商");
        EXPECT_FALSE(control_as<QCheckBox>(w, "通讯记录性别")->isChecked());
        EXPECT_EQ(text(w, "通讯联系电话编辑框"), "13900000002");
        EXPECT_EQ(text(w, "通讯记录住址编辑框"), "广州");
        // The clerk field shows the current user set below, not the stored 店长.
        EXPECT_EQ(text(w, "通讯记录录入员编辑框"), "小李");
        type(w, "通讯记录住址编辑框", "it's 深圳");
        // Enter in the name box saves the change and closes the window, hence still_open is
        // expected false.
        press_enter(w, "通讯记录姓名编辑框");
        still_open = w->isVisible();
    });
    // Set before the click, since the clerk field above is expected to read it when the window
    // opens.
    current_user_name = QStringLiteral("小李");
    QTest::mouseClick(window->ui->销售记录修改, Qt::LeftButton);
    EXPECT_FALSE(still_open);
    EXPECT_EQ(shown_texts(), QStringList({"更改通讯记录数据成功！"}));
    // Row 1 keeps its date and sex 0, and takes the new address with its apostrophe and the
    // modifying clerk.
    EXPECT_EQ(ledger_rows("通讯记录表", contact_columns).at(1),
              "2012-02-01|李四|供应商|0|13900000002|it's 深圳|小李");
    // A stored 0 is shown as 女.
    EXPECT_EQ(list_row(1).at(4), "女");
}

}  // namespace
}  // namespace fixtally
