/*
 * Feeds key strings to a CalculatorEngine and compares the display text, one named case per
 * sequence. after_keys maps each character to one engine call, and any character it does not list
 * is passed to operation().
 */
#include "calculator/calculator_engine.h"

#include <gtest/gtest.h>

namespace {

// Keys as typed: digits, '.', "+-*/", '=', 'n' (±), 'b' (←), 'c' (C).
QString after_keys(const char* keys)
{
    // A fresh engine per call, so no state carries from one case to the next.
    CalculatorEngine engine;
    for (const char* key = keys; *key; ++key) {
        const char k = *key;
        if (k >= '0' && k <= '9')
            engine.digit(k - '0');
        else if (k == '.')
            engine.point();
        else if (k == '=')
            engine.equals();
        else if (k == 'n')
            engine.negate();
        else if (k == 'b')
            engine.backspace();
        else if (k == 'c')
            engine.clear();
        else
            engine.operation(QLatin1Char(k));
    }
    return engine.display();
}

struct KeysCase {
    const char* name;
    const char* keys;
    const char* shown;
};

// Lets gtest print a failing parameter as its key string.
void PrintTo(const KeysCase& c, std::ostream* out)
{
    *out << c.keys;
}

class CalculatorKeys : public ::testing::TestWithParam<KeysCase> {};

TEST_P(CalculatorKeys, ShowsTheResult)
{
    EXPECT_EQ(after_keys(GetParam().keys), QString::fromUtf8(GetParam().shown));
}

// The lambda turns each name into the test's name, so names must be unique identifiers. For
// example, "2+3*4=" shows 20, not 14: pressing * works out 2+3 to 5 first, then 5*4 gives 20.
INSTANTIATE_TEST_SUITE_P(
    FourOperations, CalculatorKeys,
    ::testing::Values(KeysCase{"start", "", "0"}, KeysCase{"typing", "0012", "12"},
                      KeysCase{"add", "12+30=", "42"}, KeysCase{"subtract", "5-8=", "-3"},
                      KeysCase{"multiply", "2.5*4=", "10"}, KeysCase{"divide", "7/2=", "3.5"},
                      KeysCase{"decimal_sum", "0.1+0.2=", "0.3"},
                      KeysCase{"chain_works_out_pending", "2+3*4=", "20"},
                      KeysCase{"operation_shows_running_total", "2+3*", "5"},
                      KeysCase{"changed_operation", "6+-2=", "4"},
                      KeysCase{"one_point_only", "1..5", "1.5"},
                      KeysCase{"negate", "5n+2=", "-3"},
                      KeysCase{"negate_second_operand", "5+2n=", "3"},
                      KeysCase{"backspace", "123b", "12"},
                      KeysCase{"backspace_to_zero", "7b", "0"},
                      KeysCase{"result_then_new_number", "1+1=5", "5"},
                      KeysCase{"result_then_operation", "1+1=*3=", "6"},
                      KeysCase{"clear", "9+9c", "0"},
                      KeysCase{"divide_by_zero", "8/0=", "除数不能为零"},
                      KeysCase{"after_error_digit_starts_again", "8/0=3+1=", "4"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
