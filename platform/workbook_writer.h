#pragma once
#include "platform/private_file.h"

#include <QString>
#include <QStringConverter>
#include <QStringList>
#include <memory>
#include <string>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace platform {

struct XlsxWriterLibrary;
class WorkFile;

// The library that writes the workbooks, loaded with the first one written.
inline constexpr const char* xlsxwriter_library_name = "libxlsxwriter.so.4";
// Why no workbook can be written: the loader's reason when that library cannot be loaded (or
// lacks a function), else empty.
QString workbook_writer_library_failure();

// Writes a workbook of one worksheet as an .xlsx file row by row, holding only the current row
// in memory, for sheets too large to build first (Workbook keeps every cell). Every cell is a
// text cell (number format "@") written as a string, so a text that looks like a number, a
// date or a formula ("=1+1") stays that text.
//
// The file is written as a working file beside the target (platform/work_file.h: the library
// opens it by its working name) and renamed over it by finish(), so a failed or abandoned write
// leaves an earlier file at the path as it was, and a killed one leaves only a working file
// that the next write in that folder removes. A writer is used
// by one thread at a time and touches no widget: finish() may run on a worker thread.
class WorkbookWriter {
public:
    WorkbookWriter();
    // Without a successful finish() the scratch file is removed and the target left alone.
    ~WorkbookWriter();
    WorkbookWriter(const WorkbookWriter&) = delete;
    WorkbookWriter& operator=(const WorkbookWriter&) = delete;

    // Starts the workbook that finish() puts at `path`; false when the scratch file cannot be
    // made in the target's folder.
    bool open(const QString& path);
    // Width of `column` (from 1) in characters; set before the first row.
    void set_column_width(int column, double characters);
    // Writes the next row: row 1 at the first call, then 2, 3 ...; text i goes to column i + 1.
    // An empty text is an empty text cell. False once a write failed (the writer is then
    // failed and finish() will refuse).
    bool write_row(const QStringList& texts);
    // Completes the file and renames it to the path, with the mode of a normal new file (it is
    // made to be passed on). Failed when anything failed on the way: the scratch file is then
    // removed and an earlier file at the path is left as it was.
    WriteOutcome finish();

private:
    void abandon();
    const char* utf8(const QString& text);

    QString path_;
    std::unique_ptr<WorkFile> scratch_;
    const XlsxWriterLibrary* xlsx_ = nullptr;  // set once a write has begun
    lxw_workbook* book_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    lxw_format* text_format_ = nullptr;
    int rows_written_ = 0;
    bool failed_ = false;
    QStringEncoder encoder_{QStringConverter::Utf8, QStringConverter::Flag::Stateless};
    std::string buffer_;  // the current cell's UTF-8, reused from cell to cell
};

}  // namespace platform
