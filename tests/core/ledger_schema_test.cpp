/*
 * Checks the ledger format made by the schema code against a fixed description of twelve tables
 * and their column order. Each test works on a freshly made temporary ledger through the platform
 * Connection and Recordset. The tests cover the stored table order and the values a newly stored
 * record takes. They cover the column limits, enforced on both INSERT and UPDATE, and that only
 * the part name refuses a repeated value. They also cover key numbering that skips deleted keys,
 * the password on the file, and creation that refuses existing or unreachable paths. A last test
 * reads an old-format ledger lacking some columns.
 */
#include "core/ledger_schema.h"
#include "platform/database.h"
#include "support/ledger_fixture.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using fixtally::test::test_ledger_password;
using platform::Connection;
using platform::Recordset;

namespace {

// Gives each test a fresh password-keyed ledger in its own temporary directory. Members are
// destroyed in reverse order, so the recordset goes before the connection and the directory is
// removed last.
class LedgerSchemaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // An empty path means the ledger could not be made.
        path = fixtally::test::make_temp_ledger(dir);
        ASSERT_FALSE(path.isEmpty());
        ASSERT_TRUE(connection.open(path, test_ledger_password()));
        // The recordset runs its queries over this connection, so it is attached only after the
        // open succeeds.
        recordset.attach(&connection);
    }

    QTemporaryDir dir;
    QString path;
    Connection connection;
    Recordset recordset;
};

// The ledger format as the shop's books have it: tables and columns in their order.
const std::vector<std::pair<QString, QStringList>> expected_tables = {
    {QStringLiteral("维修记录表"),
     QStringList{QStringLiteral("维修单号"), QStringLiteral("维修日期"), QStringLiteral("维修项目"),
                 QStringLiteral("规格型号"), QStringLiteral("数量"), QStringLiteral("报价"),
                 QStringLiteral("维修成本"), QStringLiteral("实收金额"), QStringLiteral("登记"),
                 QStringLiteral("联系人"), QStringLiteral("联系电话"), QStringLiteral("备注"),
                 QStringLiteral("录入员")}},
    {QStringLiteral("日常开支表"),
     QStringList{QStringLiteral("序号"), QStringLiteral("开支日期"), QStringLiteral("开支项目"),
                 QStringLiteral("开支金额"), QStringLiteral("备注"), QStringLiteral("操作员")}},
    {QStringLiteral("配件名称表"),
     QStringList{QStringLiteral("配件名称"), QStringLiteral("配件库存数量"),
                 QStringLiteral("配件进货价")}},
    {QStringLiteral("配件入库表"),
     QStringList{QStringLiteral("序号"), QStringLiteral("入库日期"), QStringLiteral("配件名称"),
                 QStringLiteral("入库数量"), QStringLiteral("单价"), QStringLiteral("总金额"),
                 QStringLiteral("录入员"), QStringLiteral("备注")}},
    {QStringLiteral("配件领取表"),
     QStringList{QStringLiteral("序号"), QStringLiteral("领取日期"), QStringLiteral("领取员工"),
                 QStringLiteral("配件名称"), QStringLiteral("领取数量"), QStringLiteral("录入员"),
                 QStringLiteral("备注")}},
    {QStringLiteral("通讯记录表"),
     QStringList{QStringLiteral("序号"), QStringLiteral("录入时间"), QStringLiteral("姓名"),
                 QStringLiteral("通讯类别"), QStringLiteral("性别"), QStringLiteral("联系电话"),
                 QStringLiteral("住址"), QStringLiteral("录入员")}},
    {QStringLiteral("员工信息表"),
     QStringList{QStringLiteral("序号"), QStringLiteral("入职时间"), QStringLiteral("姓名"),
                 QStringLiteral("员工分类"), QStringLiteral("性别"), QStringLiteral("年龄"),
                 QStringLiteral("身份证号码"), QStringLiteral("住址"), QStringLiteral("学历"),
                 QStringLiteral("手机"), QStringLiteral("电话"), QStringLiteral("QQ"),
                 QStringLiteral("邮箱"), QStringLiteral("录入员")}},
    {QStringLiteral("盈利情况表"),
     QStringList{QStringLiteral("统计年月"), QStringLiteral("开支金额"), QStringLiteral("维修金额"),
                 QStringLiteral("配件进货金额"), QStringLiteral("店铺利润估值")}},
    {QStringLiteral("维修项目表"), QStringList{QStringLiteral("维修项目")}},
    {QStringLiteral("开支项目表"), QStringList{QStringLiteral("开支项目")}},
    {QStringLiteral("通讯类别表"), QStringList{QStringLiteral("通讯类别")}},
    {QStringLiteral("员工分类表"), QStringList{QStringLiteral("员工分类")}},
};

