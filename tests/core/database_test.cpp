/*
 * Exercises the ledger database layer on a fresh ledger that make_temp_ledger places in a
 * temporary directory. Connection opens a ledger file with its password and runs statements.
 * Recordset opens a query or a table, walks and reads the selected rows, and holds added records
 * until a store, a later add, an open, a close or a connection change writes them. RecordRows is
 * the snapshot of one result, read by row and column index and left untouched by later opens and
 * closes. Transaction wraps a connection and rolls back unless committed, and rows_in_file counts
 * through a second connection so only what is really in the file counts.
 */
#include "platform/database.h"
#include "support/ledger_fixture.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <memory>

using platform::Connection;
using platform::RecordRows;
using platform::Recordset;
using platform::Transaction;

namespace {

class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = fixtally::test::make_temp_ledger(dir);
        ASSERT_FALSE(path.isEmpty());
        ASSERT_TRUE(connection.open(path, fixtally::test::test_ledger_password()))
            << connection.last_error().toStdString();
        // Attached once; every test reuses this recordset on the fixture's connection.
        recordset.attach(&connection);
    }

    // Rows the file itself holds, read through a connection of its own: what a recordset
    // still keeps in memory does not count.
    int rows_in_file(const QString& statement, const QVariantList& values = {}) const
    {
        // A separate connection sees only what reached the file, not records still pending in
        // recordset. -1 marks a failed open, so it cannot be mistaken for an empty table.
        Connection reader;
        if (!reader.open(path, fixtally::test::test_ledger_password()))
            return -1;
        Recordset rows;
        rows.attach(&reader);
        rows.open(statement, values);
        return rows.record_count();
    }

    int rows_in_file_with(const QString& table, const QString& column, const QVariant& value) const
    {
        // Table and column are spliced into the text and only the value is bound, so both must be
        // names the test itself supplies.
        return rows_in_file(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(table, column),
                            {value});
    }

    // Declared first, so the directory outlives the connection and recordset destroyed before it.
    QTemporaryDir dir;
    QString path;
    // Declared before recordset, so the recordset is destroyed first while its connection still
    // exists.
    Connection connection;
    Recordset recordset;
};

TEST_F(DatabaseTest, AddedRecordIsStoredNoLaterThanTheNextAddOpenOrClose)
{
    using Trigger = std::function<void(std::unique_ptr<Recordset>&)>;
    // Each trigger is an event expected to write a pending added record: an explicit store, a
    // further add, either kind of open, a close, a statement through the connection, closing the
    // connection, and destroying the recordset.
    const std::vector<std::pair<QString, Trigger>> triggers = {
        {QStringLiteral("store"), [](auto& r) { r->store(); }},
        {QStringLiteral("next add"), [](auto& r) { r->add(); }},
        {QStringLiteral("open"), [](auto& r) { r->open(QStringLiteral("SELECT 1")); }},
        {QStringLiteral("open table"),
         [](auto& r) { r->open_table(QStringLiteral("开支项目表")); }},
        {QStringLiteral("close"), [](auto& r) { r->close(); }},
        {QStringLiteral("connection execute"),
         [this](auto&) { connection.execute(QStringLiteral("DELETE FROM 开支项目表")); }},
        {QStringLiteral("connection close"),
         [this](auto&) {
             // Reopened right away, so the following iterations still have an open ledger.
             connection.close();
             connection.open(path, fixtally::test::test_ledger_password());
         }},
        {QStringLiteral("recordset destroyed"), [](auto& r) { r.reset(); }},
    };
    for (const auto& [name, trigger] : triggers) {
        // A fresh recordset per trigger, so one trigger's pending record cannot be stored by the
        // next iteration's setup.
        auto added = std::make_unique<Recordset>();
        added->attach(&connection);
        added->open_table(QStringLiteral("维修项目表"));
        ASSERT_TRUE(added->add());
        // The trigger's name is the stored value, so each iteration finds exactly its own row.
        added->write_text(QStringLiteral("维修项目"), name);
        trigger(added);
        EXPECT_EQ(rows_in_file_with(QStringLiteral("维修项目表"), QStringLiteral("维修项目"), name),
                  1)
            << name.toStdString();
    }
}

