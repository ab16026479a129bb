#include "records/like_search.h"

#include "core/main_window_access.h"
#include "platform/database.h"
#include "records/record_values.h"
#include "records/record_window.h"

namespace fixtally {

void show_like_matches(QWidget* parent, const QString& table, const QString& column,
                       const QString& text, const QString& not_found_message, void (*load_list)())
{
    // The text is bound into the pattern: the user's own % and _ keep their wildcard sense.
    platform::Recordset& records = shared_recordset();
    records.open(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ") + column +
                     QStringLiteral(" like ?"),
                 {like_anywhere(text)});
    if (records.record_count() == 0) {
        show_notice(parent, not_found_message);
        return;
    }
    load_list();
    records.close();
}

}  // namespace fixtally
