#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace fixtally::test {

// Workbooks made and read by independent tools (python3 with openpyxl and xlwt) at test time.

// Runs a python3 script with `input` on its standard input; its standard output, or a null
// QByteArray when it failed (the failure is added to the current test).
QByteArray run_python(const QString& script, const QByteArray& input = {});

// Cell values for a fixture sheet: a QString is written as text, an int or double as a number,
// a QDate or QDateTime as a date cell; an invalid QVariant leaves the cell empty.
using SheetRows = std::vector<std::vector<QVariant>>;

// An .xlsx (openpyxl) or .xls (xlwt) file at `path` whose first sheet holds `rows` from row 1;
// `second_sheet` goes to a sheet after it. False when the tool failed.
bool write_xlsx_fixture(const QString& path, const SheetRows& rows,
                        const SheetRows& second_sheet = {});
bool write_xls_fixture(const QString& path, const SheetRows& rows);

// Hostile workbooks, each made to show one way a reader can be made to fail:
// An .xls (xlwt) whose bytes were changed from a fixed seed so that libfreexl reads out of bounds
// and crashes on it.
bool write_damaged_xls_fixture(const QString& path);
// An .xlsx of `rows` rows from row 2, each holding `first` in column a (none when empty, with the
// row number appended) and one cell in column XFD, the last one of a sheet.
bool write_far_right_xlsx_fixture(const QString& path, int rows, const QString& first);
// An .xlsx whose first sheet holds `text` in the columns 1 to `columns` of the rows 2 to
// `rows` + 1, as one shared string; row 1 holds nothing.
bool write_repeated_text_xlsx_fixture(const QString& path, int rows, int columns,
                                      const QString& text);
// An .xls (xlwt) whose first sheet holds `rows`, followed by `sheets` sheets that each hold one
// cell at the last row and column of the format (65535, 255).
bool write_xls_sheet_bomb_fixture(const QString& path, const SheetRows& rows, int sheets);
// An .xlsx whose first sheet holds `title` in a1, a text of `characters` characters (all
// "长") in a2 and "短" in a3.
bool write_long_cell_xlsx_fixture(const QString& path, const QString& title, int characters);

// Stand-ins for the program's workbook reader (set with platform::set_workbook_reader_program):
// a shell script at `path` whose body is `body`, executable; false when it cannot be written.
bool write_reader_script(const QString& path, const QByteArray& body);
// The state letters ("T" stopped, "S" sleeping ...) of the running child processes of this
// process whose command line holds `program`: the empty text when none is left.
QString child_process_states(const QString& program);
// Waits (processing events) until a child running `program` has stopped itself; false when
// none did within a few seconds.
bool wait_for_stopped_child(const QString& program);

// The first sheet of an .xlsx as openpyxl reads it.
struct ReadCell {
    QString text;      // the value as text ("" for an empty cell)
    QString type;      // openpyxl's data_type: "s" text, "n" number, "f" formula, ...
    QString format;    // the number format
};
struct ReadSheet {
    bool ok = false;
    std::vector<std::vector<ReadCell>> rows;  // every row up to max_row, max_column cells each
    std::vector<double> widths;               // column widths from column a on
};
ReadSheet read_xlsx_with_openpyxl(const QString& path);

}  // namespace fixtally::test