TEST_F(DatabaseTest, RefusedRecordIsReportedAndNothingOfItIsStored)
{
    // An existing part with stock 5, so the duplicate case has a name to clash with.
    ASSERT_TRUE(connection.execute(
        QStringLiteral("INSERT INTO 配件名称表 (配件名称, 配件库存数量) VALUES (?, ?)"),
        {QStringLiteral("屏幕"), 5}));

    struct Case {
        const char* name;
        QString table;
        std::vector<std::pair<QString, QVariant>> values;
    };
    // A 256-character text over the column width, 40000 above the 16-bit integer range, a second
    // row with an existing part name, and a column the table lacks.
    const std::vector<Case> cases = {
        {"text longer than its column",
         QStringLiteral("维修记录表"),
         {{QStringLiteral("维修单号"), QStringLiteral("R-1")},
          {QStringLiteral("维修项目"), QString(256, u'x')}}},
        {"integer outside 16 bits",
         QStringLiteral("维修记录表"),
         {{QStringLiteral("维修单号"), QStringLiteral("R-1")}, {QStringLiteral("数量"), 40000}}},
        {"second equal part name",
         QStringLiteral("配件名称表"),
         {{QStringLiteral("配件名称"), QStringLiteral("屏幕")},
          {QStringLiteral("配件库存数量"), 9}}},
        {"missing column",
         QStringLiteral("维修记录表"),
         {{QStringLiteral("维修单号"), QStringLiteral("R-1")},
          {QStringLiteral("没有的列"), QStringLiteral("x")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int rows_before = rows_in_file(QStringLiteral("SELECT * FROM ") + c.table);
        recordset.open_table(c.table);
        ASSERT_TRUE(recordset.add());
        for (const auto& [column, value] : c.values) {
            // Int values go through write_integer; everything else is written as text.
            if (value.typeId() == QMetaType::Int)
                recordset.write_integer(column, value.toInt());
            else
                recordset.write_text(column, value.toString());
        }
        EXPECT_FALSE(recordset.store());
        EXPECT_FALSE(recordset.last_error().isEmpty());
        // The row count is unchanged: nothing of a refused record is partly written.
        EXPECT_EQ(rows_in_file(QStringLiteral("SELECT * FROM ") + c.table), rows_before);
    }
    // The duplicate with stock 9 neither replaced nor changed the existing row with stock 5.
    EXPECT_EQ(rows_in_file(QStringLiteral("SELECT * FROM 配件名称表 WHERE 配件库存数量 = 5")), 1);
}

TEST_F(DatabaseTest, AddReportsThatThePreviousRecordWasRefusedAndStartsTheNextOne)
{
    recordset.open_table(QStringLiteral("维修记录表"));
    ASSERT_TRUE(recordset.add());
    // 40000 is outside 16 bits, so this record will be refused.
    recordset.write_integer(QStringLiteral("数量"), 40000);
    // This add stores the previous record and reports its refusal with false, yet it still starts
    // a new empty record.
    EXPECT_FALSE(recordset.add());
    recordset.write_text(QStringLiteral("维修单号"), QStringLiteral("R-2"));
    // Only the new record, holding just the job number, is stored, giving one row.
    EXPECT_TRUE(recordset.store()) << recordset.last_error().toStdString();
    EXPECT_EQ(rows_in_file(QStringLiteral("SELECT * FROM 维修记录表")), 1);
}

TEST_F(DatabaseTest, LaterWriteOfAColumnReplacesTheEarlierOne)
{
    recordset.open_table(QStringLiteral("员工信息表"));
    recordset.add();
    recordset.write_text(QStringLiteral("QQ"), QStringLiteral("10001"));
    // Column names match without regard to ASCII case, so this write replaces the one above
    // instead of naming a second column.
    recordset.write_text(QStringLiteral("qq"), QStringLiteral("10002"));
    ASSERT_TRUE(recordset.store()) << recordset.last_error().toStdString();
    EXPECT_EQ(rows_in_file(QStringLiteral("SELECT * FROM 员工信息表 WHERE QQ = '10002'")), 1);
}

TEST_F(DatabaseTest, AddGoesToTheOneTableOfTheLastOpen)
{
    struct Case {
        QString statement;
        QVariantList values;
        bool adds;
    };
    // Single-table SELECTs accept add, whether in lower case, with a quoted table name, with ORDER
    // BY, with parameters or with a trailing semicolon. Two tables, a join, a non-SELECT or an
    // unknown table refuse it.
    const std::vector<Case> cases = {
        {QStringLiteral("select * from 配件名称表 where 配件名称 = ?"),
         {QStringLiteral("x")},
         true},
        {QStringLiteral("SELECT * FROM \"配件名称表\" ORDER BY 配件名称"), {}, true},
        {QStringLiteral("SELECT * FROM 配件名称表;"), {}, true},
        {QStringLiteral("SELECT * FROM 配件名称表, 维修项目表"), {}, false},
        {QStringLiteral("SELECT * FROM 配件名称表 JOIN 维修项目表"), {}, false},
        {QStringLiteral("UPDATE 配件名称表 SET 配件库存数量 = 1"), {}, false},
        {QStringLiteral("SELECT * FROM 没有的表"), {}, false},
    };
    int stored = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement.toStdString());
        recordset.open(c.statement, c.values);
        // Named after the count of parts stored so far. A name whose add was refused is reused,
        // and every stored part name stays distinct.
        const QString part = QStringLiteral("part %1").arg(stored);
        EXPECT_EQ(recordset.add(), c.adds);
        recordset.write_text(QStringLiteral("配件名称"), part);
        // store succeeds even when add was refused, since nothing is pending then.
        EXPECT_TRUE(recordset.store());
        // The part lands in the opened table only when add was accepted.
        EXPECT_EQ(rows_in_file_with(QStringLiteral("配件名称表"), QStringLiteral("配件名称"), part),
                  c.adds ? 1 : 0);
        stored += c.adds ? 1 : 0;
    }
}

TEST_F(DatabaseTest, ValuesHoldingAQuoteTravelAsBoundParameters)
{
    const QString remark = QStringLiteral("it's 'quoted'");
    recordset.open_table(QStringLiteral("维修记录表"));
    recordset.add();
    // Quotes in the job number and the remark would break the statement if spliced into SQL text.
    // Reading them back exactly shows the values are bound.
    recordset.write_text(QStringLiteral("维修单号"), QStringLiteral("O'1"));
    recordset.write_text(QStringLiteral("备注"), remark);
    ASSERT_TRUE(recordset.store()) << recordset.last_error().toStdString();

    // Text shaped like a second statement. Stored as plain text, it leaves the table in place, and
    // the read below finds it.
    const QString changed = QStringLiteral("O'Brien's; DROP TABLE 维修记录表");
    EXPECT_TRUE(
        connection.execute(QStringLiteral("UPDATE 维修记录表 SET 备注 = ? WHERE 维修单号 = ?"),
                           {changed, QStringLiteral("O'1")}));
    // Selecting by the quoted job number finds exactly the one record.
    recordset.open(QStringLiteral("SELECT * FROM 维修记录表 WHERE 维修单号 = ?"),
                   {QStringLiteral("O'1")});
    ASSERT_EQ(recordset.record_count(), 1);
    EXPECT_EQ(recordset.read_text(QStringLiteral("备注")), changed);
}

TEST_F(DatabaseTest, NoRowsAfterAFailedOpenOrWithoutAConnection)
{
    // One row exists, so a successful open on the fixture recordset selects one record.
    ASSERT_TRUE(connection.execute(QStringLiteral("INSERT INTO 维修项目表 VALUES (?)"),
                                   {QStringLiteral("贴膜")}));
    Recordset unattached;
    Connection failed;
    EXPECT_FALSE(failed.open(dir.filePath(QStringLiteral("missing.sjk")), QStringLiteral("k")));
    Recordset on_failed_connection;
    on_failed_connection.attach(&failed);

    // Recordsets with no connection, with a connection whose open failed, and the working one
    // whose next statement fails.
    const std::vector<std::pair<const char*, Recordset*>> cases = {
        {"never attached", &unattached},
        {"attached to a connection that failed", &on_failed_connection},
        {"failed statement after rows", &recordset},
    };
    for (const auto& [name, rs] : cases) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(rs->end_of_data());
        EXPECT_EQ(rs->record_count(), 0);
        rs->open(QStringLiteral("SELECT * FROM 维修项目表"));
        // Only the fixture recordset can read; the other two stay at zero rows.
        EXPECT_EQ(rs->record_count(), rs == &recordset ? 1 : 0);
        // A failed open discards the rows of the earlier successful one: end of data, zero
        // records, no columns, empty reads and no add.
        EXPECT_FALSE(rs->open(QStringLiteral("SELECT * FROM 没有的表")));
        EXPECT_TRUE(rs->end_of_data());
        EXPECT_EQ(rs->record_count(), 0);
        EXPECT_TRUE(rs->column_names().isEmpty());
        EXPECT_EQ(rs->read_text(QStringLiteral("维修项目")), QString());
        EXPECT_FALSE(rs->add());
    }
}

