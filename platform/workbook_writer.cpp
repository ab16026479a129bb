#include "platform/workbook_writer.h"

#include "platform/private_file.h"
#include "platform/shared_library.h"
#include "platform/work_file.h"
#include "platform/xlsxwriter_library.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace platform {

QString workbook_writer_library_failure()
{
    if (xlsxwriter_library())
        return QString();
    return QString::fromStdString(shared_library_failure(xlsxwriter_library_name));
}

WorkbookWriter::WorkbookWriter() = default;

WorkbookWriter::~WorkbookWriter()
{
    abandon();
}

bool WorkbookWriter::open(const QString& path)
{
    abandon();
    path_ = path;
    rows_written_ = 0;
    failed_ = false;
    const QString folder = QFileInfo(path).absolutePath();
    // What an export killed in this folder left goes with this one.
    remove_stale_work_files(folder);
    scratch_ = std::make_unique<WorkFile>(folder);
    const QString scratch_path = scratch_->named_path();
    if (scratch_path.isEmpty()) {
        scratch_.reset();
        return false;
    }
    // Rows go to the library's temporary file as they come instead of being held until the
    // close: the memory stays that of one row whatever the sheet's length.
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    xlsx_ = xlsxwriter_library();
    book_ = xlsx_ ? xlsx_->workbook_new_opt(QFile::encodeName(scratch_path).constData(), &options)
                  : nullptr;
    sheet_ = book_ ? xlsx_->workbook_add_worksheet(book_, nullptr) : nullptr;
    text_format_ = sheet_ ? xlsx_->workbook_add_format(book_) : nullptr;
    if (!text_format_) {
        abandon();
        return false;
    }
    xlsx_->format_set_num_format(text_format_, "@");
    return true;
}

void WorkbookWriter::set_column_width(int column, double characters)
{
    if (!sheet_ || failed_)
        return;
    if (column < 1 || column > LXW_COL_MAX ||
        xlsx_->worksheet_set_column(sheet_, lxw_col_t(column - 1), lxw_col_t(column - 1),
                                    characters, nullptr) != LXW_NO_ERROR)
        failed_ = true;
}

const char* WorkbookWriter::utf8(const QString& text)
{
    buffer_.resize(std::size_t(encoder_.requiredSpace(text.size())) + 1);
    char* end = encoder_.appendToBuffer(buffer_.data(), text);
    *end = '\0';
    return buffer_.data();
}

bool WorkbookWriter::write_row(const QStringList& texts)
{
    if (!sheet_ || failed_)
        return false;
    if (rows_written_ >= int(LXW_ROW_MAX) || texts.size() > LXW_COL_MAX) {
        failed_ = true;
        return false;
    }
    const lxw_row_t row = lxw_row_t(rows_written_);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        // An empty text with the format is an empty text cell (the library writes a blank).
        if (xlsx_->worksheet_write_string(sheet_, row, lxw_col_t(i), utf8(texts[i]),
                                          text_format_) != LXW_NO_ERROR) {
            failed_ = true;
            return false;
        }
    }
    ++rows_written_;
    return true;
}

WriteOutcome WorkbookWriter::finish()
{
    if (!book_)
        return WriteOutcome::failed;
    // A row that did not reach the library's temporary file (a full disk) leaves the file's
    // error flag set; the close would copy what is there and call it complete.
    if (failed_ || (sheet_->optimize_tmpfile && std::ferror(sheet_->optimize_tmpfile))) {
        abandon();
        return WriteOutcome::failed;
    }
    const lxw_error closed = xlsx_->workbook_close(book_);
    book_ = nullptr;
    sheet_ = nullptr;
    text_format_ = nullptr;
    const WriteOutcome outcome =
        closed == LXW_NO_ERROR && give_new_file_mode(scratch_->named_path())
            ? scratch_->put_in_place(path_, RenameTarget::replace)
            : WriteOutcome::failed;
    scratch_.reset();  // removes a working file that was not put in place
    return outcome;
}

void WorkbookWriter::abandon()
{
    // Freeing a workbook that was never closed leaves its sheet's temporary file open.
    if (sheet_ && sheet_->optimize_tmpfile) {
        std::fclose(sheet_->optimize_tmpfile);
        sheet_->optimize_tmpfile = nullptr;
    }
    if (book_)
        xlsx_->lxw_workbook_free(book_);
    book_ = nullptr;
    sheet_ = nullptr;
    text_format_ = nullptr;
    scratch_.reset();
}

}  // namespace platform
