/*
 * Drives the main window's five list-settings dialogs through one parameterized suite, then checks
 * the rules for part names. Each SettingsCase gives a dialog's menu entry, the object names of its
 * controls, the table and column behind its list, and the eleven messages it shows; the Message
 * enum indexes that list. SetUp writes three names into the case's table before the main window
 * opens. Each test then hands a driver to open_settings, which triggers the menu entry so that the
 * driver runs on the modal dialog. Once the dialog returns, the test compares the messages shown,
 * in order, with the rows left in the ledger.
 */
#include "core/main_window.h"
#include "platform/message_box.h"
#include "platform/report_list.h"
#include "support/records_fixture.h"
#include "ui_main_window.h"

#include <QAction>
#include <QTest>

namespace fixtally {
namespace {

using test::click;
using test::control_as;
using test::press_enter;
using test::text;
using test::type;

// One settings window: the menu entry that opens it, its controls and its messages.
struct SettingsCase {
    // Printed by PrintTo and used as the instantiated test's name, so it must stay a valid gtest
    // name: letters and digits only.
    const char* case_name;
    // Pointer to the QAction member of the generated Ui::MainWindow; open_settings applies it to
    // window->ui to reach this dialog's menu entry.
    QAction* Ui::MainWindow::*menu_entry;
    const char* caption;
    // The exact size the dialog must have when it opens.
    QSize size;
    // The table and column here are seeded by SetUp and read back by names(), so they must match
    // the dialog's own storage.
    const char* table;
    const char* column;
    const char* list;
    const char* name_box;
    const char* search_box;
    const char* add;
    const char* remove;
    const char* modify;
    const char* exit;
    // Set only for RepairItems, whose name box still holds the deleted name after a delete; in the
    // other cases the box is emptied.
    bool keeps_name_after_delete;
    // Set only for EmployeeCategories; in the other cases, moving the selection with the arrow
    // keys does not refill the name box.
    bool follows_arrow_keys;
    // empty name, exists on add, add done, add failed, modify unselected, exists on modify,
    // modify failed, modify done, delete unselected, delete failed, delete done
    QStringList messages;
};

// The order here must match the order of every case's messages list, because message() indexes
// that list with the enumerator. Every list has eleven entries, one for each enumerator.
enum Message {
    empty_name,
    exists_on_add,
    add_done,
    add_failed,
    modify_unselected,
    exists_on_modify,
    modify_failed,
    modify_done,
    delete_unselected,
    delete_failed,
    delete_done,
};

// clang-format off
const SettingsCase settings_cases[] = {
    {"ExpenseItems", &Ui::MainWindow::action_expense_items, "开支项目设置...", {352, 370},
     "开支项目表", "开支项目", "开支列表框", "开支编辑框", "开支查找编辑框", "开支添加按钮",
     "开支删除按钮", "开支修改按钮", "开支退出按钮", false, false,
     {"开支项目不能空！", "已存在此开支项目！", "添加成功开支项目！", "添加开支项目失败！",
      "请先选择修改开支项目！", "已有此开支项目！", "更改开支项目数据失败",
      "更改开支项目数据成功！", "请先选择要删除的开支项目！", "删除开支项目失败！",
      "删除开支项目成功！"}},
    {"RepairItems", &Ui::MainWindow::action_repair_items, "维修项目窗口...", {351, 375},
     "维修项目表", "维修项目", "维修项目列表框", "维修项目编辑框", "维修查找编辑框", "维修添加",
     "维修删除", "维修修改", "维修退出", true, false,
     {"维修项目不能空！", "已存在此维修项目！", "添加成功维修项目！", "添加维修项目失败！",
      "请先选择修改维修项目！", "已有此维修项目！", "更改数据失败", "更改数据成功！",
      "请先选择要删除的维修项目！", "删除维修项目失败！", "删除维修项目成功！"}},
    {"PartNames", &Ui::MainWindow::action_part_names, "配件名称窗口...", {351, 375},
     "配件名称表", "配件名称", "配件列表框", "配件编辑框", "配件查找编辑框", "配件添加",
     "配件删除", "配件修改", "配件退出", false, false,
     {"配件名称不能空！", "已存在此配件名称！", "配件名称添加成功！", "配件名称添加失败！",
      "请先选择修改配件名称！", "已有此配件名称！", "更改数据失败", "更改数据成功！",
      "请先选择要删除的配件名称！", "删除配件名称失败！", "删除配件名称成功！"}},
    {"ContactCategories", &Ui::MainWindow::action_contact_categories, "通讯类别设置...",
     {351, 375}, "通讯类别表", "通讯类别", "通讯类别列表框", "通讯类别编辑框", "通讯查找编辑框",
     "通讯类别添加", "通讯类别删除", "通讯类别修改", "通讯类别退出", false, false,
     {"通讯类别不能空！", "已存在此通讯类别！", "添加成功通讯类别！", "添加通讯类别失败！",
      "请先选择修改通讯类别！", "已有此通讯类别！", "更改通讯类别数据失败",
      "更改通讯类别数据成功！", "请先选择要删除的通讯类别！", "删除通讯类别失败！",
      "删除通讯类别成功！"}},
    {"EmployeeCategories", &Ui::MainWindow::action_employee_categories, "员工分类设置...",
     {351, 375}, "员工分类表", "员工分类", "员工分类列表框", "员工分类编辑框",
     "员工分类查找编辑框", "员工分类添加", "员工分类删除", "员工分类修改", "员工分类退出", false,
     true,
     {"员工分类不能空！", "已存在此员工分类！", "添加成功员工分类！", "添加员工分类失败！",
      "请先选择修改员工分类！", "已有此员工分类！", "更改员工分类数据失败",
      "更改员工分类数据成功！", "请先选择要删除的员工分类！", "删除员工分类失败！",
      "删除员工分类成功！"}},
};
// clang-format on

void PrintTo(const SettingsCase& c, std::ostream* out)
{
    *out << c.case_name;
}

// Reads column 0 of every row of the view's model, top to bottom, so it returns what the dialog
// shows rather than what the ledger holds.
QStringList list_names(QWidget* w, const char* list)
{
    const platform::ReportListModel* model =
        control_as<platform::ReportListView>(w, list)->list_model();
    QStringList names;
    for (int row = 0; row < model->row_count(); ++row) names << model->cell(row, 0);
    return names;
}

// Clicks the list row that shows `name`.
void click_row(QWidget* w, const char* list, const QString& name)
{
    // The row is found by its text, so with duplicate names the first matching row is clicked.
    auto* view = control_as<platform::ReportListView>(w, list);
    const int row = list_names(w, list).indexOf(name);
    // An ASSERT inside a void helper returns only from this helper. The driver that called it
    // carries on, but the test is still marked as failed.
    ASSERT_GE(row, 0) << "no row " << name.toStdString();
    const QPoint centre = view->visualRect(view->list_model()->index(row, 0)).center();
    // The click lands on the viewport at the centre of the row's cell, so the view's own selection
    // handling runs as it would for a real mouse click.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
}

class SettingsListTest : public test::RecordsFixture,
                         public ::testing::WithParamInterface<SettingsCase> {
protected:
    // Each test reads its case through this reference, bound once when the fixture is constructed.
    const SettingsCase& c = GetParam();

    // The main window over a ledger whose list holds "屏幕", "电池" and "it's".
    void SetUp() override
    {
        RecordsFixture::SetUp();
        // The rows go in before open_window, so the window and its dialogs load them. The
        // insertion order is the list order every test expects, and the apostrophe in "it's" is
        // carried into adds, renames and searches below.
        prepare();
        for (const char* name : {"屏幕", "电池", "it's"})
            ASSERT_TRUE(insert_row(c.table, {{c.column, name}}));
        ASSERT_TRUE(open_window());
    }

    // Opens the window by its menu entry and runs `driver` on it.
    void open_settings(std::function<void(QDialog*)> driver)
    {
        // The driver has to be registered before the trigger, because the trigger opens the modal
        // dialog that the driver runs on.
        on_next_window(std::move(driver));
        ((*window->ui).*c.menu_entry)->trigger();
    }

    // Reads the ledger itself, so a test can tell what was written apart from what the dialog
    // displays.
    QStringList names() const { return ledger_rows(c.table, {c.column}); }
    QString message(Message m) const { return c.messages.at(m); }
};

// The first click comes before anything is typed, so it must raise empty_name. The add of "主板 'A'"
// then succeeds, appends a row and empties the box. The duplicate "电池" is refused with
// exists_on_add, the box keeps its text, and the list stays at four rows.
TEST_P(SettingsListTest, AddsRefusesDuplicatesAndEmptyNames)
{
    bool still_open = false;
    open_settings([&](QDialog* w) {
        EXPECT_EQ(w->windowTitle(), c.caption);
        EXPECT_EQ(w->size(), c.size);
        EXPECT_EQ(list_names(w, c.list), QStringList({"屏幕", "电池", "it's"}));
        click(w, c.add);
        type(w, c.name_box, "主板 'A'");
        click(w, c.add);
        EXPECT_EQ(list_names(w, c.list), QStringList({"屏幕", "电池", "it's", "主板 'A'"}));
        EXPECT_EQ(text(w, c.name_box), "");
        type(w, c.name_box, "电池");
        click(w, c.add);
        EXPECT_EQ(text(w, c.name_box), "电池");
        EXPECT_EQ(list_names(w, c.list).size(), 4);
        still_open = w->isVisible();
    });
    EXPECT_TRUE(still_open);
    EXPECT_EQ(shown_texts(),
              QStringList({message(empty_name), message(add_done), message(exists_on_add)}));
    EXPECT_EQ(names(), QStringList({"屏幕", "电池", "it's", "主板 'A'"}));
    // Only the first message's title and flags are checked; the others are checked by text alone.
    const platform::ShownMessage& shown = script.shown_messages.at(0);
    EXPECT_EQ(shown.title, "提示...");
    EXPECT_EQ(shown.flags, platform::MB_ICONINFORMATION | platform::MB_OK);
}

// Each refused rename gets its own message: nothing selected yet, the unchanged name, another
// row's name, then an empty box. The last rename replaces "it's" in place, as the third row, and
// empties the box.
TEST_P(SettingsListTest, RenamesTheSelectedNameOnlyToANewNonEmptyOne)
{
    open_settings([&](QDialog* w) {
        type(w, c.name_box, "主板");
        click(w, c.modify);  // nothing selected yet
        click_row(w, c.list, "it's");
        EXPECT_EQ(text(w, c.name_box), "it's");
        click(w, c.modify);  // to itself
        type(w, c.name_box, "屏幕");
        click(w, c.modify);  // to another existing name
        type(w, c.name_box, "");
        click(w, c.modify);  // to nothing
        type(w, c.name_box, "it's 主板");
        click(w, c.modify);
        EXPECT_EQ(list_names(w, c.list), QStringList({"屏幕", "电池", "it's 主板"}));
        EXPECT_EQ(text(w, c.name_box), "");
    });
    EXPECT_EQ(shown_texts(),
              QStringList({message(modify_unselected), message(exists_on_modify),
                           message(exists_on_modify), message(empty_name), message(modify_done)}));
    EXPECT_EQ(names(), QStringList({"屏幕", "电池", "it's 主板"}));
}

// Deleting "it's" takes both copies, so only two rows remain.
TEST_P(SettingsListTest, DeletesTheSelectedName)
{
    // A pick list has no key and may hold a name twice: the delete takes every row of it.
    if (QString(c.table) != "配件名称表") {
        ASSERT_TRUE(insert_row(c.table, {{c.column, "it's"}}));
    }
    open_settings([&](QDialog* w) {
        click(w, c.remove);  // nothing selected
        click_row(w, c.list, "it's");
        click(w, c.remove);
        EXPECT_EQ(list_names(w, c.list), QStringList({"屏幕", "电池"}));
        EXPECT_EQ(text(w, c.name_box), c.keeps_name_after_delete ? "it's" : "");
        // After the delete, the list reloads without a selection, so this third click reports
        // delete_unselected instead of deleting anything.
        click(w, c.remove);  // the list was reloaded: nothing selected again
    });
    EXPECT_EQ(shown_texts(), QStringList({message(delete_unselected), message(delete_done),
                                          message(delete_unselected)}));
    EXPECT_EQ(names(), QStringList({"屏幕", "电池"}));
}

// The single quote narrows the list to "it's" without raising a message, and an empty box brings
// back all three rows.
TEST_P(SettingsListTest, SearchNarrowsTheListAndEmptyShowsAll)
{
    open_settings([&](QDialog* w) {
        type(w, c.search_box, "电");
        EXPECT_EQ(list_names(w, c.list), QStringList({"电池"}));
        type(w, c.search_box, "'");
        EXPECT_EQ(list_names(w, c.list), QStringList({"it's"}));
        type(w, c.search_box, "无此名");
        EXPECT_TRUE(list_names(w, c.list).isEmpty());
        type(w, c.search_box, "");
        EXPECT_EQ(list_names(w, c.list), QStringList({"屏幕", "电池", "it's"}));
    });
    EXPECT_TRUE(shown_texts().isEmpty());
}

TEST_P(SettingsListTest, RefusedStatementsAreReportedAndChangeNothing)
{
    // Each trigger makes SQLite abort the matching statement on the case's table. This lets the
    // dialog's failure path run while the ledger stays untouched.
    for (const char* when : {"INSERT", "UPDATE", "DELETE"}) {
        ASSERT_TRUE(execute(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %1 ON %2 "
                                           "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                                .arg(when, c.table)));
    }
    open_settings([&](QDialog* w) {
        type(w, c.name_box, "主板");
        click(w, c.add);
        click_row(w, c.list, "电池");
        type(w, c.name_box, "新电池");
        click(w, c.modify);
        // After a refused rename, the typed name stays in the box. The remove that follows still
        // acts on the selected "电池".
        EXPECT_EQ(text(w, c.name_box), "新电池");
        click(w, c.remove);
        EXPECT_EQ(list_names(w, c.list), QStringList({"屏幕", "电池", "it's"}));
    });
    EXPECT_EQ(shown_texts(),
              QStringList({message(add_failed), message(modify_failed), message(delete_failed)}));
    EXPECT_EQ(names(), QStringList({"屏幕", "电池", "it's"}));
}

TEST_P(SettingsListTest, EnterDoesNothingAndExitCloses)
{
    bool open_after_enter = false;
    bool open_after_exit = true;
    open_settings([&](QDialog* w) {
        type(w, c.name_box, "主板");
        // Enter is pressed on the name box, the search box, the add button and the list in turn.
        // The dialog must stay open, show no message, and leave the ledger at its three seeded
        // rows.
        for (const char* quiet : {c.name_box, c.search_box, c.add, c.list}) press_enter(w, quiet);
        open_after_enter = w->isVisible();
        click(w, c.exit);
        open_after_exit = w->isVisible();
    });
    EXPECT_TRUE(open_after_enter);
    EXPECT_FALSE(open_after_exit);
    EXPECT_TRUE(shown_texts().isEmpty());
    EXPECT_EQ(names().size(), 3);
}

TEST_P(SettingsListTest, OnlyTheEmployeeCategoryWindowFollowsTheArrowKeys)
{
    open_settings([&](QDialog* w) {
        click_row(w, c.list, "屏幕");
        // The arrow key moves the selection from "屏幕" to the row below it, "电池".
        QTest::keyClick(test::control(w, c.list), Qt::Key_Down);
        EXPECT_EQ(text(w, c.name_box), c.follows_arrow_keys ? "电池" : "屏幕");
    });
}

// Each instantiation takes its case_name as its name, giving for example
// FiveLists/SettingsListTest.AddsRefusesDuplicatesAndEmptyNames/ExpenseItems.
INSTANTIATE_TEST_SUITE_P(FiveLists, SettingsListTest, ::testing::ValuesIn(settings_cases),
                         [](const auto& info) { return std::string(info.param.case_name); });

// Part names are the part master's keys and carry the stock: a rename keeps the count and
// price, a delete takes them along, and the movements keep the name they were entered with.
class PartNameTest : public test::RecordsFixture {};

TEST_F(PartNameTest, RenameAndDeleteKeepTheStockRules)
{
    // Unlike the parameterized suite, this test seeds its own rows: 屏幕 with count 7 and price
    // 35.5, 电池 with count 3 and no price, and one stock-in of 7 屏幕.
    prepare();
    ASSERT_TRUE(insert_row("配件名称表",
                           {{"配件名称", "屏幕"}, {"配件库存数量", 7}, {"配件进货价", 35.5}}));
    ASSERT_TRUE(insert_row("配件名称表", {{"配件名称", "电池"}, {"配件库存数量", 3}}));
    ASSERT_TRUE(insert_row("配件入库表",
                           {{"入库日期", "2012-03-01"}, {"配件名称", "屏幕"}, {"入库数量", 7}}));
    ASSERT_TRUE(open_window());
    on_next_window([&](QDialog* w) {
        type(w, "配件编辑框", "主板");
        click(w, "配件添加");
        click_row(w, "配件列表框", "屏幕");
        type(w, "配件编辑框", "电池");
        click(w, "配件修改");  // the other part's name: refused
        type(w, "配件编辑框", "大屏幕");
        click(w, "配件修改");
        click_row(w, "配件列表框", "电池");
        click(w, "配件删除");
    });
    // The menu entry is triggered after on_next_window, so the driver above runs on the part-name
    // dialog.
    window->ui->action_part_names->trigger();
    EXPECT_EQ(shown_texts(), QStringList({"配件名称添加成功！", "已有此配件名称！",
                                          "更改数据成功！", "删除配件名称成功！"}));
    // ledger_rows joins the chosen columns with '|'. The rename to 大屏幕 kept 7 and 35.5; the
    // deleted 电池 row took its count of 3 with it; the added 主板 reads back 0 for both count and
    // price.
    EXPECT_EQ(ledger_rows("配件名称表", {"配件名称", "配件库存数量", "配件进货价"}),
              QStringList({"大屏幕|7|35.5", "主板|0|0"}));
    // The stock-in keeps the name 屏幕 even after the part was renamed to 大屏幕.
    EXPECT_EQ(ledger_rows("配件入库表", {"配件名称", "入库数量"}), QStringList({"屏幕|7"}));
    // The key still refuses a second row of a name.
    EXPECT_FALSE(insert_row("配件名称表", {{"配件名称", "主板"}}));
}

}  // namespace
}  // namespace fixtally