TEST_F(DatabaseTest, ConnectionOpenFailsOnAnythingButALedgerWithItsPassword)
{
    const QString text_file = dir.filePath(QStringLiteral("notes.sjk"));
    const QString empty_file = dir.filePath(QStringLiteral("empty.sjk"));
    const QString missing_file = dir.filePath(QStringLiteral("missing.sjk"));
    {
        QFile text(text_file);
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("this is not a ledger, only a few words of text\n");
        QFile empty(empty_file);
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    }
    // A wrong password on a real ledger, a missing file, a text file and an empty file.
    const std::vector<std::pair<QString, QString>> cases = {
        {path, QStringLiteral("wrong password")},
        {missing_file, fixtally::test::test_ledger_password()},
        {text_file, fixtally::test::test_ledger_password()},
        {empty_file, fixtally::test::test_ledger_password()},
    };
    for (const auto& [file, password] : cases) {
        SCOPED_TRACE(file.toStdString());
        Connection other;
        EXPECT_FALSE(other.open(file, password));
        EXPECT_FALSE(other.is_open());
        // execute on a connection whose open failed reports false.
        EXPECT_FALSE(other.execute(QStringLiteral("CREATE TABLE t (x)")));
    }
    // A failed open creates no missing file and writes nothing into an empty one.
    EXPECT_FALSE(QFile::exists(missing_file));
    EXPECT_EQ(QFileInfo(empty_file).size(), 0);
}

TEST_F(DatabaseTest, ExecuteIsFalseOnAnyError)
{
    ASSERT_TRUE(connection.execute(QStringLiteral("INSERT INTO 维修项目表 VALUES (?)"),
                                   {QStringLiteral("贴膜")}));
    // An incomplete WHERE, an unknown table, one value for two parameters, one value for no
    // parameter, and two statements in one text.
    const std::vector<std::pair<QString, QVariantList>> cases = {
        {QStringLiteral("UPDATE 维修项目表 SET 维修项目 = 'x' WHERE"), {}},
        {QStringLiteral("DELETE FROM 没有的表"), {}},
        {QStringLiteral("UPDATE 维修项目表 SET 维修项目 = ? WHERE 维修项目 = ?"),
         {QStringLiteral("x")}},
        {QStringLiteral("DELETE FROM 维修项目表"), {QStringLiteral("extra")}},
        {QStringLiteral("DELETE FROM 维修项目表; DELETE FROM 开支项目表"), {}},
    };
    for (const auto& [statement, values] : cases) {
        SCOPED_TRACE(statement.toStdString());
        EXPECT_FALSE(connection.execute(statement, values));
        EXPECT_FALSE(connection.last_error().isEmpty());
    }
    // None of the failed statements touched the row inserted above, not even the DELETE cases.
    EXPECT_EQ(rows_in_file(QStringLiteral("SELECT * FROM 维修项目表 WHERE 维修项目 = '贴膜'")), 1);
}

TEST_F(DatabaseTest, OpenCarriesOutAnUpdateStatement)
{
    ASSERT_TRUE(connection.execute(
        QStringLiteral("INSERT INTO 配件名称表 (配件名称, 配件库存数量) VALUES (?, 5)"),
        {QStringLiteral("电池")}));
    // open also runs a non-SELECT statement, binding the values in order: stock 5 + 3 = 8.
    EXPECT_TRUE(recordset.open(
        QStringLiteral("UPDATE 配件名称表 SET 配件库存数量 = 配件库存数量 + ? WHERE 配件名称 = ?"),
        {3, QStringLiteral("电池")}));
    // A statement with no result leaves the recordset at end of data with no records.
    EXPECT_TRUE(recordset.end_of_data());
    EXPECT_EQ(recordset.record_count(), 0);
    EXPECT_EQ(rows_in_file(QStringLiteral("SELECT * FROM 配件名称表 WHERE 配件库存数量 = 8")), 1);
}

