/*
 * Checks that the main window's add, modify, double-click and query actions open the expected
 * window in each of four record modules. Windows are told apart by their objectName. A second test
 * checks that every control the Enter table lists for these record windows exists in the built
 * window. SetUp seeds one row in each module's table so that modify and double click have a row to
 * act on.
 */
#include "core/globals.h"
#include "core/main_window.h"
#include "core/module_switch.h"
#include "records/enter_keys.h"
#include "support/records_fixture.h"
#include "ui_main_window.h"

#include <QTest>

namespace fixtally {
namespace {

// The main window's operations on each record module open that module's windows.
class OpeningWindowsTest : public test::RecordsFixture {
protected:
    void SetUp() override
    {
        prepare();
        // One row is enough here: the opening tests only need a list row to select or double
        // click.
        ASSERT_TRUE(insert_row("日常开支表", {{"开支日期", "2012-03-05"}}));
        ASSERT_TRUE(insert_row("维修记录表",
                               {{"维修单号", "2012030510000"}, {"维修日期", "2012-03-05"}}));
        ASSERT_TRUE(insert_row("通讯记录表", {{"姓名", "张三"}}));
        ASSERT_TRUE(insert_row("员工信息表", {{"姓名", "李四"}}));
        ASSERT_TRUE(open_window());
    }
};

TEST_F(OpeningWindowsTest, AddModifyDoubleClickAndQueryOpenTheModulesWindows)
{
    // Each entry pairs a module with the objectName of its record window and of its query window.
    const struct {
        int module;
        QString record_window;
        QString query_window;
    } modules[] = {{module_expense, "ExpenseRecordWindow", "ExpenseQueryWindow"},
                   {module_repair, "RepairRecordWindow", "RepairQueryWindow"},
                   {module_contact, "ContactRecordWindow", "ContactQueryWindow"},
                   {module_employee, "EmployeeRecordWindow", "EmployeeQueryWindow"}};
    Ui::MainWindow& ui = *window->ui;
    for (const auto& m : modules) {
        SCOPED_TRACE(m.module);
        // opened_by runs the action in the module and lists the windows it opened. The action must
        // open exactly the record window.
        EXPECT_EQ(opened_by(m.module, [&] { QTest::mouseClick(ui.销售记录添加, Qt::LeftButton); }),
                  QStringList({m.record_window}));
        EXPECT_EQ(opened_by(m.module,
                            [&] {
                                select_list_row(0);
                                QTest::mouseClick(ui.销售记录修改, Qt::LeftButton);
                            }),
                  QStringList({m.record_window}));
        // The modify click leaves record_window_mode at "修改按钮", the value that modify mode uses.
        EXPECT_EQ(record_window_mode, "修改按钮");
        EXPECT_EQ(opened_by(m.module,
                            [&] {
                                // The double click goes to the centre of the first cell of row 0,
                                // inside the list's viewport.
                                platform::ReportListView* list = window->module_list(m.module);
                                const QPoint centre =
                                    list->visualRect(list->list_model()->index(0, 0)).center();
                                // A double click: press and release, then the double click.
                                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
                                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
                            }),
                  QStringList({m.record_window}));
        // The query button opens the module's query window, not the record window.
        EXPECT_EQ(opened_by(m.module, [&] { QTest::mouseClick(ui.销售查询, Qt::LeftButton); }),
                  QStringList({m.query_window}));
    }
}

// Every control that the Enter table names for a window built so far is in its template.
TEST_F(OpeningWindowsTest, EnterTableNamesControlsOfTheTemplates)
{
    // checked collects the windows whose Enter row was checked, so the final comparison fails if a
    // window has no row or the driver never ran.
    QStringList checked;
    for (const auto& [module, name] : {std::pair{module_expense, "ExpenseRecordWindow"},
                                       std::pair{module_repair, "RepairRecordWindow"},
                                       std::pair{module_contact, "ContactRecordWindow"},
                                       std::pair{module_employee, "EmployeeRecordWindow"}}) {
        switch_module(module);
        on_next_window([&](QDialog* w) {
            for (const EnterRow& row : enter_table()) {
                // Rows are matched to the open window by objectName.
                if (w->objectName() != QLatin1String(row.window))
                    continue;
                for (const char* control : row.run_active_button)
                    EXPECT_TRUE(w->findChild<QWidget*>(QString::fromUtf8(control))) << control;
                checked << w->objectName();
            }
        });
        QTest::mouseClick(window->ui->销售记录添加, Qt::LeftButton);
    }
    EXPECT_EQ(checked, QStringList({"ExpenseRecordWindow", "RepairRecordWindow",
                                    "ContactRecordWindow", "EmployeeRecordWindow"}));
}

}  // namespace
}  // namespace fixtally
