#include "platform/workbook.h"
#include "support/excel_fixture.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <QTemporaryDir>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/allocator_interface.h>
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

TEST_F(SheetTextsMemoryTest, AMillionOneLetterRowsHoldOnlyTheirLetters)
{
    // Every row of the sheet below its title row holds one letter in column a: each row is kept
    // as one cell, not as room for every read column.
    ASSERT_TRUE(
        write_repeated_text_xlsx_fixture(path("short.xlsx"), Workbook::max_rows - 1, 1, "x"));
    SheetTexts sheet;
    const qint64 before = heap_in_use();
    ASSERT_TRUE(sheet.open(path("short.xlsx"), read_columns));
    const qint64 held = heap_in_use() - before;

    EXPECT_EQ(sheet.row_count(), Workbook::max_rows);
    EXPECT_TRUE(sheet.row(1).isEmpty());
    EXPECT_EQ(sheet.row(2), QStringList{"x"});
    EXPECT_EQ(sheet.row(Workbook::max_rows), QStringList{"x"});
    EXPECT_EQ(sheet.take_row(Workbook::max_rows / 2), QStringList{"x"});
    EXPECT_LE(held, SheetTexts::max_bytes) << held / (1 << 20) << " MB";
}

TEST_F(SheetTextsMemoryTest, ASheetThatNeedsMoreThanAReadMayHoldIsRefusedWhole)
{
    // 450,000 texts of 100 characters: 90 MB of characters, but over 128 MB with the block of
    // each text and the list of each row.
    ASSERT_TRUE(write_repeated_text_xlsx_fixture(path("long.xlsx"), 450000, 1,
                                                 QString(100, u'x')));
    SheetTexts sheet;
    const qint64 before = heap_in_use();
    EXPECT_FALSE(sheet.open(path("long.xlsx"), read_columns));
    EXPECT_EQ(sheet.open_error(), Workbook::OpenError::too_large);
    EXPECT_EQ(sheet.row_count(), 0);
    EXPECT_TRUE(sheet.row(2).isEmpty());
    EXPECT_LT(heap_in_use() - before, qint64(1) << 20);
}

}  // namespace
}  // namespace platform