TEST_F(DatabaseTest, TypedReadsOfTheCurrentRecord)
{
    ASSERT_TRUE(connection.execute(
        QStringLiteral("INSERT INTO 维修记录表 (维修单号, 维修日期, 数量, 报价, 实收金额, 登记) "
                       "VALUES (?, ?, ?, ?, ?, ?)"),
        {QStringLiteral("R-7"), QStringLiteral("2012-04-05 09:30:00"), 3, 12.5, 100.0, true}));
    ASSERT_TRUE(recordset.open(QStringLiteral("SELECT * FROM 维修记录表")));
    ASSERT_FALSE(recordset.end_of_data());

    // read_text turns integers and reals into text, and 100.0 reads back as 100 with no fraction.
    EXPECT_EQ(recordset.read_text(QStringLiteral("数量")), QStringLiteral("3"));
    EXPECT_EQ(recordset.read_text(QStringLiteral("报价")), QStringLiteral("12.5"));
    EXPECT_EQ(recordset.read_text(QStringLiteral("实收金额")), QStringLiteral("100"));
    EXPECT_EQ(recordset.read_number(QStringLiteral("报价")), 12.5);
    EXPECT_EQ(recordset.read_integer(QStringLiteral("数量")), 3);
    // true was stored as integer 1, which read_yesno sees as true.
    EXPECT_EQ(recordset.read_integer(QStringLiteral("登记")), 1);
    EXPECT_TRUE(recordset.read_yesno(QStringLiteral("登记")));
    // The stored date-time text is parsed back into a QDateTime.
    EXPECT_EQ(recordset.read_datetime(QStringLiteral("维修日期")),
              QDateTime(QDate(2012, 4, 5), QTime(9, 30)));

    // A NULL, an unknown column and a read past the last record give the empty values.
    const auto expect_empty = [&](const QString& column) {
        SCOPED_TRACE(column.toStdString());
        EXPECT_EQ(recordset.read_text(column), QString());
        EXPECT_EQ(recordset.read_number(column), 0.0);
        EXPECT_EQ(recordset.read_integer(column), 0);
        EXPECT_FALSE(recordset.read_yesno(column));
        EXPECT_FALSE(recordset.read_datetime(column).isValid());
    };
    // This column was left out of the insert, so it holds NULL.
    expect_empty(QStringLiteral("备注"));
    expect_empty(QStringLiteral("没有的列"));
    // There is only one record, so next moves past it, and reads after end of data give empty
    // values even for a known column.
    recordset.next();
    ASSERT_TRUE(recordset.end_of_data());
    expect_empty(QStringLiteral("数量"));
}

TEST_F(DatabaseTest, ColumnsAreFoundByAliasIgnoringAsciiCase)
{
    ASSERT_TRUE(connection.execute(
        QStringLiteral("INSERT INTO 配件名称表 (配件名称, 配件库存数量) VALUES (?, 5)"),
        {QStringLiteral("电池")}));
    // Both result columns come from aliases: an expression 5 + 2 and a renamed column.
    recordset.open(
        QStringLiteral("select 配件库存数量+2 AS 数量, 配件名称 AS PartName FROM 配件名称表"));
    EXPECT_EQ(recordset.read_integer(QStringLiteral("数量")), 7);
    // Lookup by alias ignores ASCII case in both directions.
    EXPECT_EQ(recordset.read_text(QStringLiteral("partname")), QStringLiteral("电池"));
    EXPECT_EQ(recordset.read_text(QStringLiteral("PARTNAME")), QStringLiteral("电池"));
    // column_names keeps each alias as written in the statement.
    EXPECT_EQ(recordset.column_names(),
              QStringList({QStringLiteral("数量"), QStringLiteral("PartName")}));
}

