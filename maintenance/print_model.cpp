/*
 * Stores a print grid as rows of cells, with row heights and column widths kept in step with them.
 * resize keeps cells_ at row_count by column_count; range setters go through change_range, which
 * clips the range to the grid. Merged blocks are only recorded, then looked up in order. paginate
 * fills each page greedily with the rows below the fixed ones.
 */
#include "maintenance/print_model.h"

#include <algorithm>
#include <numeric>

namespace fixtally {

int PrintGrid::row_count() const
{
    return static_cast<int>(row_heights_.size());
}

int PrintGrid::column_count() const
{
    return static_cast<int>(column_widths_.size());
}

void PrintGrid::resize(int rows, int columns)
{
    // Negative counts become an empty grid.
    rows = std::max(rows, 0);
    columns = std::max(columns, 0);
    row_heights_.resize(rows, default_row_height);
    column_widths_.resize(columns, default_column_width);
    cells_.resize(rows);
    // Old rows are resized too, so every row has the same number of columns.
    for (auto& row : cells_)
        row.resize(columns);
}

PrintCell& PrintGrid::cell(int row, int column)
{
    // at() throws std::out_of_range for a cell outside the grid, unlike the range setters, which
    // clip.
    return cells_.at(row).at(column);
}

const PrintCell& PrintGrid::cell(int row, int column) const
{
    return cells_.at(row).at(column);
}

void PrintGrid::set_text(int row, int column, const QString& text)
{
    cell(row, column).text = text;
}

template <typename Change>
void PrintGrid::change_range(const CellRange& range, Change change)
{
    // A range of 5 rows from row 8 on a 10-row grid touches rows 8 and 9; a negative start is
    // raised to 0.
    const int end_row = std::min(range.row + range.rows, row_count());
    const int end_column = std::min(range.column + range.columns, column_count());
    for (int row = std::max(range.row, 0); row < end_row; ++row)
        for (int column = std::max(range.column, 0); column < end_column; ++column)
            change(row, column, cells_[row][column]);
}

void PrintGrid::set_alignment(const CellRange& range, CellAlignment alignment)
{
    change_range(range, [alignment](int, int, PrintCell& cell) { cell.alignment = alignment; });
}

void PrintGrid::set_text_height(const CellRange& range, int height)
{
    change_range(range, [height](int, int, PrintCell& cell) { cell.text_height = height; });
}

void PrintGrid::set_bold(const CellRange& range, bool bold)
{
    change_range(range, [bold](int, int, PrintCell& cell) { cell.bold = bold; });
}

void PrintGrid::set_borders(const CellRange& range, int lines)
{
    // The last row and column come from the unclipped range, so a range running past the grid's
    // edge gives its edge cells the inner line, not the outer one.
    const int last_row = range.row + range.rows - 1;
    const int last_column = range.column + range.columns - 1;
    change_range(range, [&](int row, int column, PrintCell& cell) {
        // On the range's edge a side takes the outer bit, inside it the inner bit: with 15 on a 2
        // by 2 range, the top-left cell gets only its left and top lines.
        const auto side = [lines](bool outer, int outer_line, int inner_line) {
            return (lines & (outer ? outer_line : inner_line)) != 0;
        };
        // Earlier borders of each cell in the range are replaced, not added to.
        cell.borders = 0;
        if (side(column == range.column, border_left, border_inner_vertical))
            cell.borders |= border_left;
        if (side(column == last_column, border_right, border_inner_vertical))
            cell.borders |= border_right;
        if (side(row == range.row, border_top, border_inner_horizontal))
            cell.borders |= border_top;
        if (side(row == last_row, border_bottom, border_inner_horizontal))
            cell.borders |= border_bottom;
    });
}

void PrintGrid::merge(const CellRange& range)
{
    // Overlapping blocks are not checked; merged_block returns the first recorded block holding
    // the cell.
    merges_.push_back(range);
}

int PrintGrid::row_height(int row) const
{
    return row_heights_.at(row);
}

void PrintGrid::set_row_height(int row, int height)
{
    row_heights_.at(row) = std::max(height, 0);
}

int PrintGrid::column_width(int column) const
{
    return column_widths_.at(column);
}

void PrintGrid::set_column_width(int column, int width)
{
    column_widths_.at(column) = std::max(width, 0);
}

int PrintGrid::total_width() const
{
    return std::accumulate(column_widths_.begin(), column_widths_.end(), 0);
}

std::optional<CellRange> PrintGrid::merged_block(int row, int column) const
{
    for (const CellRange& block : merges_) {
        if (row >= block.row && row < block.row + block.rows && column >= block.column &&
            column < block.column + block.columns)
            return block;
    }
    return std::nullopt;
}

std::vector<PrintPage> paginate(const PrintGrid& grid, double page_height)
{
    // For a page of 1000 with two fixed rows of 59, room is 882: rows of 59 fill 14 to a page
    // (826), since a 15th would reach 885.
    const int fixed = std::min(grid.fixed_rows, grid.row_count());
    double room = page_height;
    for (int row = 0; row < fixed; ++row)
        room -= grid.row_height(row);

    std::vector<PrintPage> pages;
    int row = fixed;
    while (row < grid.row_count()) {
        PrintPage page{row, row};
        double used = 0;
        while (page.end_row < grid.row_count() &&
               (page.end_row == page.first_row || used + grid.row_height(page.end_row) <= room)) {
            used += grid.row_height(page.end_row);
            ++page.end_row;
        }
        pages.push_back(page);
        row = page.end_row;
    }
    // With no rows below the fixed ones, a single empty page still prints the fixed rows.
    if (pages.empty())
        pages.push_back({fixed, fixed});
    return pages;
}

}  // namespace fixtally
