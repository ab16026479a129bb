#pragma once
#include <QString>

class QWidget;

namespace fixtally {

// A search of the stock windows: the rows of `table` whose `column` holds `text` anywhere.
// None: `not_found_message` is shown and the main list stays as it was. Else `load_list` fills
// the list and its summary line, and the recordset is closed.
void show_like_matches(QWidget* parent, const QString& table, const QString& column,
                       const QString& text, const QString& not_found_message, void (*load_list)());

}  // namespace fixtally
