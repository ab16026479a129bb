/*
 * Tests the PrintGrid model without any window. It checks how paginate splits body rows into pages
 * below the fixed rows, how set_borders turns a range's line flags into each cell's sides, and how
 * merge records a block. grid_of builds grids at the default row height, which is 59 per the sums
 * below. ranges reduces pages to first_row and end_row pairs, with the end exclusive, so results
 * compare as plain vectors.
 */
#include "maintenance/print_model.h"

#include <gtest/gtest.h>
#include <ostream>

namespace fixtally {
namespace {

// A grid of `rows` rows of the default height, the first `fixed` of them fixed.
PrintGrid grid_of(int rows, int fixed)
{
    PrintGrid grid;
    grid.resize(rows, 2);
    grid.fixed_rows = fixed;
    return grid;
}

std::vector<std::pair<int, int>> ranges(const std::vector<PrintPage>& pages)
{
    std::vector<std::pair<int, int>> result;
    for (const PrintPage& page : pages)
        result.emplace_back(page.first_row, page.end_row);
    return result;
}

TEST(PaginateTest, BreaksBetweenRowsAndLeavesRoomForTheFixedRowsOnEveryPage)
{
    // Room for the 2 fixed rows and 3 body rows (5 x 59 = 295), a little less than 6 rows.
    const PrintGrid grid = grid_of(2 + 7, 2);
    // Page height 353: the two fixed rows take 118, leaving 235. Three body rows (177) fit, four
    // (236) do not, so the pages hold rows 2 to 4, 5 to 7, and 8.
    EXPECT_EQ(ranges(paginate(grid, 59 * 6 - 1)),
              (std::vector<std::pair<int, int>>{{2, 5}, {5, 8}, {8, 9}}));
}

TEST(PaginateTest, AHiddenTitleRowGivesItsRoomToTheBody)
{
    PrintGrid grid = grid_of(2 + 7, 2);
    grid.set_row_height(0, 0);
    // With the title row at height 0 the fixed rows take 59, leaving 294. Four body rows (236)
    // fit, five (295) do not, so seven rows need two pages.
    EXPECT_EQ(ranges(paginate(grid, 59 * 6 - 1)),
              (std::vector<std::pair<int, int>>{{2, 6}, {6, 9}}));
}

TEST(PaginateTest, ARowTallerThanThePageGetsAPageOfItsOwn)
{
    PrintGrid grid = grid_of(1 + 3, 1);
    grid.set_row_height(2, 1000);
    // On a page 200 high the fixed row leaves 141; the 1000-high row 2 cannot share a page, so
    // rows 1, 2 and 3 each get one.
    EXPECT_EQ(ranges(paginate(grid, 200)),
              (std::vector<std::pair<int, int>>{{1, 2}, {2, 3}, {3, 4}}));
}

TEST(PaginateTest, AGridWithOnlyFixedRowsPrintsOnePage)
{
    // The empty body range {2, 2} still makes one page, so the fixed rows print.
    EXPECT_EQ(ranges(paginate(grid_of(2, 2), 1000)), (std::vector<std::pair<int, int>>{{2, 2}}));
}

struct BorderCase {
    const char* name;
    int lines;
    // Expected sides of the four cells of a 2 x 2 range, row by row.
    int top_left, top_right, bottom_left, bottom_right;
};

void PrintTo(const BorderCase& c, std::ostream* out)
{
    *out << c.name;
}

class BorderTest : public ::testing::TestWithParam<BorderCase> {};

TEST_P(BorderTest, RangeLinesBecomeCellSides)
{
    PrintGrid grid;
    grid.resize(3, 3);
    // The range covers rows 1 and 2, columns 1 and 2, leaving row 0 and column 0 outside.
    grid.set_borders({1, 1, 2, 2}, GetParam().lines);
    EXPECT_EQ(grid.cell(1, 1).borders, GetParam().top_left);
    EXPECT_EQ(grid.cell(1, 2).borders, GetParam().top_right);
    EXPECT_EQ(grid.cell(2, 1).borders, GetParam().bottom_left);
    EXPECT_EQ(grid.cell(2, 2).borders, GetParam().bottom_right);
    EXPECT_EQ(grid.cell(0, 0).borders, 0) << "outside the range";
}

// In outer_sides_only each corner cell gets just its two outside sides. In inner_horizontal_only
// the single line between the rows is stored on both sides of it: bottom on the upper cells, top
// on the lower cells.
constexpr int L = border_left, T = border_top, R = border_right, B = border_bottom;

INSTANTIATE_TEST_SUITE_P(
    Lines, BorderTest,
    ::testing::Values(BorderCase{"outer_sides_only", L | T | R | B, L | T, T | R, L | B, R | B},
                      BorderCase{"full_grid", border_grid, L | T | R | B, L | T | R | B,
                                 L | T | R | B, L | T | R | B},
                      BorderCase{"inner_horizontal_only", border_inner_horizontal, B, B, T, T}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrintGridTest, MergedBlockCoversItsCellsOnly)
{
    PrintGrid grid;
    grid.resize(3, 4);
    // Merges row 0 across all four columns; any covered cell reports the block's origin column 0,
    // while row 1 lies outside it.
    grid.merge({0, 0, 1, 4});
    ASSERT_TRUE(grid.merged_block(0, 3).has_value());
    EXPECT_EQ(grid.merged_block(0, 3)->column, 0);
    EXPECT_FALSE(grid.merged_block(1, 0).has_value());
}

}  // namespace
}  // namespace fixtally
