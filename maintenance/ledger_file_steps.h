#pragma once
#include <QString>
#include <optional>
#include <vector>
#include "core/notice.h"
#include "platform/private_file.h"

class QWidget;

namespace fixtally {

// The steps that the ledger file windows share: where ledgers and backups lie, how a file name
// is made and checked, how a ledger file is copied without ever leaving a half-written ledger,
// and how the main window's ledger connection is let go of and taken up again.

QString ledger_folder();  // program_folder + "date/"
QString backup_folder();  // program_folder + "date/dateback/"
// Creates the backup folder when it is not a folder yet; false when it still is none.
bool make_backup_folder();

// A name that stays inside its folder and shows in a listing: not empty, no "/", "\" or
// control characters, no leading dot (so neither "." nor ".."). Inner dots are fine:
// "2010..sjk" is a ledger name.
bool is_bare_file_name(const QString& name);
// The ledger folder + `name`; the empty text when `name` is no bare file name.
QString ledger_path(const QString& name);
// The path of the open ledger (`current_ledger_file`), checked as ledger_path() checks it.
QString current_ledger_path();

// The ledger file name for a name typed by the user: ".sjk" appended unless it already ends so.
QString typed_ledger_name(const QString& typed);

// Removes what our own file steps left in the ledger and backup folders when they were cut
// off (a compaction or a new ledger that died, a copy on a file system without unnamed files):
// run as a file operation starts. Only working files of our own name form that no run still
// writes are touched (platform/work_file.h).
void remove_stale_work_files();

// The moment as file names carry it: 2012年4月5日9时0分7秒, 2012年4月5日 at midnight.
QString file_name_time_text();
QString imported_ledger_name();                   // time text + "_导入帐册.sjk"
QString exported_ledger_name();                   // time text + "_导出帐册.sjk"
QString backup_file_name(const QString& ledger);  // time text + "_备份" + ledger

// Copies `source` to `target` through a working file beside `target`, unnamed where the file
// system allows: every block written is checked, the copy is flushed to disk and only then
// named, so `target` is either untouched or the complete copy, and a killed copy leaves nothing.
// A new_file target is never put over an existing file. A done copy is durable once it returns;
// an unconfirmed one stands under `target` but the disk did not confirm it.
enum class CopyTarget { new_file, replace };
platform::WriteOutcome copy_ledger_file(const QString& source, const QString& target,
                                        CopyTarget mode);

// The row count of each of the twelve ledger tables (in table order) of the file at `path`;
// nothing when the file does not open with `password`, fails the database's quick check or
// lacks one of the tables.
std::optional<std::vector<qint64>> ledger_row_counts(const QString& path, const QString& password);
// True when `path` is such a ledger under the ledger password.
bool is_ledger_file(const QString& path);

// Closes the ledger connection (storing what the shared recordset held) and waits `wait` ms
// so that nothing holds the file any more.
void close_ledger_connection(int wait);
// Opens the ledger connection on the open ledger again; false when it does not open.
bool reopen_ledger_connection();
// Opens it again and attaches the shared recordset to it; false when it does not open.
bool reconnect_ledger();

// A question with OK and Cancel that is true only for OK (notices: core/notice.h).
bool ask_ok(QWidget* parent, const QString& text, const QString& title, int icon);

}  // namespace fixtally
