/*
 * Sets line-edit input rules from each edit's "inputKind" dynamic property. apply_input_kinds()
 * gathers the root, if it is an edit itself, and every QLineEdit below it. apply_input_kind()
 * turns each kind into read-only mode, password echo, or a validator parented to the edit. The
 * number validators use a C locale without group separators, and unknown kinds change nothing.
 */
#include "platform/input_kind.h"

#include <QDoubleValidator>
#include <QIntValidator>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace platform {

namespace {

// "." is the decimal point whatever the desktop's language; group separators are refused.
QLocale plain_number_locale()
{
    QLocale locale = QLocale::c();
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return locale;
}

// Qt has no 64-bit integer validator.
class LongIntegerValidator : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int&) const override
    {
        // Compiled once; an optional leading minus followed by digits, so "12a" is Invalid.
        static const QRegularExpression shape(
            QRegularExpression::anchoredPattern(QStringLiteral("-?[0-9]*")));
        if (!shape.match(input).hasMatch())
            return Invalid;
        // An empty box or a lone minus can still grow into a number while typing.
        if (input.isEmpty() || input == QLatin1String("-"))
            return Intermediate;
        bool in_range = false;
        // toLongLong fails outside the 64-bit range, so "9223372036854775808", one past the
        // largest value, is refused.
        input.toLongLong(&in_range);
        return in_range ? Acceptable : Invalid;
    }
};

QValidator* pattern_validator(const QString& pattern, QObject* parent)
{
    return new QRegularExpressionValidator(QRegularExpression(pattern), parent);
}

void apply_input_kind(QLineEdit* edit, const QString& kind)
{
    if (kind == QLatin1String("readonly")) {
        edit->setReadOnly(true);
    } else if (kind == QLatin1String("password")) {
        edit->setEchoMode(QLineEdit::Password);
    } else if (kind == QLatin1String("integerText")) {
        // Digits only: no sign and no range limit.
        edit->setValidator(pattern_validator(QStringLiteral("[0-9]*"), edit));
    } else if (kind == QLatin1String("decimalText")) {
        // Allows intermediate forms such as "-", "-3." and ".5" as well as complete decimals.
        edit->setValidator(pattern_validator(QStringLiteral("-?[0-9]*\\.?[0-9]*"), edit));
    } else if (kind == QLatin1String("integer")) {
        auto* validator = new QIntValidator(edit);
        validator->setLocale(plain_number_locale());
        edit->setValidator(validator);
    } else if (kind == QLatin1String("longInteger")) {
        edit->setValidator(new LongIntegerValidator(edit));
    } else if (kind == QLatin1String("double")) {
        auto* validator = new QDoubleValidator(edit);
        // Standard notation refuses exponent forms such as "1e5".
        validator->setNotation(QDoubleValidator::StandardNotation);
        validator->setLocale(plain_number_locale());
        edit->setValidator(validator);
    }
    // "normal" and boxes without a kind take any text.
}

}  // namespace

void apply_input_kinds(QWidget* root)
{
    if (!root)
        return;
    QList<QLineEdit*> edits = root->findChildren<QLineEdit*>();
    // findChildren() leaves out the root itself, so an edit passed as the root is added first.
    if (auto* edit = qobject_cast<QLineEdit*>(root))
        edits.prepend(edit);
    for (QLineEdit* edit : edits)
        apply_input_kind(edit, edit->property("inputKind").toString());
}

}  // namespace platform
