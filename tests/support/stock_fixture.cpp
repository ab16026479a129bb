/*
 * Seeds the stock tables of the ledger through insert_row with parts, stock-ins, withdrawals and
 * employees, and reads the part master back through ledger_rows. Windows opened by main-window
 * buttons are driven by queuing a driver before the click. Every insertion asserts success, so a
 * seed that fails stops the helper and marks the test failed there.
 */
#include "support/stock_fixture.h"

#include "core/main_window.h"
#include "ui_main_window.h"

#include <QTest>

namespace fixtally::test {

void StockFixture::add_part(const QString& name, const QVariant& count, double price)
{
    ASSERT_TRUE(insert_row("配件名称表",
                           {{"配件名称", name}, {"配件库存数量", count}, {"配件进货价", price}}));
}

void StockFixture::add_stockin(const QString& part, int quantity, const QString& day)
{
    // Every stock-in is priced at 2.0 per unit and its total is twice the quantity: 5 units store
    // a total of 10. The entry clerk and remark are fixed texts.
    ASSERT_TRUE(insert_row("配件入库表", {{"入库日期", day},
                                          {"配件名称", part},
                                          {"入库数量", quantity},
                                          {"单价", 2.0},
                                          {"总金额", 2.0 * quantity},
                                          {"录入员", "老王"},
                                          {"备注", "旧"}}));
}

void StockFixture::add_withdrawal(const QString& employee, const QString& part, int quantity,
                                  const QString& day)
{
    ASSERT_TRUE(insert_row("配件领取表", {{"领取日期", day},
                                          {"领取员工", employee},
                                          {"配件名称", part},
                                          {"领取数量", quantity},
                                          {"录入员", "老王"},
                                          {"备注", "旧"}}));
}

void StockFixture::add_employee(const QString& name)
{
    ASSERT_TRUE(insert_row("员工信息表", {{"入职时间", "2011-01-01"}, {"姓名", name}}));
}

QStringList StockFixture::parts() const
{
    // Three columns are read, so each line has the form name|count|price, with an empty middle
    // field for a part added with a null count.
    return ledger_rows("配件名称表", {"配件名称", "配件库存数量", "配件进货价"});
}

void StockFixture::through(QWidget* button, std::function<void(QDialog*)> driver)
{
    // The driver is queued before the click, since the click opens the modal window that takes it.
    on_next_window(std::move(driver));
    QTest::mouseClick(button, Qt::LeftButton);
}

void StockFixture::double_click_row(int module, int row)
{
    platform::ReportListView* list = window->module_list(module);
    const QPoint centre = list->visualRect(list->list_model()->index(row, 0)).center();
    // A single click comes first, as a real double-click starts with one, so the row is current
    // when the double-click is handled.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
}

void StockFixture::modify_row(int row, std::function<void(QDialog*)> driver)
{
    select_list_row(row);
    // The row is selected first because the modify button works on the current list selection.
    through(window->ui->销售记录修改, std::move(driver));
}

}  // namespace fixtally::test
