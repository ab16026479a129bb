/*
 * Checks the list sorting: sort_list_by_column reorders a ReportListView's rows by the numeric
 * value of one column, in an insertion order whose tie rules the cases spell out, then flips the
 * global list_sort_flag so that the next call, on any list, sorts the other way. The helpers build
 * two-column lists whose first column records each row's starting position, so a sort's result
 * reads as a list of "rN" names. Later tests cover header clicks, lazy database rows, the disabled
 * state during the rewrite and the current row. The last tests check cell_numeric_value and
 * compare insertion_sorted_rows with an insertion search written out step by step.
 */
#include "core/list_sorting.h"

#include "platform/database.h"
#include "platform/report_list.h"
#include "support/ledger_fixture.h"

#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

using fixtally::cell_numeric_value;
using fixtally::insertion_sorted_rows;
using fixtally::list_sort_flag;
using fixtally::sort_list_by_column;
using platform::ReportListView;

namespace {

// A list whose column 0 names the source row ("r0", "r1", ...) and column 1 holds the keys.
std::unique_ptr<ReportListView> list_of_keys(const QStringList& keys)
{
    auto list = std::make_unique<ReportListView>();
    list->set_columns({"序号", "键"}, {50, 100});
    std::vector<QStringList> rows;
    // Row names come from the loop index, so "r2" is always the third key passed in.
    for (int row = 0; row < keys.size(); ++row)
        rows.push_back({QString("r%1").arg(row), keys[row]});
    list->list_model()->set_rows(std::move(rows));
    return list;
}

// Reads column 0 through the model, which gives the rows' starting positions in their present
// order.
QStringList first_column(const ReportListView& list)
{
    QStringList texts;
    for (int row = 0; row < list.list_model()->row_count(); ++row)
        texts << list.list_model()->cell(row, 0);
    return texts;
}

// Each test starts as the program does: the first click sorts ascending.
class ListSorting : public ::testing::Test {
protected:
    // The flag is global and outlives each test, so without this reset a test's direction would
    // depend on how many sorts ran before it.
    void SetUp() override { list_sort_flag = 0; }
};

TEST_F(ListSorting, OrdersRowsByTheNumericValueWithTheInsertionTieRules)
{
    const QString ascending = "ascending";
    const QString descending = "descending";
    // Trace for the middle-tie case, keys 1,9,5,5,5: r2 lands between r0 and r1. The search for r3
    // meets r2 at its midpoint and puts r3 right behind it. The search for r4, over r0 r2 r3 r1,
    // meets r2 first at position 2, so r4 goes behind r2 and in front of r3, giving r0 r2 r4 r3
    // r1.
    const struct {
        const char* name;
        QStringList keys;
        QString direction;
        QStringList expected;
    } cases[] = {
        {"equal last value goes behind it", {"5", "3", "5"}, ascending, {"r1", "r0", "r2"}},
        {"equal first value goes in front", {"3", "5", "3"}, ascending, {"r2", "r0", "r1"}},
        {"descending is the reversed ascending", {"5", "3", "5"}, descending, {"r2", "r0", "r1"}},
        {"equal middle value goes behind the one the search meets",
         {"1", "9", "5", "5", "5"}, ascending, {"r0", "r2", "r4", "r3", "r1"}},
        {"names keep their order ascending", {"张三", "李四", "王五", "赵六"}, ascending,
         {"r0", "r1", "r2", "r3"}},
        {"names reverse descending", {"张三", "李四", "王五", "赵六"}, descending,
         {"r3", "r2", "r1", "r0"}},
        {"dates of one year all read as the year", {"2012年3月5日", "2012年1月2日", "2012年12月1日"},
         ascending, {"r0", "r1", "r2"}},
        {"dates of one year reverse descending", {"2012年3月5日", "2012年1月2日", "2012年12月1日"},
         descending, {"r2", "r1", "r0"}},
        {"dates of two years order by year", {"2013年1月1日", "2012年5月5日"}, ascending, {"r1", "r0"}},
        {"full-width digits and signs read as numbers", {"１２", "3", "-5", "－７"}, ascending,
         {"r3", "r2", "r1", "r0"}},
        {"numbers not text: 9 before 10", {"10", "9", "100"}, ascending, {"r1", "r0", "r2"}},
        {"closer than 1e-7 counts as equal", {"1.00000005", "1"}, ascending, {"r0", "r1"}},
        {"further than 1e-7 is ordered", {"1.0000005", "1"}, ascending, {"r1", "r0"}},
        {"one row stays", {"42"}, descending, {"r0"}},
    };
    // A key equal to the last placed value is appended. Names, which all read as 0, and dates of
    // one year, which all read as the year, therefore keep their order ascending and come out
    // exactly reversed descending.
    for (const auto& each : cases) {
        auto list = list_of_keys(each.keys);
        // 0 asks for ascending and 1 for descending; each case sets the flag itself instead of
        // relying on the alternation.
        list_sort_flag = each.direction == ascending ? 0 : 1;
        sort_list_by_column(list.get(), 1);
        EXPECT_EQ(first_column(*list), each.expected) << each.name;
        // The call flips the flag afterwards, so an ascending case leaves 1 and a descending one
        // leaves 0.
        EXPECT_EQ(list_sort_flag, each.direction == ascending ? 1 : 0) << each.name;
        // The list is disabled while its rows are rewritten and must be enabled again on every
        // path.
        EXPECT_TRUE(list->isEnabled()) << each.name;
    }
}

TEST_F(ListSorting, EmptyListStaysEmptyWhileTheFlagStillAlternates)
{
    auto list = list_of_keys({});
    // An empty list still flips the flag, and with no rows a column index that has no cells behind
    // it (column 3 of a two-column list) is accepted.
    sort_list_by_column(list.get(), 0);
    EXPECT_EQ(list_sort_flag, 1);
    sort_list_by_column(list.get(), 3);
    EXPECT_EQ(list_sort_flag, 0);
    EXPECT_EQ(list->list_model()->row_count(), 0);
    // With no rows there is nothing to make current, so the current row stays -1.
    EXPECT_EQ(list->current_row(), -1);
    EXPECT_TRUE(list->isEnabled());
}

TEST_F(ListSorting, HeaderClicksAlternateDirectionAcrossAllLists)
{
    // For keys 2,1,3, ascending gives r1 r0 r2 and descending gives r2 r0 r1.
    auto first = list_of_keys({"2", "1", "3"});
    auto second = list_of_keys({"2", "1", "3"});
    // Each list is wired separately, yet both read and flip the same list_sort_flag.
    fixtally::connect_header_sorting(first.get());
    fixtally::connect_header_sorting(second.get());
    for (ReportListView* list : {first.get(), second.get()}) {
        // The lists are shown and exposed so that their headers have real geometry and receive the
        // mouse clicks.
        list->resize(300, 200);
        list->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
    }
    const auto click_header = [](ReportListView* list, int column) {
        QHeaderView* header = list->header();
        // Aims at the middle of the column's header section, in viewport coordinates, so the click
        // lands inside that column's section.
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    };

    click_header(first.get(), 1);
    EXPECT_EQ(first_column(*first), QStringList({"r1", "r0", "r2"}));
    // The flag is shared: the next click, on another list, sorts descending.
    click_header(second.get(), 1);
    EXPECT_EQ(first_column(*second), QStringList({"r2", "r0", "r1"}));
    click_header(second.get(), 1);
    // This is the third click overall, so it sorts ascending again and leaves the flag at 1.
    EXPECT_EQ(first_column(*second), QStringList({"r1", "r0", "r2"}));
    EXPECT_EQ(list_sort_flag, 1);
}

TEST_F(ListSorting, WholeRowsMoveWithTheirKey)
{
    ReportListView list;
    list.set_columns({"维修单号", "维修项目", "报价", "备注"}, {95, 150, 80, 150});
    list.list_model()->set_rows({{"W1", "换屏", "300", "急"},
                                 {"W2", "清灰", "50", ""},
                                 {"W3", "主板", "１２０", "等配件"}});
    // Column 2 holds 300, 50 and the full-width １２０, which reads as 120, so the order is W2, W3,
    // W1, and every other cell moves with its row.
    sort_list_by_column(&list, 2);
    const std::vector<QStringList> expected = {{"W2", "清灰", "50", ""},
                                               {"W3", "主板", "１２０", "等配件"},
                                               {"W1", "换屏", "300", "急"}};
    ASSERT_EQ(list.list_model()->row_count(), 3);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(list.list_model()->cell(row, column), expected[row][column]) << row << "," << column;
}

TEST_F(ListSorting, ListOfADatabaseResultSortsByFormattingOnlyTheClickedColumn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    platform::Connection connection;
    ASSERT_TRUE(connection.open(fixtally::test::make_temp_ledger(dir),
                                fixtally::test::test_ledger_password()));
    platform::Recordset records;
    records.attach(&connection);
    ASSERT_TRUE(records.open(QStringLiteral(
        "SELECT 'W1' AS 单号, 300 AS 报价, '急' AS 备注 UNION ALL SELECT 'W2', 50, NULL "
        "UNION ALL SELECT 'W3', 120.5, '等配件' UNION ALL SELECT 'W4', 50.00000001, ''")));
    ReportListView list;
    list.set_columns({"单号", "报价", "备注"}, {95, 80, 150});
    // The lazy formatter is called once per cell it makes; sorting by column 1 must make only that
    // column's four cells.
    std::vector<int> formatted(3, 0);  // cells made, by column
    list.list_model()->set_lazy_rows(
        records.rows(), [&formatted](const platform::RecordRows& rows, int row, int column) {
            ++formatted[static_cast<std::size_t>(column)];
            return rows.text(row, column);
        });

    // Trace: W1 (300) starts the sequence. W2 (50) goes in front. The search places W3 (120.5)
    // between them. W4 (50.00000001) is within 1e-7 of the first value, 50, so it goes to the
    // front. The NULL remark comes back as an empty cell.
    sort_list_by_column(&list, 1);
    EXPECT_EQ(formatted, (std::vector<int>{0, 4, 0}));
    // The second 50 is within 1e-7 of the first and goes in front of it.
    EXPECT_EQ(list.list_model()->rows(), (std::vector<QStringList>{{"W4", "50.00000001", ""},
                                                                  {"W2", "50", ""},
                                                                  {"W3", "120.5", "等配件"},
                                                                  {"W1", "300", "急"}}));

    // The rows stay the result's rows: a new open does not reach them.
    ASSERT_TRUE(records.open(QStringLiteral("SELECT 'X' AS 单号, 1 AS 报价, '' AS 备注")));
    // The flag is now 1, so this sort is descending over the list's own rows W4 W2 W3 W1. Each key
    // appends (W2 ties with W4), and reversing gives W1 W3 W2 W4; the reopened result's single X
    // row never appears.
    sort_list_by_column(&list, 1);
    EXPECT_EQ(first_column(list), QStringList({"W1", "W3", "W2", "W4"}));
}

TEST_F(ListSorting, ListIsDisabledWhileItsRowsAreRewritten)
{
    auto list = list_of_keys({"2", "1"});
    bool enabled_while_rewritten = true;
    // modelReset fires while the rows are being swapped, so the slot samples the enabled state in
    // the middle of the rewrite.
    QObject::connect(list->list_model(), &QAbstractItemModel::modelReset, list.get(),
                     [&] { enabled_while_rewritten = list->isEnabled(); });
    sort_list_by_column(list.get(), 1);
    EXPECT_FALSE(enabled_while_rewritten);
    EXPECT_TRUE(list->isEnabled());
}

// Far more rows than fit on screen, so that "scrolled into view" means something.
class CurrentRowAcrossSorts : public ListSorting {
protected:
    void SetUp() override
    {
        ListSorting::SetUp();
        QStringList keys;
        for (int row = 0; row < 300; ++row)
            keys << QString::number(300 - row);  // descending, so ascending moves every row
        list = list_of_keys(keys);
        // A 150-pixel-high view shows only a few of the 300 rows, so most rows start out of view.
        list->resize(300, 150);
        list->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
    }

