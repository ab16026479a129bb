/*
 * Describes the twelve ledger tables in code and turns them into SQLite statements. The column
 * helpers build LedgerColumn values, column_definition renders one column with its type and CHECK
 * constraints, and create_table_statement joins them. create_ledger_file runs every CREATE TABLE
 * inside one transaction on the database that platform::create_keyed_file hands to its callback.
 */
#include "core/ledger_schema.h"

#include "platform/sqlcipher_file.h"

#include <sqlite3.h>

namespace fixtally {

namespace {

// Text columns default to 255 characters; a few pass a smaller size, such as 200 for 操作员.
LedgerColumn text(const QString& name, int size = 255)
{
    return {name, LedgerType::Text, size, false};
}
LedgerColumn text_key(const QString& name)
{
    return {name, LedgerType::Text, 255, true};
}
LedgerColumn integer(const QString& name)
{
    return {name, LedgerType::Integer, 0, false};
}
LedgerColumn currency(const QString& name)
{
    return {name, LedgerType::Currency, 0, false};
}
LedgerColumn yesno(const QString& name)
{
    return {name, LedgerType::YesNo, 0, false};
}
LedgerColumn datetime(const QString& name)
{
    return {name, LedgerType::DateTime, 0, false};
}
LedgerColumn autonumber(const QString& name)
{
    return {name, LedgerType::AutoNumber, 0, false};
}

// Wraps an identifier in double quotes and doubles any quote inside, so a"b becomes "a""b" and a
// name may hold any character.
QString quoted(const QString& identifier)
{
    QString name = identifier;
    return u'"' + name.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString create_table_statement(const LedgerTable& table)
{
    // Columns appear in the order of table.columns, so the database's column order follows the
    // schema.
    QStringList columns;
    for (const LedgerColumn& column : table.columns) columns.append(column_definition(column));
    return QStringLiteral("CREATE TABLE ") + quoted(table.name) + QStringLiteral(" (") +
           columns.join(QStringLiteral(", ")) + u')';
}

// No callback and no error text are asked for; only success or failure comes back.
bool run(sqlite3* db, const QString& statement)
{
    return sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace

const std::vector<LedgerTable>& ledger_schema()
{
    // Built once on first use and shared by every caller for the rest of the run.
    static const std::vector<LedgerTable> tables = {
        {QStringLiteral("维修记录表"),
         {text(QStringLiteral("维修单号")), datetime(QStringLiteral("维修日期")),
          text(QStringLiteral("维修项目")), text(QStringLiteral("规格型号")),
          integer(QStringLiteral("数量")), currency(QStringLiteral("报价")),
          currency(QStringLiteral("维修成本")), currency(QStringLiteral("实收金额")),
          yesno(QStringLiteral("登记")), text(QStringLiteral("联系人")),
          text(QStringLiteral("联系电话")), text(QStringLiteral("备注")),
          text(QStringLiteral("录入员"))}},
        {QStringLiteral("日常开支表"),
         {autonumber(QStringLiteral("序号")), datetime(QStringLiteral("开支日期")),
          text(QStringLiteral("开支项目")), currency(QStringLiteral("开支金额")),
          text(QStringLiteral("备注")), text(QStringLiteral("操作员"), 200)}},
        {QStringLiteral("配件名称表"),
         {text_key(QStringLiteral("配件名称")), integer(QStringLiteral("配件库存数量")),
          currency(QStringLiteral("配件进货价"))}},
        {QStringLiteral("配件入库表"),
         {autonumber(QStringLiteral("序号")), datetime(QStringLiteral("入库日期")),
          text(QStringLiteral("配件名称")), integer(QStringLiteral("入库数量")),
          currency(QStringLiteral("单价")), currency(QStringLiteral("总金额")),
          text(QStringLiteral("录入员"), 200), text(QStringLiteral("备注"))}},
        {QStringLiteral("配件领取表"),
         {autonumber(QStringLiteral("序号")), datetime(QStringLiteral("领取日期")),
          text(QStringLiteral("领取员工")), text(QStringLiteral("配件名称")),
          integer(QStringLiteral("领取数量")), text(QStringLiteral("录入员"), 200),
          text(QStringLiteral("备注"))}},
        {QStringLiteral("通讯记录表"),
         {autonumber(QStringLiteral("序号")), datetime(QStringLiteral("录入时间")),
          text(QStringLiteral("姓名")), text(QStringLiteral("通讯类别")),
          yesno(QStringLiteral("性别")), text(QStringLiteral("联系电话")),
          text(QStringLiteral("住址")), text(QStringLiteral("录入员"), 200)}},
        {QStringLiteral("员工信息表"),
         {autonumber(QStringLiteral("序号")), datetime(QStringLiteral("入职时间")),
          text(QStringLiteral("姓名")), text(QStringLiteral("员工分类")),
          yesno(QStringLiteral("性别")), integer(QStringLiteral("年龄")),
          text(QStringLiteral("身份证号码")), text(QStringLiteral("住址")),
          text(QStringLiteral("学历"), 200), text(QStringLiteral("手机")),
          text(QStringLiteral("电话")), text(QStringLiteral("QQ"), 150),
          text(QStringLiteral("邮箱")), text(QStringLiteral("录入员"), 200)}},
        {QStringLiteral("盈利情况表"),
         {text(QStringLiteral("统计年月")), currency(QStringLiteral("开支金额")),
          currency(QStringLiteral("维修金额")), currency(QStringLiteral("配件进货金额")),
          currency(QStringLiteral("店铺利润估值"))}},
        {QStringLiteral("维修项目表"), {text(QStringLiteral("维修项目"))}},
        {QStringLiteral("开支项目表"), {text(QStringLiteral("开支项目"))}},
        {QStringLiteral("通讯类别表"), {text(QStringLiteral("通讯类别"))}},
        {QStringLiteral("员工分类表"), {text(QStringLiteral("员工分类"))}},
    };
    return tables;
}

QStringList ledger_tables()
{
    QStringList names;
    // Names in table order, as ledger_schema lists them.
    for (const LedgerTable& table : ledger_schema()) names.append(table.name);
    return names;
}

QString column_definition(const LedgerColumn& column)
{
    const QString name = quoted(column.name);
    switch (column.type) {
        // Example: text("备注") becomes "备注" TEXT CHECK (length("备注") <= 255). SQLite treats a CHECK
        // that yields Null as passed, so Null fits every non-key column.
        case LedgerType::Text:
            // A key holds no Null, as the old database refused one in its primary key.
            return name +
                   (column.key ? QStringLiteral(" TEXT NOT NULL PRIMARY KEY")
                               : QStringLiteral(" TEXT")) +
                   QStringLiteral(" CHECK (length(%1) <= %2)").arg(name).arg(column.size);
        case LedgerType::Integer:
            // 16-bit signed bounds; a row written without this column gets 0 through DEFAULT.
            return name + QStringLiteral(" INTEGER DEFAULT 0 CHECK (%1 BETWEEN -32768 AND 32767)")
                              .arg(name);
        case LedgerType::Currency:
            // REAL holds the amount as a double, and the bounds are those given for Currency in
            // the header.
            return name + QStringLiteral(
                              " REAL DEFAULT 0 CHECK (%1 BETWEEN -922337203685477.5808"
                              " AND 922337203685477.5807)")
                              .arg(name);
        case LedgerType::YesNo:
            // Yes/no is stored as the integer 0 or 1; any other value is refused.
            return name + QStringLiteral(" INTEGER DEFAULT 0 CHECK (%1 IN (0, 1))").arg(name);
        case LedgerType::DateTime:
            // Text affinity keeps the ISO text exactly as written.
            return name + QStringLiteral(" TEXT");
        case LedgerType::AutoNumber:
            // AUTOINCREMENT keeps SQLite from handing out a key again once it was used, even after
            // the row with the highest key is deleted.
            return name + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
    }
    // Reached only for a value outside the enum's six cases, and it gives an empty definition.
    return {};
}

platform::WriteOutcome create_ledger_file(const QString& path, const QString& password,
                                          const std::vector<LedgerTable>& tables)
{
    return platform::create_keyed_file(path, password, [&tables](sqlite3* db) {
        // One transaction for all tables: the && chain skips every statement after the first
        // failure, COMMIT included, and the lambda then returns false.
        bool ok = run(db, QStringLiteral("BEGIN"));
        for (const LedgerTable& table : tables) ok = ok && run(db, create_table_statement(table));
        return ok && run(db, QStringLiteral("COMMIT"));
    });
}

// Uses the full ledger_schema, so the new file has every table in table order.
platform::WriteOutcome create_empty_ledger(const QString& path, const QString& password)
{
    return create_ledger_file(path, password, ledger_schema());
}

}  // namespace fixtally
