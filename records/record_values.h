#pragma once
#include <QString>
#include <optional>

class QWidget;

namespace fixtally {

// The typed text as an amount rounded to cents (half away from zero), decided on the decimal
// digits typed rather than on a binary approximation: "12.345" gives 12.35 and "1234567.89"
// stays 1234567.89. A text that is no number reads as the leading number it starts with.
double amount_in_cents(const QString& text);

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
