// Fuzzes the workbook readers: the .xlsx reader in this process (its XML parts and the zip
// around them), both readers through the child process as the program uses them, and the
// program's reading of the child's stream. A finding is a crash or sanitizer report of this
// process, a read that outlives the child's time limit, or a read whose cells break the bounds.
//   workbook_fuzz [--seconds N] [--seed S]

#include "fuzz_loop.h"
#include "platform/workbook.h"

#include <minizip/zip.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <map>

namespace {

using platform::Workbook;
using OpenError = Workbook::OpenError;
namespace detail = platform::workbook_detail;

// Passed to the child as its wall limit. Cases 0 and 8 report a finding only when a read takes
// longer than this plus 5000 ms, that is 15000 ms.
constexpr int child_wall_ms = 10000;

// The parts of a small .xlsx that uses what the reader understands: shared and inline strings,
// numbers, a date style, a custom format, booleans, a second sheet.
std::map<std::string, std::string> xlsx_parts()
{
    // Parts are keyed by their path in the zip. Because std::map keeps them sorted, zip_of writes
    // them in that order, and main's part_names and part_bytes follow the same order. The
    // relationships reach the sheets by plain, "../" and absolute targets. sheet1 holds cells with
    // no reference, one in column XFD and one on row 1048576, which are Excel's last column and
    // last row. sheet2 has no namespace.
    return {
        {"[Content_Types].xml",
         R"(<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>)"},
        {"_rels/.rels",
         R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)"},
        {"xl/workbook.xml",
         R"(<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><workbookPr date1904="0"/><sheets><sheet name="a" sheetId="1" r:id="rId1"/><sheet name="b" sheetId="2" r:id="rId2"/></sheets></workbook>)"},
        {"xl/_rels/workbook.xml.rels",
         R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="../xl/worksheets/sheet2.xml"/><Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/><Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="/xl/styles.xml"/></Relationships>)"},
        {"xl/sharedStrings.xml",
         R"(<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>名称</t></si><si><r><t>屏</t></r><r><t>幕_x000D_</t></r><rPh><t>x</t></rPh></si></sst>)"},
        {"xl/styles.xml",
         R"(<?xml version="1.0"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><numFmts><numFmt numFmtId="164" formatCode="yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;"/><numFmt numFmtId="165" formatCode="[Red]0.00"/></numFmts><cellXfs><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/><xf numFmtId="165"/><xf numFmtId="46"/></cellXfs></styleSheet>)"},
        {"xl/worksheets/sheet1.xml",
         R"(<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="inlineStr"><is><t>数量</t></is></c></row><row r="2"><c r="A2" t="s"><v>1</v></c><c r="B2"><v>12.5</v></c><c r="C2" s="1"><v>41004.395833</v></c><c r="D2" s="2"><v>41004</v></c><c s="3"><v>-1</v></c><c t="b"><v>1</v></c><c t="e"><v>#N/A</v></c><c t="str"><v>=1+1</v></c></row><row><c r="XFD3"><v>1E308</v></c></row><row r="1048576"><c r="A1048576" s="4"><v>1.5</v></c></row></sheetData></worksheet>)"},
        {"xl/worksheets/sheet2.xml",
         R"(<?xml version="1.0"?><worksheet><sheetData><row r="1"><c r="A1"><v>2</v></c></row></sheetData></worksheet>)"},
    };
}

// Writes each part as a deflated entry of a new zip at `path`, then reads the whole file back.
// Returns empty when the zip cannot be created or the file cannot be read.
std::string zip_of(const std::map<std::string, std::string>& parts, const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    zipFile zip = zipOpen64(name.constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return {};
    for (const auto& [part, bytes] : parts) {
        zip_fileinfo info = {};
        zipOpenNewFileInZip64(zip, part.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, 0);
        zipWriteInFileInZip(zip, bytes.data(), unsigned(bytes.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// Replaces the file's contents. Returns false when it cannot open the file or writes fewer bytes
// than given.
bool write_file(const QString& path, const std::string& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
}

// A small .xls made by xlwt (python3-xlwt), or nothing when it is not installed.
std::string xls_seed(const QString& path)
{
    // The script gets `path` as sys.argv[1]. It writes text, an integer, a fraction, a date-time
    // with its own number format, a 300-character string, and a cell on a second sheet.
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral(R"(
import sys, datetime, xlwt
book = xlwt.Workbook(encoding="utf-8")
sheet = book.add_sheet("a")
sheet.write(0, 0, "名称"); sheet.write(0, 1, "数量")
sheet.write(1, 0, "屏幕"); sheet.write(1, 1, 12); sheet.write(1, 2, 2.25)
sheet.write(2, 0, datetime.datetime(2012, 4, 5, 9, 30), xlwt.easyxf(num_format_str="yyyy-mm-dd hh:mm"))
sheet.write(3, 3, "x" * 300)
book.add_sheet("b").write(5, 5, "后")
book.save(sys.argv[1])
)"),
                                                      path});
    // A failed start, a run past 60 seconds or a non-zero exit (as when xlwt cannot be imported)
    // leaves no .xls seed.
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// Counted over the whole run; findings do not stop it. main exits with 1 when any were counted.
int findings = 0;

void finding(const char* what, std::uint64_t run)
{
    ++findings;
    std::fprintf(stderr, "finding at run %llu: %s\n", (unsigned long long)run, what);
}

// Cells handed over by a reader must lie on the sheet.
bool cell_in_bounds(int row, int column)
{
    // Rows and columns start at 1 and may equal max_rows and max_columns.
    return row >= 1 && row <= Workbook::max_rows && column >= 1 && column <= Workbook::max_columns;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const fixtally::fuzz::Options options = fixtally::fuzz::parse_options(argc, argv);
    // Child reads run the program named by FIXTALLY_WORKBOOK_READER, with a 10-second wall limit
    // and 5 seconds of CPU.
    platform::set_workbook_reader_program(QStringLiteral(FIXTALLY_WORKBOOK_READER));
    platform::WorkbookReaderLimits limits;
    limits.wall_ms = child_wall_ms;
    limits.cpu_seconds = 5;
    platform::set_workbook_reader_limits(limits);

    QTemporaryDir dir;
    // Every run overwrites this one path with its input.
    const QString input = dir.filePath(QStringLiteral("input"));
    const std::map<std::string, std::string> parts = xlsx_parts();
    std::vector<std::string> part_names;
    std::vector<std::string> part_bytes;
    // Kept in map order so that one index picks a part's name and its bytes together. part_bytes
    // also serves as the splice sources for part mutations.
    for (const auto& [name, bytes] : parts) {
        part_names.push_back(name);
        part_bytes.push_back(bytes);
    }
    const std::string xlsx = zip_of(parts, dir.filePath(QStringLiteral("seed.xlsx")));
    const std::string xls = xls_seed(dir.filePath(QStringLiteral("seed.xls")));
    // The .xlsx seed is required. Without xls, cases 0 and 8 both fuzz the .xlsx.
    if (xlsx.empty()) {
        std::fprintf(stderr, "could not make the .xlsx seed\n");
        return 2;
    }
    if (xls.empty())
        std::fprintf(stderr, "python3-xlwt is missing: the .xls reader is not fuzzed\n");

    // A stream as the child writes it, for the program's side of the pipe.
    std::string stream;
    // A valid stream: header, two cells on row 2 (the second with its flag set), and an end with
    // no error.
    detail::append_header(stream);
    detail::append_cell(stream, 2, 1, QStringLiteral("屏幕"), false);
    detail::append_cell(stream, 2, 2, QString(40, u'x'), true);
    detail::append_end(stream, OpenError::none);

    fixtally::fuzz::Mutator mutator(options.seed);
    std::map<std::string, int> outcomes;
    // Lets the in-process readers report whether each cell lies on the sheet.
    const detail::CellSink check = [](int row, int column, QString) {
        return cell_in_bounds(row, column);
    };

    const std::uint64_t runs = fixtally::fuzz::run_for(options, [&](std::uint64_t run) {
        // Over each 16 runs: 2 child reads (0, 8), 4 stream reads (1, 5, 9, 13), 4 zip-byte reads
        // (2, 6, 10, 14), and 6 single-part reads (3, 4, 7, 11, 12, 15).
        switch (run % 16) {
            case 0:
            case 8: {
                // Both readers as the program runs them: in the child, bounded.
                const bool xls_turn = run % 16 == 0 && !xls.empty();
                if (!write_file(input, mutator.mutate(xls_turn ? xls : xlsx)))
                    return;
                Workbook book;
                QElapsedTimer timer;
                timer.start();
                // The second argument ranges from 1 to 20.
                const bool opened = book.open(input, 1 + int(mutator.below(20)));
                // The time includes starting the child, hence the 5000 ms of slack.
                if (timer.elapsed() > child_wall_ms + 5000)
                    finding("a read outlived the child's time limit", run);
                if (opened && book.row_count() > Workbook::max_rows)
                    finding("more rows than a sheet has", run);
                ++outcomes[std::string(xls_turn ? "xls " : "xlsx ") +
                           (opened ? "read" : "refused")];
                return;
            }
            case 1:
            case 5:
            case 9:
            case 13: {
                // The program's reading of the child's stream.
                const std::string bytes = mutator.mutate(stream);
                qint64 cells = 0;
                // Checks each cell against the sheet and the cell length. It returns true for the
                // first 999 cells and false from the 1000th on.
                detail::FrameDecoder decoder([&](int row, int column, QString text, bool) {
                    if (!cell_in_bounds(row, column) || text.size() > Workbook::max_cell_characters)
                        finding("the stream handed over a cell out of bounds", run);
                    return ++cells < 1000;
                });
                // Fed in pieces, as a pipe delivers it.
                for (std::size_t at = 0; at < bytes.size();) {
                    // Pieces of 1 to 32 bytes. The min keeps the last piece inside the bytes, and
                    // a false from feed stops the feeding.
                    const std::size_t piece = 1 + mutator.below(32);
                    if (!decoder.feed(bytes.data() + at,
                                      qsizetype(std::min(piece, bytes.size() - at))))
                        break;
                    at += piece;
                }
                // finish reports whether the stream as a whole was accepted.
                ++outcomes[decoder.finish() == OpenError::none ? "stream read" : "stream refused"];
                return;
            }
            case 2:
            case 6:
            case 10:
            case 14: {
                // The packed bytes of the .xlsx, in this process.
                if (!write_file(input, mutator.mutate(xlsx)))
                    return;
                // Reads the mutated zip in this process, with the same 20 as the child reads'
                // upper end.
                const OpenError error = detail::read_workbook_file(input, 20, check);
                ++outcomes[error == OpenError::none ? "zip read" : "zip refused"];
                return;
            }
            default: {
                // One XML part of the .xlsx, packed again, in this process.
                std::map<std::string, std::string> changed = parts;
                const std::size_t which = mutator.below(part_names.size());
                changed[part_names[which]] = mutator.mutate(part_bytes[which], part_bytes);
                // Removes the previous run's input before the new zip is written at the same path.
                QFile::remove(input);
                if (zip_of(changed, input).empty())
                    return;
                const OpenError error = detail::read_workbook_file(input, 20, check);
                ++outcomes[error == OpenError::none ? "part read" : "part refused"];
                return;
            }
        }
    });

    std::printf("%llu runs, seed %llu:", (unsigned long long)runs,
                (unsigned long long)options.seed);
    for (const auto& [outcome, count] : outcomes) std::printf(" %s %d;", outcome.c_str(), count);
    std::printf(" %d findings\n", findings);
    // Exits with 1 when any finding was printed, after the summary.
    return findings == 0 ? 0 : 1;
}
