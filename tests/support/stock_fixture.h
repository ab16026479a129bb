#pragma once
#include "support/records_fixture.h"

#include <QVariant>

namespace fixtally::test {

// The records fixture with the part master and the stock movements at hand.
//
//   prepare();
//   add_part("螺丝", 3);
//   open_window();
//   switch_module(module_stockin);
//   ...
//   EXPECT_EQ(parts(), QStringList({"螺丝|8|2.5"}));
class StockFixture : public RecordsFixture {
protected:
    // A row of 配件名称表; a null count stores an empty 配件库存数量.
    void add_part(const QString& name, const QVariant& count, double price = 0);
    // A stock-in or a withdrawal of March 2012.
    void add_stockin(const QString& part, int quantity, const QString& day = "2012-03-05");
    void add_withdrawal(const QString& employee, const QString& part, int quantity,
                        const QString& day = "2012-03-05");
    void add_employee(const QString& name);

    // Every part as "名称|库存数量|进货价", in rowid order.
    QStringList parts() const;

    // Runs `driver` on the window that `button` of the main window opens.
    void through(QWidget* button, std::function<void(QDialog*)> driver);
    // Double-clicks row `row` of module `module`'s list (a click first, as a mouse does).
    void double_click_row(int module, int row);
    // Selects row `row` of the current list, then runs `driver` on the window 修改 opens.
    void modify_row(int row, std::function<void(QDialog*)> driver);
};

}  // namespace fixtally::test