    bool current_row_visible() const
    {
        // Visible means that the centre of the current row's first cell lies inside the viewport.
        const QRect rect = list->visualRect(list->list_model()->index(list->current_row(), 0));
        return list->viewport()->rect().contains(rect.center());
    }

    std::unique_ptr<ReportListView> list;
};

TEST_F(CurrentRowAcrossSorts, CurrentRowFollowsItsRowAndIsScrolledIntoView)
{
    list->set_current_row(2);  // key 298
    sort_list_by_column(list.get(), 1);
    // Ascending puts key k at row k-1, so 298 lands at 297, far below the first screenful.
    EXPECT_EQ(list->current_row(), 297);
    EXPECT_EQ(list->list_model()->cell(list->current_row(), 1), "298");
    EXPECT_TRUE(current_row_visible());
    // The selection follows as well: only the moved row is selected.
    EXPECT_EQ(list->selectionModel()->selectedRows().size(), 1);
    EXPECT_TRUE(list->selectionModel()->isRowSelected(297, {}));

    // Another row made current between sorts is the one that follows the next sort.
    list->set_current_row(10);  // key 11
    // Scrolling to the top first means that the next visibility check can pass only if the sort
    // itself scrolls to the row.
    list->scrollToTop();
    sort_list_by_column(list.get(), 1);
    EXPECT_EQ(list->list_model()->cell(list->current_row(), 1), "11");
    // The flag is now 1, so this sort is descending and key k lands at row 300-k, which puts 11 at
    // 289.
    EXPECT_EQ(list->current_row(), 289);
    EXPECT_TRUE(current_row_visible());
}

TEST_F(CurrentRowAcrossSorts, WithoutACurrentRowNoneIsSet)
{
    sort_list_by_column(list.get(), 1);
    EXPECT_EQ(list->current_row(), -1);
    EXPECT_TRUE(list->selectionModel()->selectedRows().isEmpty());
}

TEST(CellNumericValue, ReadsTheLeadingNumberOfTheTrimmedText)
{
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"12.5", 12.5},
        {"  7  ", 7},
        {"３０", 30},
        {"2012年3月5日", 2012},
        {"张三", 0},
        {"", 0},
        {"-5", -5},
        {"+4", 4},
        {"－３．５", -3.5},
        {"　１２", 12},  // ideographic space before full-width digits
        {"２.５Ｅ２", 250},
        {"1e3", 1000},
        {"1.5E-2", 0.015},
        {"1e", 1},
        {"1e+", 1},
        {".5", 0.5},
        {"5.", 5},
        {"-.", 0},
        {"abc12", 0},
        {"12abc", 12},
        {"1,5", 1},
        {"0x1A", 0},
        {"inf", 0},
        {"nan", 0},
        {"已出货", 0},
    };
    // The text is trimmed, ideographic space included. Full-width digits, signs, point and E count
    // as their ASCII forms, and the longest leading decimal number is read. An exponent without
    // digits is dropped (1e gives 1), and a comma or letter ends the number (1,5 gives 1, 12abc
    // gives 12). Text that does not start with a number, hex, inf and nan all give 0.
    for (const auto& each : cases)
        EXPECT_DOUBLE_EQ(cell_numeric_value(QString::fromUtf8(each.text)), each.expected) << each.text;
    // An exponent beyond the range of double overflows to infinity rather than being refused.
    EXPECT_TRUE(std::isinf(cell_numeric_value("1e999")));
}

