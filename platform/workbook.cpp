#include "platform/workbook.h"

#include "platform/private_file.h"
#include "platform/work_file.h"
#include "platform/xlsxwriter_library.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <cstdio>
#include <utility>

namespace platform {

namespace {

constexpr int letter_count = 26;

// The first bytes of the two kinds of workbook.

// Counts a read cell at `column` of a row that holds `have` cells, with a text of `characters`;
// false once the read holds more than it accepts. A row holds every cell up to its last one:
// what counts is what a cell far to the right makes a reader allocate, not the one filled cell.
bool within_read_limits(qint64* cells, qint64* text_bytes, std::size_t have, int column,
                        qsizetype characters)
{
    *cells += std::max<qint64>(qint64(column) - qint64(have), 0);
    *text_bytes += qint64(characters) * qint64(sizeof(QChar));
    return *cells <= Workbook::max_cells && *text_bytes <= Workbook::max_text_bytes;
}

// What the heap takes for a block of `bytes`: glibc puts an 8-byte header before it, rounds up
// to 16 bytes and makes no block under 32.
qint64 heap_block_bytes(qint64 bytes)
{
    return std::max<qint64>(32, (bytes + 8 + 15) / 16 * 16);
}

// The block of a Qt array of `capacity` elements (`element_bytes` in all): a 16-byte header, the
// elements and the 2 bytes Qt adds to every array for a string's terminating zero. An empty
// array has none.
qint64 array_block_bytes(qsizetype capacity, qint64 element_bytes)
{
    return capacity == 0 ? 0 : heap_block_bytes(16 + element_bytes + 2);
}

qint64 list_bytes(const QStringList& cells)
{
    return array_block_bytes(cells.capacity(), cells.capacity() * qint64(sizeof(QString)));
}

qint64 text_bytes(const QString& text)
{
    return array_block_bytes(text.capacity(), text.capacity() * qint64(sizeof(QChar)));
}

// Starts the child on a readable file and hands it each cell; unreadable when the path is no
// readable file.
Workbook::OpenError read_file_in_child(const QString& path, int columns,
                                       const workbook_detail::FrameDecoder::Sink& sink,
                                       const std::atomic_bool* stop = nullptr)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !QFileInfo(path).isFile())
        return Workbook::OpenError::unreadable;
    file.close();
    return workbook_detail::read_in_child(path, columns, sink, stop);
}

}  // namespace

QString Workbook::cell_address(int row, int column)
{
    QString letters;
    for (int rest = column; rest > 0; rest = (rest - 1) / letter_count)
        letters.prepend(QChar(u'a' + (rest - 1) % letter_count));
    return letters + QString::number(row);
}

bool Workbook::parse_address(QStringView address, int* row, int* column)
{
    qsizetype i = 0;
    qint64 c = 0;
    for (; i < address.size() && address[i].isLetter(); ++i) {
        const char16_t letter = address[i].toLower().unicode();
        if (letter < u'a' || letter > u'z' || c > max_columns)
            return false;
        c = c * letter_count + (letter - u'a' + 1);
    }
    qint64 r = 0;
    const qsizetype digits_from = i;
    for (; i < address.size() && address[i] >= u'0' && address[i] <= u'9'; ++i) {
        r = r * 10 + (address[i].unicode() - u'0');
        if (r > max_rows)
            return false;
    }
    if (digits_from == 0 || i == digits_from || i != address.size() || r < 1 || c < 1 ||
        c > max_columns)
        return false;
    *row = int(r);
    *column = int(c);
    return true;
}

void Workbook::clear()
{
    rows_.clear();
    formats_.clear();
    widths_.clear();
    cell_count_ = 0;
    text_bytes_ = 0;
}

Workbook::Cell& Workbook::cell(int row, int column)
{
    if (rows_.size() < std::size_t(row))
        rows_.resize(std::size_t(row));
    std::vector<Cell>& cells = rows_[std::size_t(row - 1)];
    if (cells.size() < std::size_t(column))
        cells.resize(std::size_t(column));
    return cells[std::size_t(column - 1)];
}

