#include "maintenance/ledger_compaction.h"

#include "maintenance/ledger_file_steps.h"
#include "platform/database.h"
#include "platform/sqlcipher_file.h"

#include <QFileInfo>
#include <QTemporaryFile>
#include <cstdio>

namespace fixtally {

namespace {

const QString compacted_schema = QStringLiteral("compacted");

// Exports every table of the keyed ledger `path` into the empty file `scratch`, keyed alike.
CompactionResult export_into(const QString& path, const QString& scratch, const QString& password)
{
    platform::Connection source;
    if (!source.open(path, password))
        return compaction_format_error;
    if (!platform::attach_keyed_database(source.handle(), scratch, compacted_schema, password))
        return compaction_engine_unavailable;
    const bool exported =
        source.execute(QStringLiteral("SELECT sqlcipher_export('compacted')"));
    source.execute(QStringLiteral("DETACH DATABASE compacted"));
    return exported ? compaction_done : compaction_file_step_failed;
}

}  // namespace

CompactionResult compact_ledger_file(const QString& path, const QString& password)
{
    const std::optional<std::vector<qint64>> rows = ledger_row_counts(path, password);
    if (!rows)
        return compaction_format_error;
    const QFileInfo file(path);
    // Beside the ledger, so that the rename over it is one step on one file system.
    QTemporaryFile scratch(file.absolutePath() + QStringLiteral("/.") + file.fileName() +
                           QStringLiteral(".XXXXXX.tmp"));
    if (!scratch.open())
        return compaction_engine_unavailable;
    scratch.close();  // the database fills the empty file

    if (const CompactionResult exported = export_into(path, scratch.fileName(), password);
        exported != compaction_done)
        return exported;
    if (ledger_row_counts(scratch.fileName(), password) != rows)
        return compaction_file_step_failed;
    if (std::rename(QFile::encodeName(scratch.fileName()).constData(),
                    QFile::encodeName(path).constData()) != 0)
        return compaction_file_step_failed;
    scratch.setAutoRemove(false);
    return compaction_done;
}

}  // namespace fixtally
