#pragma once
#include <QString>
#include <optional>
#include <vector>

namespace fixtally {

// A printable grid: what the list print and the repair slip lay out, and what the one renderer
// draws on a printer, a print preview or the screen. Lengths are tenths of a millimetre; rows
// and columns are counted from 0 here.

// Where a cell's text sits: the nine positions of a cell numbered row by row from the top left
// (1 top left, 2 top centre, 3 top right, 4 middle left, 5 middle centre, ..., 9 bottom right).
using CellAlignment = int;

// Border sides of a cell, and the two range-only values for the lines between cells.
enum BorderLine : int {
    border_left = 1,
    border_top = 2,
    border_right = 4,
    border_bottom = 8,
    border_inner_horizontal = 16,
    border_inner_vertical = 32,
    border_grid = 63,  // the range's outer sides and every line inside it
};

struct PrintCell {
    QString text;
    CellAlignment alignment = 1;
    int text_height = 40;
    bool bold = false;
    int borders = 0;  // border_left | border_top | border_right | border_bottom
};

// A block of cells drawn as one: the text of its first cell over the whole block.
struct CellRange {
    int row = 0;
    int column = 0;
    int rows = 1;
    int columns = 1;
};

enum PageNumberPlace : int {
    no_page_numbers = 0,
    page_number_top_left = 1,
    page_number_top_centre = 2,
    page_number_top_right = 3,
    page_number_bottom_left = 4,
    page_number_bottom_centre = 5,
    page_number_bottom_right = 6,
};

struct PageSetup {
    bool a4_paper = false;  // false: the printer's own paper
    bool landscape = false;
    int margin_left = 100;
    int margin_top = 50;
    int margin_right = 100;
    int margin_bottom = 100;
    PageNumberPlace page_numbers = no_page_numbers;
    // Print at 100 %, but shrink the whole grid when it is wider than the paper.
    bool shrink_to_paper_width = true;
};

// The rows that one printed page shows besides the fixed rows: [first_row, end_row).
struct PrintPage {
    int first_row = 0;
    int end_row = 0;
};

class PrintGrid {
public:
    static constexpr int default_row_height = 59;
    static constexpr int default_column_width = 298;

    int row_count() const;
    int column_count() const;
    // Grows or shrinks the grid; new rows and columns get the default height, width and cells.
    void resize(int rows, int columns);

    PrintCell& cell(int row, int column);
    const PrintCell& cell(int row, int column) const;
    void set_text(int row, int column, const QString& text);
    void set_alignment(const CellRange& range, CellAlignment alignment);
    void set_text_height(const CellRange& range, int height);
    void set_bold(const CellRange& range, bool bold);
    // Lines of a range as a BorderLine combination: the outer sides of the range, and with
    // border_inner_horizontal / border_inner_vertical the lines between its cells.
    void set_borders(const CellRange& range, int lines);
    void merge(const CellRange& range);

    int row_height(int row) const;
    void set_row_height(int row, int height);
    int column_width(int column) const;
    void set_column_width(int column, int width);
    int total_width() const;

    // The merged block that holds the cell, if any.
    std::optional<CellRange> merged_block(int row, int column) const;

    // Rows printed at the top of every page (the title and the column titles).
    int fixed_rows = 0;
    PageSetup page;

private:
    template <typename Change>
    void change_range(const CellRange& range, Change change);

    std::vector<std::vector<PrintCell>> cells_;
    std::vector<int> row_heights_;
    std::vector<int> column_widths_;
    std::vector<CellRange> merges_;
};

// Splits the rows below the fixed rows into pages of at most `page_height` (fixed rows
// included), always between two rows; a row taller than a page gets a page of its own. A grid
// without such rows still prints one page.
std::vector<PrintPage> paginate(const PrintGrid& grid, double page_height);

}  // namespace fixtally
