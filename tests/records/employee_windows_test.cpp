/*
 * Tests the employee record window that the main window opens in its employee module. In add mode
 * the window asks for the required boxes and an education before it writes a row. The ID-number
 * box filters keys, with its own handling of X. Modify mode fills the window from the selected
 * list row and writes the current user as clerk. Each test seeds rows with open_employees, queues
 * a driver with on_next_window, clicks an add or modify button, and then checks the shown
 * messages, the ledger rows and the main list.
 */
#include "core/globals.h"
#include "core/main_window.h"
#include "core/main_window_access.h"
#include "core/module_switch.h"
#include "support/records_fixture.h"
#include "ui_main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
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

// ledger_rows joins these columns with "|" in this order, so the expected row strings below follow
// it. For example, the two empty fields between the phone number and the e-mail are 电话 and QQ.
const QStringList employee_columns = {"入职时间",   "姓名", "员工分类", "性别", "年龄",
                                      "身份证号码", "住址", "学历",     "手机", "电话",
                                      "QQ",         "邮箱", "录入员"};

class EmployeeWindowTest : public test::RecordsFixture {
protected:
    // The main window on 员工信息 with two categories and three employees: 张三 (a man with
    // 大专, entered by 老王), 李四 (a woman without an education) and 王五 (a man with 大学).
    void open_employees()
    {
        prepare();
        // ASSERT_TRUE inside a void helper only returns from the helper, so each test wraps
        // open_employees in ASSERT_NO_FATAL_FAILURE to stop there too.
        for (const char* category : {"技术员", "前台"})
            ASSERT_TRUE(insert_row("员工分类表", {{"员工分类", category}}));
        // 性别 is stored as 1 or 0. 李四's empty 学历 backs the modify test that saves with no education
        // chosen. 老王 as 张三's clerk lets the modify test show that the clerk is replaced.
        for (const auto& [name, category, male, id, education, clerk] :
             {std::tuple{"张三", "技术员", 1, "440101199001011234", "大专", "老王"},
              std::tuple{"李四", "前台", 0, "44010119920202222X", "", "店长"},
              std::tuple{"王五", "技术员", 1, "440101198503033333", "大学", "店长"}}) {
            ASSERT_TRUE(insert_row("员工信息表", {{"入职时间", "2011-09-01"},
                                                  {"姓名", name},
                                                  {"员工分类", category},
                                                  {"性别", male},
                                                  {"年龄", 25},
                                                  {"身份证号码", id},
                                                  {"住址", "广州"},
                                                  {"学历", education},
                                                  {"手机", "13800000000"},
                                                  {"录入员", clerk}}));
        }
        ASSERT_TRUE(open_window());
        // The list shows the three seeded rows, so a successful add takes the count to 4 and the
        // summary line to 共4条记录.
        switch_module(module_employee);
    }

    // The driver has to be queued before the click, because the click is what opens the window
    // that the driver receives.
    void open_for_modify(int row, std::function<void(QDialog*)> driver)
    {
        select_list_row(row);
        on_next_window(std::move(driver));
        QTest::mouseClick(window->ui->销售记录修改, Qt::LeftButton);
    }
};

