/*
 * Binds each libxlsxwriter function that the workbook writers use to the library's exported symbol
 * of the same name. It then has load_functions load the library named xlsxwriter_library_name with
 * that binding.
 */
#include "platform/xlsxwriter_library.h"

#include "platform/shared_library.h"
#include "platform/workbook_writer.h"

namespace platform {

namespace {

bool fill_xlsxwriter_library(const SharedLibrary& library, XlsxWriterLibrary& xlsx)
{
    // The && chain stops at the first name that fails to resolve, so a false result means that
    // pointer and those after it may still be null.
    return library.resolve("workbook_new_opt", xlsx.workbook_new_opt) &&
           library.resolve("workbook_add_worksheet", xlsx.workbook_add_worksheet) &&
           library.resolve("workbook_add_format", xlsx.workbook_add_format) &&
           library.resolve("format_set_num_format", xlsx.format_set_num_format) &&
           library.resolve("worksheet_set_column", xlsx.worksheet_set_column) &&
           library.resolve("worksheet_write_string", xlsx.worksheet_write_string) &&
           library.resolve("workbook_close", xlsx.workbook_close) &&
           library.resolve("lxw_workbook_free", xlsx.lxw_workbook_free);
}

}  // namespace

const XlsxWriterLibrary* xlsxwriter_library()
{
    return load_functions<XlsxWriterLibrary>(xlsxwriter_library_name, fill_xlsxwriter_library);
}

}  // namespace platform
