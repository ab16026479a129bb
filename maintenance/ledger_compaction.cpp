#include "maintenance/ledger_compaction.h"

#include "maintenance/ledger_file_steps.h"
#include "platform/database.h"
#include "platform/sqlcipher_file.h"
#include "platform/work_file.h"

#include <sqlite3.h>
#include <QFileInfo>
#include <cerrno>

namespace fixtally {

namespace {

const QString compacted_schema = QStringLiteral("compacted");

// True when the database's last failure was a file that could not grow: a full disk, a full
// quota or a file size limit.
bool ran_out_of_space(sqlite3* db)
{
    const int errno_seen = sqlite3_system_errno(db);
    return (sqlite3_errcode(db) & 0xff) == SQLITE_FULL || errno_seen == ENOSPC ||
           errno_seen == EDQUOT || errno_seen == EFBIG;
}

// Exports every table of the keyed ledger `path` into the empty file `scratch`, keyed alike.
CompactionResult export_into(const QString& path, const QString& scratch, const QString& password)
{
    platform::Connection source;
    if (!source.open(path, password))
        return compaction_format_error;
    if (!platform::attach_keyed_database(source.handle(), scratch, compacted_schema, password))
        return compaction_engine_unavailable;
    const bool exported = source.execute(QStringLiteral("SELECT sqlcipher_export('compacted')"));
    const bool no_space = !exported && ran_out_of_space(source.handle());
    source.execute(QStringLiteral("DETACH DATABASE compacted"));
    if (exported)
        return compaction_done;
    return no_space ? compaction_out_of_space : compaction_file_step_failed;
}

}  // namespace

CompactionResult compact_ledger_file(const QString& path, const QString& password)
{
    const std::optional<std::vector<qint64>> rows = ledger_row_counts(path, password);
    if (!rows)
        return compaction_format_error;
    // Beside the ledger, so that the rename over it is one step on one file system. The
    // database opens its files by path: the working file is named.
    platform::WorkFile scratch(QFileInfo(path).absolutePath());
    const QString scratch_path = scratch.named_path();
    if (scratch_path.isEmpty())
        return compaction_engine_unavailable;
    if (const CompactionResult exported = export_into(path, scratch_path, password);
        exported != compaction_done)
        return exported;
    if (ledger_row_counts(scratch_path, password) != *rows)
        return compaction_file_step_failed;
    switch (scratch.put_in_place(path, platform::RenameTarget::replace)) {
        case platform::WriteOutcome::failed:
            return compaction_file_step_failed;
        case platform::WriteOutcome::unconfirmed:
            return compaction_done_unconfirmed;
        case platform::WriteOutcome::done:
            break;
    }
    return compaction_done;
}

}  // namespace fixtally
