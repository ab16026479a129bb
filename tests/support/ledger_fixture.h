#pragma once
#include <QString>

class QTemporaryDir;

namespace fixtally::test {

// The key of the ledgers the tests make; not the shop's ledger password.
QString test_ledger_password();

// A new empty ledger `name` in `dir`; its path, or the empty text when it could not be made.
QString make_temp_ledger(const QTemporaryDir& dir,
                         const QString& name = QStringLiteral("ledger.sjk"));

// A ledger as earlier versions wrote it: without 维修记录表.规格型号, 维修记录表.维修成本,
// 配件入库表.单价, 配件入库表.总金额 and 配件名称表.配件进货价.
bool create_old_format_ledger(const QString& path, const QString& password);

}  // namespace fixtally::test