TEST_F(LedgerSchemaTest, NewLedgerHoldsTheTwelveTablesInOrder)
{
    QStringList expected_names;
    for (const auto& table : expected_tables) expected_names.append(table.first);
    // The schema's own list must name the twelve tables in the same order as the description
    // above.
    EXPECT_EQ(fixtally::ledger_tables(), expected_names);

    // Ordering sqlite_master by rowid gives creation order. Names starting with sqlite are
    // SQLite's internal tables, such as sqlite_sequence, and are left out.
    recordset.open(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                       "AND name NOT LIKE 'sqlite%' ORDER BY rowid"));
    QStringList stored_names;
    // Reads until end_of_data; an empty result leaves the list empty.
    for (; !recordset.end_of_data(); recordset.next())
        stored_names.append(recordset.read_text(QStringLiteral("name")));
    EXPECT_EQ(stored_names, expected_names);

    for (const auto& [table, columns] : expected_tables) {
        recordset.open_table(table);
        EXPECT_EQ(recordset.column_names(), columns) << table.toStdString();
        // A new ledger holds no records in any table.
        EXPECT_EQ(recordset.record_count(), 0) << table.toStdString();
    }
}

TEST_F(LedgerSchemaTest, AppendedRecordHoldsTheDefaults)
{
    // Numeric columns, including 性别 and 登记, read back as "0" in a record stored without values.
    const QStringList zero_by_default = {
        QStringLiteral("数量"),         QStringLiteral("报价"),         QStringLiteral("维修成本"),
        QStringLiteral("实收金额"),     QStringLiteral("登记"),         QStringLiteral("开支金额"),
        QStringLiteral("配件库存数量"), QStringLiteral("配件进货价"),   QStringLiteral("入库数量"),
        QStringLiteral("单价"),         QStringLiteral("总金额"),       QStringLiteral("领取数量"),
        QStringLiteral("性别"),         QStringLiteral("年龄"),         QStringLiteral("维修金额"),
        QStringLiteral("配件进货金额"), QStringLiteral("店铺利润估值"),
    };
    for (const auto& [table, columns] : expected_tables) {
        SCOPED_TRACE(table.toStdString());
        recordset.open_table(table);
        recordset.add();
        // The part name is that table's key and takes no Null, so a record without it could not be
        // stored there.
        if (table == QStringLiteral("配件名称表"))
            recordset.write_text(QStringLiteral("配件名称"), QStringLiteral("屏幕"));
        ASSERT_TRUE(recordset.store()) << recordset.last_error().toStdString();

        // Opened again, so the values come from the stored record rather than from the record
        // being added.
        recordset.open_table(table);
        ASSERT_EQ(recordset.record_count(), 1);
        for (const QString& column : columns) {
            // Any column outside the three cases below must read as an empty string; 序号 reads 1
            // because it is the first key of its table.
            QString expected;
            if (zero_by_default.contains(column))
                expected = QStringLiteral("0");
            else if (column == QStringLiteral("序号"))
                expected = QStringLiteral("1");
            else if (column == QStringLiteral("配件名称") && table == QStringLiteral("配件名称表"))
                expected = QStringLiteral("屏幕");
            EXPECT_EQ(recordset.read_text(column), expected) << column.toStdString();
        }
    }
}

