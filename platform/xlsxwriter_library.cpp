#include "platform/xlsxwriter_library.h"

#include "platform/shared_library.h"

namespace platform {

const XlsxWriterLibrary* xlsxwriter_library()
{
    static const XlsxWriterLibrary* const loaded = []() -> const XlsxWriterLibrary* {
        static const SharedLibrary library("libxlsxwriter.so.4");
        static XlsxWriterLibrary xlsx;
        const bool complete =
            library.resolve("workbook_new_opt", xlsx.workbook_new_opt) &&
            library.resolve("workbook_add_worksheet", xlsx.workbook_add_worksheet) &&
            library.resolve("workbook_add_format", xlsx.workbook_add_format) &&
            library.resolve("format_set_num_format", xlsx.format_set_num_format) &&
            library.resolve("worksheet_set_column", xlsx.worksheet_set_column) &&
            library.resolve("worksheet_write_string", xlsx.worksheet_write_string) &&
            library.resolve("workbook_close", xlsx.workbook_close) &&
            library.resolve("lxw_workbook_free", xlsx.lxw_workbook_free);
        return complete ? &xlsx : nullptr;
    }();
    return loaded;
}

}  // namespace platform
