#pragma once
#include <QString>

class QWidget;

namespace fixtally::test {

// Types `text` into `widget` key by key, as a user would: Chinese characters too (QTest's own
// keyClicks takes ASCII only), so validators and key handlers see every character.
void type_text(QWidget* widget, const QString& text);

}  // namespace fixtally::test