TEST_F(LedgerSchemaTest, DatabaseRefusesWhatDoesNotFitItsColumn)
{
    struct Case {
        QString table;
        QString column;
        QVariant value;
        bool accepted;
    };
    const QString repair = QStringLiteral("维修记录表");
    const QString count = QStringLiteral("数量");
    const QString quote = QStringLiteral("报价");
    const QString shipped = QStringLiteral("登记");
    // Text limits count characters: 255 copies of a CJK character pass, though they take more than
    // 255 bytes in UTF-8. 数量 takes −32768 to 32767 and 登记 takes only 0 or 1. 报价 takes values up to
    // ±922337203685477 but not ±1e15. Text that parses as a number is accepted in a numeric
    // column, while "abc" or an empty string is refused.
    const std::vector<Case> cases = {
        {repair, QStringLiteral("维修项目"), QString(255, u'x'), true},
        {repair, QStringLiteral("维修项目"), QString(255, u'屏'), true},  // characters, not bytes
        {repair, QStringLiteral("维修项目"), QString(256, u'x'), false},
        {QStringLiteral("日常开支表"), QStringLiteral("操作员"), QString(200, u'x'), true},
        {QStringLiteral("日常开支表"), QStringLiteral("操作员"), QString(201, u'x'), false},
        {QStringLiteral("员工信息表"), QStringLiteral("QQ"), QString(150, u'1'), true},
        {QStringLiteral("员工信息表"), QStringLiteral("QQ"), QString(151, u'1'), false},
        {repair, count, 32767, true},
        {repair, count, -32768, true},
        {repair, count, 32768, false},
        {repair, count, -32769, false},
        {repair, count, 40000, false},
        {repair, count, QStringLiteral("12"), true},  // a quoted count, as the stock edit writes it
        {repair, count, QStringLiteral("abc"), false},
        {repair, count, QString(), false},
        {repair, quote, 922337203685477.0, true},
        {repair, quote, -922337203685477.0, true},
        {repair, quote, 1e15, false},
        {repair, quote, -1e15, false},
        {repair, quote, QStringLiteral("12.50"), true},
        {repair, quote, QStringLiteral("abc"), false},
        {repair, shipped, 0, true},
        {repair, shipped, 1, true},
        {repair, shipped, 2, false},
        {repair, shipped, -1, false},
    };
    for (const Case& c : cases) {
        // The value is cut to 20 characters in the trace, so the long strings do not flood the
        // output.
        SCOPED_TRACE(
            (c.table + u'.' + c.column + u' ' + c.value.toString().left(20)).toStdString());
        // The table is emptied before each attempt, so no earlier row affects the outcome.
        ASSERT_TRUE(connection.execute(QStringLiteral("DELETE FROM ") + c.table));
        EXPECT_EQ(
            connection.execute(
                QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(c.table, c.column), {c.value}),
            c.accepted);
        // The same limits hold for a change of a stored record.
        ASSERT_TRUE(connection.execute(QStringLiteral("DELETE FROM ") + c.table));
        // A record holding only defaults is stored first, so the UPDATE below has exactly one row
        // to change.
        ASSERT_TRUE(
            connection.execute(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(c.table)));
        EXPECT_EQ(connection.execute(QStringLiteral("UPDATE %1 SET %2 = ?").arg(c.table, c.column),
                                     {c.value}),
                  c.accepted);
    }
}

TEST_F(LedgerSchemaTest, OnlyThePartNameRefusesASecondEqualValue)
{
    // The same text goes into each column twice; only the part name must refuse the second insert,
    // while a repeated repair number is accepted.
    const std::vector<std::tuple<QString, QString, bool>> cases = {
        {QStringLiteral("配件名称表"), QStringLiteral("配件名称"), false},
        {QStringLiteral("维修记录表"), QStringLiteral("维修单号"), true},
        {QStringLiteral("盈利情况表"), QStringLiteral("统计年月"), true},
        {QStringLiteral("维修项目表"), QStringLiteral("维修项目"), true},
    };
    for (const auto& [table, column, second_accepted] : cases) {
        SCOPED_TRACE(table.toStdString());
        const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(table, column);
        EXPECT_TRUE(connection.execute(insert, {QStringLiteral("2012年4月")}));
        EXPECT_EQ(connection.execute(insert, {QStringLiteral("2012年4月")}), second_accepted);
    }
    // A part without a name is refused too: a key holds no Null.
    EXPECT_FALSE(
        connection.execute(QStringLiteral("INSERT INTO 配件名称表 (配件库存数量) VALUES (1)")));
}

TEST_F(LedgerSchemaTest, RecordKeysAreNumberedAndNeverReused)
{
    const QString insert = QStringLiteral("INSERT INTO 日常开支表 (开支项目) VALUES (?)");
    ASSERT_TRUE(connection.execute(insert, {QStringLiteral("房租")}));
    ASSERT_TRUE(connection.execute(insert, {QStringLiteral("水电")}));
    // Keys 1 and 2 are made and 2 is deleted. The next insert must get 3, not reuse 2, so the keys
    // read {1, 3}.
    ASSERT_TRUE(connection.execute(QStringLiteral("DELETE FROM 日常开支表 WHERE 序号 = 2")));
    ASSERT_TRUE(connection.execute(insert, {QStringLiteral("网费")}));
    recordset.open(QStringLiteral("SELECT 序号 FROM 日常开支表 ORDER BY 序号"));
    QList<int> keys;
    for (; !recordset.end_of_data(); recordset.next())
        keys.append(recordset.read_integer(QStringLiteral("序号")));
    EXPECT_EQ(keys, QList<int>({1, 3}));
}

