#pragma once
#include "platform/private_file.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <atomic>
#include <functional>
#include <string>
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
        // The reasons above are those the reader child may report; the ones below are the
        // program's own, never taken from the child's stream.
        reader_missing,  // the reader program is missing or cannot run
        too_slow,        // the reader reached its time limit
        cancelled,       // stopped on request
    };

    // Limits of one sheet (those of the .xlsx format) and of the data a read accepts.
    static constexpr int max_rows = 1048576;
    static constexpr int max_columns = 16384;
    static constexpr qint64 max_part_bytes = qint64(128) << 20;  // one unpacked part of an .xlsx
    // Cells a read may allocate (empty ones to the left of a filled one count too).
    static constexpr qint64 max_cells = 20'000'000;
    // UTF-16 bytes of all the texts a read keeps.
    static constexpr qint64 max_text_bytes = qint64(256) << 20;
    // No ledger column holds more than 255 characters: a longer cell is cut to this length while
    // reading and marked as cut, so that what uses it can refuse its row.
    static constexpr int max_cell_characters = 1024;

    // "a1", "b2", "aa10": column letters (column 1 is "a") followed by the row number. Rows and
    // columns count from 1.
    static QString cell_address(int row, int column);
    // Row and column of an address (letters in either case); false when it is none.
    static bool parse_address(QStringView address, int* row, int* column);

    // Reads the first worksheet of the file, an .xlsx or an .xls told apart by its content, in
    // place of what the workbook held; only the columns 1 to `columns` are kept. Numbers read
    // as the shortest text, dates (cells with a date format) as 2012年4月5日 with the time of
    // day when one is set. The file is parsed by a child process of ours, bounded in memory
    // and time (see set_workbook_reader_program): a damaged file that makes a parser crash is
    // refused as malformed, one that needs more than its memory as too_large, one that keeps it
    // beyond its time limit as too_slow. On failure the workbook is left empty and open_error()
    // says why. Blocks until the read ends: call it off the GUI thread.
    bool open(const QString& path, int columns = max_columns);
    OpenError open_error() const;

    // Number format of the cell ("@" is text); kept for the save.
    void set_number_format(const QString& address, const QString& format);
    void set_value(const QString& address, const QString& text);
    // The cell's text; the empty text for an empty cell or an invalid address.
    QString value(const QString& address) const;
    // The same by row and column (from 1), without an address to make and parse.
    QString text(int row, int column) const;
    // Whether open() cut the cell's text at max_cell_characters.
    bool is_cut(int row, int column) const;
    // Width of a column in characters, for the save.
    void set_column_width(int column, double characters);
    // The highest row that holds a cell (0 when none).
    int row_count() const;

    // Writes the workbook as an .xlsx file at `path`; failed when it could not be written (an
    // earlier file at `path` is then left as it was).
    WriteOutcome save_as(const QString& path) const;

private:
    struct Cell {
        QString text;
        int format = -1;  // index into formats_, -1 for none
        bool cut = false;
    };
    Cell& cell(int row, int column);  // made when missing; row and column valid
    Cell* cell_at(const QString& address);
    const Cell* find(int row, int column) const;
    // Sets a read cell; false once the read holds more cells or text than it accepts.
    bool put(int row, int column, QString text, bool cut);
    void clear();

    std::vector<std::vector<Cell>> rows_;  // rows_[row - 1][column - 1]
    std::vector<QString> formats_;
    std::vector<std::pair<int, double>> widths_;
    qint64 cell_count_ = 0;  // cells allocated by a read
    qint64 text_bytes_ = 0;  // of the texts kept by a read
    OpenError open_error_ = OpenError::none;
};

// The texts of the first worksheet's columns 1 to `columns`, read straight into rows for a
// reader that needs nothing else of the cells (the Excel import): no formats, no cell records,
// each row's texts already in the list form that a report list holds. The same file checks,
// refusals and limits as Workbook::open, which this reads like.
class SheetTexts {
public:
    // Reads the file in place of what was held; on failure nothing is held and open_error()
    // says why. Blocks until the read ends: call it off the GUI thread. Setting `stop` (from
    // another thread) ends the read at once: the child is killed and the read is cancelled.
    bool open(const QString& path, int columns, const std::atomic_bool* stop = nullptr);
    Workbook::OpenError open_error() const { return open_error_; }
    // The highest row that holds a cell (0 when none).
    int row_count() const { return int(rows_.size()); }
    // The texts of row `row` (from 1) up to its last filled cell, at most `columns` of them:
    // the cells after the last one are empty. The empty list for a row beyond row_count().
    const QStringList& row(int row) const;
    // The row's texts as row() gives them, handed over without a copy: the row is empty
    // afterwards.
    QStringList take_row(int row);
    // Whether open() cut a text of the row at Workbook::max_cell_characters.
    bool is_cut(int row) const;

