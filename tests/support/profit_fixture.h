#pragma once
#include "support/main_window_fixture.h"

#include <QStringList>

namespace fixtally::test {

// A main window over a ledger with month rows and the records they are computed from.
class ProfitFixture : public MainWindowFixture {
protected:
    // One record dated `date` with the amount that the month figures sum.
    void expense(const QString& date, double amount);
    void repair(const QString& date, double takings);
    void stockin(const QString& date, double total);
    // A stored month row with its four figures.
    void month_row(const QString& key, double expenses, double takings, double purchases,
                   double estimate);
    // Runs one statement on the ledger through a connection of its own.
    bool execute(const QString& statement);

    // Every month row of the ledger as "key expenses takings purchases estimate", in the order
    // the rows were appended.
    QStringList month_rows() const;
};

}  // namespace fixtally::test
