/*
 * Builds spreadsheet fixtures by running python3 at test time and reads .xlsx files back through
 * openpyxl. Cells are turned into JSON by sheet_json and sent on the script's standard input; each
 * script is prefixed with read_json_sheet so it can decode them with value(), and the raw .xlsx
 * writers also get raw_xlsx_writer's inline() and save(). run_python returns a null array on any
 * failure, which the writers turn into false. Two more helpers write executable shell scripts and
 * read /proc for the states of this process's children.
 */
#include "support/excel_fixture.h"

#include <gtest/gtest.h>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <unistd.h>

namespace fixtally::test {

namespace {

// A sheet as JSON: cells are ["s", text], ["n", number], ["d", "2012-04-05T09:30:00"] or null.
QJsonArray sheet_json(const SheetRows& rows)
{
    // Int and Double both become ["n", number], a QDate becomes the ISO text of its local start of
    // day, and any other type, an invalid QVariant included, becomes null so the script leaves
    // that cell empty.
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
                    cells.append(
                        QJsonArray{QStringLiteral("d"), value.toDateTime().toString(Qt::ISODate)});
                    break;
                default:
                    cells.append(QJsonValue());
            }
        }
        sheet.append(cells);
    }
    return sheet;
}

// Python prefix for the writers: value() maps null to None (skipped when writing), "d" to a
// datetime via fromisoformat, an integral "n" such as 3.0 back to the int 3, and anything else to
// its value as it is.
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

// The script finds path, rows and second sheet as data["path"], data["rows"] and data["second"]
// after json.load; success is any non-null output.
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
    // Closing the write channel gives the script end of file; without it json.load or
    // sys.stdin.read() would block until the 60 second limit.
    python.write(input);
    python.closeWriteChannel();
    // A timeout, a crash or a nonzero exit all count as failure, reported with the script's
    // standard error.
    if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit ||
        python.exitCode() != 0) {
        ADD_FAILURE() << "python3 failed: " << python.readAllStandardError().toStdString();
        return {};
    }
    QByteArray output = python.readAllStandardOutput();
    // A script that prints nothing may come back as a null array, which callers would read as
    // failure, so it is replaced by an empty non-null one.
    if (output.isNull())
        output = QByteArray("");
    return output;
}

// openpyxl counts from 1; the second sheet is made only when second_sheet is non-empty, since an
// empty list is false in Python.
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

// xlwt counts from 0; a datetime gets a yyyy-mm-dd number format so it reads as a date cell, and
// data["second"] is ignored.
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

namespace {

// Python that writes a minimal .xlsx at data["path"] whose one sheet's XML is made by the
// function sheet(data), with the shared strings `shared` if any, fast enough for sheets of a few
// hundred thousand rows.
const char* const raw_xlsx_writer = R"(
import zipfile
from xml.sax.saxutils import escape
def inline(ref, text):
    return '<c r="%s" t="inlineStr"><is><t>%s</t></is></c>' % (ref, escape(text))
def save(sheet_xml, shared=()):
    rels = '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>'
    book = '<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="s" sheetId="1" r:id="rId1"/></sheets></workbook>'
    book_rels = ('<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>'
                 + ('<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>' if shared else '')
                 + '</Relationships>')
    with zipfile.ZipFile(data["path"], "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("_rels/.rels", rels)
        z.writestr("xl/workbook.xml", book)
        z.writestr("xl/_rels/workbook.xml.rels", book_rels)
        z.writestr("xl/worksheets/sheet1.xml",
                   '<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>'
                   + sheet_xml + '</sheetData></worksheet>')
        if shared:
            z.writestr("xl/sharedStrings.xml",
                       '<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
                       + "".join("<si><t>%s</t></si>" % escape(t) for t in shared) + '</sst>')
)";

// save() reads the global `data`, so each script passed here must json.load into `data` before
// calling it.
bool write_raw_xlsx(const QString& path, const QJsonObject& parameters, const char* script)
{
    QJsonObject input = parameters;
    input.insert(QStringLiteral("path"), path);
    return !run_python(QString::fromUtf8(read_json_sheet) + QString::fromUtf8(raw_xlsx_writer) +
                           QString::fromUtf8(script),
                       QJsonDocument(input).toJson())
                .isNull();
}

}  // namespace

bool write_damaged_xls_fixture(const QString& path)
{
    // Found by changing single bytes of this workbook from a fixed seed: the byte at 1625 of
    // xlwt's file (5, in the workbook stream) set to 0x80 makes libfreexl 1.0.6 read out of
    // bounds and crash.
    const QByteArray written = run_python(QStringLiteral(R"(
import sys, xlwt
book = xlwt.Workbook(encoding="utf-8")
sheet = book.add_sheet("Sheet1")
for r, text in enumerate(["维修项目", "换屏", "刷机"]):
    sheet.write(r, 0, text)
book.save(sys.stdin.read())
)"),
                                          path.toUtf8());
    // The path reached the script on standard input; the file is now opened read-write so only the
    // one byte changes.
    QFile file(path);
    // Needing more than 1625 bytes keeps the seek on an existing byte instead of growing the file.
    if (written.isNull() || !file.open(QIODevice::ReadWrite) || file.size() <= 1625 ||
        !file.seek(1625))
        return false;
    return file.write("\x80", 1) == 1;
}