    // The most memory a read may hold: its row vectors, each row's list and each text, as the
    // heap allocates them. A sheet that needs more is refused as too_large. The most rows a read
    // this size holds (800,000 of one letter) take about 70 MB more in a report list that shows
    // them, so such a program stays under 250 MB.
    static constexpr qint64 max_bytes = qint64(96) << 20;

private:
    // Sets a read cell; false once the read holds more than max_bytes.
    bool put(int row, int column, QString text, bool cut);
    // Gives the row back the room beyond its last cell.
    void squeeze_row(std::size_t index);
    qint64 held_bytes() const;
    void clear();

    int columns_ = 0;
    std::vector<QStringList> rows_;  // rows_[row - 1]
    std::vector<bool> cut_;          // cut_[row - 1]
    // The row being read has room for every read column; it is squeezed when another begins.
    std::size_t open_row_ = 0;
    qint64 cell_bytes_ = 0;  // of the rows' lists and texts
    Workbook::OpenError open_error_ = Workbook::OpenError::none;
};

// The child program that parses workbooks for open(): by default "fixtally-workbook-reader"
// beside the program file. Tests point it at the build's copy.
void set_workbook_reader_program(const QString& path);
QString workbook_reader_program();

// How far the child may go: address space, processor time and time on the clock. Beyond its
// memory an allocation fails and the child reports its file as too_large (a child that dies of it
// instead, without its end frame, is taken for a crash: malformed); beyond either time it is
// ended and the file refused as too_slow.
struct WorkbookReaderLimits {
    qint64 memory_bytes = qint64(1536) << 20;
    int cpu_seconds = 30;
    int wall_ms = 60000;
};
void set_workbook_reader_limits(const WorkbookReaderLimits& limits);
WorkbookReaderLimits workbook_reader_limits();

namespace workbook_detail {
// Receives each cell a reader finds (row and column from 1); false stops the read.
using CellSink = std::function<bool(int row, int column, QString text)>;
Workbook::OpenError read_xlsx(const QString& path, const CellSink& put);
// Reads columns 1 to `columns` of the first sheet.
Workbook::OpenError read_xls(const QString& path, int columns, const CellSink& put);
// Either of the two, told apart by the file's first bytes.
Workbook::OpenError read_workbook_file(const QString& path, int columns, const CellSink& put);

// The stream in which the child hands the cells to the program, on its standard output:
// a header, then one frame per cell, then one end frame with the read's result. Numbers are
// little-endian; texts are UTF-16.
//   header  "FXWB1\n"
//   cell    'C' (or 'K' for a cut text), u32 row, u32 column, u32 length, length UTF-16 units
//   end     'E', u8 OpenError
inline constexpr std::size_t cell_frame_head = 1 + 4 + 4 + 4;
void append_header(std::string& out);
void append_cell(std::string& out, int row, int column, const QString& text, bool cut);
void append_end(std::string& out, Workbook::OpenError error);

// Reads that stream as it arrives, trusting nothing in it: a frame out of range, a text longer
// than a cell may hold, bytes after the end or a stream cut short make it malformed.
class FrameDecoder {
public:
    using Sink = std::function<bool(int row, int column, QString text, bool cut)>;
    explicit FrameDecoder(Sink sink);
    // Takes the next bytes; false once the stream is refused (error() says why).
    bool feed(const char* data, qsizetype size);
    // After the last bytes: the read's result, malformed when the stream did not end properly.
    Workbook::OpenError finish() const;
    Workbook::OpenError error() const { return error_; }

private:
    // Bytes the header or frame that begins at `item` takes in all, as far as the `have` bytes
    // there tell (a frame's head first); 0 when it is refused.
    std::size_t item_size(const char* item, std::size_t have) const;
    // Takes the whole item at `item`; false when it is refused.
    bool take_item(const char* item);
    bool refuse(Workbook::OpenError error);
    Sink sink_;
    std::string pending_;  // an item begun in an earlier piece: at most one frame
    bool header_seen_ = false;
    bool ended_ = false;
    Workbook::OpenError error_ = Workbook::OpenError::none;
    Workbook::OpenError result_ = Workbook::OpenError::none;
};

// The child program's work: argv[1] the workbook's path, argv[2] the columns to read. Writes
// the stream above to the standard output; returns the exit code.
int run_workbook_reader(int argc, char** argv);
// Starts the child on `path` and hands each cell it sends to `sink`; a set `stop` kills it.
Workbook::OpenError read_in_child(const QString& path, int columns, const FrameDecoder::Sink& sink,
                                  const std::atomic_bool* stop = nullptr);
}  // namespace workbook_detail

}  // namespace platform
