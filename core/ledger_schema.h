#pragma once
#include "platform/private_file.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace fixtally {

// The column types of a ledger, as the shop's books have always had them.
enum class LedgerType {
    Text,        // at most `size` characters
    Integer,     // 16-bit signed
    Currency,    // a double within the old fixed-point range
    YesNo,       // 0 or 1
    DateTime,    // ISO text: "2012-04-05", with " 09:30:00" only when a time is set
    AutoNumber,  // the record key, numbered by the database
};

struct LedgerColumn {
    QString name;
    LedgerType type = LedgerType::Text;
    int size = 0;      // Text only
    bool key = false;  // Text only: the table's primary key (AutoNumber is always the key)
};

struct LedgerTable {
    QString name;
    std::vector<LedgerColumn> columns;
};

// The twelve tables of a ledger, in table order, with their columns in column order.
const std::vector<LedgerTable>& ledger_schema();
QStringList ledger_tables();

// The column as it stands in CREATE TABLE or ALTER TABLE ... ADD COLUMN: type, default and the
// checks by which the database refuses a value that does not fit.
QString column_definition(const LedgerColumn& column);

// Writes a new ledger file keyed with `password` holding `tables` without rows. Refuses
// (failed) when `path` already exists; the file is made under a temporary name and renamed,
// so a half-made file never appears under `path`.
platform::WriteOutcome create_ledger_file(const QString& path, const QString& password,
                                          const std::vector<LedgerTable>& tables);

// A new empty ledger: the new-ledger operation and the program folder preparation use it.
platform::WriteOutcome create_empty_ledger(const QString& path, const QString& password);

}  // namespace fixtally
