#pragma once
#include <QString>

class QListWidget;

namespace fixtally {

// A file box of the ledger windows: the "*.sjk" files of one folder, by name, one selectable.
// Setting the folder again is the box's refresh; it leaves nothing selected.
void set_file_box_folder(QListWidget* box, const QString& folder);
QString file_box_folder(const QListWidget* box);
// The bare name of the selected file, the empty text when none is selected.
QString selected_file_name(const QListWidget* box);

}  // namespace fixtally
