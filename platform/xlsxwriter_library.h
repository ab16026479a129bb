#pragma once
#include <xlsxwriter.h>

namespace platform {

// libxlsxwriter, loaded with the first workbook written (shared_library.h): the functions the
// workbook writers call, under their own names.
struct XlsxWriterLibrary {
    lxw_workbook* (*workbook_new_opt)(const char* filename, lxw_workbook_options* options) =
        nullptr;
    lxw_worksheet* (*workbook_add_worksheet)(lxw_workbook* workbook, const char* name) = nullptr;
    lxw_format* (*workbook_add_format)(lxw_workbook* workbook) = nullptr;
    void (*format_set_num_format)(lxw_format* format, const char* num_format) = nullptr;
    lxw_error (*worksheet_set_column)(lxw_worksheet* worksheet, lxw_col_t first, lxw_col_t last,
                                      double width, lxw_format* format) = nullptr;
    lxw_error (*worksheet_write_string)(lxw_worksheet* worksheet, lxw_row_t row, lxw_col_t col,
                                        const char* text, lxw_format* format) = nullptr;
    lxw_error (*workbook_close)(lxw_workbook* workbook) = nullptr;
    void (*lxw_workbook_free)(lxw_workbook* workbook) = nullptr;
};

// Null when the library cannot be loaded: then no workbook can be written.
const XlsxWriterLibrary* xlsxwriter_library();

}  // namespace platform