Workbook::Cell* Workbook::cell_at(const QString& address)
{
    int row = 0;
    int column = 0;
    return parse_address(address, &row, &column) ? &cell(row, column) : nullptr;
}

const Workbook::Cell* Workbook::find(int row, int column) const
{
    if (row < 1 || column < 1 || std::size_t(row) > rows_.size())
        return nullptr;
    const std::vector<Cell>& cells = rows_[std::size_t(row - 1)];
    return std::size_t(column) > cells.size() ? nullptr : &cells[std::size_t(column - 1)];
}

bool Workbook::put(int row, int column, QString text, bool cut)
{
    if (row < 1 || row > max_rows || column < 1 || column > max_columns)
        return false;
    const std::size_t have =
        std::size_t(row) <= rows_.size() ? rows_[std::size_t(row - 1)].size() : 0;
    if (!within_read_limits(&cell_count_, &text_bytes_, have, column, text.size()))
        return false;
    Cell& target = cell(row, column);
    target.text = std::move(text);
    target.cut = cut;
    return true;
}

void Workbook::set_number_format(const QString& address, const QString& format)
{
    Cell* cell = cell_at(address);
    if (!cell)
        return;
    auto known = std::find(formats_.begin(), formats_.end(), format);
    if (known == formats_.end())
        known = formats_.insert(formats_.end(), format);
    cell->format = int(known - formats_.begin());
}

void Workbook::set_value(const QString& address, const QString& text)
{
    if (Cell* cell = cell_at(address))
        cell->text = text;
}

QString Workbook::value(const QString& address) const
{
    int row = 0;
    int column = 0;
    return parse_address(address, &row, &column) ? text(row, column) : QString();
}

QString Workbook::text(int row, int column) const
{
    const Cell* found = find(row, column);
    return found ? found->text : QString();
}

bool Workbook::is_cut(int row, int column) const
{
    const Cell* found = find(row, column);
    return found && found->cut;
}

void Workbook::set_column_width(int column, double characters)
{
    if (column >= 1 && column <= max_columns)
        widths_.emplace_back(column, characters);
}

int Workbook::row_count() const
{
    return int(rows_.size());
}

Workbook::OpenError Workbook::open_error() const
{
    return open_error_;
}

bool Workbook::open(const QString& path, int columns)
{
    clear();
    columns = std::clamp(columns, 1, max_columns);
    open_error_ = read_file_in_child(
        path, columns, [this, columns](int row, int column, QString text, bool cut) {
            return column > columns || put(row, column, std::move(text), cut);
        });
    if (open_error_ != OpenError::none)
        clear();
    return open_error_ == OpenError::none;
}

void SheetTexts::clear()
{
    // Fresh vectors: assigning {} would keep their room.
    rows_ = std::vector<QStringList>();
    cut_ = std::vector<bool>();
    open_row_ = 0;
    cell_bytes_ = 0;
}

bool SheetTexts::open(const QString& path, int columns, const std::atomic_bool* stop)
{
    clear();
    columns_ = std::clamp(columns, 1, Workbook::max_columns);
    open_error_ = read_file_in_child(
        path, columns_,
        [this](int row, int column, QString text, bool cut) {
            return column > columns_ || put(row, column, std::move(text), cut);
        },
        stop);
    if (open_error_ != Workbook::OpenError::none)
        clear();
    return open_error_ == Workbook::OpenError::none;
}

