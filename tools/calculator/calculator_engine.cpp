/*
 * Runs a pocket-calculator state machine. entry_ is both the text on display and the operand being
 * typed, accumulator_ holds the running result, and pending_ holds the operation waiting for its
 * right operand. A digit after an operation starts a new entry, and the next operation or "="
 * folds that entry into the accumulator. A division by zero or a non-finite result puts a message
 * in entry_ and sets error_; operations are then ignored until a digit, a point or clear resets
 * the engine.
 */
#include "calculator/calculator_engine.h"

#include <QRegularExpression>
#include <cmath>

namespace {
constexpr int max_digits = 15;
}

void CalculatorEngine::digit(int value)
{
    if (error_)
        clear();
    if (!typing_) {
        entry_ = QStringLiteral("0");
        typing_ = true;
    }
    // Only digits count toward the limit, not the sign or the point: "-1.5" counts 2.
    if (entry_.count(QRegularExpression(QStringLiteral("[0-9]"))) >= max_digits)
        return;
    // A lone "0" or "-0" is replaced rather than extended, so no leading zero stays: "0" then 7
    // gives "7", and "-0" then 7 gives "-7".
    if (entry_ == QStringLiteral("0"))
        entry_ = QString::number(value);
    else if (entry_ == QStringLiteral("-0"))
        entry_ = QStringLiteral("-") + QString::number(value);
    else
        entry_ += QString::number(value);
}

void CalculatorEngine::point()
{
    if (error_)
        clear();
    if (!typing_) {
        entry_ = QStringLiteral("0");
        typing_ = true;
    }
    if (!entry_.contains(QLatin1Char('.')))
        entry_ += QLatin1Char('.');
}

void CalculatorEngine::operation(QChar op)
{
    if (error_)
        return;
    // An operation right after another only replaces it: 5 + * 3 = gives 15. After "=", pending_
    // is null, so the shown value is loaded into the accumulator first.
    if (typing_ || pending_.isNull())
        work_out_pending();
    pending_ = op;
    typing_ = false;
}

void CalculatorEngine::equals()
{
    if (error_)
        return;
    // Pressing "=" twice does not repeat the operation: pending_ is cleared, so the second press
    // only reloads the shown value.
    work_out_pending();
    pending_ = QChar();
    typing_ = false;
}

void CalculatorEngine::negate()
{
    if (error_)
        return;
    if (entry_.startsWith(QLatin1Char('-')))
        entry_.remove(0, 1);
    else
        entry_.prepend(QLatin1Char('-'));
    // The negated number is the one the next operation takes.
    typing_ = true;
}

void CalculatorEngine::backspace()
{
    if (error_ || !typing_)
        return;
    entry_.chop(1);
    // Removing the digit from "-5" leaves "-", which becomes "0".
    if (entry_.isEmpty() || entry_ == QStringLiteral("-"))
        entry_ = QStringLiteral("0");
}

void CalculatorEngine::clear()
{
    *this = CalculatorEngine();
}

QString CalculatorEngine::display() const
{
    return entry_;
}

double CalculatorEngine::entry_value() const
{
    return entry_.toDouble();
}

void CalculatorEngine::work_out_pending()
{
    const double operand = entry_value();
    if (pending_.isNull()) {
        accumulator_ = operand;
    } else if (pending_ == QLatin1Char('+')) {
        accumulator_ += operand;
    } else if (pending_ == QLatin1Char('-')) {
        accumulator_ -= operand;
    } else if (pending_ == QLatin1Char('*')) {
        accumulator_ *= operand;
    } else if (pending_ == QLatin1Char('/')) {
        // The check is made before dividing, so the accumulator keeps its value and the message
        // replaces the entry.
        if (operand == 0) {
            entry_ = QStringLiteral("除数不能为零");
            error_ = true;
            return;
        }
        accumulator_ /= operand;
    }
    show_value(accumulator_);
}

void CalculatorEngine::show_value(double value)
{
    if (!std::isfinite(value)) {
        entry_ = QStringLiteral("溢出");
        error_ = true;
        return;
    }
    if (value == 0)
        value = 0;  // no "-0"
    // Up to 15 significant digits in 'g' form: 1 ÷ 3 shows "0.333333333333333", and very large or
    // very small values switch to exponent form.
    entry_ = QString::number(value, 'g', max_digits);
}
