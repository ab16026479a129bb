#include "maintenance/perpetual_calendar.h"

#include "platform/conversions.h"
#include "platform/ini_profile.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace fixtally {

namespace {

constexpr int first_year = 1902;
constexpr int last_year = 2047;
constexpr int column_width = 64;
constexpr int first_column_x = 38;
constexpr int grid_height = 270;
constexpr int text_offset = 30;
// A day's cell starts this far left of its column's centre.
constexpr int cell_left_offset = 33;
// Room kept at the right of a cell, so that a text and the next day's do not read as one.
constexpr int text_gap = 2;

const QColor red(255, 0, 0);
const QColor green(0, 255, 0);
const QColor blue(0, 0, 255);
const QColor violet(144, 0, 255);
const QColor black(0, 0, 0);

// One entry of the observance table: a Gregorian (solar) or a lunar month and day. Entries of
// several days are written as several rows in place, so that the first match still wins.
struct Observance {
    bool lunar;
    int month;
    int day;
    const char* text;
};

// clang-format off
constexpr std::array observances{
    Observance{false, 1, 1, "1元旦"},
    Observance{false, 5, 1, "1劳动节"}, Observance{false, 5, 2, "1劳动节"},
    Observance{false, 5, 3, "1劳动节"},
    Observance{false, 10, 1, "1国庆节"}, Observance{false, 10, 2, "1国庆节"},
    Observance{false, 10, 3, "1国庆节"},
    Observance{true, 1, 1, "1春节"}, Observance{true, 1, 2, "1春节"},
    Observance{true, 1, 3, "1春节"},
    Observance{false, 2, 14, "2情人节"},
    Observance{false, 3, 5, "2学雷锋日"},
    Observance{false, 3, 8, "2妇女节"},
    Observance{false, 3, 12, "2植树节"},
    Observance{false, 3, 15, "2消费者权益日"},
    Observance{false, 4, 1, "2愚人节"},
    Observance{false, 4, 7, "2世界卫生日"},
    Observance{false, 4, 22, "2世界地球日"},
    Observance{false, 5, 4, "2青年节"},
    Observance{false, 5, 8, "2世界红十字日"},
    Observance{false, 5, 12, "2国际护士节"},
    Observance{false, 5, 15, "2国际家庭日"},
    Observance{false, 5, 17, "2国际电信日"},
    Observance{false, 6, 1, "2国际儿童节"},
    Observance{false, 6, 5, "2世界环境保护日"},
    Observance{false, 6, 6, "2全国爱眼日"},
    Observance{false, 6, 25, "2全国土地日"},
    Observance{false, 6, 26, "2国际禁毒日"},
    Observance{false, 7, 1, "2香港回归中共诞辰"},
    Observance{false, 7, 7, "2抗战纪念日"},
    Observance{false, 8, 1, "2建军节"},
    Observance{false, 8, 15, "2抗战胜利"},
    Observance{false, 9, 9, "2毛泽东逝世"},
    Observance{false, 9, 8, "2国际扫盲日"},
    Observance{false, 9, 10, "2教师节"},
    Observance{false, 9, 27, "2世界旅游日"},
    Observance{false, 9, 28, "2孔子诞辰"},
    Observance{false, 10, 6, "2老人节"},
    Observance{false, 10, 9, "2世界邮政日"},
    Observance{false, 10, 14, "2世界标准日"},
    Observance{false, 10, 16, "2世界粮食日"},
    Observance{false, 10, 24, "2联合国日"},
    Observance{false, 11, 20, "2彝族年"}, Observance{false, 11, 21, "2彝族年"},
    Observance{false, 11, 22, "2彝族年"},
    Observance{false, 11, 12, "2孙中山诞辰"},
    Observance{false, 12, 5, "2国际志愿人员日"},
    Observance{false, 12, 20, "2澳门回归"},
    Observance{false, 12, 25, "2圣诞节"},
    Observance{false, 12, 26, "2毛泽东诞辰"},
    Observance{false, 5, 20, "2母亲节"},
    Observance{false, 6, 30, "2父亲节"},
    Observance{false, 7, 30, "2被奴国周"},
    Observance{false, 11, 24, "2感恩节"},
    Observance{true, 1, 15, "3元宵节"},
    Observance{true, 5, 5, "3端午节"},
    Observance{true, 6, 24, "3火把节"}, Observance{true, 6, 25, "3火把节"},
    Observance{true, 6, 26, "3火把节"},
    Observance{true, 7, 7, "3七夕情人节"},
    Observance{true, 7, 15, "3中元节"},
    Observance{true, 8, 15, "3中秋节"},
    Observance{true, 9, 9, "3重阳节"},
    Observance{true, 12, 8, "3腊八节"},
    Observance{true, 12, 24, "3小年"},
};
// clang-format on

// The numeral of 1 to 10; anything else has none.
QString numeral(int k)
{
    static const QString numerals = QStringLiteral("一二三四五六七八九十");
    return k >= 1 && k <= numerals.size() ? QString(numerals.at(k - 1)) : QString();
}

QDate date_of_number(int date_number)
{
    return QDate(date_number / 10000, date_number / 100 % 100, date_number % 100);
}

// Texts are placed by their width in GBK bytes: two for a Chinese character, one for a digit.
int gbk_length(const QString& text)
{
    return int(platform::to_gbk(text).size());
}

QColor colour_of_class(QChar class_digit)
{
    if (class_digit == QLatin1Char('1'))
        return red;
    if (class_digit == QLatin1Char('2'))
        return green;
    return blue;
}

// The text under one day, its colour and its left edge.
void set_day_text(CalendarCell& cell, const QDate& date, int x)
{
    const LunarDate lunar = lunar_date_of(date);
    if (const QString festival = lunar_festival_name(date); !festival.isEmpty()) {
        cell.text = festival;
        cell.text_colour = blue;
        cell.text_at.setX(x - 12);
    } else if (const QString observance = observance_text(
                   date.year() * 10000 + date.month() * 100 + date.day());
               !observance.isEmpty()) {
        cell.text = observance.mid(1);
        cell.text_colour = colour_of_class(observance.at(0));
        cell.text_at.setX(x - 3 * gbk_length(observance));
    } else {
        cell.text = lunar_day_text(lunar, lunar.day == 1 ? lunar_month_days(date) : 0);
        cell.text_colour = lunar.day == 1 ? violet : black;
        cell.text_at.setX(lunar.day == 1 ? x - 3 * gbk_length(cell.text) : x - 12);
    }
    // A day's cell runs from 33 left of its centre, where the longest text that the placing
    // rule keeps inside it starts (a five-character name, 11 bytes), to the next cell. A longer
    // text would start in the day before: it starts at its own cell's edge instead.
    cell.text_at.setX(std::max(cell.text_at.x(), x - cell_left_offset));
    cell.text_right_limit = x - cell_left_offset + column_width - text_gap;
}

}  // namespace