bool SheetTexts::put(int row, int column, QString text, bool cut)
{
    if (row < 1 || row > Workbook::max_rows || column < 1)
        return false;
    const std::size_t index = std::size_t(row - 1);
    if (rows_.size() <= index) {
        rows_.resize(index + 1);
        cut_.resize(index + 1);
    }
    if (index != open_row_) {
        squeeze_row(open_row_);
        open_row_ = index;
    }
    QStringList& cells = rows_[index];
    cell_bytes_ -= list_bytes(cells);
    if (cells.size() < column) {
        // A new row gets room for every read column at once, so that it grows by one allocation;
        // a row met again grows only as far as it needs.
        cells.reserve(cells.isEmpty() ? columns_ : column);
        cells.resize(column);
    }
    QString& target = cells[column - 1];
    cell_bytes_ += list_bytes(cells) + text_bytes(text) - text_bytes(target);
    target = std::move(text);
    if (cut)
        cut_[index] = true;
    return held_bytes() <= max_bytes;
}

void SheetTexts::squeeze_row(std::size_t index)
{
    if (index >= rows_.size())
        return;
    QStringList& cells = rows_[index];
    cell_bytes_ -= list_bytes(cells);
    cells.squeeze();
    cell_bytes_ += list_bytes(cells);
}

qint64 SheetTexts::held_bytes() const
{
    // The vectors count whole: a far row alone makes room for every row above it.
    return cell_bytes_ + qint64(rows_.capacity() * sizeof(QStringList)) +
           qint64(cut_.capacity() / 8);
}

const QStringList& SheetTexts::row(int row) const
{
    static const QStringList none;
    return row >= 1 && std::size_t(row) <= rows_.size() ? rows_[std::size_t(row - 1)] : none;
}

QStringList SheetTexts::take_row(int row)
{
    if (row < 1 || std::size_t(row) > rows_.size())
        return {};
    return std::exchange(rows_[std::size_t(row - 1)], QStringList());
}

bool SheetTexts::is_cut(int row) const
{
    return row >= 1 && std::size_t(row) <= cut_.size() && cut_[std::size_t(row - 1)];
}

WriteOutcome Workbook::save_as(const QString& path) const
{
    // Written beside the target as a working file (the library opens it by its working name)
    // and renamed over it when complete, so a failed save leaves an earlier file as it was.
    const QString folder = QFileInfo(path).absolutePath();
    remove_stale_work_files(folder);
    WorkFile scratch(folder);
    const QString scratch_name = scratch.named_path();
    if (scratch_name.isEmpty())
        return WriteOutcome::failed;
    const QByteArray scratch_path = QFile::encodeName(scratch_name);
    const XlsxWriterLibrary* const xlsx = xlsxwriter_library();
    lxw_workbook_options options = {};
    lxw_workbook* book =
        xlsx ? xlsx->workbook_new_opt(scratch_path.constData(), &options) : nullptr;
    bool ok = book != nullptr;
    lxw_worksheet* sheet = ok ? xlsx->workbook_add_worksheet(book, nullptr) : nullptr;
    ok = ok && sheet != nullptr;
    std::vector<lxw_format*> formats;
    for (const QString& format : formats_) {
        lxw_format* made = ok ? xlsx->workbook_add_format(book) : nullptr;
        if (made)
            xlsx->format_set_num_format(made, format.toUtf8().constData());
        formats.push_back(made);
    }
    for (const auto& [column, width] : widths_)
        ok = ok && xlsx->worksheet_set_column(sheet, lxw_col_t(column - 1), lxw_col_t(column - 1),
                                              width, nullptr) == LXW_NO_ERROR;
    for (std::size_t r = 0; ok && r < rows_.size(); ++r) {
        for (std::size_t c = 0; ok && c < rows_[r].size(); ++c) {
            const Cell& cell = rows_[r][c];
            lxw_format* format = cell.format >= 0 ? formats[std::size_t(cell.format)] : nullptr;
            if (cell.text.isEmpty() && !format)
                continue;
            ok = xlsx->worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c),
                                              cell.text.toUtf8().constData(),
                                              format) == LXW_NO_ERROR;
        }
    }
    if (book)
        ok = xlsx->workbook_close(book) == LXW_NO_ERROR && ok;
    // The working file goes with `scratch` unless it was put in place.
    return ok ? scratch.put_in_place(path, RenameTarget::replace) : WriteOutcome::failed;
}

}  // namespace platform
