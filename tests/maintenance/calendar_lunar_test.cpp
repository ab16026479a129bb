/*
 * Checks lunar conversion, festival names, era and day texts, the observance table, input checks
 * and the month layout against fixed expectations. The parameterised suites hold known dates and
 * month grids. One test walks every day from 1902 to 2047 against a reference table read from a
 * text file. For each day it derives the expected lunar date, month length and New Year's Eve from
 * the reference months on either side of it. The other tests call the conversion and layout
 * functions directly with literal inputs, share no state and need no order.
 */
#include "maintenance/lunar_calendar.h"
#include "maintenance/perpetual_calendar.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <ostream>

namespace fixtally {

// Lets gtest print a LunarDate in failure messages as year/month/day, with "leap " before a leap
// month's number, for example 2020/leap 4/1.
void PrintTo(const LunarDate& d, std::ostream* out)
{
    *out << d.year << "/" << (d.leap ? "leap " : "") << d.month << "/" << d.day;
}

namespace {

// ---- Gregorian to lunar, at well-known dates ----

struct KnownDate {
    // Becomes the suffix of the test's name, so each entry needs a unique name made of letters,
    // digits and underscores.
    const char* name;
    QDate date;
    LunarDate lunar;
    // Length of the lunar month that contains date; every listed case gives 29 or 30.
    int month_days;
};

// Prints only the case's name, so a failing parameter is reported by name rather than as raw
// bytes.
void PrintTo(const KnownDate& c, std::ostream* out)
{
    *out << c.name;
}

class KnownLunarDates : public ::testing::TestWithParam<KnownDate> {};

// Each case checks both the conversion and the month length from the same Gregorian date.
TEST_P(KnownLunarDates, ConvertWithTheMonthLength)
{
    const KnownDate& c = GetParam();
    EXPECT_EQ(lunar_date_of(c.date), c.lunar);
    EXPECT_EQ(lunar_month_days(c.date), c.month_days);
}

// The lambda names each instance after its name field. The lunar year lags around January and
// February: 9 February 2024 is still lunar 2023/12/30. The two range entries are the same first
// and last days that the full sweep below walks between.
INSTANTIATE_TEST_SUITE_P(
    Calendar, KnownLunarDates,
    ::testing::Values(
        KnownDate{"new_year_2012", QDate(2012, 1, 23), {2012, 1, 1, false}, 30},
        KnownDate{"new_year_2024", QDate(2024, 2, 10), {2024, 1, 1, false}, 29},
        KnownDate{"last_day_of_2023", QDate(2024, 2, 9), {2023, 12, 30, false}, 30},
        KnownDate{"leap_fourth_month_2020", QDate(2020, 5, 23), {2020, 4, 1, true}, 29},
        KnownDate{"fifth_month_after_the_leap", QDate(2020, 6, 21), {2020, 5, 1, false}, 30},
        KnownDate{"mid_autumn_on_national_day", QDate(2020, 10, 1), {2020, 8, 15, false}, 30},
        KnownDate{"leap_eleventh_month_2033", QDate(2033, 12, 22), {2033, 11, 1, true}, 29},
        // 1987 has a leap sixth month: the seventh month (七夕, 中元) starts on 24 August.
        KnownDate{"leap_sixth_month_1987", QDate(1987, 7, 26), {1987, 6, 1, true}, 29},
        KnownDate{"seventh_month_1987", QDate(1987, 8, 24), {1987, 7, 1, false}, 30},
        KnownDate{"ordinary_sixth_month_1987", QDate(1987, 7, 25), {1987, 6, 30, false}, 30},
        KnownDate{"new_year_2027", QDate(2027, 2, 6), {2027, 1, 1, false}, 30},
        KnownDate{"eve_of_2027", QDate(2027, 2, 5), {2026, 12, 29, false}, 29},
        KnownDate{"new_year_2030", QDate(2030, 2, 3), {2030, 1, 1, false}, 29},
        KnownDate{"eve_of_2030", QDate(2030, 2, 2), {2029, 12, 30, false}, 30},
        KnownDate{"leap_second_month_1917", QDate(1917, 3, 23), {1917, 2, 1, true}, 29},
        KnownDate{"leap_fifth_month_1922", QDate(1922, 6, 25), {1922, 5, 1, true}, 29},
        KnownDate{"first_day_of_the_range", QDate(1902, 1, 1), {1901, 11, 22, false}, 30},
        KnownDate{"last_day_of_the_range", QDate(2047, 12, 31), {2047, 11, 15, false}, 29}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Every day of 1902-2047 against an independent table ----

// One lunar month of the reference: the Gregorian date of its 1st and its numbers.
struct ReferenceMonth {
    // Gregorian date on which this lunar month begins; the next entry's first day ends it.
    QDate first;
    LunarDate lunar;  // with day 1
};

// Reads data/lunar_1902_2047.txt beside this file (made by data/make_lunar_reference.py from
// python3-lunardate). A missing or damaged table fails the test rather than thinning it.
void read_reference(std::vector<ReferenceMonth>& months)
{
    // __FILE__ is the source path fixed at compile time, so the table is looked up beside the
    // source file and not in the working directory.
    const QString path = QFileInfo(QString::fromUtf8(__FILE__))
                             .dir()
                             .filePath(QStringLiteral("data/lunar_1902_2047.txt"));
    QFile file(path);
    // An ASSERT in a void helper returns only from the helper; the caller has to wrap the call to
    // stop its own test.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << path.toStdString();
    // Each data line is an eight-digit date, the lunar year, the month number, then L for a leap
    // month or - otherwise, for example "20200523 2020 4 L".
    static const QRegularExpression line_form(
        QStringLiteral("^(\\d{8}) (\\d{4}) (\\d{1,2}) ([L-])$"));
    while (!file.atEnd()) {
        // trimmed() removes the line ending so the $ anchor can match. A blank line is not
        // skipped: it fails the match and so fails the test.
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('#')))
            continue;
        const QRegularExpressionMatch match = line_form.match(line);
        ASSERT_TRUE(match.hasMatch()) << line.toStdString();
        ReferenceMonth month;
        // fromString yields an invalid QDate for an impossible date such as 20120230, and the
        // validity check below rejects it.
        month.first = QDate::fromString(match.captured(1), QStringLiteral("yyyyMMdd"));
        month.lunar = {match.captured(2).toInt(), match.captured(3).toInt(), 1,
                       match.captured(4) == QLatin1String("L")};
        ASSERT_TRUE(month.first.isValid()) << line.toStdString();
        // Each entry must start 29 or 30 days after the one before it, which also rejects dropped,
        // repeated or unsorted months.
        if (!months.empty()) {
            const qint64 length = months.back().first.daysTo(month.first);
            ASSERT_TRUE(length == 29 || length == 30) << line.toStdString();
        }
        months.push_back(month);
    }
    // The first month must start no later than 1 January 1902 and the last after 31 December 2047.
    // This ensures every day of the sweep has a month starting on or before it and a next month
    // after it.
    ASSERT_GE(months.size(), 2u);
    ASSERT_LE(months.front().first, QDate(1902, 1, 1));
    ASSERT_GT(months.back().first, QDate(2047, 12, 31));
}

TEST(LunarCalendar, EveryDayOf1902To2047MatchesThePublishedTable)
{
    std::vector<ReferenceMonth> months;
    // Stops this test as soon as read_reference hits a fatal assertion, instead of sweeping over a
    // partial table.
    ASSERT_NO_FATAL_FAILURE(read_reference(months));
    // Only moves forward, since the dates rise one day at a time.
    std::size_t index = 0;
    int faults = 0;
    // Names the first faults only: a wrong stretch of months would bury the log.
    const auto report = [&] { return ++faults <= 20; };
    for (QDate date(1902, 1, 1); date <= QDate(2047, 12, 31); date = date.addDays(1)) {
        while (months[index + 1].first <= date) ++index;
        const ReferenceMonth& month = months[index];
        const ReferenceMonth& next = months[index + 1];
        LunarDate expected = month.lunar;
        // Day number counts from the month's first. For example, the month starting 2020-05-23
        // (leap 4) gives 2020-06-01 daysTo 9, which is day 10.
        expected.day = int(month.first.daysTo(date)) + 1;
        // For example, 2020-05-23 to 2020-06-21 is 29 days.
        const int length = int(month.first.daysTo(next.first));
        // The eve is the last day before an ordinary first month. The day before a leap first
        // month is not an eve.
        const bool eve = next.first == date.addDays(1) && next.lunar.month == 1 && !next.lunar.leap;
        const std::string day = date.toString(Qt::ISODate).toStdString();

        // Thanks to &&, report() runs only on a mismatch. Every mismatch is counted, but only the
        // first 20 are logged.
        if (const LunarDate got = lunar_date_of(date); got != expected && report())
            ADD_FAILURE() << day << ": lunar " << ::testing::PrintToString(got) << ", table "
                          << ::testing::PrintToString(expected);
        // lunar_month_days is checked on each month's first and last day, so every month's length
        // is tested at both of its ends.
        if (expected.day == 1 || expected.day == length) {
            if (const int days = lunar_month_days(date); days != length && report())
                ADD_FAILURE() << day << ": " << days << " days, table " << length;
        }
        // Fails both ways: an eve with no 除夕, or 除夕 on any other day.
        if ((lunar_festival_name(date) == QStringLiteral("除夕")) != eve && report())
            ADD_FAILURE() << day << ": 除夕 " << (eve ? "missing" : "on a wrong day");
    }
    // Counts every mismatch, including those past the logging limit.
    EXPECT_EQ(faults, 0);
}

// Includes a null QDate, dates before the common era and years beyond four digits. Each must map
// to the default LunarDate and to no festival name.
TEST(LunarCalendar, DatesOutsideTheLibrarysYearsGiveNoLunarDate)
{
    for (const QDate& date : {QDate(), QDate(1899, 12, 31), QDate(1, 1, 1), QDate(-44, 3, 15),
                              QDate(9999, 12, 31), QDate(65537, 1, 1)}) {
        EXPECT_EQ(lunar_date_of(date), LunarDate{}) << date.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(lunar_festival_name(date), QString());
    }
}

TEST(LunarFestival, NewYearsEveIsTheDayBeforeTheFirstOfTheYear)
{
    // 9 February 2024 is lunar 2023/12/30, the last day before 2024/1/1.
    EXPECT_EQ(lunar_festival_name(QDate(2024, 2, 9)), QStringLiteral("除夕"));
    // The 12th month of the lunar year 2024 has 29 days: its eve is the 29th.
    EXPECT_EQ(lunar_date_of(QDate(2025, 1, 28)).day, 29);
    EXPECT_EQ(lunar_festival_name(QDate(2025, 1, 28)), QStringLiteral("除夕"));
    // 27 January 2025 is lunar day 28, one day before the eve.
    EXPECT_EQ(lunar_festival_name(QDate(2025, 1, 27)), QString());
    // The day before a leap month's 1st is no eve.
    EXPECT_EQ(lunar_festival_name(QDate(2020, 5, 22)), QString());
}

// stem_branch_name takes a 1-based place in the sixty-name cycle, and 1 and 60 are its two ends.
// zodiac_name takes a lunar year.
TEST(LunarNames, StemBranchAndZodiac)
{
    EXPECT_EQ(stem_branch_name(1), QStringLiteral("甲子"));
    EXPECT_EQ(stem_branch_name(41), QStringLiteral("甲辰"));
    EXPECT_EQ(stem_branch_name(60), QStringLiteral("癸亥"));
    EXPECT_EQ(zodiac_name(2020), QStringLiteral("鼠"));
    EXPECT_EQ(zodiac_name(2024), QStringLiteral("龙"));
    EXPECT_EQ(zodiac_name(1901), QStringLiteral("牛"));
}

// ---- Era texts ----

TEST(EraText, FollowsTheReigns)
{
    // An era's first year is written 元 and later years by number: 1909 is 宣统元, 1910 is 宣统2. 共和国
    // counts from 1950, so 2012 - 1949 = 63.
    const std::pair<int, const char*> cases[] = {
        {1902, "◆光绪28"},   {1908, "◆光绪34"},  {1909, "◆宣统元"},   {1910, "◆宣统2"},
        {1911, "◆宣统3"},    {1912, "◆民国元"},  {1913, "◆民国2"},    {1949, "◆民国38"},
        {1950, "◆共和国元"}, {1951, "◆共和国2"}, {2012, "◆共和国63"}, {2047, "◆共和国98"}};
    for (const auto& [year, text] : cases)
        EXPECT_EQ(era_text(year), QString::fromUtf8(text)) << year;
}

// ---- Lunar day texts ----

TEST(LunarDayText, NamesTheDaysAndTheMonths)
{
    // Day 1 names the month, with 大 for 30 days and 小 for 29, and 闰 before a leap month. Other
    // days give the day's own name; their length argument is passed as 0.
    const std::tuple<LunarDate, int, const char*> cases[] = {
        {{2012, 1, 1, false}, 30, "一月大"},     {{2012, 2, 1, false}, 29, "二月小"},
        {{2012, 10, 1, false}, 30, "十月大"},    {{2012, 11, 1, false}, 29, "十一月小"},
        {{2012, 12, 1, false}, 30, "十二月大"},  {{2020, 4, 1, true}, 29, "闰四月小"},
        {{2033, 11, 1, true}, 30, "闰十一月大"}, {{2012, 3, 2, false}, 0, "初二"},
        {{2012, 3, 10, false}, 0, "初十"},       {{2012, 3, 11, false}, 0, "十一"},
        {{2012, 3, 19, false}, 0, "十九"},       {{2012, 3, 20, false}, 0, "二十"},
        {{2012, 3, 21, false}, 0, "廿一"},       {{2012, 3, 29, false}, 0, "廿九"},
        {{2012, 3, 30, false}, 0, "三十"}};
    for (const auto& [lunar, days, text] : cases)
        EXPECT_EQ(lunar_day_text(lunar, days), QString::fromUtf8(text)) << text;
}

// ---- Observance table ----

TEST(ObservanceText, FirstEntryOfTheTableWins)
{
    // observance_text takes a date as yyyymmdd. The result is a leading digit then the name, or
    // empty when nothing matches. In these cases 1 marks public holidays, 2 other Gregorian
    // observances and 3 lunar festivals. 20120230 is no real date and gives nothing.
    const std::pair<int, const char*> cases[] = {
        {20120101, "1元旦"},
        {20120501, "1劳动节"},
        {20120503, "1劳动节"},
        {20121003, "1国庆节"},
        // Lunar 8/15 on 1 October: the Gregorian holiday comes first in the table.
        {20201001, "1国庆节"},
        {20120123, "1春节"},
        {20120125, "1春节"},
        // Lunar 1/3 on 14 February: the spring festival comes before the valentine's day.
        {20210214, "1春节"},
        {20120214, "2情人节"},
        {20120606, "2全国爱眼日"},
        {20120625, "2全国土地日"},
        {20120626, "2国际禁毒日"},
        {20120909, "2毛泽东逝世"},
        {20121121, "2彝族年"},
        {20121124, "2感恩节"},
        {20120206, "3元宵节"},
        {20120623, "3端午节"},
        // A leap month matches like the ordinary month of its number: leap 5/5 of 2009.
        {20090627, "3端午节"},
        {20120930, "3中秋节"},
        {20130119, "3腊八节"},
        {20130204, "3小年"},
        {19870830, "3七夕情人节"},
        {19870907, "3中元节"},
        {19870731, ""},
        {19870808, ""},
        {20120307, ""},
        {20120230, ""},
    };
    for (const auto& [number, text] : cases)
        EXPECT_EQ(observance_text(number), QString::fromUtf8(text)) << number;
    // Confirms that 27 June 2009 really falls in a leap month, so the 端午节 case above does exercise
    // the leap rule.
    EXPECT_TRUE(lunar_date_of(QDate(2009, 6, 27)).leap);
}

// ---- Input ----

TEST(CalendarInput, RangesAndNumbers)
{
    // Years must lie in 1902 to 2047 and months in 1 to 12. Both ends of each range are checked,
    // and valid input gives an empty string.
    EXPECT_EQ(calendar_input_error(1901, 5), QStringLiteral("※※ 年份应在1902-2047之间 ※※"));
    EXPECT_EQ(calendar_input_error(2048, 5), calendar_year_range_message());
    EXPECT_EQ(calendar_input_error(1902, 0), QStringLiteral("※※ 月份数应在 1-12 之间　※※"));
    EXPECT_EQ(calendar_input_error(2047, 13), calendar_month_range_message());
    // The year is tested first.
    EXPECT_EQ(calendar_input_error(0, 0), calendar_year_range_message());
    EXPECT_EQ(calendar_input_error(1902, 1), QString());
    EXPECT_EQ(calendar_input_error(2047, 12), QString());

    // Reads the leading integer, so "2012.9" gives 2012. Text with no digits, or an empty string,
    // gives 0; the overlong number is expected to give 1000000.
    EXPECT_EQ(calendar_number_of(QStringLiteral("2012.9")), 2012);
    EXPECT_EQ(calendar_number_of(QStringLiteral("abc")), 0);
    EXPECT_EQ(calendar_number_of(QString()), 0);
    EXPECT_EQ(calendar_number_of(QStringLiteral("99999999999999999999")), 1000000);
}

// ---- The month grid ----

struct GridCase {
    const char* name;
    int year;
    int month;
    // Column of day 1, with 0 for Sunday. For example, 1 March 2012 was a Thursday, so it is in
    // column 4.
    int first_column;
    int rows;
    // Rows times row height stays just under the 280-pixel panel: 4 x 67 = 268, 5 x 54 = 270, 6 x
    // 45 = 270.
    int row_height;
};

void PrintTo(const GridCase& c, std::ostream* out)
{
    *out << c.name;
}

class MonthGrid : public ::testing::TestWithParam<GridCase> {};

TEST_P(MonthGrid, RowsAndPlaces)
{
    const GridCase& c = GetParam();
    // A null today, so no cell is marked as today.
    const CalendarPage page = lay_out_calendar_month(c.year, c.month, QDate());
    EXPECT_EQ(page.rows, c.rows);
    EXPECT_EQ(page.row_height, c.row_height);
    // One cell per Gregorian day, in day order.
    ASSERT_EQ(int(page.cells.size()), QDate(c.year, c.month, 1).daysInMonth());
    int column = c.first_column;
    int top = 0;
    for (const CalendarCell& cell : page.cells) {
        // Column centre: 64 pixels per column plus 38. A one-digit number starts 8 pixels left of
        // it and a two-digit one 16; the text sits 30 pixels below the row top.
        const int x = column * 64 + 38;
        EXPECT_EQ(cell.column, column) << cell.day;
        EXPECT_EQ(cell.number_at, QPoint(cell.day < 10 ? x - 8 : x - 16, top)) << cell.day;
        EXPECT_EQ(cell.text_at.y(), top + 30) << cell.day;
        // Sunday and Saturday numbers are red, the others black.
        EXPECT_EQ(cell.number_colour,
                  column == 0 || column == 6 ? QColor(255, 0, 0) : QColor(0, 0, 0))
            << cell.day;
        // After Saturday the next day wraps to column 0 of the next row.
        if (++column == 7) {
            column = 0;
            top += c.row_height;
        }
    }
}

// 1 January 1902 fell on a Wednesday (column 3), and 1 December 2047 on a Sunday (column 0).
INSTANTIATE_TEST_SUITE_P(Calendar, MonthGrid,
                         ::testing::Values(GridCase{"february_2015_four_rows", 2015, 2, 0, 4, 67},
                                           GridCase{"march_2012_five_rows", 2012, 3, 4, 5, 54},
                                           GridCase{"december_2012_six_rows", 2012, 12, 6, 6, 45},
                                           GridCase{"first_month_of_the_range", 1902, 1, 3, 5, 54},
                                           GridCase{"last_month_of_the_range", 2047, 12, 0, 5, 54}),
                         [](const auto& info) { return std::string(info.param.name); });

// Day 1 is cell 0. at() throws for a day beyond the month instead of reading past the end.
const CalendarCell& cell_of(const CalendarPage& page, int day)
{
    return page.cells.at(std::size_t(day - 1));
}

TEST(CalendarPage, HeaderNamesTheLunarYearOfTheFirst)
{
    // 1 January 2012 still lies in the lunar year 2011 (辛卯, the rabbit).
    EXPECT_EQ(lay_out_calendar_month(2012, 1, QDate()).header,
              QStringLiteral("◆共和国63年◆ 农历 辛卯年〖兔〗"));
    // 1 March 2024 already lies in lunar 2024, 甲辰, the dragon.
    EXPECT_EQ(lay_out_calendar_month(2024, 3, QDate()).header,
              QStringLiteral("◆共和国75年◆ 农历 甲辰年〖龙〗"));
    EXPECT_EQ(lay_out_calendar_month(1908, 6, QDate()).header,
              QStringLiteral("◆光绪34年◆ 农历 戊申年〖猴〗"));
}

TEST(CalendarPage, TextsColoursAndPlacesUnderTheDays)
{
    // In these cases red marks public holidays and 春节, green other Gregorian observances, blue
    // lunar festivals and the eve, violet the name of a lunar month's first day, and black
    // ordinary lunar days.
    const QColor red(255, 0, 0), green(0, 255, 0), blue(0, 0, 255), violet(144, 0, 255),
        black(0, 0, 0);
    struct Expected {
        QDate date;
        const char* text;
        QColor colour;
        int x_offset;  // from the day's column centre
    };
    const Expected cases[] = {
        {QDate(2012, 1, 1), "元旦", red, -15},
        {QDate(2012, 1, 23), "春节", red, -15},
        {QDate(2020, 10, 1), "国庆节", red, -21},
        {QDate(2012, 6, 6), "全国爱眼日", green, -33},
        // A text longer than 11 bytes would start in the day before: at its own cell's edge.
        {QDate(2016, 6, 5), "世界环境保护日", green, -33},
        {QDate(2015, 3, 15), "消费者权益日", green, -33},
        {QDate(2012, 6, 5), "世界环境保护日", green, -33},
        {QDate(2017, 3, 5), "学雷锋日", green, -27},
        {QDate(2012, 9, 30), "中秋节", blue, -21},
        // The festival function's name wins over every table entry (情人节 here).
        {QDate(1991, 2, 14), "除夕", blue, -12},
        {QDate(2020, 5, 23), "闰四月小", violet, -24},
        {QDate(2012, 1, 2), "初九", black, -12},
        {QDate(2012, 3, 16), "廿四", black, -12},
        // 1987's leap month is the sixth: 七夕 and 中元 fall in the seventh month after it.
        {QDate(1987, 7, 26), "闰六月小", violet, -24},
        {QDate(1987, 7, 31), "初六", black, -12},
        {QDate(1987, 8, 8), "十四", black, -12},
        {QDate(1987, 8, 24), "七月大", violet, -18},
        {QDate(1987, 8, 30), "七夕情人节", blue, -33},
        {QDate(1987, 9, 7), "中元节", blue, -21},
        // 正月 of 2027 begins on 6 February, of 2030 on 3 February.
        {QDate(2027, 2, 5), "除夕", blue, -12},
        {QDate(2027, 2, 6), "春节", red, -15},
        {QDate(2030, 2, 2), "除夕", blue, -12},
        {QDate(2030, 2, 3), "春节", red, -15},
    };
    for (const Expected& c : cases) {
        const CalendarPage page = lay_out_calendar_month(c.date.year(), c.date.month(), QDate());
        const CalendarCell& cell = cell_of(page, c.date.day());
        EXPECT_EQ(cell.text, QString::fromUtf8(c.text)) << c.text;
        EXPECT_EQ(cell.text_colour, c.colour) << c.text;
        // The text's left edge must be the column centre plus the expected offset. No case starts
        // more than 33 pixels left of the centre.
        EXPECT_EQ(cell.text_at.x(), cell.column * 64 + 38 + c.x_offset) << c.text;
    }
}

// Today is marked only when both year and month match. The same month of another year and another
// month of the same year both show no mark.
TEST(CalendarPage, MarksTodayOnlyInItsOwnMonth)
{
    const QDate today(2012, 3, 15);
    const CalendarPage march = lay_out_calendar_month(2012, 3, today);
    for (const CalendarCell& cell : march.cells) EXPECT_EQ(cell.today, cell.day == 15) << cell.day;
    for (const CalendarPage& other :
         {lay_out_calendar_month(2012, 4, today), lay_out_calendar_month(2013, 3, today)})
        for (const CalendarCell& cell : other.cells) EXPECT_FALSE(cell.today) << cell.day;
}

}  // namespace
}  // namespace fixtally
