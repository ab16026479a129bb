/*
 * Fills and reads the ledger for profit tests. expense, repair and stockin each insert one row
 * with a date and one amount into 日常开支表, 维修记录表 and 配件入库表. month_row adds a row to 盈利情况表 directly,
 * and month_rows reads that table back as one space-joined line per row.
 */
#include "support/profit_fixture.h"

#include "core/settings.h"
#include "platform/database.h"

namespace fixtally::test {

namespace {

// month_row and month_rows both use this name, so they write and read the same table.
const QString profit_table = QStringLiteral("盈利情况表");

}  // namespace

void ProfitFixture::expense(const QString& date, double amount)
{
    // EXPECT records a failed insert and lets the test go on to its checks.
    EXPECT_TRUE(insert_row(QStringLiteral("日常开支表"), {{QStringLiteral("开支日期"), date},
                                                          {QStringLiteral("开支金额"), amount}}));
}

void ProfitFixture::repair(const QString& date, double takings)
{
    EXPECT_TRUE(insert_row(QStringLiteral("维修记录表"), {{QStringLiteral("维修日期"), date},
                                                          {QStringLiteral("实收金额"), takings}}));
}

void ProfitFixture::stockin(const QString& date, double total)
{
    // 总金额 is one of the columns create_old_format_ledger leaves out, so this insert needs a ledger
    // in the current layout.
    EXPECT_TRUE(insert_row(QStringLiteral("配件入库表"), {{QStringLiteral("入库日期"), date},
                                                          {QStringLiteral("总金额"), total}}));
}

void ProfitFixture::month_row(const QString& key, double expenses, double takings, double purchases,
                              double estimate)
{
    EXPECT_TRUE(insert_row(profit_table, {{QStringLiteral("统计年月"), key},
                                          {QStringLiteral("开支金额"), expenses},
                                          {QStringLiteral("维修金额"), takings},
                                          {QStringLiteral("配件进货金额"), purchases},
                                          {QStringLiteral("店铺利润估值"), estimate}}));
}

bool ProfitFixture::execute(const QString& statement)
{
    platform::Connection connection;
    // The statement runs only when the ledger opens. A failure to open and a failure to execute
    // both give false.
    return connection.open(ledger_path(), ledger_password()) && connection.execute(statement);
}

QStringList ProfitFixture::month_rows() const
{
    // Each column is read by its own query in rowid order, so index i of every list belongs to the
    // same row.
    const QStringList keys = column_texts(profit_table, QStringLiteral("统计年月"));
    const QStringList expenses = column_texts(profit_table, QStringLiteral("开支金额"));
    const QStringList takings = column_texts(profit_table, QStringLiteral("维修金额"));
    const QStringList purchases = column_texts(profit_table, QStringLiteral("配件进货金额"));
    const QStringList estimates = column_texts(profit_table, QStringLiteral("店铺利润估值"));
    QStringList rows;
    for (qsizetype i = 0; i < keys.size(); ++i)
        rows << QStringList{keys[i], expenses[i], takings[i], purchases[i], estimates[i]}.join(
            u' ');
    return rows;
}

}  // namespace fixtally::test
