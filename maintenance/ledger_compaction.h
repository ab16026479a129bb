#pragma once
#include <QString>

namespace fixtally {

// What a compaction ended with; the compaction window shows one text for each.
enum CompactionResult : int {
    compaction_done = 0,
    compaction_engine_unavailable = 1,  // no working file for the compacted copy could be set up
    compaction_format_error = 2,        // the file is no ledger, or not one with this password
    compaction_file_step_failed = 3,    // writing, checking or putting the compacted copy failed
    compaction_out_of_space = 4,        // the disk had no room for the compacted copy
    compaction_done_unconfirmed = 5,    // replaced, but the disk did not confirm the rename
};

// Rebuilds the ledger file at `path` (keyed with `password`) without its free pages. The
// compacted copy is written beside it, checked (it opens, passes the quick check and holds as
// many rows in every table) and only then renamed over `path`: on every failure `path` is left
// exactly as it was and the working file and its journal are removed.
CompactionResult compact_ledger_file(const QString& path, const QString& password);

}  // namespace fixtally
