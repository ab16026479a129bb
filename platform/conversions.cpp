#include "platform/conversions.h"

#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace platform {

namespace {

// Full-width forms (the GBK row of full-width ASCII) read as their ASCII counterparts and the
// ideographic space as a blank, as the shop's users often type numbers with a Chinese IME on.
QString narrowed(const QString& text)
{
    QString result = text;
    for (QChar& c : result) {
        const char16_t code = c.unicode();
        if (code >= 0xFF01 && code <= 0xFF5E)
            c = QChar(code - 0xFF01 + 0x21);
        else if (code == 0x3000)
            c = QLatin1Char(' ');
    }
    return result;
}

bool is_blank(QChar c)
{
    return c == QLatin1Char(' ') || (c >= QLatin1Char('\t') && c <= QLatin1Char('\r'));
}

bool is_digit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The text behind the leading blanks. The view points into `text`, so no temporary may go in.
QStringView after_blanks(QString&& text) = delete;
QStringView after_blanks(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && is_blank(text[i]))
        ++i;
    return QStringView(text).mid(i);
}

qsizetype count_digits(QStringView text, qsizetype from)
{
    qsizetype i = from;
    while (i < text.size() && is_digit(text[i]))
        ++i;
    return i - from;
}

// The leading decimal number of `text` (sign, digits, optional point and exponent), or an
// empty view when it does not start with one.
QStringView leading_number(QStringView text)
{
    qsizetype i = 0;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    const qsizetype whole = count_digits(text, i);
    i += whole;
    qsizetype fraction = 0;
    if (i < text.size() && text[i] == QLatin1Char('.')) {
        fraction = count_digits(text, i + 1);
        if (whole + fraction > 0)
            i += 1 + fraction;
    }
    if (whole + fraction == 0)
        return {};
    if (i < text.size() && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        qsizetype e = i + 1;
        if (e < text.size() && (text[e] == QLatin1Char('+') || text[e] == QLatin1Char('-')))
            ++e;
        // An "e" without digits is no exponent: the number ends before it.
        if (const qsizetype exponent = count_digits(text, e); exponent > 0)
            i = e + exponent;
    }
    return text.left(i);
}

// 2012年4月5日, built in one go: lists show a date in every row.
QString date_part(const QDate& date)
{
    char16_t text[32];
    int size = 0;
    const auto put_number = [&](int value) {
        char digits[12];
        const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        for (const char* c = digits; c < end; ++c)
            text[size++] = char16_t(*c);
    };
    put_number(date.year());
    text[size++] = u'年';
    put_number(date.month());
    text[size++] = u'月';
    put_number(date.day());
    text[size++] = u'日';
    return QString(reinterpret_cast<const QChar*>(text), size);
}

int captured_number(const QRegularExpressionMatch& match, const QString& name)
{
    return match.captured(name).toInt();
}

}  // namespace

QString number_to_text(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    if (value == 0)
        return QStringLiteral("0");  // also for -0

    // Most amounts: "%.13g" already is the shortest form without an exponent.
    if (const double magnitude = std::fabs(value); magnitude >= 1e-4 && magnitude < 1e13) {
        char buffer[32];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, value,
                                       std::chars_format::general, 13).ptr;
        if (std::find(buffer, end, 'e') == end)
            return QString::fromLatin1(buffer, end - buffer);
    }

    // Rounded to 13 significant digits: "d.dddddddddddde±x".
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value,
                                   std::chars_format::scientific, 12).ptr;
    const QString scientific = QString::fromLatin1(buffer, end - buffer);
    const bool negative = scientific.startsWith(QLatin1Char('-'));
    const qsizetype e = scientific.indexOf(QLatin1Char('e'));
    const int exponent = scientific.mid(e + 1).toInt();
    QString digits = scientific.left(e).remove(QLatin1Char('-')).remove(QLatin1Char('.'));
    while (digits.endsWith(QLatin1Char('0')))
        digits.chop(1);

    // Digits before the decimal point; written out in full, never as an exponent.
    const int whole = exponent + 1;
    QString text;
    if (whole <= 0)
        text = QStringLiteral("0.") + QString(-whole, QLatin1Char('0')) + digits;
    else if (whole >= digits.size())
        text = digits + QString(whole - digits.size(), QLatin1Char('0'));
    else
        text = digits.left(whole) + QLatin1Char('.') + digits.mid(whole);
    return negative ? QLatin1Char('-') + text : text;
}

QString date_to_text(const QDate& date)
{
    return date.isValid() ? date_part(date) : QString();
}

QString datetime_to_text(const QDateTime& value)
{
    if (!value.isValid())
        return {};
    const QTime time = value.time();
    QString text = date_part(value.date());
    if (time.second() != 0)
        text += QStringLiteral("%1时%2分%3秒").arg(time.hour()).arg(time.minute()).arg(time.second());
    else if (time.minute() != 0)
        text += QStringLiteral("%1时%2分").arg(time.hour()).arg(time.minute());
    else if (time.hour() != 0)
        text += QStringLiteral("%1时").arg(time.hour());
    return text;
}

