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
