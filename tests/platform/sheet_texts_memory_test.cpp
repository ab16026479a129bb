#include "platform/workbook.h"
#include "support/excel_fixture.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <string>
#include <tuple>

#if defined(__SANITIZE_ADDRESS__)
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace platform {
namespace {

using fixtally::test::write_repeated_text_xlsx_fixture;

// The employees' import reads the most columns of any kind.
constexpr int read_columns = 14;

// Bytes the process's heap hands out now (the sanitizer's heap in a sanitized build).
qint64 heap_in_use()
{
#if defined(__SANITIZE_ADDRESS__)
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
#endif
}

class SheetTextsMemoryTest : public ::testing::Test {
protected:
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    QTemporaryDir dir;
};

TEST_F(SheetTextsMemoryTest, OneLetterRowsHoldOnlyTheirLetters)
{
    // 700,000 rows below the title row, each with one letter in column a: each row is kept as
    // one cell, not as room for every read column.
    constexpr int rows = 700000;
    ASSERT_TRUE(write_repeated_text_xlsx_fixture(path("short.xlsx"), rows, 1, "x"));
    SheetTexts sheet;
    const qint64 before = heap_in_use();
    ASSERT_TRUE(sheet.open(path("short.xlsx"), read_columns));
    const qint64 held = heap_in_use() - before;

    EXPECT_EQ(sheet.row_count(), rows + 1);
    EXPECT_TRUE(sheet.row(1).isEmpty());
    EXPECT_EQ(sheet.row(2), QStringList{"x"});
    EXPECT_EQ(sheet.row(rows + 1), QStringList{"x"});
    EXPECT_EQ(sheet.take_row(rows / 2), QStringList{"x"});
    EXPECT_LE(held, SheetTexts::max_bytes) << held / (1 << 20) << " MB";
}

TEST_F(SheetTextsMemoryTest, RowsMetAgainInAnyOrderKeepTheirTextsAndStayCompact)
{
    // A reader that sends the cells of rows 2 and 3 in turns, out of column order, one twice.
    std::string stream;
    workbook_detail::append_header(stream);
    for (const auto& [row, column, text] :
         {std::tuple{3, 2, "b3"}, {2, 1, "a2"}, {3, 1, "a3"}, {2, 3, "c2"}, {3, 2, "B3"},
          {5, 1, "a5"}})
        workbook_detail::append_cell(stream, row, column, QString::fromLatin1(text), false);
    workbook_detail::append_end(stream, Workbook::OpenError::none);
    QFile frames(path("frames"));
    ASSERT_TRUE(frames.open(QIODevice::WriteOnly));
    frames.write(stream.data(), qint64(stream.size()));
    frames.close();
    QFile reader(path("reader.sh"));
    ASSERT_TRUE(reader.open(QIODevice::WriteOnly));
    reader.write("#!/bin/sh\nexec cat \"$1\"\n");  // the workbook's path: the frames
    reader.close();
    reader.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString build_reader = workbook_reader_program();
    set_workbook_reader_program(reader.fileName());

    SheetTexts sheet;
    const bool opened = sheet.open(path("frames"), read_columns);
    set_workbook_reader_program(build_reader);
    ASSERT_TRUE(opened);
    EXPECT_EQ(sheet.row(2), QStringList({"a2", "", "c2"}));
    EXPECT_EQ(sheet.row(3), QStringList({"a3", "B3"}));
    EXPECT_TRUE(sheet.row(4).isEmpty());
    EXPECT_EQ(sheet.row(5), QStringList{"a5"});
    for (const int row : {2, 3})
        EXPECT_EQ(sheet.row(row).capacity(), sheet.row(row).size()) << row;
}

struct OverCase {
    const char* name;
    int rows;
    int text_characters;
};

class SheetTextsOverTest : public SheetTextsMemoryTest,
                           public ::testing::WithParamInterface<OverCase> {};

TEST_P(SheetTextsOverTest, IsRefusedWholeAndLeavesNothingHeld)
{
    const OverCase& c = GetParam();
    ASSERT_TRUE(write_repeated_text_xlsx_fixture(path("over.xlsx"), c.rows, 1,
                                                 QString(c.text_characters, u'x')));
    SheetTexts sheet;
    const qint64 before = heap_in_use();
    EXPECT_FALSE(sheet.open(path("over.xlsx"), read_columns));
    EXPECT_EQ(sheet.open_error(), Workbook::OpenError::too_large);
    EXPECT_EQ(sheet.row_count(), 0);
    EXPECT_TRUE(sheet.row(2).isEmpty());
    EXPECT_LT(heap_in_use() - before, qint64(1) << 20);
}

// Sheets of few characters whose rows and texts need more than a read may hold.
INSTANTIATE_TEST_SUITE_P(
    Sheets, SheetTextsOverTest,
    ::testing::Values(
        // Every row of a sheet, one letter each: 2 MB of characters, 120 MB as rows.
        OverCase{"MillionOneLetterRows", Workbook::max_rows - 1, 1},
        // 450,000 texts of 100 characters: 90 MB of characters, over 140 MB as rows.
        OverCase{"HundredCharacterTexts", 450000, 100}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform
