// Reads the first worksheet of an .xls file (the older binary workbook) through freexl.

#include "platform/conversions.h"
#include "platform/workbook.h"

#include <QFile>
#include <freexl.h>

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

// The size of the first sheet, which becomes the active one.
bool first_sheet_size(const void* handle, unsigned int* rows, unsigned short* columns)
{
    return freexl_select_active_worksheet(handle, 0) == FREEXL_OK &&
           freexl_worksheet_dimensions(handle, rows, columns) == FREEXL_OK;
}

// The sheet's size, read from the file's metadata before its cells are loaded: freexl keeps
// a cell for every row and column of that size in memory.
OpenError check_size(const QByteArray& path)
{
    XlsFile info;
    if (const int code = freexl_open_info(path.constData(), &info.handle); code != FREEXL_OK)
        return error_of(code);
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (!first_sheet_size(info.handle, &rows, &columns))
        return OpenError::malformed;
    return qint64(rows) * qint64(columns) > Workbook::max_cells ? OpenError::too_large
                                                                 : OpenError::none;
}

QString date_text(const char* text)
{
    const QDateTime value = text_to_datetime(QString::fromUtf8(text));
    return value.isValid() ? datetime_to_text(value) : QString::fromUtf8(text);
}

}  // namespace

OpenError read_xls(const QString& path, const CellSink& put)
{
    const QByteArray file_name = QFile::encodeName(path);
    if (const OpenError error = check_size(file_name); error != OpenError::none)
        return error;
    XlsFile xls;
    if (const int code = freexl_open(file_name.constData(), &xls.handle); code != FREEXL_OK)
        return error_of(code);
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (!first_sheet_size(xls.handle, &rows, &columns))
        return OpenError::malformed;
    for (unsigned int row = 0; row < rows; ++row) {
        for (unsigned short column = 0; column < columns; ++column) {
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
