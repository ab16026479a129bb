// Reads the first worksheet of an .xls file (the older binary workbook) through freexl.

#include "platform/conversions.h"
#include "platform/workbook.h"

#include <freexl.h>
#include <QFile>
#include <algorithm>

namespace platform::workbook_detail {

namespace {

using OpenError = Workbook::OpenError;

class XlsFile {
public:
    ~XlsFile()
    {
        if (handle)
            freexl_close(handle);
    }
    const void* handle = nullptr;
};

OpenError error_of(int code)
{
    if (code == FREEXL_FILE_NOT_FOUND)
        return OpenError::unreadable;
    if (code == FREEXL_INSUFFICIENT_MEMORY)
        return OpenError::too_large;
    return OpenError::malformed;
}

// The size of a sheet, which becomes the active one.
bool sheet_size(const void* handle, unsigned short sheet, unsigned int* rows,
                unsigned short* columns)
{
    return freexl_select_active_worksheet(handle, sheet) == FREEXL_OK &&
           freexl_worksheet_dimensions(handle, rows, columns) == FREEXL_OK;
}

// The size of every sheet: freexl loads all the sheets, not only the first one that is read, and
// keeps a cell for every row and column of each sheet's size in memory. So the whole file's
// cells are bounded here, before the cells are read; the child's memory limit bounds what the
// library itself allocates meanwhile.
OpenError check_size(const QByteArray& path)
{
    XlsFile info;
    if (const int code = freexl_open_info(path.constData(), &info.handle); code != FREEXL_OK)
        return error_of(code);
    // Even this first look allocates every sheet's cells; when that fails (the child's memory
    // limit), freexl answers OK without a handle.
    if (!info.handle)
        return OpenError::too_large;
    unsigned int sheets = 0;
    if (freexl_get_info(info.handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets < 1)
        return OpenError::malformed;
    qint64 cells = 0;
    for (unsigned int sheet = 0; sheet < sheets; ++sheet) {
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (sheet > 0xFFFF || !sheet_size(info.handle, (unsigned short)sheet, &rows, &columns))
            return OpenError::malformed;
        cells += qint64(rows) * qint64(columns);
        if (cells > Workbook::max_cells)
            return OpenError::too_large;
    }
    return OpenError::none;
}

QString date_text(const char* text)
{
    const QDateTime value = text_to_datetime(QString::fromUtf8(text));
    return value.isValid() ? datetime_to_text(value) : QString::fromUtf8(text);
}

}  // namespace

OpenError read_xls(const QString& path, int read_columns, const CellSink& put)
{
    const QByteArray file_name = QFile::encodeName(path);
    if (const OpenError error = check_size(file_name); error != OpenError::none)
        return error;
    XlsFile xls;
    if (const int code = freexl_open(file_name.constData(), &xls.handle); code != FREEXL_OK)
        return error_of(code);
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (!sheet_size(xls.handle, 0, &rows, &columns))
        return OpenError::malformed;
    const int last_column = std::min(int(columns), read_columns);
    for (unsigned int row = 0; row < rows; ++row) {
        for (unsigned short column = 0; int(column) < last_column; ++column) {
            FreeXL_CellValue cell;
            if (freexl_get_cell_value(xls.handle, row, column, &cell) != FREEXL_OK)
                return OpenError::malformed;
            QString text;
            switch (cell.type) {
                case FREEXL_CELL_INT:
                    text = QString::number(cell.value.int_value);
                    break;
                case FREEXL_CELL_DOUBLE:
                    text = number_to_text(cell.value.double_value);
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_TIME:
                    text = QString::fromUtf8(cell.value.text_value);
                    break;
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                    text = date_text(cell.value.text_value);
                    break;
                default:
                    break;
            }
            if (!text.isEmpty() && !put(int(row) + 1, int(column) + 1, std::move(text)))
                return OpenError::too_large;
        }
    }
    return OpenError::none;
}

}  // namespace platform::workbook_detail