TEST_F(DatabaseTest, RowsOfAnOpenReadByIndexAndOutliveTheNextOpen)
{
    // Two rows in one insert: R-1 with a full date-time and true, R-2 with a date only and false.
    ASSERT_TRUE(connection.execute(
        QStringLiteral("INSERT INTO 维修记录表 (维修单号, 维修日期, 数量, 报价, 登记) VALUES "
                       "(?, ?, ?, ?, ?), (?, ?, ?, ?, ?)"),
        {QStringLiteral("R-1"), QStringLiteral("2012-04-05 09:30:00"), 3, 12.5, true,
         QStringLiteral("R-2"), QStringLiteral("2012-04-06"), 7, 0.1, false}));
    ASSERT_TRUE(
        recordset.open(QStringLiteral("SELECT 维修单号 AS Job, 维修日期, 数量, 报价, 登记, 备注 "
                                      "FROM 维修记录表 ORDER BY 维修单号")));
    // The rows of this open are shared, not tied to the recordset's later opens.
    const std::shared_ptr<const RecordRows> rows = recordset.rows();
    ASSERT_EQ(rows->row_count(), 2);
    EXPECT_EQ(rows->column_names(), recordset.column_names());

    // Columns follow select order: Job 0, date 1, quantity 2, price 3, flag 4, remark 5. JOB finds
    // Job without regard to ASCII case.
    const int job = rows->column_index(QStringLiteral("JOB"));
    const int count = recordset.column_index(QStringLiteral("数量"));
    EXPECT_EQ(job, 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(rows->column_index(QStringLiteral("没有的列")), -1);
    EXPECT_EQ(rows->text(1, job), QStringLiteral("R-2"));
    EXPECT_EQ(rows->integer(1, count), 7);
    EXPECT_EQ(rows->number(0, 3), 12.5);
    // A stored 0.1 reads back as the text 0.1.
    EXPECT_EQ(rows->text(1, 3), QStringLiteral("0.1"));
    EXPECT_TRUE(rows->yesno(0, 4));
    EXPECT_FALSE(rows->yesno(1, 4));
    EXPECT_EQ(rows->datetime(0, 1), QDateTime(QDate(2012, 4, 5), QTime(9, 30)));
    // The walk reads the same cells by index.
    recordset.next();
    EXPECT_EQ(recordset.read_integer(count), 7);
    EXPECT_EQ(recordset.read_number(3), 0.1);

    // NULL, a row or a column outside the rows: the empty values.
    for (const auto& [row, column] :
         std::vector<std::pair<int, int>>{{0, 5}, {2, 0}, {-1, 0}, {0, 6}, {0, -1}}) {
        SCOPED_TRACE(testing::Message() << row << "," << column);
        EXPECT_EQ(rows->text(row, column), QString());
        EXPECT_EQ(rows->number(row, column), 0.0);
        EXPECT_EQ(rows->integer(row, column), 0);
        EXPECT_FALSE(rows->yesno(row, column));
        EXPECT_FALSE(rows->datetime(row, column).isValid());
    }
    // Now past the last of two rows, so the index read gives 0.
    recordset.next();
    EXPECT_EQ(recordset.read_integer(count), 0);

    // Neither a new open, nor a failed one, nor a close changes rows already handed out.
    ASSERT_TRUE(recordset.open(QStringLiteral("SELECT 1 AS Job")));
    EXPECT_EQ(recordset.rows()->row_count(), 1);
    EXPECT_FALSE(recordset.open(QStringLiteral("SELECT * FROM 没有的表")));
    // After a failed open the recordset's rows are empty and the previous column names are gone.
    EXPECT_EQ(recordset.rows()->row_count(), 0);
    EXPECT_EQ(recordset.column_index(QStringLiteral("Job")), -1);
    recordset.close();
    EXPECT_EQ(rows->row_count(), 2);
    EXPECT_EQ(rows->text(0, job), QStringLiteral("R-1"));
    // R-2's date-only text reads back unchanged.
    EXPECT_EQ(rows->text(1, 1), QStringLiteral("2012-04-06"));
}

TEST_F(DatabaseTest, TextsOfEveryLengthReadBackAsStored)
{
    // Lengths around the steps of how a text's byte count is kept, a text holding NUL, a
    // blob, and the empty text next to NULL.
    for (const int length : {0, 1, 127, 128, 129, 16383, 16384, 100000}) {
        SCOPED_TRACE(length);
        QString text(length, QChar(u'x'));
        // Length 0 stays empty and reads as QString(), just like the NULL beside it.
        if (length > 0)
            text[length - 1] = QChar(u'修');
        ASSERT_TRUE(
            recordset.open(QStringLiteral("SELECT ? AS t, NULL AS n, ? AS after"), {text, 7}));
        EXPECT_EQ(recordset.read_text(QStringLiteral("t")), text);
        EXPECT_EQ(recordset.read_text(QStringLiteral("n")), QString());
        EXPECT_EQ(recordset.read_integer(QStringLiteral("after")), 7);
    }
    ASSERT_TRUE(
        recordset.open(QStringLiteral("SELECT 'a' || char(0) || 'b' AS t, x'41004243' AS b")));
    // char(0) inside the text is kept rather than cutting the text off at the NUL.
    EXPECT_EQ(recordset.read_text(QStringLiteral("t")), QStringLiteral("a\u0000b"));
    // A blob read as text gives all four of its bytes, NUL included.
    EXPECT_EQ(recordset.read_text(QStringLiteral("b")), QString::fromUtf8("A\0BC", 4));
}

// Large results are kept apart from the C heap and their memory serves the next large result:
// every cell of a result read into the memory of one released before reads as selected.
TEST_F(DatabaseTest, LargeResultsReadBackWhileOthersComeAndGo)
{
    const QString numbers = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "SELECT i, ? || i AS name, i * 0.5 AS half, CASE WHEN i % 3 = 0 THEN NULL ELSE i END "
        "AS some FROM n");
    // Samples the first, middle and last rows: column 0 is i, column 1 the prefix plus i, column 2
    // half of i, and column 3 NULL for every third i.
    const auto check = [](const RecordRows& rows, int count, const QString& prefix) {
        ASSERT_EQ(rows.row_count(), count);
        for (const int row : {0, 1, count / 3, count / 2, count - 2, count - 1}) {
            SCOPED_TRACE(row);
            const int i = row + 1;
            EXPECT_EQ(rows.integer(row, 0), i);
            EXPECT_EQ(rows.text(row, 1), prefix + QString::number(i));
            EXPECT_EQ(rows.number(row, 2), i * 0.5);
            EXPECT_EQ(rows.text(row, 3), i % 3 == 0 ? QString() : QString::number(i));
        }
    };
    // 150000 rows, then 200000 rows, both held at once through first and second.
    ASSERT_TRUE(recordset.open(numbers, {150000, QStringLiteral("第一批")}));
    std::shared_ptr<const RecordRows> first = recordset.rows();
    ASSERT_TRUE(recordset.open(numbers, {200000, QStringLiteral("second batch, a longer name ")}));
    std::shared_ptr<const RecordRows> second = recordset.rows();
    check(*first, 150000, QStringLiteral("第一批"));
    first.reset();
    // Made in the memory the first result left, then larger than it.
    ASSERT_TRUE(recordset.open(numbers, {300000, QStringLiteral("三")}));
    check(*recordset.rows(), 300000, QStringLiteral("三"));
    check(*second, 200000, QStringLiteral("second batch, a longer name "));
    second.reset();
    // Smaller than the result just released through second.
    ASSERT_TRUE(recordset.open(numbers, {120000, QStringLiteral("四")}));
    check(*recordset.rows(), 120000, QStringLiteral("四"));
    // record_count follows the latest open.
    EXPECT_EQ(recordset.record_count(), 120000);
}