TEST_F(EmployeeWindowTest, AddNeedsTheBoxesAndAnEducation)
{
    ASSERT_NO_FATAL_FAILURE(open_employees());
    // Starting false means the check after the click fails if the driver never ran.
    bool still_open = false;
    on_next_window([&](QDialog* w) {
        EXPECT_EQ(w->windowTitle(), "添加员工信息记录...");
        EXPECT_TRUE(control_as<QPushButton>(w, "员工信息添加按钮")->isVisible());
        EXPECT_FALSE(control_as<QPushButton>(w, "员工信息修改按钮")->isVisible());
        // The clerk box shows current_user_name, which is 店长 here; the modify test sets it to 小李
        // to show where the value comes from.
        EXPECT_EQ(text(w, "员工信息录入员编辑框"), "店长");
        // Ticked stands for 性别 1. Unticking it below stores 0, and the list shows 0 as 女.
        EXPECT_TRUE(control_as<QCheckBox>(w, "员工信息性别")->isChecked());
        auto* education = control_as<QComboBox>(w, "员工信息学历组合框");
        // An index of -1 means no education is chosen yet, so the placeholder shows. The add
        // refuses to go on in this state.
        EXPECT_EQ(education->currentIndex(), -1);
        EXPECT_EQ(education->placeholderText(), "选择学历");
        EXPECT_EQ(list_items(w, "职员分类选择列表框"), QStringList({"技术员", "前台"}));

        type(w, "员工信息姓名编辑框", "赵六");
        pick(w, "职员分类选择列表框", "前台");
        // The age box takes digits only, so "2a2" ends as "22".
        type(w, "员工信息年龄编辑框", "2a2");  // integer text: the letter is refused
        EXPECT_EQ(text(w, "员工信息年龄编辑框"), "22");
        // Name, category and age are filled, but the ID number and address are empty, so this
        // click gives the first message, 员工信息记录内容不完整！.
        click(w, "员工信息添加按钮");  // no ID number, no address
        type(w, "员工信息身份证号编辑框", "44010119950505123");
        type(w, "员工信息住址编辑框", "it's 越秀");
        click(w, "员工信息性别");
        // Every box is filled now, but the education index is still -1, so this click gives
        // 请先选择员工学历！ and nothing is written.
        click(w, "员工信息添加按钮");  // no education
        // Item 3 of the education list is 中专, as the check below shows; in the modify test, 大专 is
        // item 4.
        education->setCurrentIndex(3);
        // The phone box drops the "-", so "139-0000" is kept as "1390000".
        type(w, "员工信息手机编辑框", "139-0000");
        type(w, "员工信息邮箱编辑框", "zl@example.com");
        click(w, "员工信息添加按钮");

        // A successful add empties these boxes but keeps the education, phone and unticked gender.
        // The window stays open for the next entry.
        for (const char* emptied : {"员工信息姓名编辑框", "职员分类编辑框", "员工信息年龄编辑框",
                                    "员工信息身份证号编辑框", "员工信息住址编辑框"})
            EXPECT_EQ(text(w, emptied), "") << emptied;
        EXPECT_EQ(text(w, "员工信息学历组合框"), "中专");
        EXPECT_EQ(text(w, "员工信息手机编辑框"), "1390000");
        EXPECT_FALSE(control_as<QCheckBox>(w, "员工信息性别")->isChecked());
        still_open = w->isVisible();
    });
    QTest::mouseClick(window->ui->销售记录添加, Qt::LeftButton);
    EXPECT_TRUE(still_open);
    // There is one message per add click, in click order. Only the third click wrote a row.
    EXPECT_EQ(shown_texts(), QStringList({"员工信息记录内容不完整！", "请先选择员工学历！",
                                          "添加成功员工信息记录！"}));
    // The new row is last. It holds 0 from the unticked box, the apostrophe in the address as
    // typed, empty 电话 and QQ, and the clerk from the box.
    EXPECT_EQ(ledger_rows("员工信息表", employee_columns).last(),
              "2012-03-15|赵六|前台|0|22|44010119950505123|it's 越秀|中专|1390000|||"
              "zl@example.com|店长");
    ASSERT_EQ(list_row_count(), 4);
    // Column 4 of the list shows the stored 0 as 女.
    EXPECT_EQ(list_row(3).at(4), "女");
    EXPECT_EQ(summary_line_text(), "员工信息：共4条记录");
}

TEST_F(EmployeeWindowTest, TheXKeyEndsAnIdNumberAndOtherLettersAreRefused)
{
    ASSERT_NO_FATAL_FAILURE(open_employees());
    on_next_window([&](QDialog* w) {
        // The ID box refuses the letter b and keeps the digits around it.
        type(w, "员工信息身份证号编辑框", "4401b0119920202222");
        EXPECT_EQ(text(w, "员工信息身份证号编辑框"), "44010119920202222");
        // The X key adds an uppercase X to the ID number.
        QTest::keyClick(test::control(w, "员工信息身份证号编辑框"), Qt::Key_X);
        EXPECT_EQ(text(w, "员工信息身份证号编辑框"), "44010119920202222X");
        // With Shift the key still gives an uppercase X, and a second X key press is taken after
        // the first.
        QTest::keyClick(test::control(w, "员工信息身份证号编辑框"), Qt::Key_X, Qt::ShiftModifier);
        EXPECT_EQ(text(w, "员工信息身份证号编辑框"), "44010119920202222XX");
        // The X key means nothing elsewhere.
        type(w, "员工信息手机编辑框", "12x");
        EXPECT_EQ(text(w, "员工信息手机编辑框"), "12");
    });
    QTest::mouseClick(window->ui->销售记录添加, Qt::LeftButton);
    // No add was clicked, so no message may appear.
    EXPECT_TRUE(shown_texts().isEmpty());
}

