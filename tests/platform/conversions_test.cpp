/*
 * Checks the platform conversions between numbers, dates and text: number_to_text formats doubles,
 * the date functions write 年月日 texts, and the text_to_* readers take the leading number or a whole
 * date out of free text, full-width digits and signs included. Each test is a table of inputs and
 * expected outputs run in a loop, with the input streamed into any failure message.
 */
#include "platform/conversions.h"

#include <gtest/gtest.h>

#include <climits>

using namespace platform;

namespace {

// Expected strings come from UTF-8 literals so the Chinese and full-width cases compare as
// QString.
QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

TEST(NumberToText, ShortestFormWithAtMostThirteenSignificantDigits)
{
    const struct {
        double value;
        const char* expected;
    } cases[] = {
        {100, "100"},
        {12.5, "12.5"},
        {0.1 + 0.2, "0.3"},
        {-3, "-3"},
        {1234567.89, "1234567.89"},
        {1e15, "1000000000000000"},
        {0.000001, "0.000001"},
        {123456789012345.6, "123456789012300"},
        {1.0 / 3, "0.3333333333333"},
        {-2.0 / 3, "-0.6666666666667"},
        {9.99999999999999, "10"},
        {0, "0"},
        {-0.0, "0"},
        {-0.05, "-0.05"},
        {1e-20, "0.00000000000000000001"},
    };
    for (const auto& each : cases)
        EXPECT_EQ(number_to_text(each.value), text(each.expected)) << each.expected;
}

// Midnight leaves the time off; otherwise the hour is shown, minutes once minutes or seconds are
// non-zero, and seconds only when set, so 9:00:07 prints 0分. An invalid date gives an empty text.
TEST(DateTexts, DateAndTimePartsWithoutLeadingZeros)
{
    const QDate day(2012, 4, 5);
    EXPECT_EQ(date_to_text(day), text("2012年4月5日"));
    EXPECT_EQ(date_to_text(QDate()), QString());

    const struct {
        QTime time;
        const char* expected;
    } cases[] = {
        {QTime(0, 0, 0), "2012年4月5日"},
        {QTime(9, 0, 0), "2012年4月5日9时"},
        {QTime(9, 30, 0), "2012年4月5日9时30分"},
        {QTime(9, 30, 5), "2012年4月5日9时30分5秒"},
        {QTime(9, 0, 7), "2012年4月5日9时0分7秒"},
        {QTime(0, 5, 0), "2012年4月5日0时5分"},
    };
    for (const auto& each : cases)
        EXPECT_EQ(datetime_to_text(QDateTime(day, each.time)), text(each.expected))
            << each.expected;
}

// Reads the leading number as a double and prints it rounded to two decimals; full-width digits
// count, trailing text is ignored, and -0.001 gives 0.00 without a minus sign.
TEST(TwoDecimalAmount, ReadsTheLeadingNumberInDoublePrecision)
{
    const struct {
        const char* box;
        const char* expected;
    } cases[] = {
        {"12.5", "12.50"},   {"", "0.00"},          {"abc", "0.00"},
        {"3.456", "3.46"},   {"-1", "-1.00"},       {"12元", "12.00"},
        {"-0.001", "0.00"},  {"１２．５", "12.50"},
        // A single-precision read would give 16777218.00.
        {"16777217", "16777217.00"},
        {"1234567.89", "1234567.89"},
    };
    for (const auto& each : cases)
        EXPECT_EQ(two_decimal_amount(text(each.box)), text(each.expected)) << each.box;
}

// Leading spaces, the full-width one included, and one sign are allowed; a space after the sign
// stops the read, and values beyond int saturate at INT_MAX or INT_MIN.
TEST(TextToInteger, LeadingWholeNumber)
{
    const struct {
        const char* input;
        int expected;
    } cases[] = {
        {"42", 42},         {"  -7abc", -7},          {"+5", 5},
        {"12.7", 12},       {"abc", 0},               {"", 0},
        {"- 5", 0},         {"３０", 30},             {"　－８", -8},
        {"2147483647", INT_MAX}, {"99999999999", INT_MAX}, {"-99999999999", INT_MIN},
    };
    for (const auto& each : cases)
        EXPECT_EQ(text_to_integer(text(each.input)), each.expected) << each.input;
}

// An exponent marker without digits is ignored, so 1e reads 1; only the leading part is read, so
// 1,5 gives 1 and 0x10 gives 0.
TEST(TextToDouble, LeadingDecimalNumber)
{
    const struct {
        const char* input;
        double expected;
    } cases[] = {
        {"12.5", 12.5},        {" -3.5e2x", -350},  {"1.5E+3", 1500},
        {"1e", 1},             {"7e+", 7},          {".5", 0.5},
        {"5.", 5},             {"+2", 2},           {"2012年3月5日", 2012},
        {"３０", 30},          {"－５", -5},        {"　１２．５", 12.5},
        {"abc", 0},            {".", 0},            {"-", 0},
        {"", 0},               {"1,5", 1},          {"0x10", 0},
    };
    for (const auto& each : cases)
        EXPECT_DOUBLE_EQ(text_to_double(text(each.input)), each.expected) << each.input;
}

// Dashes, slashes, dots and the 年月日 form are accepted, with an optional time after a space or T,
// and surrounding spaces trimmed.
TEST(TextToDatetime, AcceptsTheListFormAndSeparatedForms)
{
    const struct {
        const char* input;
        QDateTime expected;
    } cases[] = {
        {"2012-4-5", QDateTime(QDate(2012, 4, 5), QTime(0, 0))},
        {"2012-04-05 09:30:00", QDateTime(QDate(2012, 4, 5), QTime(9, 30))},
        {"2012/4/5 9:30", QDateTime(QDate(2012, 4, 5), QTime(9, 30))},
        {"2012.4.5", QDateTime(QDate(2012, 4, 5), QTime(0, 0))},
        {"2012年4月5日", QDateTime(QDate(2012, 4, 5), QTime(0, 0))},
        {"2012年4月5日9时", QDateTime(QDate(2012, 4, 5), QTime(9, 0))},
        {"2012年4月5日9时0分7秒", QDateTime(QDate(2012, 4, 5), QTime(9, 0, 7))},
        {" 2012-04-05T23:59:59 ", QDateTime(QDate(2012, 4, 5), QTime(23, 59, 59))},
        {"2012-2-29", QDateTime(QDate(2012, 2, 29), QTime(0, 0))},
    };
    for (const auto& each : cases)
        EXPECT_EQ(text_to_datetime(text(each.input)), each.expected) << each.input;
}

// Impossible dates or times, mixed separators, trailing text and a year and month without a day
// all give an invalid QDateTime.
TEST(TextToDatetime, RejectsTextsThatAreNoExistingMoment)
{
    for (const char* input : {"", "abc", "2011-2-29", "2012-13-1", "2012-4-5 24:00",
                              "2012-4-5 9:60", "2012/4-5", "2012-4-5x", "12.5", "2012年4月"})
        EXPECT_FALSE(text_to_datetime(text(input)).isValid()) << input;
}

// iso_datetime drops the time at midnight, and parse_iso_datetime reads both forms back to the
// same moment; an invalid value gives empty text and empty text an invalid value.
TEST(IsoDates, TimeWrittenOnlyWhenSetAndReadBack)
{
    const QDateTime midnight(QDate(2012, 4, 5), QTime(0, 0));
    const QDateTime morning(QDate(2012, 4, 5), QTime(9, 30));
    EXPECT_EQ(iso_date(QDate(2012, 4, 5)), QStringLiteral("2012-04-05"));
    EXPECT_EQ(iso_datetime(midnight), QStringLiteral("2012-04-05"));
    EXPECT_EQ(iso_datetime(morning), QStringLiteral("2012-04-05 09:30:00"));
    EXPECT_EQ(parse_iso_datetime(iso_datetime(midnight)), midnight);
    EXPECT_EQ(parse_iso_datetime(iso_datetime(morning)), morning);
    EXPECT_FALSE(parse_iso_datetime(QString()).isValid());
    EXPECT_EQ(iso_datetime(QDateTime()), QString());
}

// Follows the Gregorian leap rule, so 2100 is not a leap year and 2000 is, and a month out of
// range gives 0.
TEST(DaysInMonth, FollowsTheCalendarOfTheYear)
{
    EXPECT_EQ(days_in_month(2012, 2), 29);
    EXPECT_EQ(days_in_month(2011, 2), 28);
    EXPECT_EQ(days_in_month(2100, 2), 28);
    EXPECT_EQ(days_in_month(2000, 2), 29);
    EXPECT_EQ(days_in_month(2012, 4), 30);
    EXPECT_EQ(days_in_month(2012, 12), 31);
    EXPECT_EQ(days_in_month(2012, 13), 0);
}

}  // namespace