QString calendar_year_range_message()
{
    return QStringLiteral("※※ 年份应在1902-2047之间 ※※");
}

QString calendar_month_range_message()
{
    return QStringLiteral("※※ 月份数应在 1-12 之间　※※");
}

int calendar_number_of(const QString& text)
{
    // Out-of-range numbers only need to stay out of range, not overflow.
    const double value = std::trunc(platform::text_to_double(text));
    return int(std::clamp(value, -1e6, 1e6));
}

QString calendar_input_error(int year, int month)
{
    if (year < first_year || year > last_year)
        return calendar_year_range_message();
    if (month < 1 || month > 12)
        return calendar_month_range_message();
    return QString();
}

QString era_text(int year)
{
    if (year < 1909)
        return QStringLiteral("◆光绪") + QString::number(year - 1874);
    if (year == 1909)
        return QStringLiteral("◆宣统元");
    if (year <= 1911)
        return QStringLiteral("◆宣统") + QString::number(year - 1908);
    if (year == 1912)
        return QStringLiteral("◆民国元");
    if (year <= 1949)
        return QStringLiteral("◆民国") + QString::number(year - 1911);
    if (year == 1950)
        return QStringLiteral("◆共和国元");
    return QStringLiteral("◆共和国") + QString::number(year - 1949);
}

QString observance_text(int date_number)
{
    const QDate date = date_of_number(date_number);
    if (!date.isValid())
        return QString();
    const LunarDate lunar = lunar_date_of(date);
    for (const Observance& entry : observances) {
        const bool matches = entry.lunar
                                 ? entry.month == lunar.month && entry.day == lunar.day
                                 : entry.month == date.month() && entry.day == date.day();
        if (matches)
            return QString::fromUtf8(entry.text);
    }
    return QString();
}

QString lunar_day_text(const LunarDate& lunar, int month_days)
{
    const int day = lunar.day;
    if (day < 1 || day > 30 || lunar.month < 1 || lunar.month > 12)
        return QString();  // no lunar date (the library is missing, or the date is outside it)
    if (day == 1) {
        const QString month_name =
            lunar.month <= 10 ? numeral(lunar.month) : QStringLiteral("十") + numeral(lunar.month - 10);
        return (lunar.leap ? QStringLiteral("闰") : QString()) + month_name +
               (month_days == 30 ? QStringLiteral("月大") : QStringLiteral("月小"));
    }
    if (day <= 10)
        return QStringLiteral("初") + numeral(day);
    if (day < 20)
        return QStringLiteral("十") + numeral(day - 10);
    if (day == 20)
        return QStringLiteral("二十");
    if (day < 30)
        return QStringLiteral("廿") + numeral(day - 20);
    return QStringLiteral("三十");
}

CalendarPage lay_out_calendar_month(int year, int month, const QDate& today)
{
    CalendarPage page;
    page.year = year;
    page.month = month;
    const QDate first(year, month, 1);
    const LunarDate first_lunar = lunar_date_of(first);
    const int lunar_year = first_lunar.year;
    page.header = era_text(year) + QStringLiteral("年◆");
    if (first_lunar.day != 0)
        page.header += QStringLiteral(" 农历 ") +
                       stem_branch_name(((lunar_year - 4) % 60 + 60) % 60 + 1) +
                       QStringLiteral("年〖") + zodiac_name(lunar_year) + QStringLiteral("〗");

    int column = first.dayOfWeek() % 7;  // Qt counts Monday 1 .. Sunday 7
    const int days = first.daysInMonth();
    page.rows = (days + column + 6) / 7;
    page.row_height = grid_height / page.rows;

    int x = column * column_width + first_column_x;
    int top = 0;
    for (int day = 1; day <= days; ++day) {
        const QDate date(year, month, day);
        CalendarCell cell;
        cell.day = day;
        cell.column = column;
        cell.today = date == today;
        cell.number_at = QPoint(day < 10 ? x - 8 : x - 16, top);
        cell.number_colour = column == 0 || column == 6 ? red : black;
        cell.text_at.setY(top + text_offset);
        set_day_text(cell, date, x);
        page.cells.push_back(cell);
        if (column == 6) {
            column = 0;
            x = first_column_x;
            top += page.row_height;
        } else {
            ++column;
            x += column_width;
        }
    }
    return page;
}

}  // namespace fixtally
