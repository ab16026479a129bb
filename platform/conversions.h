#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>

namespace platform {

// Shortest text with at most 13 significant digits, no thousands separator, no trailing
// zeros, no exponent: 100 -> "100", 12.5 -> "12.5", 0.1 + 0.2 -> "0.3".
QString number_to_text(double value);

// 2012年4月5日
QString date_to_text(const QDate& date);
// The date text followed by the time part: "9时30分5秒" when the second is not 0, else
// "9时30分" when the minute is not 0, else "9时" when the hour is not 0, else nothing.
QString datetime_to_text(const QDateTime& value);

// Exactly two decimals of the number read from a box's text ("12.5" -> "12.50").
QString two_decimal_amount(const QString& text);

// Leading integer / number of a text as the runtime's conversions read it: leading blanks
// skipped, optional sign, stops at the first other character; no number gives 0.
int text_to_integer(const QString& text);
// A stored whole number or amount as an int: rounded, held at the int limits instead of
// wrapping; NaN reads as 0.
int saturated_int(qint64 value);
int saturated_int(double value);
double text_to_double(const QString& text);
// Reads "2012-4-5", "2012-04-05 09:30:00", "2012/4/5 9:30", "2012年4月5日"; invalid when none.
QDateTime text_to_datetime(const QString& text);

// How the ledger stores dates: "2012-04-05", with " 09:30:00" only when a time is set.
QString iso_date(const QDate& date);
QString iso_datetime(const QDateTime& value);
QDateTime parse_iso_datetime(const QString& text);

int days_in_month(int year, int month);

}  // namespace platform
