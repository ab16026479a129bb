/*
 * Checks that, on the contact and employee modules, the main window's add, modify, list
 * double-click and query operations each open only that module's own modal window, and that add
 * and modify leave different values in record_window_mode. A second test opens each record window
 * and checks that every control the Enter table names for it exists there. SetUp puts one row into
 * each module's table so that row 0 exists for the modify and double-click steps.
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

// The main window's operations on the contact and employee modules open their windows.
class ContactEmployeeOpeningTest : public test::RecordsFixture {
protected:
    void SetUp() override
    {
        RecordsFixture::SetUp();
        prepare();
        ASSERT_TRUE(insert_row("通讯记录表", {{"录入时间", "2012-03-05"}, {"姓名", "张三"}}));
        ASSERT_TRUE(insert_row("员工信息表", {{"入职时间", "2012-03-05"}, {"姓名", "李四"}}));
        ASSERT_TRUE(open_window());
    }

    // The objectNames of the modal windows that `operation` opened on `module`.
    QStringList opened_by(int module, const std::function<void()>& operation)
    {
        switch_module(module);
        // Clearing after the switch leaves out any window the switch itself opened, so the
        // returned list holds only what `operation` opened.
        script.opened_modals.clear();
        operation();
        return script.opened_modals;
    }
};

TEST_F(ContactEmployeeOpeningTest, AddModifyDoubleClickAndQueryOpenTheModulesWindows)
{
    // The expected objectNames per module; the same main-window buttons serve both modules once
    // the module is switched.
    const struct {
        int module;
        QString record_window;
        QString query_window;
    } modules[] = {{module_contact, "ContactRecordWindow", "ContactQueryWindow"},
                   {module_employee, "EmployeeRecordWindow", "EmployeeQueryWindow"}};
    Ui::MainWindow& ui = *window->ui;
    for (const auto& m : modules) {
        SCOPED_TRACE(m.module);
        EXPECT_EQ(opened_by(m.module, [&] { QTest::mouseClick(ui.销售记录添加, Qt::LeftButton); }),
                  QStringList({m.record_window}));
        // Add and modify open the same window and are told apart only by this mode value.
        EXPECT_EQ(record_window_mode, "添加按钮");
        EXPECT_EQ(opened_by(m.module,
                            [&] {
                                select_list_row(0);
                                QTest::mouseClick(ui.销售记录修改, Qt::LeftButton);
                            }),
                  QStringList({m.record_window}));
        EXPECT_EQ(record_window_mode, "修改按钮");
        EXPECT_EQ(opened_by(m.module,
                            [&] {
                                platform::ReportListView* list = window->module_list(m.module);
                                // The centre of the first cell's rectangle puts both clicks on row
                                // 0: the single click selects it, and the double-click at the same
                                // point is expected to open the record window.
                                const QPoint centre =
                                    list->visualRect(list->list_model()->index(0, 0)).center();
                                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
                                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
                            }),
                  QStringList({m.record_window}));
        EXPECT_EQ(opened_by(m.module, [&] { QTest::mouseClick(ui.销售查询, Qt::LeftButton); }),
                  QStringList({m.query_window}));
    }
}

// Every control that the Enter table names for the two record windows is in its template.
TEST_F(ContactEmployeeOpeningTest, EnterTableNamesControlsOfTheTemplates)
{
    QStringList checked;
    for (const int module : {module_contact, module_employee}) {
        switch_module(module);
        on_next_window([&](QDialog* w) {
            // Only Enter rows whose window matches the opened dialog are checked. Each match
            // appends the name to `checked`, so the final comparison fails if a window has no row,
            // has more than one, or opens in another order.
            for (const EnterRow& row : enter_table()) {
                if (w->objectName() != QLatin1String(row.window))
                    continue;
                for (const char* control : row.run_active_button)
                    EXPECT_TRUE(w->findChild<QWidget*>(QString::fromUtf8(control))) << control;
                checked << w->objectName();
            }
        });
        QTest::mouseClick(window->ui->销售记录添加, Qt::LeftButton);
    }
    EXPECT_EQ(checked, QStringList({"ContactRecordWindow", "EmployeeRecordWindow"}));
}

}  // namespace
}  // namespace fixtally
