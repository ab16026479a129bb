// The child's side of workbook reading (tools/workbook_reader): the parsers of .xls and .xlsx
// and the stream of cells to the program. Kept apart from workbook_child.cpp, the program's side,
// so that the program itself never links the parsers' libraries.

#include "platform/workbook.h"

#include <fcntl.h>
#include <unistd.h>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace platform {
namespace workbook_detail {

namespace {

using OpenError = Workbook::OpenError;

const QByteArray zip_signature("PK\x03\x04", 4);
const QByteArray compound_file_signature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
// The child writes its stream in pieces of about this size.
constexpr std::size_t flush_size = std::size_t(1) << 18;

}  // namespace

Workbook::OpenError read_workbook_file(const QString& path, int columns, const CellSink& put)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Workbook::OpenError::unreadable;
    const QByteArray head = file.read(compound_file_signature.size());
    file.close();
    if (head.startsWith(zip_signature))
        return read_xlsx(path, put);
    if (head == compound_file_signature)
        return read_xls(path, columns, put);
    return Workbook::OpenError::malformed;
}

namespace {

// Under the memory limit the program sets, an allocation that fails throws here: the file needs
// more memory than a read may take.
Workbook::OpenError read_within_memory(const QString& path, int columns, const CellSink& put)
{
    try {
        return read_workbook_file(path, columns, put);
    } catch (const std::bad_alloc&) {
        return Workbook::OpenError::too_large;
    }
}

}  // namespace

int run_workbook_reader(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const QString path = QFile::decodeName(argv[1]);
    const int columns = std::clamp(std::atoi(argv[2]), 1, Workbook::max_columns);
    // A larger pipe lets the child run ahead of the program's reads in fewer, larger pieces.
    fcntl(STDOUT_FILENO, F_SETPIPE_SZ, 1 << 20);
    std::string out;
    out.reserve(flush_size + cell_frame_head + 2 * Workbook::max_cell_characters);
    append_header(out);
    const auto flush = [&out] {
        const bool written = std::fwrite(out.data(), 1, out.size(), stdout) == out.size();
        out.clear();
        return written;
    };
    qint64 cells = 0;
    bool write_failed = false;
    // The stream's buffer is reserved above, so that its frames and the end frame still fit once
    // memory has run out.
    const OpenError error =
        read_within_memory(path, columns, [&](int row, int column, QString text) {
            if (row < 1 || row > Workbook::max_rows || column < 1 ||
                column > Workbook::max_columns || ++cells > Workbook::max_cells)
                return false;  // beyond what a sheet holds
            if (column > columns)
                return true;  // never read: not worth the pipe
            const bool cut = text.size() > Workbook::max_cell_characters;
            if (cut)
                text.truncate(Workbook::max_cell_characters);
            append_cell(out, row, column, text, cut);
            if (out.size() >= flush_size && !flush()) {
                write_failed = true;
                return false;
            }
            return true;
        });
    if (write_failed)
        return 1;
    append_end(out, error);
    return flush() && std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace workbook_detail
}  // namespace platform
