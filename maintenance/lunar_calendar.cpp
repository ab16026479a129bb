#include "maintenance/lunar_calendar.h"

#include "platform/shared_library.h"

#include <glib.h>
#include <lunar-date/lunar-date.h>
#include <memory>

namespace fixtally {

namespace {

// liblunar-date, with GIO and GObject behind it, is loaded when the calendar first asks for a
// lunar date rather than with the program.
struct LunarLibrary {
    ::LunarDate* (*date_new)() = nullptr;
    void (*date_free)(::LunarDate* date) = nullptr;
    void (*set_solar_date)(::LunarDate* date, GDateYear year, GDateMonth month, GDateDay day,
                           guint8 hour, GError** error) = nullptr;
    gchar* (*strftime)(::LunarDate* date, const gchar* format) = nullptr;
    void (*object_unref)(gpointer object) = nullptr;
};

bool fill_lunar_library(const platform::SharedLibrary& library, LunarLibrary& lunar)
{
    return library.resolve("lunar_date_new", lunar.date_new) &&
           library.resolve("lunar_date_free", lunar.date_free) &&
           library.resolve("lunar_date_set_solar_date", lunar.set_solar_date) &&
           library.resolve("lunar_date_strftime", lunar.strftime) &&
           library.resolve("g_object_unref", lunar.object_unref);
}

// Null when the library cannot be loaded: then no date has a lunar date.
const LunarLibrary* lunar_library()
{
    return platform::load_functions<LunarLibrary>(lunar_library_name, fill_lunar_library);
}

// lunar_date_free (3.0) frees what the object holds but not the object: the reference goes too.
struct LunarDateFree {
    void operator()(::LunarDate* date) const
    {
        lunar_library()->date_free(date);
        lunar_library()->object_unref(date);
    }
};
struct GFree {
    void operator()(gchar* text) const { g_free(text); }
};

// One converter per thread: liblunar-date keeps the converted date inside the object.
::LunarDate* converter()
{
    const LunarLibrary* const lunar = lunar_library();
    thread_local const std::unique_ptr<::LunarDate, LunarDateFree> date(lunar ? lunar->date_new()
                                                                              : nullptr);
    return date.get();
}

// The library's numeric fields, "year|month|day" with a leap month marked "*" ("1987|*6|7").
// Numbers only: its names of months and days go through gettext and follow the locale.
QString numeric_fields(const QDate& date)
{
    ::LunarDate* lunar = converter();
    if (!lunar || !date.isValid() || date.year() < 1 || date.year() > 9999)
        return QString();
    GError* error = nullptr;
    // From 23 o'clock on the library counts the next day (子时 opens it): noon keeps the civil
    // day as given.
    lunar_library()->set_solar_date(lunar, GDateYear(date.year()), GDateMonth(date.month()),
                                    GDateDay(date.day()), 12, &error);
    if (error) {  // outside the library's years
        g_error_free(error);
        return QString();
    }
    const std::unique_ptr<gchar, GFree> text(
        lunar_library()->strftime(lunar, "%(nian)|%(yue)|%(ri)"));
    return text ? QString::fromUtf8(text.get()) : QString();
}

}  // namespace

bool lunar_calendar_available()
{
    return lunar_library() != nullptr;
}

QString lunar_calendar_failure()
{
    return QString::fromStdString(platform::shared_library_failure(lunar_library_name));
}

LunarDate lunar_date_of(const QDate& date)
{
    const QStringList fields = numeric_fields(date).split(QLatin1Char('|'));
    if (fields.size() != 3)
        return LunarDate{};
    LunarDate lunar;
    QString month = fields.at(1);
    lunar.leap = month.startsWith(QLatin1Char('*'));
    if (lunar.leap)
        month.remove(0, 1);
    bool year_ok = false, month_ok = false, day_ok = false;
    lunar.year = fields.at(0).toInt(&year_ok);
    lunar.month = month.toInt(&month_ok);
    lunar.day = fields.at(2).toInt(&day_ok);
    const bool sound = year_ok && month_ok && day_ok && lunar.month >= 1 && lunar.month <= 12 &&
                       lunar.day >= 1 && lunar.day <= 30;
    return sound ? lunar : LunarDate{};
}

int lunar_month_days(const QDate& date)
{
    if (lunar_date_of(date).day == 0)
        return 0;  // no lunar date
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
