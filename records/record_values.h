#pragma once
#include <QString>
#include <QVariantList>
#include <optional>

class QWidget;

namespace fixtally {

// A control's or a column's name as the record tables spell it.
inline QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

// The typed text as an amount rounded to cents (half away from zero), decided on the decimal
// digits typed rather than on a binary approximation: "12.345" gives 12.35 and "1234567.89"
// stays 1234567.89. A text that is no number reads as the leading number it starts with.
double amount_in_cents(const QString& text);
// The same amount as a whole number of cents; nullopt beyond what cents count exactly (more
// than 15 whole digits). Amounts derived from typed ones (a profit, a total) are computed in
// these, so that they agree to the cent with the amounts stored.
std::optional<qint64> cents_of(const QString& text);
// Whole cents as an amount with exactly two decimals ("-1.05", "0.30").
QString cents_text(qint64 cents);

// Runs `statement` on the ledger connection when it must change exactly one row (a modify of
// the record a list row shows): false when the database refused it or it changed no row, as
// when the row is gone since the list was loaded. The caller's transaction takes it back then.
bool execute_on_one_row(const QString& statement, const QVariantList& values);

// The whole text as a number or a whole number; nullopt when it is empty or not one.
std::optional<double> strict_number(const QString& text);
std::optional<qint64> strict_integer(const QString& text);

// The bound value of a like match on `text` anywhere: "%" + text + "%". The user's own %
// and _ keep their wildcard sense.
QString like_anywhere(const QString& text);

// The text of an edit box, a multi-line box or a combo box, and setting it.
QString control_text(const QWidget* control);
void set_control_text(QWidget* control, const QString& text);

}  // namespace fixtally
