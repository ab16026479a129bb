/*
 * Makes ledgers for tests: an empty one in a temporary folder under a fixed test key, and one in
 * the older layout, built from the current schema with the later columns removed.
 */
#include "support/ledger_fixture.h"

#include "core/ledger_schema.h"

#include <QTemporaryDir>
#include <algorithm>

namespace fixtally::test {

QString test_ledger_password()
{
    return QStringLiteral("test-ledger-key");
}

QString make_temp_ledger(const QTemporaryDir& dir, const QString& name)
{
    const QString path = dir.filePath(name);
    // Returns the empty string when creation did not take effect, so callers can test isEmpty().
    return platform::took_effect(create_empty_ledger(path, test_ledger_password())) ? path : QString();
}

bool create_old_format_ledger(const QString& path, const QString& password)
{
    const std::vector<std::pair<QString, QString>> added_later = {
        {QStringLiteral("维修记录表"), QStringLiteral("规格型号")},
        {QStringLiteral("维修记录表"), QStringLiteral("维修成本")},
        {QStringLiteral("配件入库表"), QStringLiteral("单价")},
        {QStringLiteral("配件入库表"), QStringLiteral("总金额")},
        {QStringLiteral("配件名称表"), QStringLiteral("配件进货价")},
    };
    std::vector<LedgerTable> tables = ledger_schema();
    for (LedgerTable& table : tables) {
        // A column is dropped only when its (table, column) pair is listed. For example, 单价 goes
        // from 配件入库表 only, and every other table keeps all its columns.
        std::erase_if(table.columns, [&](const LedgerColumn& column) {
            return std::ranges::find(added_later, std::pair(table.name, column.name)) !=
                   added_later.end();
        });
    }
    return platform::took_effect(create_ledger_file(path, password, tables));
}

}  // namespace fixtally::test
