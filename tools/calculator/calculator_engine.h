#pragma once
#include <QString>

// The four operations, entered as on a pocket calculator: a number, an operation, a number,
// then "=" or the next operation (which works out what is pending first).
class CalculatorEngine {
public:
    void digit(int value);   // 0-9
    void point();
    void operation(QChar op);  // '+', '-', '*', '/'
    void equals();
    void negate();
    void backspace();
    void clear();

    QString display() const;

private:
    double entry_value() const;
    void work_out_pending();
    void show_value(double value);

    QString entry_ = QStringLiteral("0");
    double accumulator_ = 0;
    QChar pending_;
    bool typing_ = false;  // the display holds a number being typed
    bool error_ = false;
};