// Rows run from 2 to rows + 1; with first "a", row 2 holds "a2" in column A, and with first empty
// only the XFD cell is written.
bool write_far_right_xlsx_fixture(const QString& path, int rows, const QString& first)
{
    return write_raw_xlsx(path, {{QStringLiteral("rows"), rows}, {QStringLiteral("first"), first}},
                          R"(
data = json.load(sys.stdin)
parts = []
for r in range(2, data["rows"] + 2):
    a = inline("A%d" % r, data["first"] + str(r)) if data["first"] else ""
    parts.append('<row r="%d">%s%s</row>' % (r, a, inline("XFD%d" % r, "x")))
save("".join(parts))
)");
}

bool write_long_cell_xlsx_fixture(const QString& path, const QString& title, int characters)
{
    return write_raw_xlsx(
        path, {{QStringLiteral("title"), title}, {QStringLiteral("length"), characters}},
        R"(
data = json.load(sys.stdin)
save('<row r="1">%s</row><row r="2">%s</row><row r="3">%s</row>'
     % (inline("A1", data["title"]), inline("A2", "长" * data["length"]), inline("A3", "短")))
)");
}

// Every cell refers to shared string 0, the one string `text`; only the first row carries r="2"
// and no cell carries a reference, so a reader must number the rest by position. With rows 1 the
// repeat factor is 0 and only row 2 exists.
bool write_repeated_text_xlsx_fixture(const QString& path, int rows, int columns,
                                      const QString& text)
{
    return write_raw_xlsx(
        path,
        {{QStringLiteral("rows"), rows},
         {QStringLiteral("columns"), columns},
         {QStringLiteral("text"), text}},
        R"(
data = json.load(sys.stdin)
cells = '<c t="s"><v>0</v></c>' * data["columns"]
save('<row r="2">%s</row>' % cells + "<row>%s</row>" % cells * (data["rows"] - 1), [data["text"]])
)");
}

// Sheets are named far0, far1 and so on; the single write at (65535, 255) stretches each one to
// the whole grid of the format.
bool write_xls_sheet_bomb_fixture(const QString& path, const SheetRows& rows, int sheets)
{
    const QJsonObject input{{QStringLiteral("path"), path},
                            {QStringLiteral("rows"), sheet_json(rows)},
                            {QStringLiteral("sheets"), sheets}};
    return !run_python(QString::fromUtf8(read_json_sheet) + QStringLiteral(R"(
import xlwt
data = json.load(sys.stdin)
book = xlwt.Workbook(encoding="utf-8")
first = book.add_sheet("Sheet1")
for r, row in enumerate(data["rows"]):
    for c, cell in enumerate(row):
        if value(cell) is not None:
            first.write(r, c, value(cell))
for n in range(data["sheets"]):
    book.add_sheet("far%d" % n).write(65535, 255, "x")
book.save(data["path"])
)"),
                       QJsonDocument(input).toJson())
                .isNull();
}

// With -c sys.argv holds only "-c", so the path is read from standard input; each cell comes back
// as [text, data_type, number_format], None as "", and a column with no width as 0. A failed run
// leaves ok false and no rows.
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

// Owner-only read, write and run permissions; false when opening, writing or setting them fails.
bool write_reader_script(const QString& path, const QByteArray& body)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("#!/bin/sh\n" + body + "\n") < 0)
        return false;
    file.close();
    return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString child_process_states(const QString& program)
{
    const QByteArray wanted = QFile::encodeName(program);
    QString states;
    // Entries whose stat or cmdline cannot be opened, such as a process that has just exited, are
    // skipped.
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        QFile command(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!stat.open(QIODevice::ReadOnly) || !command.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces and parentheses.
        const QByteArray line = stat.readAll();
        // Cutting after the last ")" and its space leaves "state ppid ...": for "42 (a) b) S 7
        // ..." fields[0] is "S" and fields[1] is "7".
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        // cmdline holds the arguments separated by NUL bytes and contains() searches them all, so
        // `program` may match inside any argument.
        if (fields.size() >= 2 && fields[1].toLongLong() == getpid() &&
            command.readAll().contains(wanted))
            states += QString::fromLatin1(fields[0]);
    }
    return states;
}

bool wait_for_stopped_child(const QString& program)
{
    // True as soon as any matching child shows state T, polled for up to 10 seconds.
    return QTest::qWaitFor([&] { return child_process_states(program).contains(u'T'); }, 10000);
}

}  // namespace fixtally::test
