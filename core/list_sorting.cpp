#include "core/list_sorting.h"

#include "platform/report_list.h"

#include <QObject>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace fixtally {

int list_sort_flag = 0;

namespace {

constexpr double equal_within = 1e-7;

bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// The text up to its first character outside ASCII, with full-width forms read as ASCII and
// the ideographic space as a blank. Nothing after such a character can belong to the number.
std::string ascii_prefix(const QString& text)
{
    std::string ascii;
    ascii.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar c : text) {
        char16_t unit = c.unicode();
        if (unit >= 0xFF01 && unit <= 0xFF5E)
            unit = static_cast<char16_t>(unit - 0xFEE0);
        else if (unit == 0x3000)
            unit = u' ';
        if (unit >= 0x80)
            break;
        ascii.push_back(static_cast<char>(unit));
    }
    return ascii;
}

// strtod's reading of a decimal number, independent of the process locale (Qt sets it from
// the environment, and a locale with a decimal comma would misread "12.5").
double leading_number(const std::string& text)
{
    std::size_t at = 0;
    while (at < text.size() && is_blank(text[at]))
        ++at;
    const std::size_t start = at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        ++at;
    std::size_t digits = 0;
    for (; at < text.size() && is_digit(text[at]); ++at)
        ++digits;
    if (at < text.size() && text[at] == '.')
        for (++at; at < text.size() && is_digit(text[at]); ++at)
            ++digits;
    if (digits == 0)
        return 0;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        std::size_t exponent = at + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-'))
            ++exponent;
        if (exponent < text.size() && is_digit(text[exponent])) {
            while (exponent < text.size() && is_digit(text[exponent]))
                ++exponent;
            at = exponent;
        }
    }
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
    return strtod_l(text.substr(start, at - start).c_str(), nullptr, c_locale);
}

// Source rows in their sorted order so far. A single vector would move half its rows on every
// insertion (seconds for 100,000 rows); blocks of at most 2 * block_rows keep both the
// insertion at a position and the look-up by position near sqrt(n) steps.
class RowSequence {
public:
    int size() const { return size_; }

    int at(int position) const
    {
        const std::size_t block = block_of(position);
        return blocks_[block][static_cast<std::size_t>(position - starts_[block])];
    }

    // Inserts before the row now at `position`; `position` == size() appends.
    void insert(int position, int row)
    {
        ++size_;
        if (blocks_.empty()) {
            blocks_.push_back({row});
            starts_.push_back(0);
            return;
        }
        const std::size_t block = block_of(position);
        std::vector<int>& rows = blocks_[block];
        rows.insert(rows.begin() + (position - starts_[block]), row);
        for (std::size_t later = block + 1; later < starts_.size(); ++later)
            ++starts_[later];
        if (rows.size() > 2 * block_rows)
            split(block);
    }

    std::vector<int> flattened() const
    {
        std::vector<int> all;
        all.reserve(static_cast<std::size_t>(size_));
        for (const std::vector<int>& rows : blocks_)
            all.insert(all.end(), rows.begin(), rows.end());
        return all;
    }

private:
    static constexpr std::size_t block_rows = 256;

    // The last block starting at or before `position` (blocks are never empty, so the end
    // position falls into the last block).
    std::size_t block_of(int position) const
    {
        return static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), position) -
                                        starts_.begin() - 1);
    }

    void split(std::size_t block)
    {
        std::vector<int> tail(blocks_[block].begin() + block_rows, blocks_[block].end());
        blocks_[block].resize(block_rows);
        starts_.insert(starts_.begin() + static_cast<std::ptrdiff_t>(block) + 1,
                       starts_[block] + static_cast<int>(block_rows));
        blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(block) + 1, std::move(tail));
    }

    std::vector<std::vector<int>> blocks_;
    std::vector<int> starts_;  // position of each block's first row
    int size_ = 0;
};

// Where x goes in the sequence (0-based; the new row goes before the row now there). The tie
// rules decide the order of equal values: behind an equal last value, in front of an equal
// first value, right behind the equal value the halving search meets first.
int insertion_position(double x, const RowSequence& sequence, const std::vector<double>& values)
{
    const int count = sequence.size();
    const auto value_at = [&](int position) { return values[static_cast<std::size_t>(sequence.at(position))]; };
    if (count == 0)
        return 0;
    if (x >= value_at(count - 1) - equal_within)
        return count;
    if (x <= value_at(0) + equal_within)
        return 0;
    // lo and hi count from 1, as positions in the sequence; the row goes behind position lo.
    int lo = 1;
    int hi = count;
    while (lo < hi - 1) {
        const int mid = (lo + hi) / 2;
        const double y = value_at(mid - 1);
        if (std::fabs(x - y) <= equal_within) {
            lo = mid;
            break;
        }
        if (x < y - equal_within)
            hi = mid;
        else
            lo = mid;
    }
    return lo;
}

void sort_rows(platform::ReportListView* list, int column)
{
    platform::ReportListModel* model = list->list_model();
    const int current = list->current_row();

    // Only the clicked column's texts are needed: the rows move whole, unformatted.
    std::vector<double> values;
    values.reserve(static_cast<std::size_t>(model->row_count()));
    for (int row = 0; row < model->row_count(); ++row)
        values.push_back(cell_numeric_value(model->cell(row, column).trimmed()));

    std::vector<int> order = insertion_sorted_rows(values);
    if (list_sort_flag == 0)
        std::reverse(order.begin(), order.end());

    const auto found = std::find(order.begin(), order.end(), current);
    const int new_current = found == order.end() ? -1 : static_cast<int>(found - order.begin());
    model->reorder_rows(order);

    if (new_current >= 0) {
        list->set_current_row(new_current);
        list->scrollTo(model->index(new_current, 0));
    }
}

}  // namespace

double cell_numeric_value(const QString& text)
{
    return leading_number(ascii_prefix(text.trimmed()));
}

std::vector<int> insertion_sorted_rows(const std::vector<double>& values)
{
    RowSequence sequence;
    for (std::size_t row = 0; row < values.size(); ++row)
        sequence.insert(insertion_position(values[row], sequence, values), static_cast<int>(row));
    return sequence.flattened();
}

void sort_list_by_column(platform::ReportListView* list, int column)
{
    // No input reaches the list while its rows are rewritten.
    list->setEnabled(false);
    list_sort_flag = list_sort_flag == 0 ? 1 : 0;
    sort_rows(list, column);
    list->setEnabled(true);
}

void connect_header_sorting(platform::ReportListView* list)
{
    QObject::connect(list, &platform::ReportListView::header_clicked, list,
                     [list](int column) { sort_list_by_column(list, column); });
}

}  // namespace fixtally