QString two_decimal_amount(const QString& text)
{
    const QString amount = QString::number(text_to_double(text), 'f', 2);
    // A tiny negative amount rounds to zero; it goes into statements and boxes as plain 0.00.
    return amount == QStringLiteral("-0.00") ? QStringLiteral("0.00") : amount;
}

int text_to_integer(const QString& text)
{
    const QString narrow = narrowed(text);
    const QStringView rest = after_blanks(narrow);
    qsizetype i = 0;
    const bool negative = !rest.isEmpty() && rest[0] == QLatin1Char('-');
    if (!rest.isEmpty() && (rest[0] == QLatin1Char('-') || rest[0] == QLatin1Char('+')))
        ++i;
    // Accumulated towards the sign and held at the int limits, so a long digit run saturates.
    constexpr qint64 limit = std::numeric_limits<int>::max();
    qint64 magnitude = 0;
    for (; i < rest.size() && is_digit(rest[i]); ++i)
        magnitude = std::min(magnitude * 10 + (rest[i].unicode() - u'0'), limit + 1);
    const qint64 signed_value = negative ? -magnitude : std::min(magnitude, limit);
    return static_cast<int>(signed_value);
}

int saturated_int(qint64 value)
{
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(),
                                  std::numeric_limits<int>::max()));
}

int saturated_int(double value)
{
    if (std::isnan(value))
        return 0;
    // Compared as doubles before any conversion: a cast of an out-of-range double is undefined.
    if (value >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(std::round(value));
}

double text_to_double(const QString& text)
{
    const QString narrow = narrowed(text);
    const QStringView number = leading_number(after_blanks(narrow));
    return number.isEmpty() ? 0.0 : number.toLatin1().toDouble();
}

QDateTime text_to_datetime(const QString& text)
{
    // A date as the lists show it (2012年4月5日) or with "-", "/" or "." between the parts,
    // then an optional time: 9时30分5秒 or, after a blank or "T", 9:30:05.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^\s*(?<year>[0-9]{1,4})\s*)"
        R"((?:年\s*(?<m1>[0-9]{1,2})\s*月\s*(?<d1>[0-9]{1,2})\s*日)"
        R"(|(?<sep>[-/.])\s*(?<m2>[0-9]{1,2})\s*\k<sep>\s*(?<d2>[0-9]{1,2})))"
        R"((?:\s*(?<h1>[0-9]{1,2})\s*时(?:\s*(?<n1>[0-9]{1,2})\s*分(?:\s*(?<s1>[0-9]{1,2})\s*秒)?)?)"
        R"(|[\sT]+(?<h2>[0-9]{1,2}):(?<n2>[0-9]{1,2})(?::(?<s2>[0-9]{1,2})(?:\.[0-9]+)?)?)?)"
        R"(\s*$)"));
    const QRegularExpressionMatch match = pattern.match(narrowed(text));
    if (!match.hasMatch())
        return {};
    const bool chinese = match.capturedLength(u"m1") > 0;
    const QDate date(captured_number(match, QStringLiteral("year")),
                     captured_number(match, chinese ? QStringLiteral("m1") : QStringLiteral("m2")),
                     captured_number(match, chinese ? QStringLiteral("d1") : QStringLiteral("d2")));
    const bool chinese_time = match.capturedLength(u"h1") > 0;
    const QTime time(
        captured_number(match, chinese_time ? QStringLiteral("h1") : QStringLiteral("h2")),
        captured_number(match, chinese_time ? QStringLiteral("n1") : QStringLiteral("n2")),
        captured_number(match, chinese_time ? QStringLiteral("s1") : QStringLiteral("s2")));
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

QString iso_date(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString iso_datetime(const QDateTime& value)
{
    if (!value.isValid())
        return {};
    const QTime time = value.time();
    const QString date = iso_date(value.date());
    if (time.hour() == 0 && time.minute() == 0 && time.second() == 0)
        return date;
    return date + QLatin1Char(' ') + time.toString(QStringLiteral("HH:mm:ss"));
}

QDateTime parse_iso_datetime(const QString& text)
{
    // The ledger's own forms, "2012-04-05" and "2012-04-05 09:30:00", are read directly: a
    // list of 100,000 rows reads as many dates.
    const auto digits = [&text](int from, int count) {
        int value = 0;
        for (int i = from; i < from + count; ++i) {
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9')
                return -1;
            value = value * 10 + (c - u'0');
        }
        return value;
    };
    const qsizetype n = text.size();
    if ((n == 10 || n == 19) && text[4] == u'-' && text[7] == u'-') {
        const QDate date(digits(0, 4), digits(5, 2), digits(8, 2));
        if (n == 10 && date.isValid())
            return QDateTime(date, QTime(0, 0));
        if (n == 19 && date.isValid() && text[10] == u' ' && text[13] == u':'
            && text[16] == u':') {
            const QTime time(digits(11, 2), digits(14, 2), digits(17, 2));
            if (time.isValid())
                return QDateTime(date, time);
        }
    }
    return text_to_datetime(text);
}

int days_in_month(int year, int month)
{
    const QDate first(year, month, 1);
    return first.isValid() ? first.daysInMonth() : 0;
}

}  // namespace platform
