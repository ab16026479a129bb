/*
 * Converts between typed text and ledger values: amounts are counted in whole cents from their
 * decimal digits, numbers are parsed strictly for a modify, and edit, multi-line and combo
 * controls are read and set through one pair of functions.
 */
#include "records/record_values.h"

#include "core/main_window_access.h"
#include "platform/conversions.h"
#include "platform/database.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextEdit>
#include <cmath>

namespace fixtally {

std::optional<qint64> cents_of(const QString& text)
{
    // Every part is optional, so the pattern matches any text, at worst empty: "abc" has no digits
    // and reads as 0 cents.
    static const QRegularExpression leading_number(
        QStringLiteral("^\\s*([+-]?)([0-9]*)(?:\\.([0-9]*))?"));
    const QRegularExpressionMatch match = leading_number.match(text);
    const QString whole = match.captured(2);
    const QString fraction = match.captured(3);
    // Fifteen whole digits times 100 stay well inside qint64.
    if (whole.size() > 15)
        return std::nullopt;
    // Two decimals are padded and the third decides rounding: "12.345" gives 1200 + 34 = 1234,
    // then '5' makes 1235; "-.5" gives 0 + 50, negated to -50.
    qint64 cents = whole.toLongLong() * 100 + fraction.left(2).leftJustified(2, u'0').toLongLong();
    if (fraction.size() > 2 && fraction[2] >= u'5')
        ++cents;
    return match.captured(1) == QLatin1String("-") ? -cents : cents;
}

double amount_in_cents(const QString& text)
{
    if (const std::optional<qint64> cents = cents_of(text))
        return double(*cents) / 100.0;
    // Beyond what cents can count exactly: the nearest double is as close as it gets.
    return std::round(platform::text_to_double(text) * 100.0) / 100.0;
}

QString cents_text(qint64 cents)
{
    // The magnitude as unsigned, so that the most negative value has one too.
    const quint64 magnitude = cents < 0 ? 0 - quint64(cents) : quint64(cents);
    // Example: -105 gives magnitude 105, then "1", "." and "05", so "-1.05".
    return (cents < 0 ? QStringLiteral("-") : QString()) + QString::number(magnitude / 100) +
           QLatin1Char('.') + QString::number(magnitude % 100).rightJustified(2, u'0');
}

bool execute_on_one_row(const QString& statement, const QVariantList& values)
{
    platform::Connection& connection = ledger_connection();
    // Both the statement's success and exactly one changed row are needed; zero or several rows
    // give false.
    return connection.execute(statement, values) && connection.changed_rows() == 1;
}

std::optional<double> strict_number(const QString& text)
{
    static const QRegularExpression number(
        QStringLiteral("^\\s*[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)\\s*$"));
    // Accepts "12", "12." and ".5" with surrounding spaces; rejects empty text, exponents and
    // trailing letters such as "12.5x".
    if (!number.match(text).hasMatch())
        return std::nullopt;
    return text.trimmed().toDouble();
}

std::optional<qint64> strict_integer(const QString& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

QString like_anywhere(const QString& text)
{
    return QLatin1Char('%') + text + QLatin1Char('%');
}

QString control_text(const QWidget* control)
{
    if (auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    if (auto* edit = qobject_cast<const QPlainTextEdit*>(control))
        return edit->toPlainText();
    if (auto* edit = qobject_cast<const QTextEdit*>(control))
        return edit->toPlainText();
    if (auto* combo = qobject_cast<const QComboBox*>(control))
        return combo->currentText();
    // Any other control, including a null one, reads as empty text.
    return QString();
}

void set_control_text(QWidget* control, const QString& text)
{
    // Other controls, such as date and check boxes, are left unchanged.
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(text);
    else if (auto* edit = qobject_cast<QPlainTextEdit*>(control))
        edit->setPlainText(text);
    else if (auto* edit = qobject_cast<QTextEdit*>(control))
        edit->setPlainText(text);
    else if (auto* combo = qobject_cast<QComboBox*>(control))
        combo->setCurrentText(text);
}

}  // namespace fixtally
