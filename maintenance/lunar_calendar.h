#pragma once
#include <QDate>
#include <QString>

namespace fixtally {

// A day of the Chinese lunar calendar. `year` is counted like the Gregorian year in which the
// lunar year starts (the lunar year that begins on 2024-02-10 is 2024).
struct LunarDate {
    int year = 0;
    int month = 0;  // 1-12
    int day = 0;    // 1-30
    bool leap = false;
    bool operator==(const LunarDate&) const = default;
};

// The library that gives the lunar dates; it is loaded when the calendar first asks for one.
inline constexpr const char* lunar_library_name = "liblunar-date-3.0.so.1";
// Whether lunar dates can be had; without the library every date has an empty LunarDate.
bool lunar_calendar_available();
// Why the library could not be loaded (the loader's words, naming the library), else empty.
QString lunar_calendar_failure();

// The lunar calendar functions, on liblunar-date, whose month table follows the published
// tables (the civil day of `date` as given). Dates outside its years give an empty LunarDate.
LunarDate lunar_date_of(const QDate& date);
// Days (29 or 30) of the lunar month that holds `date`.
int lunar_month_days(const QDate& date);
// The lunar festival that the calendar itself names for `date`: "除夕" on the last day of the
// lunar year, else the empty text. The festivals of fixed lunar days are in the observance
// table of the calendar window.
QString lunar_festival_name(const QDate& date);
// Name of the position 1-60 in the sixty-year cycle ("甲子" .. "癸亥").
QString stem_branch_name(int position);
// The zodiac animal of a lunar year ("鼠" for 2020).
QString zodiac_name(int lunar_year);

}  // namespace fixtally
