#include "support/excel_fixture.h"

#include <gtest/gtest.h>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace fixtally::test {

namespace {

// A sheet as JSON: cells are ["s", text], ["n", number], ["d", "2012-04-05T09:30:00"] or null.
QJsonArray sheet_json(const SheetRows& rows)
{
    QJsonArray sheet;
    for (const std::vector<QVariant>& row : rows) {
        QJsonArray cells;
        for (const QVariant& value : row) {
            switch (value.typeId()) {
                case QMetaType::QString:
                    cells.append(QJsonArray{QStringLiteral("s"), value.toString()});
                    break;
                case QMetaType::Int:
                case QMetaType::Double:
                    cells.append(QJsonArray{QStringLiteral("n"), value.toDouble()});
                    break;
                case QMetaType::QDate:
                    cells.append(QJsonArray{QStringLiteral("d"),
                                            value.toDate().startOfDay().toString(Qt::ISODate)});
                    break;
                case QMetaType::QDateTime:
                    cells.append(QJsonArray{QStringLiteral("d"),
                                            value.toDateTime().toString(Qt::ISODate)});
                    break;
                default:
                    cells.append(QJsonValue());
            }
        }
        sheet.append(cells);
    }
    return sheet;
}

const char* const read_json_sheet = R"(
import json, sys, datetime
def value(cell):
    if cell is None:
        return None
    kind, v = cell
    if kind == "d":
        return datetime.datetime.fromisoformat(v)
    if kind == "n" and float(v).is_integer():
        return int(v)
    return v
)";

bool write_fixture(const char* script, const QString& path, const SheetRows& rows,
                   const SheetRows& second_sheet)
{
    const QJsonObject input{{QStringLiteral("path"), path},
                            {QStringLiteral("rows"), sheet_json(rows)},
                            {QStringLiteral("second"), sheet_json(second_sheet)}};
    return !run_python(QString::fromUtf8(read_json_sheet) + QString::fromUtf8(script),
                       QJsonDocument(input).toJson())
                .isNull();
}

}  // namespace

QByteArray run_python(const QString& script, const QByteArray& input)
{
    // The system's python3, where the Debian packages python3-openpyxl and python3-xlwt live
    // (a python3 of another installation may come first in PATH).
    const QString system_python = QStringLiteral("/usr/bin/python3");
    QProcess python;
    python.start(QFile::exists(system_python) ? system_python : QStringLiteral("python3"),
                 {QStringLiteral("-c"), script});
    python.write(input);
    python.closeWriteChannel();
    if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit ||
        python.exitCode() != 0) {
        ADD_FAILURE() << "python3 failed: " << python.readAllStandardError().toStdString();
        return {};
    }
    QByteArray output = python.readAllStandardOutput();
    if (output.isNull())
        output = QByteArray("");
    return output;
}

bool write_xlsx_fixture(const QString& path, const SheetRows& rows, const SheetRows& second_sheet)
{
    return write_fixture(R"(
import openpyxl
data = json.load(sys.stdin)
book = openpyxl.Workbook()
def fill(sheet, rows):
    for r, row in enumerate(rows, start=1):
        for c, cell in enumerate(row, start=1):
            v = value(cell)
            if v is not None:
                sheet.cell(row=r, column=c, value=v)
fill(book.active, data["rows"])
if data["second"]:
    fill(book.create_sheet("second"), data["second"])
book.save(data["path"])
)",
                         path, rows, second_sheet);
}

bool write_xls_fixture(const QString& path, const SheetRows& rows)
{
    return write_fixture(R"(
import xlwt
data = json.load(sys.stdin)
book = xlwt.Workbook(encoding="utf-8")
sheet = book.add_sheet("Sheet1")
date_style = xlwt.easyxf(num_format_str="yyyy-mm-dd")
for r, row in enumerate(data["rows"]):
    for c, cell in enumerate(row):
        v = value(cell)
        if isinstance(v, datetime.datetime):
            sheet.write(r, c, v, date_style)
        elif v is not None:
            sheet.write(r, c, v)
book.save(data["path"])
)",
                         path, rows, {});
}

ReadSheet read_xlsx_with_openpyxl(const QString& path)
{
    const QByteArray output = run_python(QStringLiteral(R"(
import json, sys, openpyxl
from openpyxl.utils import get_column_letter
sheet = openpyxl.load_workbook(sys.argv[1] if len(sys.argv) > 1 else sys.stdin.read()).worksheets[0]
rows = []
for row in sheet.iter_rows(min_row=1, max_row=sheet.max_row, max_col=sheet.max_column):
    rows.append([["" if c.value is None else str(c.value), c.data_type, c.number_format] for c in row])
widths = [sheet.column_dimensions[get_column_letter(i)].width or 0
          for i in range(1, sheet.max_column + 1)]
print(json.dumps({"rows": rows, "widths": widths}))
)"),
                                         path.toUtf8());
    ReadSheet sheet;
    if (output.isNull())
        return sheet;
    const QJsonObject read = QJsonDocument::fromJson(output).object();
    for (const QJsonValue& row : read.value(QStringLiteral("rows")).toArray()) {
        std::vector<ReadCell> cells;
        for (const QJsonValue& cell : row.toArray()) {
            const QJsonArray parts = cell.toArray();
            cells.push_back({parts[0].toString(), parts[1].toString(), parts[2].toString()});
        }
        sheet.rows.push_back(std::move(cells));
    }
    for (const QJsonValue& width : read.value(QStringLiteral("widths")).toArray())
        sheet.widths.push_back(width.toDouble());
    sheet.ok = true;
    return sheet;
}

}  // namespace fixtally::test
