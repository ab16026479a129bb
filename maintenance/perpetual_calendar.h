#pragma once
#include "maintenance/lunar_calendar.h"

#include <QColor>
#include <QDate>
#include <QPoint>
#include <QString>
#include <vector>

namespace fixtally {

// What the perpetual calendar draws, worked out apart from the drawing itself.

// The messages shown instead of a month when the input is out of range.
QString calendar_year_range_message();   // "※※ 年份应在1902-2047之间 ※※"
QString calendar_month_range_message();  // "※※ 月份数应在 1-12 之间　※※"
// The integer part of the number at the start of a box's text; no number gives 0.
int calendar_number_of(const QString& text);
// The range message for a typed year and month, or the empty text when both are in range.
QString calendar_input_error(int year, int month);

// "◆光绪34", "◆宣统元", "◆民国元", "◆共和国63" ... for a Gregorian year.
QString era_text(int year);
// The observance of a date number yyyymmdd: its class digit ("1" statutory holiday, "2"
// Gregorian observance, "3" lunar festival) and its name, or the empty text.
QString observance_text(int date_number);
// The text under a day that is neither a festival nor an observance: the month's name with
// its length on the 1st ("闰四月小", "十一月大"), else the day ("初二", "十五", "廿一", "三十").
QString lunar_day_text(const LunarDate& lunar, int month_days);

// One day of the month grid, positions in the drawing panel's pixels (left, top).
struct CalendarCell {
    int day = 0;
    int column = 0;  // 0 Sunday .. 6 Saturday
    QPoint number_at;
    QColor number_colour;
    bool today = false;  // drawn on a cyan background
    QString text;        // festival, observance or lunar day, without a class digit
    QPoint text_at;
    QColor text_colour;
    // The text ends left of this pixel column, a small gap before the next day's cell: a text
    // that would not is drawn smaller.
    int text_right_limit = 0;
};

struct CalendarPage {
    int year = 0;
    int month = 0;
    QString header;  // the era, the lunar year's stem-branch name and its animal
    int rows = 0;
    int row_height = 0;
    std::vector<CalendarCell> cells;
};

// The page of a month from 1902 to 2047, with `today` marked when it falls in that month.
CalendarPage lay_out_calendar_month(int year, int month, const QDate& today);

}  // namespace fixtally