TEST_F(DatabaseTest, WalksEveryRowTheOpenSelected)
{
    {
        // One transaction around all 1000 inserts, committed at once.
        Transaction transaction(connection);
        for (int i = 0; i < 1000; ++i)
            connection.execute(QStringLiteral("INSERT INTO 开支项目表 VALUES (?)"), {i});
        ASSERT_TRUE(transaction.commit());
    }
    recordset.open_table(QStringLiteral("开支项目表"));
    EXPECT_EQ(recordset.record_count(), 1000);
    int seen = 0;
    // The walk is expected to visit rows in insertion order, 0 to 999.
    for (recordset.first(); !recordset.end_of_data(); recordset.next())
        EXPECT_EQ(recordset.read_integer(QStringLiteral("开支项目")), seen++);
    EXPECT_EQ(seen, 1000);
    // A next past the end stays at end of data.
    recordset.next();
    EXPECT_TRUE(recordset.end_of_data());
    // first rewinds to the first row even after the walk ran past the end.
    recordset.first();
    EXPECT_EQ(recordset.read_text(QStringLiteral("开支项目")), QStringLiteral("0"));
}

TEST_F(DatabaseTest, DatesAreStoredAsIsoTextWithTheTimeOnlyWhenSet)
{
    struct Case {
        std::function<void(Recordset&)> write;
        QString stored;
        QDateTime read;
    };
    const QString column = QStringLiteral("开支日期");
    // A plain date and a midnight date-time both store as date-only text and read back at
    // midnight. A date-time with a time of day stores with seconds.
    const std::vector<Case> cases = {
        {[&](Recordset& r) { r.write_date(column, QDate(2012, 4, 5)); },
         QStringLiteral("2012-04-05"), QDateTime(QDate(2012, 4, 5), QTime(0, 0))},
        {[&](Recordset& r) { r.write_datetime(column, QDateTime(QDate(2012, 4, 5), QTime(0, 0))); },
         QStringLiteral("2012-04-05"), QDateTime(QDate(2012, 4, 5), QTime(0, 0))},
        {[&](Recordset& r) {
             r.write_datetime(column, QDateTime(QDate(2012, 12, 31), QTime(9, 30)));
         },
         QStringLiteral("2012-12-31 09:30:00"), QDateTime(QDate(2012, 12, 31), QTime(9, 30))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        // Emptied each time, so the single row read below is the one just written.
        ASSERT_TRUE(connection.execute(QStringLiteral("DELETE FROM 日常开支表")));
        recordset.open_table(QStringLiteral("日常开支表"));
        recordset.add();
        c.write(recordset);
        ASSERT_TRUE(recordset.store()) << recordset.last_error().toStdString();

        recordset.open(QStringLiteral("SELECT 开支日期, typeof(开支日期) AS kind FROM 日常开支表"));
        // typeof shows the value is kept as text, not as a number.
        EXPECT_EQ(recordset.read_text(QStringLiteral("kind")), QStringLiteral("text"));
        EXPECT_EQ(recordset.read_text(column), c.stored);
        EXPECT_EQ(recordset.read_datetime(column), c.read);
    }
}

TEST_F(DatabaseTest, TransactionRollsBackUnlessCommitted)
{
    // Changes the file two ways: a direct insert and a pending added record.
    const auto change = [&](const QString& value) {
        connection.execute(QStringLiteral("INSERT INTO 维修项目表 VALUES (?)"), {value});
        recordset.open_table(QStringLiteral("开支项目表"));
        recordset.add();
        recordset.write_text(QStringLiteral("开支项目"), value);
    };
    {
        Transaction transaction(connection);
        ASSERT_TRUE(transaction.active());
        change(QStringLiteral("dropped"));
    }
    // Leaving the block without commit drops both the insert and the pending record.
    EXPECT_EQ(rows_in_file(QStringLiteral("SELECT * FROM 维修项目表")), 0);
    EXPECT_EQ(rows_in_file(QStringLiteral("SELECT * FROM 开支项目表")), 0);
    {
        Transaction transaction(connection);
        change(QStringLiteral("kept"));
        // commit also brings the pending added record into the file, and the transaction stops
        // being active.
        EXPECT_TRUE(transaction.commit());
        EXPECT_FALSE(transaction.active());
    }
    EXPECT_EQ(rows_in_file(QStringLiteral("SELECT * FROM 维修项目表")), 1);
    EXPECT_EQ(rows_in_file(QStringLiteral("SELECT * FROM 开支项目表")), 1);
}

TEST_F(DatabaseTest, ClosedLedgerCanBeReplacedAndOpenedAgain)
{
    const QString other_path = fixtally::test::make_temp_ledger(dir, QStringLiteral("other.sjk"));
    ASSERT_FALSE(other_path.isEmpty());
    {
        // The other ledger gets one row through its own connection, which closes at the end of the
        // block.
        Connection other;
        ASSERT_TRUE(other.open(other_path, fixtally::test::test_ledger_password()));
        ASSERT_TRUE(other.execute(QStringLiteral("INSERT INTO 维修项目表 VALUES (?)"),
                                  {QStringLiteral("换屏")}));
    }
    recordset.open_table(QStringLiteral("维修项目表"));
    recordset.add();
    recordset.write_text(QStringLiteral("维修项目"), QStringLiteral("before replace"));
    // close stores the pending before-replace record into the original file, as the last read
    // below confirms.
    connection.close();

    // One file, nothing left beside it, and no handle keeps it: replace it as a restore does.
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-journal")));
    const QString kept = dir.filePath(QStringLiteral("kept.sjk"));
    // The original moves aside and the other ledger takes its path.
    ASSERT_TRUE(QFile::rename(path, kept));
    ASSERT_TRUE(QFile::copy(other_path, path));

    // Opening the same path now reads the copied file's one row.
    ASSERT_TRUE(connection.open(path, fixtally::test::test_ledger_password()));
    recordset.open_table(QStringLiteral("维修项目表"));
    ASSERT_EQ(recordset.record_count(), 1);
    EXPECT_EQ(recordset.read_text(QStringLiteral("维修项目")), QStringLiteral("换屏"));

    // open on a connection that is already open switches it to another file, where the moved
    // original still holds the record stored at close.
    ASSERT_TRUE(connection.open(kept, fixtally::test::test_ledger_password()));
    recordset.open_table(QStringLiteral("维修项目表"));
    ASSERT_EQ(recordset.record_count(), 1);
    EXPECT_EQ(recordset.read_text(QStringLiteral("维修项目")), QStringLiteral("before replace"));
}

// ---- records of one shape share one prepared statement ----

TEST_F(DatabaseTest, ManyShapesOfRecordOnOneRecordsetLandInTheirColumns)
{
    // More shapes (columns and their order) than the connection keeps at once, twice over.
    const QStringList texts = {"姓名", "员工分类", "身份证号码", "住址", "手机", "电话", "邮箱"};
    struct Shape {
        QString first;
        QString second;
        // Whether the integer column is also written, adding a third column to the shape.
        bool age;
    };
    std::vector<Shape> shapes;
    for (const bool age : {false, true})
        for (const QString& first : texts)
            for (const QString& second : texts)
                if (first != second)
                    shapes.push_back({first, second, age});
    // 7 texts give 7 × 6 = 42 ordered pairs, doubled by the age flag to 84 shapes, which is above
    // 64.
    ASSERT_GT(shapes.size(), 64u);

    recordset.open_table(QStringLiteral("员工信息表"));
    // Each shape is used twice, for 168 records, in a repeating order.
    const int records = int(shapes.size()) * 2;
    for (int i = 0; i < records; ++i) {
        const Shape& shape = shapes[std::size_t(i) % shapes.size()];
        // Each add stores the previous record, so only the last one waits for the store below.
        ASSERT_TRUE(recordset.add());
        recordset.write_text(shape.first, QStringLiteral("a%1").arg(i));
        recordset.write_text(shape.second, QStringLiteral("b%1").arg(i));
        if (shape.age)
            recordset.write_integer(QStringLiteral("年龄"), i);
    }
    ASSERT_TRUE(recordset.store()) << recordset.last_error().toStdString();

    // The test expects this order to match the order of the adds.
    recordset.open(QStringLiteral("SELECT * FROM 员工信息表 ORDER BY 序号"));
    ASSERT_EQ(recordset.record_count(), records);
    for (int i = 0; i < records; ++i, recordset.next()) {
        const Shape& shape = shapes[std::size_t(i) % shapes.size()];
        SCOPED_TRACE(QStringLiteral("record %1: %2, %3")
                         .arg(i)
                         .arg(shape.first, shape.second)
                         .toStdString());
        for (const QString& column : texts) {
            // Only the two written columns hold text; the other five are NULL and read empty.
            const QString expected = column == shape.first    ? QStringLiteral("a%1").arg(i)
                                     : column == shape.second ? QStringLiteral("b%1").arg(i)
                                                              : QString();
            EXPECT_EQ(recordset.read_text(column), expected) << column.toStdString();
        }
        EXPECT_EQ(recordset.read_integer(QStringLiteral("年龄")), shape.age ? i : 0);
    }
}

TEST_F(DatabaseTest, RefusedRecordLeavesTheNextOfTheSameShapeStorable)
{
    const auto store_repair = [&](const QString& number, const QString& item, int quantity) {
        recordset.open_table(QStringLiteral("维修记录表"));
        recordset.add();
        recordset.write_text(QStringLiteral("维修单号"), number);
        recordset.write_text(QStringLiteral("维修项目"), item);
        recordset.write_integer(QStringLiteral("数量"), quantity);
        return recordset.store();
    };
    // 40000 refuses this record, yet the next record of the same columns must still store.
    EXPECT_FALSE(store_repair(QStringLiteral("R-1"), QStringLiteral("换屏"), 40000));
    EXPECT_FALSE(recordset.last_error().isEmpty());
    EXPECT_TRUE(store_repair(QStringLiteral("R-2"), QStringLiteral("换屏"), 2))
        << recordset.last_error().toStdString();
    // A successful store clears last_error.
    EXPECT_TRUE(recordset.last_error().isEmpty());
    // A 256-character item is refused, and again a good record follows it.
    EXPECT_FALSE(store_repair(QStringLiteral("R-3"), QString(256, u'x'), 1));
    EXPECT_TRUE(store_repair(QStringLiteral("R-4"), QStringLiteral("刷机"), 3));

    recordset.open(QStringLiteral("SELECT * FROM 维修记录表 ORDER BY 维修单号"));
    // Only R-2 and R-4 reached the table.
    ASSERT_EQ(recordset.record_count(), 2);
    EXPECT_EQ(recordset.read_text(QStringLiteral("维修单号")), QStringLiteral("R-2"));
    EXPECT_EQ(recordset.read_integer(QStringLiteral("数量")), 2);
    recordset.next();
    EXPECT_EQ(recordset.read_text(QStringLiteral("维修项目")), QStringLiteral("刷机"));
    EXPECT_EQ(recordset.read_integer(QStringLiteral("数量")), 3);
}

TEST_F(DatabaseTest, RecordsOfOneShapeGoToTheLedgerOpenAtTheirStore)
{
    const QString other_path = fixtally::test::make_temp_ledger(dir, QStringLiteral("other.sjk"));
    ASSERT_FALSE(other_path.isEmpty());
    const auto store_item = [&](const QString& item) {
        recordset.open_table(QStringLiteral("维修项目表"));
        // add fails without an open connection, which is reported as a failed store.
        if (!recordset.add())
            return false;
        recordset.write_text(QStringLiteral("维修项目"), item);
        return recordset.store();
    };
    ASSERT_TRUE(store_item(QStringLiteral("first")));
    ASSERT_TRUE(store_item(QStringLiteral("table opened again")));
    connection.close();
    // With the connection closed, the add fails and nothing is stored.
    EXPECT_FALSE(store_item(QStringLiteral("closed")));
    ASSERT_TRUE(connection.open(other_path, fixtally::test::test_ledger_password()));
    // The same shape is now stored in the other ledger.
    ASSERT_TRUE(store_item(QStringLiteral("other ledger")));
    ASSERT_TRUE(connection.open(path, fixtally::test::test_ledger_password()));
    ASSERT_TRUE(store_item(QStringLiteral("opened again")));
    connection.close();

    const auto items_in = [&](const QString& file) {
        EXPECT_TRUE(connection.open(file, fixtally::test::test_ledger_password()));
        QStringList items;
        recordset.open(QStringLiteral("SELECT * FROM 维修项目表 ORDER BY rowid"));
        for (recordset.first(); !recordset.end_of_data(); recordset.next())
            items << recordset.read_text(QStringLiteral("维修项目"));
        return items;
    };
    // Each ledger holds only the records stored while it was open.
    EXPECT_EQ(items_in(path), (QStringList{"first", "table opened again", "opened again"}));
    EXPECT_EQ(items_in(other_path), QStringList{"other ledger"});
}

TEST_F(DatabaseTest, RecordsOfOneShapeFollowTheTableWhenItIsMadeAgain)
{
    const auto store_pair = [&](const QString& first, const QString& second) {
        recordset.open_table(QStringLiteral("临时表"));
        recordset.add();
        recordset.write_text(QStringLiteral("甲"), first);
        recordset.write_text(QStringLiteral("乙"), second);
        return recordset.store();
    };
    // Renders each row as column=value in result column order, showing which columns the writes
    // reached.
    const auto rows = [&] {
        QStringList texts;
        recordset.open(QStringLiteral("SELECT * FROM 临时表 ORDER BY rowid"));
        for (recordset.first(); !recordset.end_of_data(); recordset.next()) {
            QStringList row;
            for (const QString& column : recordset.column_names())
                row << column + u'=' + recordset.read_text(column);
            texts << row.join(u' ');
        }
        return texts;
    };
    ASSERT_TRUE(connection.execute(QStringLiteral("CREATE TABLE 临时表 (甲 TEXT, 乙 TEXT)")));
    ASSERT_TRUE(store_pair(QStringLiteral("1"), QStringLiteral("2")));

    // Made again with other columns, through this connection and through another one.
    ASSERT_TRUE(connection.execute(QStringLiteral("DROP TABLE 临时表")));
    ASSERT_TRUE(
        connection.execute(QStringLiteral("CREATE TABLE 临时表 (乙 TEXT, 丙 TEXT, 甲 TEXT)")));
    // The new column order is followed: values land by name and the extra column stays empty.
    ASSERT_TRUE(store_pair(QStringLiteral("3"), QStringLiteral("4")));
    EXPECT_EQ(rows(), (QStringList{"乙=4 丙= 甲=3"}));
    {
        // The table is made again through a second connection, a change this connection sees only
        // through the file.
        Connection other;
        ASSERT_TRUE(other.open(path, fixtally::test::test_ledger_password()));
        ASSERT_TRUE(other.execute(QStringLiteral("DROP TABLE 临时表")));
        ASSERT_TRUE(
            other.execute(QStringLiteral("CREATE TABLE 临时表 (甲 TEXT, 丁 TEXT, 乙 TEXT)")));
    }
    ASSERT_TRUE(store_pair(QStringLiteral("5"), QStringLiteral("6")))
        << recordset.last_error().toStdString();
    // Only the latest row is there, since dropping the table removed the earlier one.
    EXPECT_EQ(rows(), (QStringList{"甲=5 丁= 乙=6"}));

    // The table renamed away, or made again without a written column: the store is refused.
    const auto store_after = [&](const QString& change) {
        recordset.open_table(QStringLiteral("临时表"));
        EXPECT_TRUE(connection.execute(change)) << connection.last_error().toStdString();
        recordset.add();
        recordset.write_text(QStringLiteral("甲"), QStringLiteral("7"));
        recordset.write_text(QStringLiteral("乙"), QStringLiteral("8"));
        const bool stored = recordset.store();
        EXPECT_FALSE(recordset.last_error().isEmpty());
        return stored;
    };
    // The table is renamed after open_table, so the store finds no table of that name and is
    // refused.
    EXPECT_FALSE(store_after(QStringLiteral("ALTER TABLE 临时表 RENAME TO 旧临时表")));
    ASSERT_TRUE(connection.execute(QStringLiteral("CREATE TABLE 临时表 (戊 TEXT, 乙 TEXT)")));
    // A table of that name exists again but lacks one written column, so the store is refused too.
    EXPECT_FALSE(store_after(QStringLiteral("DROP TABLE 旧临时表")));
    // The recreated table is empty: neither refused record went in.
    EXPECT_TRUE(rows().isEmpty());
}

}  // namespace