// The insertion search written out exactly as the sort is defined: a sequence counted from 1,
// each new pair inserted before the pair at the position found (or at the end).
std::vector<int> literal_insertion_sort(const std::vector<double>& values)
{
    std::vector<int> sequence;
    // Positions are counted from 1, so position p reads sequence[p-1].
    const auto value = [&](int position) { return values[static_cast<std::size_t>(sequence[position - 1])]; };
    for (std::size_t row = 0; row < values.size(); ++row) {
        const double x = values[row];
        const int m = static_cast<int>(sequence.size());
        int position = 0;
        if (m == 0) {
            position = 1;
        } else if (x >= value(m) - 0.0000001) {
            position = m + 1;
        } else if (x <= value(1) + 0.0000001) {
            position = 1;
        } else {
            // lo and hi bracket the insertion point: x is above value(lo) by more than 1e-7 and
            // below value(hi) by more than 1e-7.
            int lo = 1;
            int hi = m;
            while (lo < hi - 1) {
                const int mid = (lo + hi) / 2;
                const double y = value(mid);
                // A tie within 1e-7 stops the search at once and the new value goes right after
                // that element, so the result depends on which elements the midpoints visit.
                if (std::fabs(x - y) <= 0.0000001) {
                    lo = mid;
                    break;
                } else if (x < y - 0.0000001) {
                    hi = mid;
                } else {
                    lo = mid;
                }
            }
            // Inserting at lo+1 puts the value just after lo, in front of the element that was at
            // lo+1.
            position = lo + 1;
        }
        sequence.insert(sequence.begin() + (position - 1), static_cast<int>(row));
    }
    return sequence;
}