TEST_F(EmployeeWindowTest, AnIdNumberEndingInXTakesNoFurtherLetterAndCtrlXStillCuts)
{
    ASSERT_NO_FATAL_FAILURE(open_employees());
    on_next_window([&](QDialog* w) {
        QWidget* box = test::control(w, "员工信息身份证号编辑框");
        type(w, "员工信息身份证号编辑框", "1101051");
        QTest::keyClick(box, Qt::Key_X);
        ASSERT_EQ(text(w, "员工信息身份证号编辑框"), "1101051X");
        // Once an X stands in the box, no typed letter, sign or blank follows it.
        for (const char* typed : {"b", "B", "-", " ", "。", "中", "😀", "x1"}) {
            // A key event with Key_unknown and only text tests the filter on the text the event
            // carries. That text can be a wide character, an emoji made of two UTF-16 units, or
            // two characters at once.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier,
                            QString::fromUtf8(typed));
            QApplication::sendEvent(box, &press);
            EXPECT_EQ(text(w, "员工信息身份证号编辑框"), "1101051X") << typed;
        }
        // Real B key presses, with and without Shift, are refused too.
        QTest::keyClick(box, Qt::Key_B);
        QTest::keyClick(box, Qt::Key_B, Qt::ShiftModifier);
        EXPECT_EQ(text(w, "员工信息身份证号编辑框"), "1101051X");
        // Ctrl+X cuts as in every box; the number comes back with Ctrl+V.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        // Ctrl+X is handled as the cut shortcut, not as the letter X. With the text selected by
        // Ctrl+A, the box empties.
        QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
        EXPECT_EQ(text(w, "员工信息身份证号编辑框"), "");
        EXPECT_EQ(QApplication::clipboard()->text(), "1101051X");
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        // Pasting the number back restores the box even though it ends in X.
        EXPECT_EQ(text(w, "员工信息身份证号编辑框"), "1101051X");
    });
    QTest::mouseClick(window->ui->销售记录添加, Qt::LeftButton);
    EXPECT_TRUE(shown_texts().isEmpty());
}

TEST_F(EmployeeWindowTest, ModifyFillsFromTheRowAndTakesTheModifyingClerk)
{
    ASSERT_NO_FATAL_FAILURE(open_employees());
    // The user is set before the window opens, so the clerk box and the saved row both take 小李 in
    // place of the stored 老王.
    current_user_name = QStringLiteral("小李");
    bool still_open = true;
    open_for_modify(0, [&](QDialog* w) {
        EXPECT_EQ(w->windowTitle(), "修改员工信息记录...");
        EXPECT_FALSE(control_as<QPushButton>(w, "员工信息添加按钮")->isVisible());
        EXPECT_TRUE(control_as<QPushButton>(w, "员工信息修改按钮")->isVisible());
        EXPECT_EQ(control_as<QDateEdit>(w, "员工入职时间日期框")->date(), QDate(2011, 9, 1));
        EXPECT_EQ(text(w, "员工信息姓名编辑框"), "张三");
        EXPECT_EQ(text(w, "职员分类编辑框"), "技术员");
        EXPECT_TRUE(control_as<QCheckBox>(w, "员工信息性别")->isChecked());
        EXPECT_EQ(text(w, "员工信息年龄编辑框"), "25");
        EXPECT_EQ(text(w, "员工信息身份证号编辑框"), "440101199001011234");
        // Index 4 is 大专, the education stored for 张三.
        EXPECT_EQ(control_as<QComboBox>(w, "员工信息学历组合框")->currentIndex(), 4);
        EXPECT_EQ(text(w, "员工信息手机编辑框"), "13800000000");
        EXPECT_EQ(text(w, "员工信息录入员编辑框"), "小李");

        // An empty name makes the modify refuse with 员工信息内容不完整！, a text other than the one the add
        // uses.
        type(w, "员工信息姓名编辑框", "");
        click(w, "员工信息修改按钮");
        type(w, "员工信息姓名编辑框", "张三丰");
        type(w, "员工信息年龄编辑框", "26");
        // Enter on the education box runs the modify. On success the window closes, so still_open
        // ends false.
        press_enter(w, "员工信息学历组合框");
        still_open = w->isVisible();
    });
    EXPECT_FALSE(still_open);
    EXPECT_EQ(shown_texts(), QStringList({"员工信息内容不完整！", "更改员工信息数据成功！"}));
    // Row 0 is 张三's. Only the name and age changed, 邮箱 stays empty, and the clerk is now 小李.
    EXPECT_EQ(ledger_rows("员工信息表", employee_columns).at(0),
              "2011-09-01|张三丰|技术员|1|26|440101199001011234|广州|大专|13800000000|||"
              "|小李");
}

// A woman without an education opens unticked with nothing chosen; saving her unchanged
// writes 性别 0 and an empty 学历, since the modify does not ask for an education.
TEST_F(EmployeeWindowTest, ModifyOfAWomanWithoutEducationKeepsBoth)
{
    ASSERT_NO_FATAL_FAILURE(open_employees());
    open_for_modify(1, [&](QDialog* w) {
        EXPECT_FALSE(control_as<QCheckBox>(w, "员工信息性别")->isChecked());
        EXPECT_EQ(control_as<QComboBox>(w, "员工信息学历组合框")->currentIndex(), -1);
        // A stored ID ending in X loads into the box unchanged; the key filter does not apply to
        // it.
        EXPECT_EQ(text(w, "员工信息身份证号编辑框"), "44010119920202222X");
        click(w, "员工信息修改按钮");
    });
    EXPECT_EQ(shown_texts(), QStringList({"更改员工信息数据成功！"}));
    // Row 1 is 李四's. Her 0 and empty 学历 are written back unchanged.
    EXPECT_EQ(ledger_rows("员工信息表", {"性别", "学历", "身份证号码"}).at(1),
              "0||44010119920202222X");
}

}  // namespace
}  // namespace fixtally
