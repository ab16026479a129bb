/*
 * Checks Workbook and SheetTexts end to end: cell addresses are written and parsed, saved cells
 * are read back by openpyxl and by Workbook itself, and xlsx and xls files from fixture helpers
 * are read through a separate reader program. Malformed, oversized and damaged files must each end
 * in one specific OpenError, with nothing kept from before. Misbehaving or unstartable reader
 * programs, set through the process-wide reader program and limits, map to their own errors. The
 * last tests drive the detail stream writer and FrameDecoder directly: frames must decode the same
 * however they are split, and out-of-range frames are refused.
 */
#include "platform/workbook.h"
#include "support/excel_fixture.h"

#include <gtest/gtest.h>
#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <string>
#include <thread>

namespace platform {
namespace {

using fixtally::test::read_xlsx_with_openpyxl;
using fixtally::test::run_python;
using fixtally::test::SheetRows;
using fixtally::test::child_process_states;
using fixtally::test::wait_for_stopped_child;
using fixtally::test::write_reader_script;
using fixtally::test::write_damaged_xls_fixture;
using fixtally::test::write_far_right_xlsx_fixture;
using fixtally::test::write_long_cell_xlsx_fixture;
using fixtally::test::write_xls_fixture;
using fixtally::test::write_xls_sheet_bomb_fixture;
using fixtally::test::write_xlsx_fixture;
using OpenError = Workbook::OpenError;
namespace detail = workbook_detail;

// ---- addresses ----

struct AddressCase {
    // Rows and columns are 1-based, as the case (1, 1) for "a1" shows.
    int row;
    int column;
    const char* address;
};

class AddressTest : public ::testing::TestWithParam<AddressCase> {};

// Each case must round-trip. cell_address writes the lowercase form, and parse_address reads it
// back after upper-casing, so the parser is checked on capitals.
TEST_P(AddressTest, WrittenAndParsedBothWays)
{
    const AddressCase& c = GetParam();
    EXPECT_EQ(Workbook::cell_address(c.row, c.column), QString::fromLatin1(c.address));
    int row = 0;
    int column = 0;
    ASSERT_TRUE(Workbook::parse_address(QString::fromLatin1(c.address).toUpper(), &row, &column));
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(column, c.column);
}

// Covers the first cell, the last one-letter column (26 is z), the first two-letter column (27 =
// 1×26 + 1 is aa), and the last cell of a sheet, column 16384 (xfd) at row 1048576. Each address
// also serves as its test name.
INSTANTIATE_TEST_SUITE_P(Cells, AddressTest,
                         ::testing::Values(AddressCase{1, 1, "a1"}, AddressCase{25, 14, "n25"},
                                           AddressCase{3, 26, "z3"}, AddressCase{10, 27, "aa10"},
                                           AddressCase{1048576, 16384, "xfd1048576"}),
                         [](const auto& info) { return std::string(info.param.address); });

// Each refused string breaks one rule: empty, letters or digits alone, row zero, digits before
// letters, trailing letters, column xfe just past xfd, row 1048577 just past the last, or a
// non-Latin letter.
TEST(WorkbookAddress, RefusesWhatIsNoCell)
{
    int row = 0;
    int column = 0;
    for (const char* bad : {"", "a", "1", "a0", "1a", "a1b", "xfe1", "a1048577", "中1"})
        EXPECT_FALSE(Workbook::parse_address(QString::fromUtf8(bad), &row, &column)) << bad;
}

// ---- saving ----

class WorkbookFileTest : public ::testing::Test {
protected:
    // Files go into a temporary folder that QTemporaryDir removes when the fixture is destroyed.
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    QTemporaryDir dir;
};

// Each cell gets the text format @ before its value. Values that look like a formula, a number
// with leading zeros, a decimal or a date must then stay strings (openpyxl type s), not be
// converted.
TEST_F(WorkbookFileTest, SavedCellsAreTextWhateverTheyLookLike)
{
    Workbook book;
    const QStringList texts = {QStringLiteral("维修单号"), QStringLiteral("=1+1"),
                               QStringLiteral("0012"),     QStringLiteral("1.50"),
                               QStringLiteral("2012年4月5日"), QString()};
    // Cells go into row 1, columns 1 to 6; the last text is an empty QString, which must still
    // keep its format.
    for (int i = 0; i < texts.size(); ++i) {
        const QString address = Workbook::cell_address(1, i + 1);
        book.set_number_format(address, QStringLiteral("@"));
        book.set_value(address, texts[i]);
    }
    // Writing into row 3 leaves row 2 empty and checks that leading spaces survive the save.
    book.set_value(QStringLiteral("b3"), QStringLiteral("  两个空格"));
    book.set_column_width(1, 20);
    ASSERT_EQ(book.save_as(path("out.xlsx")), platform::WriteOutcome::done);

    const auto sheet = read_xlsx_with_openpyxl(path("out.xlsx"));
    ASSERT_TRUE(sheet.ok);
    ASSERT_EQ(sheet.rows.size(), 3u);
    // The loop stops before the empty sixth text, which is checked on its own below.
    for (int i = 0; i < texts.size() - 1; ++i) {
        EXPECT_EQ(sheet.rows[0][std::size_t(i)].text, texts[i]);
        EXPECT_EQ(sheet.rows[0][std::size_t(i)].type, QStringLiteral("s")) << i;
        EXPECT_EQ(sheet.rows[0][std::size_t(i)].format, QStringLiteral("@")) << i;
    }
    EXPECT_EQ(sheet.rows[0][5].text, QString());
    EXPECT_EQ(sheet.rows[0][5].format, QStringLiteral("@"));
    EXPECT_EQ(sheet.rows[2][1].text, QStringLiteral("  两个空格"));
    // Widths are compared within 1 because the stored width need not be exactly 20.
    EXPECT_NEAR(sheet.widths[0], 20, 1);

    // Our own reader gives the same texts back.
    Workbook again;
    ASSERT_TRUE(again.open(path("out.xlsx")));
    // value accepts addresses in either case, as B1 and c1 show.
    EXPECT_EQ(again.value(QStringLiteral("B1")), QStringLiteral("=1+1"));
    EXPECT_EQ(again.value(QStringLiteral("c1")), QStringLiteral("0012"));
    EXPECT_EQ(again.value(QStringLiteral("b3")), QStringLiteral("  两个空格"));
    // Row 3 is the last row written, so row_count is 3 even though row 2 is empty.
    EXPECT_EQ(again.row_count(), 3);
}

// A failed save must not touch its target. First a save into a missing folder fails; then a save
// that fails while writing must leave the earlier bytes in place.
TEST_F(WorkbookFileTest, AFailedSaveLeavesTheEarlierFile)
{
    Workbook book;
    book.set_value(QStringLiteral("a1"), QStringLiteral("x"));
    EXPECT_EQ(book.save_as(path("no-such-folder/out.xlsx")), platform::WriteOutcome::failed);

    QFile earlier(path("kept.xlsx"));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();
    // A text longer than a cell may hold cannot be written.
    book.set_value(QStringLiteral("a2"), QString(40000, u'x'));
    EXPECT_EQ(book.save_as(path("kept.xlsx")), platform::WriteOutcome::failed);
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), QByteArray("earlier"));
    // Only kept.xlsx remains, hidden files included, so the failed save left no extra file in the
    // folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// ---- reading ----

TEST_F(WorkbookFileTest, ReadsTheFirstSheetOfAnXlsxFromAnotherProgram)
{
    // The fixture writes typed values from another program: a date, a date with time, a float, a
    // large integer and a string of digits, plus an empty cell and a second sheet that must be
    // ignored.
    const SheetRows rows = {
        {QStringLiteral("名称"), QStringLiteral("数量"), QStringLiteral("日期")},
        {QStringLiteral("屏幕"), 12, QDate(2012, 4, 5)},
        {QStringLiteral("　全角"), 1.5, QDateTime(QDate(2012, 4, 5), QTime(9, 30))},
        {QVariant(), 100000000, QStringLiteral("0012")},
    };
    ASSERT_TRUE(write_xlsx_fixture(path("in.xlsx"), rows, {{QStringLiteral("第二页")}}));
    Workbook book;
    ASSERT_TRUE(book.open(path("in.xlsx")));
    EXPECT_EQ(book.value(QStringLiteral("a2")), QStringLiteral("屏幕"));
    EXPECT_EQ(book.value(QStringLiteral("b2")), QStringLiteral("12"));
    // Dates come back as Chinese date text; a date with a time adds hour and minute.
    EXPECT_EQ(book.value(QStringLiteral("c2")), QStringLiteral("2012年4月5日"));
    EXPECT_EQ(book.value(QStringLiteral("a3")), QStringLiteral("　全角"));
    EXPECT_EQ(book.value(QStringLiteral("b3")), QStringLiteral("1.5"));
    EXPECT_EQ(book.value(QStringLiteral("c3")), QStringLiteral("2012年4月5日9时30分"));
    EXPECT_EQ(book.value(QStringLiteral("a4")), QString());
    // A large whole number comes back in full digits, not in exponent form.
    EXPECT_EQ(book.value(QStringLiteral("b4")), QStringLiteral("100000000"));
    EXPECT_EQ(book.value(QStringLiteral("c4")), QStringLiteral("0012"));
    // A cell past the last row reads as an empty string, and row_count stays 4.
    EXPECT_EQ(book.value(QStringLiteral("a5")), QString());
    EXPECT_EQ(book.row_count(), 4);
}

// The same text conversions must hold for an xls file: numbers, a date, spaces kept, and an empty
// cell read as an empty string.
TEST_F(WorkbookFileTest, ReadsAnXls)
{
    const SheetRows rows = {
        {QStringLiteral("名称"), QStringLiteral("数量"), QStringLiteral("日期")},
        {QStringLiteral("屏幕"), 12, QDate(2012, 4, 5)},
        {QStringLiteral(" 空格 "), 2.25, QVariant()},
    };
    ASSERT_TRUE(write_xls_fixture(path("in.xls"), rows));
    Workbook book;
    ASSERT_TRUE(book.open(path("in.xls")));
    EXPECT_EQ(book.value(QStringLiteral("a1")), QStringLiteral("名称"));
    EXPECT_EQ(book.value(QStringLiteral("b2")), QStringLiteral("12"));
    EXPECT_EQ(book.value(QStringLiteral("c2")), QStringLiteral("2012年4月5日"));
    EXPECT_EQ(book.value(QStringLiteral("a3")), QStringLiteral(" 空格 "));
    EXPECT_EQ(book.value(QStringLiteral("b3")), QStringLiteral("2.25"));
    EXPECT_EQ(book.value(QStringLiteral("c3")), QString());
}

// ---- malformed workbooks ----

// Python that writes a zip at the path read from its input: a minimal workbook whose sheet
// part is the bytes expression `sheet_expression`.
QByteArray make_zip_script(const char* sheet_expression)
{
    // The generated Python writes the package relations, the workbook part naming one sheet, its
    // relations, and then the sheet part. The sheet's bytes come from evaluating sheet_expression
    // inside the writestr call that this string leaves open.
    return QByteArray(R"(
import sys, zipfile
path = sys.stdin.read()
rels = b'<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>'
book = b'<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="s" sheetId="1" r:id="rId1"/></sheets></workbook>'
book_rels = b'<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/></Relationships>'
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("_rels/.rels", rels)
    z.writestr("xl/workbook.xml", book)
    z.writestr("xl/_rels/workbook.xml.rels", book_rels)
    z.writestr("xl/worksheets/sheet1.xml", )") +
           sheet_expression + ")\n";
}

struct MalformedCase {
    const char* name;
    const char* sheet;  // python bytes expression for the sheet part; null: other bytes
    // The reason open_error must report after the failed open.
    OpenError error;
};

class MalformedWorkbookTest : public WorkbookFileTest,
                              public ::testing::WithParamInterface<MalformedCase> {};

// The workbook holds a value before the failed open, so row_count 0 afterwards shows that a failed
// open drops earlier contents.
TEST_P(MalformedWorkbookTest, IsRefusedWithItsReason)
{
    const MalformedCase& c = GetParam();
    const QString file = path("bad.xlsx");
    // The script reads the target path from its standard input; a null result from run_python
    // fails the setup.
    ASSERT_FALSE(run_python(QString::fromLatin1(make_zip_script(c.sheet)), file.toUtf8()).isNull());
    Workbook book;
    book.set_value(QStringLiteral("a1"), QStringLiteral("before"));
    EXPECT_FALSE(book.open(file));
    EXPECT_EQ(book.open_error(), c.error);
    EXPECT_EQ(book.row_count(), 0);
}

// The cases differ only in the sheet part. One unpacks past the size bound though the file is
// small. One is not well-formed XML. One has a row number one past max_rows; an out-of-range row
// counts as too large, not malformed.
INSTANTIATE_TEST_SUITE_P(
    Sheets, MalformedWorkbookTest,
    ::testing::Values(
        // 200 MB of zeros packed into a few hundred kilobytes.
        MalformedCase{"ZipBomb", "b'<' + b' ' * (200 << 20)", OpenError::too_large},
        MalformedCase{"NotXml", "b'<worksheet><sheetData><row>'", OpenError::malformed},
        MalformedCase{"RowBeyondTheLastRow",
                      "b'<?xml version=\"1.0\"?><worksheet><sheetData><row r=\"1048577\"><c "
                      "t=\"inlineStr\"><is><t>x</t></is></c></row></sheetData></worksheet>'",
                      OpenError::too_large}),
    [](const auto& info) { return std::string(info.param.name); });

// The sheet declares nested entities: a is 10 characters, b is ten a's (100), c is ten b's (1000).
// Either a refusal as malformed passes, or an open in which A1 holds no expansion and B1 still
// reads ok.
TEST_F(WorkbookFileTest, EntitiesAreNotExpanded)
{
    const QByteArray script = make_zip_script(
        "b'<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
        "\"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>"
        "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&c;</t></is></c>"
        "<c r=\"B1\" t=\"inlineStr\"><is><t>ok</t></is></c></row></sheetData></worksheet>'");
    ASSERT_FALSE(run_python(QString::fromLatin1(script), path("e.xlsx").toUtf8()).isNull());
    Workbook book;
    if (book.open(path("e.xlsx"))) {
        EXPECT_FALSE(book.value(QStringLiteral("a1")).contains(QStringLiteral("aaaa")));
        EXPECT_EQ(book.value(QStringLiteral("b1")), QStringLiteral("ok"));
    } else {
        EXPECT_EQ(book.open_error(), OpenError::malformed);
    }
}

// Each kind of non-workbook gets its own reason: a missing file is unreadable, while plain text or
// cut-off bytes are malformed.
TEST_F(WorkbookFileTest, FilesThatAreNoWorkbook)
{
    Workbook book;
    EXPECT_FALSE(book.open(path("missing.xlsx")));
    EXPECT_EQ(book.open_error(), OpenError::unreadable);

    QFile text(path("text.xlsx"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("名称,数量\n屏幕,1\n");
    text.close();
    EXPECT_FALSE(book.open(path("text.xlsx")));
    EXPECT_EQ(book.open_error(), OpenError::malformed);

    // A workbook cut off in the middle.
    Workbook good;
    // 2000 rows make the saved file large enough that its first half lacks the end of the zip
    // archive, where the archive's directory lies.
    for (int r = 1; r <= 2000; ++r)
        good.set_value(Workbook::cell_address(r, 1), QStringLiteral("行%1").arg(r));
    ASSERT_EQ(good.save_as(path("whole.xlsx")), platform::WriteOutcome::done);
    QFile whole(path("whole.xlsx"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    QFile cut(path("cut.xlsx"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(bytes.left(bytes.size() / 2));
    cut.close();
    EXPECT_FALSE(book.open(path("cut.xlsx")));
    EXPECT_EQ(book.open_error(), OpenError::malformed);

    // An .xls cut off in the middle.
    ASSERT_TRUE(write_xls_fixture(path("whole.xls"), {{QStringLiteral("名称")}, {1}}));
    QFile xls(path("whole.xls"));
    ASSERT_TRUE(xls.open(QIODevice::ReadWrite));
    // The xls is cut to 600 bytes; any reason but none is accepted here.
    xls.resize(600);
    xls.close();
    EXPECT_FALSE(book.open(path("whole.xls")));
    EXPECT_NE(book.open_error(), OpenError::none);
}

// ---- hostile workbooks ----

TEST_F(WorkbookFileTest, ADamagedXlsThatCrashesItsParserIsRefused)
{
    // libfreexl reads out of bounds on this file: only the child process goes down.
    ASSERT_TRUE(write_damaged_xls_fixture(path("damaged.xls")));
    Workbook book;
    EXPECT_FALSE(book.open(path("damaged.xls")));
    EXPECT_EQ(book.open_error(), OpenError::malformed);
    EXPECT_EQ(book.row_count(), 0);

    // The same reader still reads a sound file afterwards.
    ASSERT_TRUE(write_xls_fixture(path("sound.xls"), {{QStringLiteral("名称")}, {1}}));
    // The same Workbook object is reused after the crash.
    ASSERT_TRUE(book.open(path("sound.xls")));
    EXPECT_EQ(book.value(QStringLiteral("a2")), QStringLiteral("1"));
}

TEST_F(WorkbookFileTest, FarRightCellsCountAsEveryCellTheyAllocate)
{
    // 20,000 rows with a cell in the last column: 327 million cells once every row is widened.
    ASSERT_TRUE(write_far_right_xlsx_fixture(path("far.xlsx"), 20000, QStringLiteral("件")));
    Workbook book;
    // Opened without a column count, every row is widened to all 16,384 columns: 20,001 × 16,384 =
    // 327,696,384 cells, which must be refused as too large.
    EXPECT_FALSE(book.open(path("far.xlsx")));
    EXPECT_EQ(book.open_error(), OpenError::too_large);
    EXPECT_EQ(book.row_count(), 0);

    // Read as the import reads it, the columns beyond the read ones are never kept.
    ASSERT_TRUE(book.open(path("far.xlsx"), 2));
    EXPECT_EQ(book.row_count(), 20001);
    EXPECT_EQ(book.text(2, 1), QStringLiteral("件2"));
    EXPECT_EQ(book.text(20001, 1), QStringLiteral("件20001"));
    EXPECT_EQ(book.text(2, Workbook::max_columns), QString());
}

TEST_F(WorkbookFileTest, AnXlsWhoseLaterSheetsAreHugeIsRefusedAtOnce)
{
    // A tiny first sheet, then 20 sheets of one cell at the last row and column each: the
    // parser would allocate every cell of all of them.
    ASSERT_TRUE(write_xls_sheet_bomb_fixture(
        path("bomb.xls"), {{QStringLiteral("名称")}, {QStringLiteral("屏幕")}}, 20));
    Workbook book;
    EXPECT_FALSE(book.open(path("bomb.xls")));
    // Refused by the cell bound, or by the reader's time limit on a machine too busy to let the
    // library reach its memory limit first: either way the file is refused.
    EXPECT_NE(book.open_error(), OpenError::none);
    EXPECT_EQ(book.row_count(), 0);
}

// Three lengths are tried: 10 << 20 = 10,485,760 characters, one over max_cell_characters, and
// exactly max_cell_characters. Each keeps its first max_cell_characters characters, and is_cut is
// true only when something was dropped.
TEST_F(WorkbookFileTest, AnOverlongCellIsCutAndMarked)
{
    struct Case {
        int characters;
        bool cut;
    };
    for (const Case c : {Case{10 << 20, true}, Case{Workbook::max_cell_characters + 1, true},
                         Case{Workbook::max_cell_characters, false}}) {
        ASSERT_TRUE(
            write_long_cell_xlsx_fixture(path("long.xlsx"), QStringLiteral("项目"), c.characters));
        Workbook book;
        // Reads one column: row 2 holds the long text, and row 3 a short one that must stay
        // unmarked.
        ASSERT_TRUE(book.open(path("long.xlsx"), 1)) << c.characters;
        EXPECT_EQ(book.text(2, 1), QString(Workbook::max_cell_characters, u'长')) << c.characters;
        EXPECT_EQ(book.is_cut(2, 1), c.cut) << c.characters;
        EXPECT_EQ(book.text(3, 1), QStringLiteral("短"));
        EXPECT_FALSE(book.is_cut(3, 1));
    }
}

// ---- texts read straight into rows ----

TEST_F(WorkbookFileTest, SheetTextsHoldTheSameTextsAsTheWorkbookInRows)
{
    // Empty cells at the start, middle and end of rows test how SheetTexts trims rows against
    // Workbook::text.
    const SheetRows rows = {
        {QStringLiteral("名称"), QStringLiteral("数量"), QStringLiteral("日期")},
        {QStringLiteral("屏幕"), 12, QDate(2012, 4, 5)},
        {QStringLiteral(" 空格 "), QVariant(), QVariant()},
        {QVariant(), 2.25, QStringLiteral("右边")},
    };
    ASSERT_TRUE(write_xlsx_fixture(path("in.xlsx"), rows, {}));
    ASSERT_TRUE(write_xls_fixture(path("in.xls"), rows));
    // Both formats hold the same rows, and each is read with two columns by both Workbook and
    // SheetTexts.
    for (const char* name : {"in.xlsx", "in.xls"}) {
        SCOPED_TRACE(name);
        Workbook book;
        ASSERT_TRUE(book.open(path(name), 2));
        SheetTexts sheet;
        ASSERT_TRUE(sheet.open(path(name), 2));
        EXPECT_EQ(sheet.row_count(), book.row_count());
        // Rows 1 to 5 include one past the last. A cell missing from a SheetTexts row must match
        // the empty text Workbook gives.
        for (int r = 1; r <= 5; ++r) {
            const QStringList& cells = sheet.row(r);
            // A row holds at most the two read columns.
            ASSERT_LE(cells.size(), 2) << r;
            for (int c = 1; c <= 2; ++c)
                EXPECT_EQ(cells.value(c - 1), book.text(r, c)) << r << c;
            EXPECT_FALSE(sheet.is_cut(r));
        }
        // A row is handed over up to its last filled cell, and is gone from the sheet.
        EXPECT_EQ(sheet.take_row(3), QStringList({QStringLiteral(" 空格 ")}));
        EXPECT_TRUE(sheet.row(3).isEmpty());
        // Row 2 keeps 屏幕 and 12 but not the date in column 3, which lies beyond the two read
        // columns.
        EXPECT_EQ(sheet.take_row(2), QStringList({QStringLiteral("屏幕"), QStringLiteral("12")}));
        // Taking a row past the sheet gives an empty list.
        EXPECT_EQ(sheet.take_row(9), QStringList());
    }
}

TEST_F(WorkbookFileTest, SheetTextsKeepTheWorkbooksRefusalsAndMarks)
{
    // The limits: beyond the read columns nothing is held; a bomb leaves nothing either.
    ASSERT_TRUE(write_far_right_xlsx_fixture(path("far.xlsx"), 20000, QStringLiteral("件")));
    SheetTexts sheet;
    // With two columns, row 20001 keeps only its first cell: the far-right cell is dropped and the
    // row ends at its last kept cell.
    ASSERT_TRUE(sheet.open(path("far.xlsx"), 2));
    EXPECT_EQ(sheet.row_count(), 20001);
    EXPECT_EQ(sheet.row(20001), QStringList({QStringLiteral("件20001")}));
    const QString script = QString::fromLatin1(make_zip_script("b'<' + b' ' * (200 << 20)"));
    ASSERT_FALSE(run_python(script, path("bomb.xlsx").toUtf8()).isNull());
    // The same SheetTexts is refused here, after which it holds no rows, so the 20,001 rows read
    // before are gone.
    EXPECT_FALSE(sheet.open(path("bomb.xlsx"), 2));
    EXPECT_EQ(sheet.open_error(), OpenError::too_large);
    EXPECT_EQ(sheet.row_count(), 0);
    EXPECT_FALSE(sheet.open(path("missing.xlsx"), 2));
    EXPECT_EQ(sheet.open_error(), OpenError::unreadable);

    // A cut text marks its row, and only its row.
    ASSERT_TRUE(write_long_cell_xlsx_fixture(path("long.xlsx"), QStringLiteral("项目"),
                                             Workbook::max_cell_characters + 1));
    ASSERT_TRUE(sheet.open(path("long.xlsx"), 1));
    EXPECT_EQ(sheet.row(2).value(0), QString(Workbook::max_cell_characters, u'长'));
    EXPECT_TRUE(sheet.is_cut(2));
    EXPECT_FALSE(sheet.is_cut(3));
    EXPECT_EQ(sheet.row(3).value(0), QStringLiteral("短"));
}

// ---- the child process ----

class ReaderChildTest : public WorkbookFileTest {
protected:
    // The reader program and limits are process-wide. Each test therefore restores the program
    // captured when the fixture was made, and default limits; otherwise a script or limit set here
    // would reach later tests.
    void TearDown() override
    {
        set_workbook_reader_program(build_reader_);
        set_workbook_reader_limits({});
    }
    // Set when the fixture is constructed, before any test body changes the program.
    const QString build_reader_ = workbook_reader_program();

    // Makes `body` (a shell script) the reader program.
    void use_reader_script(const char* body)
    {
        const QString script = path("reader.sh");
        // An ASSERT failure here returns only from this helper, leaving the program unchanged, but
        // the test still fails.
        ASSERT_TRUE(write_reader_script(script, body));
        set_workbook_reader_program(script);
    }

    // A sound workbook for the reader to be asked about.
    QString workbook()
    {
        const QString file = path("sound.xlsx");
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void.
        EXPECT_TRUE(write_xlsx_fixture(file, {{QStringLiteral("名称")}, {QStringLiteral("屏幕")}}));
        return file;
    }
};

struct ChildCase {
    const char* name;
    const char* script;  // the reader program's body; it gets the path and the column count
    OpenError error;
};

class MisbehavingChildTest : public ReaderChildTest,
                             public ::testing::WithParamInterface<ChildCase> {};

TEST_P(MisbehavingChildTest, EndsInARefusalAndAnEmptyWorkbook)
{
    // A 2-second wall limit makes the hanging and trickling cases end quickly as too_slow. The
    // value set before open must be gone afterwards, whatever the reason.
    const QString file = workbook();
    use_reader_script(GetParam().script);
    WorkbookReaderLimits limits;
    limits.wall_ms = 2000;
    set_workbook_reader_limits(limits);
    Workbook book;
    book.set_value(QStringLiteral("a1"), QStringLiteral("before"));
    EXPECT_FALSE(book.open(file));
    EXPECT_EQ(book.open_error(), GetParam().error);
    EXPECT_EQ(book.row_count(), 0);
}

// An abnormal exit makes even a complete stream malformed. Exit code 127 with a loader message and
// no output is reader_missing, while 127 after a header is malformed. The trickling case keeps
// sending cell frames and never ends, so only the wall limit stops it. A passed-on parser refusal
// stays too_large, but a child claiming a later reason is refused as malformed.
INSTANTIATE_TEST_SUITE_P(
    Readers, MisbehavingChildTest,
    ::testing::Values(
        ChildCase{"Crashes", "printf 'FXWB1\\nE\\000'; kill -SEGV $$", OpenError::malformed},
        ChildCase{"FailsAfterAGoodStream", "printf 'FXWB1\\nE\\000'; exit 3", OpenError::malformed},
        // Reaching the time limit is no fault of the file.
        ChildCase{"NeverEnds", "exec sleep 30", OpenError::too_slow},
        ChildCase{"StopsItself", "kill -STOP $$", OpenError::too_slow},
        ChildCase{"TricklesWithoutEnd",
                  "printf 'FXWB1\\n'; while :; do printf 'C\\002\\000\\000\\000\\001\\000\\000\\000"
                  "\\000\\000\\000\\000'; sleep 0.05; done",
                  OpenError::too_slow},
        // What the system's loader does when a library of the reader is missing.
        ChildCase{"CannotLoadItsLibraries", "echo 'cannot open shared object file' >&2; exit 127",
                  OpenError::reader_missing},
        ChildCase{"FailsWith127AfterWriting", "printf 'FXWB1\\n'; exit 127", OpenError::malformed},
        ChildCase{"SaysNothing", "exit 0", OpenError::malformed},
        ChildCase{"SpeaksAnotherLanguage", "echo '<html>'", OpenError::malformed},
        ChildCase{
            "SendsACellBeyondTheSheet",
            "printf 'FXWB1\\nC\\001\\000\\020\\000\\001\\000\\000\\000\\000\\000\\000\\000E\\000'",
            OpenError::malformed},
        ChildCase{"SendsATextLongerThanACell",
                  "printf 'FXWB1\\nC\\002\\000\\000\\000\\001\\000\\000\\000\\377\\377\\000\\000'; "
                  "head -c 200000 /dev/zero",
                  OpenError::malformed},
        ChildCase{"SendsMoreAfterTheEnd", "printf 'FXWB1\\nE\\000E\\000'", OpenError::malformed},
        ChildCase{"PassesOnItsParsersRefusal", "printf 'FXWB1\\nE\\003'", OpenError::too_large},
        // The reasons past too_large are the program's own: a child cannot claim them.
        ChildCase{"ClaimsTheReaderIsMissing", "printf 'FXWB1\\nE\\004'", OpenError::malformed},
        ChildCase{"ClaimsItWasCancelled", "printf 'FXWB1\\nE\\006'", OpenError::malformed}),
    [](const auto& info) { return std::string(info.param.name); });

// A reader program that cannot be started is the program's fault, never the workbook's.
struct ReaderProgramCase {
    const char* name;
    // Makes the reader program in `folder`; returns its path.
    QString (*make)(const QString& folder);
};

// Gives gtest a readable name for each case in failure output, since the struct holds a function
// pointer.
void PrintTo(const ReaderProgramCase& c, std::ostream* out)
{
    *out << c.name;
}

class UnstartableReaderTest : public ReaderChildTest,
                              public ::testing::WithParamInterface<ReaderProgramCase> {};

// Every way of failing to start the program must report reader_missing, from both Workbook and
// SheetTexts, though the workbook itself is sound.
TEST_P(UnstartableReaderTest, RefusesEveryWorkbookAsReaderMissing)
{
    const QString file = workbook();
    // The folder gets a trailing slash so each make can append a file name; the AFolder case
    // returns the folder itself.
    set_workbook_reader_program(GetParam().make(dir.path() + u'/'));
    Workbook book;
    EXPECT_FALSE(book.open(file));
    EXPECT_EQ(book.open_error(), OpenError::reader_missing);
    SheetTexts sheet;
    EXPECT_FALSE(sheet.open(file, 1));
    EXPECT_EQ(sheet.open_error(), OpenError::reader_missing);
}

// Cases: no file at the path, a script without execute permission, a folder, and an executable
// whose interpreter line names no existing file.
INSTANTIATE_TEST_SUITE_P(
    Programs, UnstartableReaderTest,
    ::testing::Values(
        ReaderProgramCase{"Missing",
                          [](const QString& folder) { return folder + QStringLiteral("no-such-reader"); }},
        ReaderProgramCase{"NotExecutable",
                          [](const QString& folder) {
                              const QString reader = folder + QStringLiteral("reader.sh");
                              EXPECT_TRUE(write_reader_script(reader, "printf 'FXWB1\\nE\\000'"));
                              // The owner may read and write but not execute, so starting it
                              // fails, though the script would answer with a sound end.
                              QFile::setPermissions(reader, QFile::ReadOwner | QFile::WriteOwner);
                              return reader;
                          }},
        ReaderProgramCase{"AFolder", [](const QString& folder) { return folder; }},
        ReaderProgramCase{"WithAMissingInterpreter",
                          [](const QString& folder) {
                              const QString reader = folder + QStringLiteral("reader");
                              QFile file(reader);
                              EXPECT_TRUE(file.open(QIODevice::WriteOnly));
                              file.write("#!/no/such/interpreter\n");
                              file.close();
                              file.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
                              return reader;
                          }}),
    [](const auto& info) { return std::string(info.param.name); });

// A busy loop under a one-second CPU limit must end as too_slow, the same reason the wall limit
// gives.
TEST_F(ReaderChildTest, AReaderThatUsesUpItsProcessorTimeTookTooLong)
{
    const QString file = workbook();
    use_reader_script("while :; do :; done");
    WorkbookReaderLimits limits;
    limits.cpu_seconds = 1;
    set_workbook_reader_limits(limits);
    Workbook book;
    EXPECT_FALSE(book.open(file));
    EXPECT_EQ(book.open_error(), OpenError::too_slow);
}

// A read stopped from another thread ends at once, kills its child and holds nothing.
TEST_F(ReaderChildTest, AStopRequestEndsTheReadAndTheStuckChild)
{
    const QString file = workbook();
    use_reader_script("kill -STOP $$");
    std::atomic_bool stop = false;
    SheetTexts sheet;
    bool opened = true;
    // The open runs on another thread and blocks on the stopped child, so the main thread can set
    // the flag meanwhile.
    std::thread reading([&] { opened = sheet.open(file, 1, &stop); });
    // Waits until the child has stopped itself, so the request arrives while the read is stuck,
    // not before the child starts.
    const bool stuck = wait_for_stopped_child(path("reader.sh"));
    stop = true;
    reading.join();
    // The ASSERT comes after join: leaving the test with a joinable std::thread would call
    // std::terminate.
    ASSERT_TRUE(stuck);
    EXPECT_FALSE(opened);
    EXPECT_EQ(sheet.open_error(), OpenError::cancelled);
    EXPECT_EQ(sheet.row_count(), 0);
    // No process of the script is left, so the cancelled read also ended its child.
    EXPECT_EQ(child_process_states(path("reader.sh")), QString());
}

TEST_F(ReaderChildTest, AReadStoppedBeforeItBeganStartsNoChild)
{
    const QString file = workbook();
    // Were it started, this reader would refuse the file as missing.
    set_workbook_reader_program(path("no-such-reader"));
    // Set before open is called, so open must return cancelled without starting the program.
    const std::atomic_bool stop = true;
    SheetTexts sheet;
    EXPECT_FALSE(sheet.open(file, 1, &stop));
    EXPECT_EQ(sheet.open_error(), OpenError::cancelled);
}

TEST_F(ReaderChildTest, AReaderThatTakesTooMuchMemoryIsStopped)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a sanitized build bounds the reader's memory inside the reader";
#else
    const QString file = workbook();
    // Fills 2 GB and then would report a sound, empty sheet.
    use_reader_script(
        "/usr/bin/python3 -c \"b = bytearray(2 << 30); b[::4096] = b'x' * len(b[::4096]); "
        "import sys; sys.stdout.write('FXWB1\\nE\\0')\"");
    // 256 MB is far below the 2 GB the script touches page by page, so it never reaches its
    // output, and the read ends as malformed.
    WorkbookReaderLimits limits;
    limits.memory_bytes = qint64(256) << 20;
    set_workbook_reader_limits(limits);
    Workbook book;
    EXPECT_FALSE(book.open(file));
    EXPECT_EQ(book.open_error(), OpenError::malformed);
#endif
}

struct OutOfMemoryCase {
    const char* name;
    const char* sheet;  // python bytes expression for the sheet part
};

void PrintTo(const OutOfMemoryCase& c, std::ostream* out)
{
    *out << c.name;
}

class OutOfMemoryTest : public ReaderChildTest,
                        public ::testing::WithParamInterface<OutOfMemoryCase> {};

// A file that needs more memory than the reader may take is too large, not damaged, whichever
// allocation fails first; a sound file reads under the same limit.
TEST_P(OutOfMemoryTest, IsRefusedAsTooLarge)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a sanitized build bounds the reader's memory inside the reader";
#else
    const QString file = path("big.xlsx");
    const QString script = QString::fromLatin1(make_zip_script(GetParam().sheet));
    ASSERT_FALSE(run_python(script, file.toUtf8()).isNull());
    WorkbookReaderLimits limits;
    // The memory limit equals max_part_bytes, the largest a sheet part may be.
    limits.memory_bytes = Workbook::max_part_bytes;
    set_workbook_reader_limits(limits);
    SheetTexts sheet;
    EXPECT_FALSE(sheet.open(file, 2));
    EXPECT_EQ(sheet.open_error(), OpenError::too_large);
    EXPECT_EQ(sheet.row_count(), 0);
    // The same object then opens a sound workbook under the same limit.
    EXPECT_TRUE(sheet.open(workbook(), 2));
#endif
}

// The lambda pads a minimal sheet with spaces up to exactly 128 << 20 = 134,217,728 bytes, so the
// part is at the size bound, not past it.
INSTANTIATE_TEST_SUITE_P(
    Files, OutOfMemoryTest,
    ::testing::Values(
        // 2 million empty cells in 8 MB of XML: the parser's node for each outgrows the limit.
        OutOfMemoryCase{"EmptyCells",
                        "b'<worksheet><sheetData><row>' + b'<c/>' * (2 << 20) + "
                        "b'</row></sheetData></worksheet>'"},
        // A sheet part of 128 MB, the largest a part may be: its buffer alone is as large as
        // the whole limit, so it outgrows it whatever else the reader has mapped.
        OutOfMemoryCase{"ALargePart",
                        "(lambda head: head + b' ' * ((128 << 20) - len(head)))"
                        "(b'<worksheet><sheetData/></worksheet>')"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the stream from the child ----

std::string sound_stream()
{
    // A sound stream: the header, three cell frames (one in column 14, one at exactly
    // max_cell_characters marked cut, one with empty text) and an end frame with no error.
    std::string stream;
    detail::append_header(stream);
    detail::append_cell(stream, 2, 1, QStringLiteral("屏幕"), false);
    detail::append_cell(stream, 3, 14, QString(Workbook::max_cell_characters, u'长'), true);
    detail::append_cell(stream, 4, 2, QString(), false);
    detail::append_end(stream, OpenError::none);
    return stream;
}

// One decoded cell as the decoder's callback hands it over; the defaulted == compares all four
// fields.
struct Received {
    int row;
    int column;
    QString text;
    bool cut;
    bool operator==(const Received&) const = default;
};

TEST(WorkbookStream, ReadsTheSameCellsHoweverThePipeCutsIt)
{
    const std::string stream = sound_stream();
    const std::vector<Received> expected = {
        {2, 1, QStringLiteral("屏幕"), false},
        {3, 14, QString(Workbook::max_cell_characters, u'长'), true},
        {4, 2, QString(), false}};
    // Chunk sizes grow as 1, 4, 13, 40, 121 and so on, so the stream is split at many different
    // offsets, one byte at a time included. The last chunk of each pass is whatever remains.
    for (std::size_t piece = 1; piece <= stream.size(); piece = piece * 3 + 1) {
        std::vector<Received> got;
        // The callback returns true to take every cell; a callback returning false is tested at
        // the end.
        detail::FrameDecoder decoder([&](int row, int column, QString text, bool cut) {
            got.push_back({row, column, std::move(text), cut});
            return true;
        });
        for (std::size_t at = 0; at < stream.size(); at += piece)
            ASSERT_TRUE(
                decoder.feed(stream.data() + at, qsizetype(std::min(piece, stream.size() - at))));
        // finish gives the end frame's reason once all bytes are fed.
        EXPECT_EQ(decoder.finish(), OpenError::none) << piece;
        EXPECT_TRUE(got == expected) << piece;
    }
}

TEST(WorkbookStream, RefusesWhatIsCutShortOrOutOfRange)
{
    const std::string sound = sound_stream();
    // Feeds all bytes in one call and ignores feed's result, so finish alone decides.
    const auto decode = [](const std::string& bytes) {
        detail::FrameDecoder decoder([](int, int, QString, bool) { return true; });
        decoder.feed(bytes.data(), qsizetype(bytes.size()));
        return decoder.finish();
    };
    // Every stream cut short is refused, at whatever byte.
    for (std::size_t size = 0; size < sound.size(); ++size)
        EXPECT_EQ(decode(sound.substr(0, size)), OpenError::malformed) << size;
    // Builds one valid empty cell, then a hand-made cell frame: the letter C, then row, column and
    // length as 32-bit values lowest byte first, then two bytes per character. The text is capped
    // at 4096 characters, so huge lengths leave the stream short.
    const auto cell = [](quint32 row, quint32 column, quint32 length) {
        std::string bytes;
        detail::append_header(bytes);
        detail::append_cell(bytes, 1, 1, QString(), false);
        bytes.push_back('C');
        for (const quint32 value : {row, column, length})
            for (int shift = 0; shift < 32; shift += 8)
                bytes.push_back(char((value >> shift) & 0xFF));
        bytes.append(std::size_t(std::min<quint32>(length, 4096)) * 2, 'x');
        detail::append_end(bytes, OpenError::none);
        return bytes;
    };
    // Row 1, column 1 and 4 characters (8 bytes) decode; each following case puts one field just
    // outside its range.
    EXPECT_EQ(decode(cell(1, 1, 4)), OpenError::none);
    EXPECT_EQ(decode(cell(0, 1, 4)), OpenError::malformed);
    EXPECT_EQ(decode(cell(Workbook::max_rows + 1, 1, 4)), OpenError::malformed);
    EXPECT_EQ(decode(cell(1, 0, 4)), OpenError::malformed);
    EXPECT_EQ(decode(cell(1, Workbook::max_columns + 1, 4)), OpenError::malformed);
    EXPECT_EQ(decode(cell(1, 1, Workbook::max_cell_characters + 1)), OpenError::malformed);
    // A length of 0xFFFFFFFF is refused, though only 4096 × 2 = 8192 text bytes follow.
    EXPECT_EQ(decode(cell(1, 1, 0xFFFFFFFF)), OpenError::malformed);
    std::string unknown_end = sound;
    // The last byte belongs to the end frame written by append_end; replacing it with 9 is
    // refused.
    unknown_end.back() = char(9);
    EXPECT_EQ(decode(unknown_end), OpenError::malformed);
    // Replacing the first six bytes with a different version line is refused.
    EXPECT_EQ(decode("FXWB2\n" + sound.substr(6)), OpenError::malformed);

    // A head that announces a text longer than a cell is refused at once, before its text
    // arrives, however the pipe cuts it: the decoder never keeps more than one cell's frame.
    std::string head;
    detail::append_header(head);
    head += std::string("C\x01\0\0\0\x01\0\0\0\xff\xff\xff\xff", 13);
    detail::FrameDecoder trickled([](int, int, QString, bool) { return true; });
    // All bytes but the last are fed one at a time and taken while the head is incomplete. The
    // final byte completes the head, and feed returns false at once.
    for (std::size_t at = 0; at + 1 < head.size(); ++at)
        ASSERT_TRUE(trickled.feed(head.data() + at, 1)) << at;
    EXPECT_FALSE(trickled.feed(head.data() + head.size() - 1, 1));
    EXPECT_EQ(trickled.finish(), OpenError::malformed);

    // A sink that takes no more (the workbook's limits) ends the read as too large.
    detail::FrameDecoder full([](int, int, QString, bool) { return false; });
    // The sink refuses the first cell, so feed returns false and finish reports too_large rather
    // than malformed.
    EXPECT_FALSE(full.feed(sound.data(), qsizetype(sound.size())));
    EXPECT_EQ(full.finish(), OpenError::too_large);
}

}  // namespace
}  // namespace platform
