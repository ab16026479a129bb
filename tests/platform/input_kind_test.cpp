/*
 * Checks that apply_input_kinds, given a widget tree, makes each QLineEdit follow its "inputKind"
 * property. Typing is filtered to what the kind allows, a readonly box takes no keys, and a
 * password box hides its text while still holding it.
 */
#include "platform/input_kind.h"

#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using platform::apply_input_kinds;

namespace {

// A window whose one box carries `kind`, typed into as a user would.
QString typed_into(const char* kind, const QString& keys)
{
    QWidget window;
    auto* box = new QLineEdit(new QWidget(&window));  // kinds reach nested boxes too
    box->setProperty("inputKind", QString::fromLatin1(kind));
    // The property must be set before this call, and keys are typed only after it. Any filtering
    // seen in text() therefore comes from what the call attached to the box.
    apply_input_kinds(&window);
    QTest::keyClicks(box, keys);
    return box->text();
}

TEST(InputKind, TypingKeepsOnlyWhatTheKindAllows)
{
    const struct {
        const char* kind;
        const char* keys;
        const char* expected;
    } cases[] = {
        {"normal", "ab1.-x", "ab1.-x"},
        {"", "ab1.-x", "ab1.-x"},
        {"integerText", "12a3.4-5", "12345"},
        {"integerText", "0012345678901234567890", "0012345678901234567890"},
        {"decimalText", "-12.3.4a", "-12.34"},
        {"decimalText", "1-2", "12"},
        {"integer", "-12a3.5", "-1235"},
        {"integer", "1,000", "1000"},
        {"longInteger", "9223372036854775807", "9223372036854775807"},
        {"longInteger", "92233720368547758079", "9223372036854775807"},
        {"longInteger", "-12x3.", "-123"},
        {"longInteger", "1-", "1"},
        {"double", "-1.5e3x", "-1.53"},
        {"double", "1,5", "15"},
        {"double", "3.14", "3.14"},
    };
    // Each failure message names the kind and the keys, so a failing row can be told apart. In the
    // second longInteger row the twentieth digit is dropped, because keeping it would go past
    // 9223372036854775807, the largest 64-bit signed value.
    for (const auto& each : cases)
        EXPECT_EQ(typed_into(each.kind, QString::fromLatin1(each.keys)),
                  QString::fromLatin1(each.expected))
            << each.kind << " " << each.keys;
}

TEST(InputKind, ReadOnlyTakesNoTypingAndPasswordHidesIt)
{
    // A readonly box ignores every key, so nothing typed reaches its text.
    EXPECT_EQ(typed_into("readonly", QStringLiteral("abc")), QString());

    QLineEdit password;
    password.setProperty("inputKind", QStringLiteral("password"));
    apply_input_kinds(&password);  // the root itself may be the box
    QTest::keyClicks(&password, QStringLiteral("s3cr"));
    EXPECT_EQ(password.echoMode(), QLineEdit::Password);
    EXPECT_EQ(password.text(), QStringLiteral("s3cr"));
}

}  // namespace
