/*
 * Builds the ledger and backup folder paths, checked bare names and time-stamped file names, and
 * carries out the ledger file steps. A copy is written into a working file and then renamed into
 * place. A check runs SQLite's quick check and counts the rows of each ledger table. The shared
 * ledger connection is closed, reopened and reattached here.
 */
#include "maintenance/ledger_file_steps.h"

#include "core/globals.h"
#include "core/ledger_schema.h"
#include "core/main_window_access.h"
#include "core/settings.h"
#include "platform/clock.h"
#include "platform/conversions.h"
#include "platform/database.h"
#include "platform/message_box.h"
#include "platform/work_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace fixtally {

namespace {

// Copies read 1 MiB (1 << 20 bytes) at a time.
constexpr qint64 copy_block_size = 1 << 20;
const QString ledger_suffix = QStringLiteral(".sjk");

bool write_all(QFile& in, QFile& out)
{
    // Ends with true only at the end of input with every block written whole; a read error or a
    // short write ends with false.
    for (;;) {
        const QByteArray block = in.read(copy_block_size);
        if (in.error() != QFileDevice::NoError)
            return false;
        if (block.isEmpty())
            return true;
        if (out.write(block) != block.size())
            return false;
    }
}

}  // namespace

QString ledger_folder()
{
    // program_folder is joined without a separator, so the result is a folder path only when
    // program_folder ends with one.
    return program_folder + QStringLiteral("date/");
}

QString backup_folder()
{
    return ledger_folder() + QStringLiteral("dateback/");
}

bool make_backup_folder()
{
    if (QFileInfo(backup_folder()).isDir())
        return true;
    return QDir().mkdir(backup_folder());
}

bool is_bare_file_name(const QString& name)
{
    // A leading dot also refuses the whole names "." and "..".
    if (name.isEmpty() || name.startsWith(u'.'))
        return false;
    for (const QChar c : name) {
        // A separator of either platform, a control character or DEL refuses the name, so a name
        // that passes cannot reach outside the ledger folder.
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    return true;
}

QString ledger_path(const QString& name)
{
    // The empty text stands for a refused name, and copy_ledger_file and ledger_row_counts both
    // fail on it.
    return is_bare_file_name(name) ? ledger_folder() + name : QString();
}

QString current_ledger_path()
{
    return ledger_path(current_ledger_file);
}

QString typed_ledger_name(const QString& typed)
{
    // Example: "账" gives "账.sjk", while "A.SJK" stays as typed because the suffix test ignores
    // case.
    return typed.endsWith(ledger_suffix, Qt::CaseInsensitive) ? typed : typed + ledger_suffix;
}

void remove_stale_work_files()
{
    for (const QString& folder : {ledger_folder(), backup_folder()})
        platform::remove_stale_work_files(folder);
}

QString file_name_time_text()
{
    return platform::datetime_to_text(platform::clock_now());
}

QString imported_ledger_name()
{
    return file_name_time_text() + QStringLiteral("_导入帐册.sjk");
}

QString exported_ledger_name()
{
    return file_name_time_text() + QStringLiteral("_导出帐册.sjk");
}

QString backup_file_name(const QString& ledger)
{
    return file_name_time_text() + QStringLiteral("_备份") + ledger;
}

platform::WriteOutcome copy_ledger_file(const QString& source, const QString& target,
                                        CopyTarget mode)
{
    if (source.isEmpty() || target.isEmpty())
        return platform::WriteOutcome::failed;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return platform::WriteOutcome::failed;
    const QString folder = QFileInfo(target).absolutePath();
    // An export folder is swept too: a run killed there on a file system without unnamed
    // files left its working file behind.
    platform::remove_stale_work_files(folder);
    platform::WorkFile copy(folder);
    QFile out;
    // The copy goes into an open working file in the target's folder, and its size is compared
    // with the source's before any rename; every failure returns before put_in_place, so the
    // target is not touched.
    if (!copy.is_open() ||
        !out.open(copy.handle(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle) ||
        !write_all(in, out) || !out.flush() || out.size() != in.size())
        return platform::WriteOutcome::failed;
    // new_file refuses a target that already exists; the other mode replaces it.
    return copy.put_in_place(target, mode == CopyTarget::new_file
                                         ? platform::RenameTarget::must_be_new
                                         : platform::RenameTarget::replace);
}

std::optional<std::vector<qint64>> ledger_row_counts(const QString& path, const QString& password)
{
    platform::Connection connection;
    if (path.isEmpty() || !connection.open(path, password))
        return std::nullopt;
    platform::Recordset records;
    records.attach(&connection);
    // quick_check answers a single row reading ok when it finds nothing wrong; any other answer
    // counts as no ledger.
    if (!records.open(QStringLiteral("PRAGMA quick_check")) || records.record_count() != 1 ||
        records.read_text(records.column_names().value(0)) != QStringLiteral("ok"))
        return std::nullopt;
    std::vector<qint64> counts;
    for (const QString& table : ledger_tables()) {
        // The names are the program's own table names, not outside input.
        if (!records.open(QStringLiteral("SELECT count(*) AS rows FROM \"%1\"").arg(table)))
            return std::nullopt;
        // The counts follow the order of ledger_tables(), so two files' results compare equal only
        // table by table.
        counts.push_back(records.read_integer(QStringLiteral("rows")));
    }
    return counts;
}

bool is_ledger_file(const QString& path)
{
    return ledger_row_counts(path, ledger_password()).has_value();
}

void close_ledger_connection(int wait)
{
    ledger_connection().close();
    platform::wait_ms(wait);
    remove_stale_work_files();
}

bool reopen_ledger_connection()
{
    const QString path = current_ledger_path();
    return !path.isEmpty() && ledger_connection().open(path, ledger_password());
}

bool reconnect_ledger()
{
    if (!reopen_ledger_connection())
        return false;
    // The shared recordset is attached again only after the connection has opened; on failure it
    // is left as it was.
    shared_recordset().attach(&ledger_connection());
    return true;
}

bool ask_ok(QWidget* parent, const QString& text, const QString& title, int icon)
{
    return platform::message_box(parent, text, title, platform::MB_OKCANCEL | icon) ==
           platform::IDOK;
}

}  // namespace fixtally
