/*
 * Types a string key by key: ASCII goes through keyClick, and every other character goes as a
 * Key_unknown click carrying its text.
 */
#include "support/typing.h"

#include <QTest>

namespace fixtally::test {

void type_text(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

}  // namespace fixtally::test
