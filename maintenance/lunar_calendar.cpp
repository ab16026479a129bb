#include "maintenance/lunar_calendar.h"

#include <memory>
#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

namespace fixtally {

namespace {

// ICU counts Chinese years from 2637 BC; the Gregorian-style number is this much lower.
constexpr int chinese_epoch_offset = 2637;
constexpr qint64 unix_epoch_julian_day = 2440588;
constexpr double ms_per_day = 86400000.0;

// One calendar object per thread: creating it costs far more than a conversion. Its own zone
// is GMT so that noon UTC of a date is that date's civil day; the lunar months themselves
// are reckoned by ICU in China's time.
icu::Calendar* chinese_calendar()
{
    thread_local std::unique_ptr<icu::Calendar> calendar = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Calendar> made(icu::Calendar::createInstance(
            icu::TimeZone::createTimeZone("GMT"), icu::Locale("zh@calendar=chinese"), status));
        if (U_FAILURE(status))
            made.reset();
        return made;
    }();
    return calendar.get();
}

}  // namespace

LunarDate lunar_date_of(const QDate& date)
{
    icu::Calendar* calendar = chinese_calendar();
    if (!calendar)
        return LunarDate{};
    UErrorCode status = U_ZERO_ERROR;
    const double noon_utc =
        double(date.toJulianDay() - unix_epoch_julian_day) * ms_per_day + ms_per_day / 2;
    calendar->setTime(noon_utc, status);
    LunarDate lunar;
    lunar.year = calendar->get(UCAL_EXTENDED_YEAR, status) - chinese_epoch_offset;
    lunar.month = calendar->get(UCAL_MONTH, status) + 1;
    lunar.day = calendar->get(UCAL_DATE, status);
    lunar.leap = calendar->get(UCAL_IS_LEAP_MONTH, status) != 0;
    return U_FAILURE(status) ? LunarDate{} : lunar;
}

int lunar_month_days(const QDate& date)
{
    // A lunar month has 29 or 30 days: it has 30 when its 30th day is not the next month's 1st.
    const QDate first = date.addDays(1 - lunar_date_of(date).day);
    return lunar_date_of(first.addDays(29)).day == 1 ? 29 : 30;
}

QString lunar_festival_name(const QDate& date)
{
    const LunarDate next = lunar_date_of(date.addDays(1));
    if (next.month == 1 && next.day == 1 && !next.leap)
        return QStringLiteral("除夕");
    return QString();
}

QString stem_branch_name(int position)
{
    static const QString stems = QStringLiteral("甲乙丙丁戊己庚辛壬癸");
    static const QString branches = QStringLiteral("子丑寅卯辰巳午未申酉戌亥");
    const int index = ((position - 1) % 60 + 60) % 60;
    return QString(stems.at(index % 10)) + branches.at(index % 12);
}

QString zodiac_name(int lunar_year)
{
    static const QString animals = QStringLiteral("鼠牛虎兔龙蛇马羊猴鸡狗猪");
    return animals.at(((lunar_year - 4) % 12 + 12) % 12);
}

}  // namespace fixtally