TEST_F(LedgerSchemaTest, LedgerFileIsKeyedWithItsPassword)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The table name must not appear as plain bytes anywhere in the file, so the schema is not
    // stored in readable form.
    EXPECT_FALSE(file.readAll().contains("维修记录表"));
    Connection other;
    // A second connection with another password must fail to open the same file.
    EXPECT_FALSE(other.open(path, QStringLiteral("another password")));
}

TEST_F(LedgerSchemaTest, CreationNeverOverwritesAndLeavesNothingHalfMade)
{
    const QString notes = dir.filePath(QStringLiteral("notes.sjk"));
    {
        // The inner scope closes the file before create_empty_ledger looks at the path.
        QFile file(notes);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    // Three refusals: a path holding a file that is not a ledger, the fixture's existing ledger,
    // and a folder that does not exist.
    EXPECT_EQ(fixtally::create_empty_ledger(notes, test_ledger_password()), platform::WriteOutcome::failed);
    EXPECT_EQ(fixtally::create_empty_ledger(path, test_ledger_password()), platform::WriteOutcome::failed);
    EXPECT_EQ(fixtally::create_empty_ledger(dir.filePath(QStringLiteral("no/such/folder.sjk")),
                                               test_ledger_password()), platform::WriteOutcome::failed);
    QFile file(notes);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("keep me"));
    // Hidden files are listed too, so anything left behind by the failed creations would make this
    // list longer than the two files.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("ledger.sjk"), QStringLiteral("notes.sjk")}));
}

TEST(OldFormatLedger, OpensAndReadsTheColumnsItLacksAsEmpty)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("old.sjk"));
    ASSERT_TRUE(fixtally::test::create_old_format_ledger(path, test_ledger_password()));
    Connection connection;
    ASSERT_TRUE(connection.open(path, test_ledger_password()));
    ASSERT_TRUE(connection.execute(
        QStringLiteral("INSERT INTO 维修记录表 (维修单号, 报价) VALUES ('R-1', 80)")));
    ASSERT_TRUE(connection.execute(
        QStringLiteral("INSERT INTO 配件入库表 (配件名称, 入库数量) VALUES ('电池', 2)")));
    // A VALUES list with two entries fills every column of the old part table, so that table holds
    // only the name and the stock count.
    ASSERT_TRUE(connection.execute(QStringLiteral("INSERT INTO 配件名称表 VALUES ('电池', 2)")));

    const std::vector<std::pair<QString, QStringList>> missing = {
        {QStringLiteral("维修记录表"), {QStringLiteral("规格型号"), QStringLiteral("维修成本")}},
        {QStringLiteral("配件入库表"), {QStringLiteral("单价"), QStringLiteral("总金额")}},
        {QStringLiteral("配件名称表"), {QStringLiteral("配件进货价")}},
    };
    Recordset recordset;
    recordset.attach(&connection);
    for (const auto& [table, columns] : missing) {
        SCOPED_TRACE(table.toStdString());
        ASSERT_TRUE(recordset.open_table(table));
        ASSERT_EQ(recordset.record_count(), 1);
        for (const QString& column : columns) {
            // The column is absent from the file, yet reading it gives an empty text and a zero
            // number instead of failing.
            EXPECT_FALSE(recordset.column_names().contains(column));
            EXPECT_EQ(recordset.read_text(column), QString());
            EXPECT_EQ(recordset.read_number(column), 0.0);
        }
    }
    recordset.open_table(QStringLiteral("维修记录表"));
    // Columns the old table does have still read their stored value.
    EXPECT_EQ(recordset.read_number(QStringLiteral("报价")), 80.0);

    // The data upgrade adds a missing column with its default and limits.
    const fixtally::LedgerColumn price{QStringLiteral("配件进货价"),
                                       fixtally::LedgerType::Currency};
    // column_definition supplies the default and the limit. The existing record then reads 0 in
    // the new column, and 1e15 is refused as outside the currency range.
    ASSERT_TRUE(connection.execute(QStringLiteral("ALTER TABLE 配件名称表 ADD COLUMN ") +
                                   fixtally::column_definition(price)));
    recordset.open_table(QStringLiteral("配件名称表"));
    EXPECT_EQ(recordset.read_text(QStringLiteral("配件进货价")), QStringLiteral("0"));
    EXPECT_FALSE(
        connection.execute(QStringLiteral("UPDATE 配件名称表 SET 配件进货价 = ?"), {1e15}));
}

}  // namespace