TEST(InsertionSortedRows, MatchesTheLiteralInsertionSearchOnRandomDataWithManyTies)
{
    // A fixed seed makes every run draw the same values.
    std::mt19937 random(20120405);
    // Counts 0 and 1 take the empty and single-row paths; the larger counts run many binary
    // searches.
    for (const int count : {0, 1, 2, 3, 7, 64, 600, 5000}) {
        for (const int distinct : {1, 3, 20, 1000}) {
            // Few distinct values give long runs of ties; the near neighbours (within and just
            // beyond 1e-7) make ties that are not transitive.
            std::uniform_int_distribution<int> base(-distinct / 2, distinct / 2);
            std::uniform_int_distribution<int> nudge(0, 4);
            // Three offsets lie within 1e-7 of the base and one, 1.5e-7, lies beyond it. 9e-8 and
            // -4e-8 differ by 1.3e-7, so both tie with the plain base but not with each other.
            const double nudges[] = {0, 4e-8, -4e-8, 1.5e-7, 9e-8};
            std::vector<double> values;
            for (int i = 0; i < count; ++i)
                values.push_back(base(random) + nudges[nudge(random)]);
            // Both results are permutations given as indices of the input rows, and they must
            // match exactly.
            EXPECT_EQ(insertion_sorted_rows(values), literal_insertion_sort(values))
                << count << " rows, " << distinct << " distinct";
        }
    }
}

}  // namespace
