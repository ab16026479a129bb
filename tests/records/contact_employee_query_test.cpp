/*
 * Runs the same query-window tests on the contact and employee modules. SetUp stores three
 * contacts and three employees that differ in category, sex, phone or ID number, education and
 * clerk, opens the main window and switches to the case's module. Each QueryCase holds the
 * objectNames of that module's query controls, and each TextChoice holds one search field with a
 * text that hits, the names it must list and the message for a miss. The tests drive the window
 * from inside the callback that query() registers. They check the empty-search refusal, substring
 * matches per field, that a miss leaves the list unchanged, and the sex check box, which ignores
 * the text box.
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

// One search field: the radio that selects it, a text that matches, the names listed afterwards in
// list order, and the message shown when nothing matches.
struct TextChoice {
    const char* radio;
    const char* hit;
    QStringList found;
    const char* miss_message;
};

// The query window of a module, its controls, and what its text choices find among 张三 (a
// man entered by 老王), 李四 (a woman) and 王五 (a man).
struct QueryCase {
    const char* case_name;
    int module;
    const char* caption;
    const char* initial_radio;
    const char* search_box;
    const char* find_button;
    const char* sex_radio;
    const char* sex_box;
    const char* all_radio;
    const char* one_found_summary;
    std::vector<TextChoice> choices;
};

// Each hit is a substring that picks out the expected rows. For example, employee ID "2X" matches
// only 李四's ID ending in 222X, and education "大" matches 大专 and 大学 but not 李四's empty value.
// Contact phone "8888" matches only 02088886666, and clerk "老" matches only 老王.
const QueryCase query_cases[] = {
    {"Contacts",
     module_contact,
     "通讯记录查询...",
     "通讯姓名查找",
     "通讯记录查找编辑框",
     "通讯记录查找按钮",
     "通讯性别查找",
     "通讯性别选择框",
     "通讯全部显示按钮",
     "通讯录：共1条记录",
     {{"通讯姓名查找", "四", {"李四"}, "没有查到此姓名通讯记录！"},
      {"通讯类别查找", "客户", {"张三", "王五"}, "没有查到此通讯类别信息记录！"},
      {"通讯联系电话查找", "8888", {"王五"}, "没有查到此通讯联系电话记录！"},
      {"通讯录入员查找", "老", {"张三"}, "没有查到此录入员记录！"}}},
    {"Employees",
     module_employee,
     "员工信息记录查询...",
     "员工信息姓名查找",
     "员工信息查找编辑框",
     "员工信息查找按钮",
     "员工性别查找",
     "员工性别选择框",
     "员工全部显示按钮",
     "员工信息：共1条记录",
     {{"员工信息姓名查找", "五", {"王五"}, "没有查到此员工姓名记录！"},
      {"员工分类查找", "技术", {"张三", "王五"}, "没有查到此员工分类信息记录！"},
      {"员工身份证查找", "2X", {"李四"}, "没有查到此员工身份证号码记录！"},
      {"员工录入员查找", "店长", {"李四", "王五"}, "没有查到此录入员记录！"},
      {"员工学历查找", "大", {"张三", "王五"}, "没有查到此学历记录！"}}},
};

// Lets gtest print a failing parameter as its case name.
void PrintTo(const QueryCase& c, std::ostream* out)
{
    *out << c.case_name;
}

class ContactEmployeeQueryTest : public test::RecordsFixture,
                                 public ::testing::WithParamInterface<QueryCase> {
protected:
    const QueryCase& c = GetParam();

    void SetUp() override
    {
        RecordsFixture::SetUp();
        prepare();
        // Both tables use the same three names, so names_listed() expectations read alike for
        // either module.
        for (const auto& [name, category, male, phone, clerk] :
             {std::tuple{"张三", "客户", 1, "13800000001", "老王"},
              std::tuple{"李四", "供应商", 0, "13900000002", "店长"},
              std::tuple{"王五", "客户", 1, "02088886666", "店长"}}) {
            ASSERT_TRUE(insert_row("通讯记录表", {{"姓名", name},
                                                  {"通讯类别", category},
                                                  {"性别", male},
                                                  {"联系电话", phone},
                                                  {"录入员", clerk}}));
        }
        for (const auto& [name, category, male, id, education, clerk] :
             {std::tuple{"张三", "技术员", 1, "440101199001011234", "大专", "老王"},
              std::tuple{"李四", "前台", 0, "44010119920202222X", "", "店长"},
              std::tuple{"王五", "技术员", 1, "440101198503033333", "大学", "店长"}}) {
            ASSERT_TRUE(insert_row("员工信息表", {{"姓名", name},
                                                  {"员工分类", category},
                                                  {"性别", male},
                                                  {"身份证号码", id},
                                                  {"学历", education},
                                                  {"录入员", clerk}}));
        }
        ASSERT_TRUE(open_window());
        switch_module(c.module);
    }

    void query(std::function<void(QDialog*)> driver)
    {
        // The driver is registered before the click so it is in place when the query button opens
        // the window.
        on_next_window(std::move(driver));
        QTest::mouseClick(window->ui->销售查询, Qt::LeftButton);
    }

    QStringList names_listed() const
    {
        QStringList names;
        // Column 2 of a list row holds the name.
        for (int row = 0; row < list_row_count(); ++row) names << list_row(row).at(2);
        return names;
    }
};

// Each text choice finds what holds the text anywhere, or reports its own miss and leaves the
// list as it was; the window stays open.
TEST_P(ContactEmployeeQueryTest, EachTextChoiceFindsOrReportsItsMiss)
{
    bool still_open = false;
    query([&](QDialog* w) {
        EXPECT_EQ(w->windowTitle(), c.caption);
        EXPECT_TRUE(control_as<QRadioButton>(w, c.initial_radio)->isChecked());
        click(w, c.find_button);
        // Finding with an empty search box is refused with this message before any choice is
        // tried.
        EXPECT_EQ(shown_texts(), QStringList({"查找内容不能空！"}));
        for (const TextChoice& choice : c.choices) {
            SCOPED_TRACE(choice.radio);
            // Cleared so that each choice's miss message is compared on its own.
            script.shown_messages.clear();
            click(w, choice.radio);
            type(w, c.search_box, choice.hit);
            click(w, c.find_button);
            EXPECT_EQ(names_listed(), choice.found);
            // A text that matches nothing and contains a quote. The list must still show the
            // previous hit, so a miss does not clear it.
            type(w, c.search_box, "无'此");
            click(w, c.find_button);
            EXPECT_EQ(shown_texts(), QStringList({choice.miss_message}));
            EXPECT_EQ(names_listed(), choice.found);
        }
        // Read inside the callback, while the window is still being driven.
        still_open = w->isVisible();
    });
    EXPECT_TRUE(still_open);
}

TEST_P(ContactEmployeeQueryTest, SexChoiceShowsItsBoxAndIgnoresTheText)
{
    query([&](QDialog* w) {
        auto* box = control_as<QCheckBox>(w, c.sex_box);
        // At the start the sex box is hidden and disabled but checked. Checked selects men, as the
        // first find lists the two men 张三 and 王五.
        EXPECT_FALSE(box->isVisible());
        EXPECT_FALSE(box->isEnabled());
        EXPECT_TRUE(box->isChecked());
        click(w, c.sex_radio);
        EXPECT_TRUE(box->isVisible());
        EXPECT_TRUE(box->isEnabled());
        type(w, c.search_box, "张");  // not read
        click(w, c.find_button);
        EXPECT_EQ(names_listed(), QStringList({"张三", "王五"}));
        // Unchecking selects women: only 李四, with the one-record summary.
        click(w, c.sex_box);
        click(w, c.find_button);
        EXPECT_EQ(names_listed(), QStringList({"李四"}));
        EXPECT_EQ(summary_line_text(), c.one_found_summary);

        // Choosing show-all hides and disables the box again and lists all three rows in stored
        // order.
        click(w, c.all_radio);
        EXPECT_FALSE(box->isVisible());
        EXPECT_FALSE(box->isEnabled());
        click(w, c.find_button);
        EXPECT_EQ(names_listed(), QStringList({"张三", "李四", "王五"}));
    });
    // Neither the sex search nor show-all may raise any message.
    EXPECT_TRUE(shown_texts().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(TwoModules, ContactEmployeeQueryTest, ::testing::ValuesIn(query_cases),
                         [](const auto& info) { return std::string(info.param.case_name); });

}  // namespace
}  // namespace fixtally
