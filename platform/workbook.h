#pragma once
#include <QString>
#include <functional>
#include <vector>

namespace platform {

// A spreadsheet workbook of one worksheet, held in memory: cells set and read by address,
// saved as .xlsx and opened from .xlsx or .xls. Every cell holds text; saving writes each cell
// as a string, so a text that looks like a number, a date or a formula ("=1+1") stays that text.
// A Workbook is touched by one thread at a time; it uses no widgets, so a worker thread may
// open or save it while the GUI thread waits.
class Workbook {
public:
    // Why open() refused a file.
    enum class OpenError {
        none,
        unreadable,  // missing, not readable
        malformed,   // neither an .xlsx nor an .xls workbook, or a damaged one
        too_large,   // more data than a shop's workbook ever holds (a bomb or a runaway sheet)
    };

    // Limits of one sheet (those of the .xlsx format) and of the data a read accepts.
    static constexpr int max_rows = 1048576;
    static constexpr int max_columns = 16384;
    static constexpr qint64 max_part_bytes = qint64(128) << 20;  // one unpacked part of an .xlsx
    static constexpr qint64 max_cells = 20'000'000;

    // "a1", "b2", "aa10": column letters (column 1 is "a") followed by the row number. Rows and
    // columns count from 1.
    static QString cell_address(int row, int column);
    // Row and column of an address (letters in either case); false when it is none.
    static bool parse_address(QStringView address, int* row, int* column);

    // Reads the first worksheet of the file, an .xlsx or an .xls told apart by its content, in
    // place of what the workbook held. Numbers read as the shortest text, dates (cells with a
    // date format) as 2012年4月5日 with the time of day when one is set. On failure the
    // workbook is left empty and open_error() says why.
    bool open(const QString& path);
    OpenError open_error() const;

    // Number format of the cell ("@" is text); kept for the save.
    void set_number_format(const QString& address, const QString& format);
    void set_value(const QString& address, const QString& text);
    // The cell's text; the empty text for an empty cell or an invalid address.
    QString value(const QString& address) const;
    // Width of a column in characters, for the save.
    void set_column_width(int column, double characters);
    // The highest row that holds a cell (0 when none).
    int row_count() const;

    // Writes the workbook as an .xlsx file at `path`; false when it could not be written (an
    // earlier file at `path` is then left as it was).
    bool save_as(const QString& path) const;

private:
    struct Cell {
        QString text;
        int format = -1;  // index into formats_, -1 for none
    };
    Cell& cell(int row, int column);  // made when missing; row and column valid
    Cell* cell_at(const QString& address);
    // Sets a read cell; false once the sheet holds more cells than a read accepts.
    bool put(int row, int column, QString text);
    void clear();

    std::vector<std::vector<Cell>> rows_;  // rows_[row - 1][column - 1]
    std::vector<QString> formats_;
    std::vector<std::pair<int, double>> widths_;
    qint64 cell_count_ = 0;
    OpenError open_error_ = OpenError::none;
};

namespace workbook_detail {
// Receives each cell a reader finds (row and column from 1); false stops the read.
using CellSink = std::function<bool(int row, int column, QString text)>;
Workbook::OpenError read_xlsx(const QString& path, const CellSink& put);
Workbook::OpenError read_xls(const QString& path, const CellSink& put);
}  // namespace workbook_detail

}  // namespace platform
