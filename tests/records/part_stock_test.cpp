/*
 * Table-driven test of adjust_part_stock. Each case seeds 螺丝 with a count, sets the globals for
 * the part name and the delta, and calls the function. It then checks the StockChange returned,
 * the stored count and how many messages were shown. The cases cover the top and bottom of the
 * count's range, a null count, a missing part, a name holding %, and a delta that is not a number.
 */
#include "records/part_stock.h"
#include "core/globals.h"
#include "support/stock_fixture.h"

namespace fixtally {
namespace {

struct AdjustCase {
    const char* name;
    QVariant count;  // of 螺丝; null: empty
    const char* part;
    const char* delta;
    StockChange result;
    const char* stored;  // the count afterwards
    int messages;
};

// 32760 + 7 = 32767 is stored, but 32760 + 8 = 32768 is refused and the count stays. At the
// bottom, -32760 - 9 = -32769 is refused. "螺%" is matched literally and finds no part. The delta
// "1;" is refused with no message, while the other refusals show one.
const AdjustCase adjust_cases[] = {
    {"add", 3, "螺丝", "5", StockChange::changed, "8", 0},
    {"take_below_zero", 3, "螺丝", "-5", StockChange::changed, "-2", 0},
    {"zero", 3, "螺丝", "0", StockChange::changed, "3", 0},
    {"top_of_range", 32760, "螺丝", "7", StockChange::changed, "32767", 0},
    {"above_range", 32760, "螺丝", "8", StockChange::refused, "32760", 1},
    {"below_range", -32760, "螺丝", "-9", StockChange::refused, "-32760", 1},
    {"empty_count", QVariant(), "螺丝", "1", StockChange::refused, "", 1},
    {"missing_part", 3, "垫片", "1", StockChange::part_missing, "3", 1},
    {"name_is_no_pattern", 3, "螺%", "1", StockChange::part_missing, "3", 1},
    {"delta_no_number", 3, "螺丝", "1;", StockChange::refused, "3", 0},
};

class AdjustPartStockTest : public test::StockFixture,
                            public ::testing::WithParamInterface<AdjustCase> {};

TEST_P(AdjustPartStockTest, MovesTheCountWithinTheColumnsRange)
{
    const AdjustCase& each = GetParam();
    prepare();
    add_part("螺丝", each.count);
    ASSERT_TRUE(open_window());
    // adjust_part_stock reads these two globals, so they are set before the call.
    stock_adjust_part = each.part;
    stock_adjust_delta = each.delta;
    EXPECT_EQ(adjust_part_stock(), each.result);
    // The stored count after the call; an empty string means the count stayed null.
    EXPECT_EQ(ledger_rows("配件名称表", {"配件库存数量"}), QStringList({each.stored}));
    EXPECT_EQ(shown_texts().size(), each.messages);
}

INSTANTIATE_TEST_SUITE_P(Cases, AdjustPartStockTest, ::testing::ValuesIn(adjust_cases),
                         [](const ::testing::TestParamInfo<AdjustCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace fixtally
