/*
 * Keeps each list widget's folder as a property on the widget itself and fills the box with that
 * folder's .sjk files, sorted by name; the other functions read back that folder and the selected
 * item's text.
 */
#include "maintenance/file_box.h"

#include <QDir>
#include <QListWidget>

namespace fixtally {

namespace {
const char* const folder_property = "fileBoxFolder";
}

void set_file_box_folder(QListWidget* box, const QString& folder)
{
    box->setProperty(folder_property, folder);
    box->setSelectionMode(QAbstractItemView::SingleSelection);
    box->clear();
    box->addItems(QDir(folder).entryList({QStringLiteral("*.sjk")}, QDir::Files, QDir::Name));
    // After every refill no row is current.
    box->setCurrentRow(-1);
}

QString file_box_folder(const QListWidget* box)
{
    return box->property(folder_property).toString();
}

QString selected_file_name(const QListWidget* box)
{
    const QList<QListWidgetItem*> selected = box->selectedItems();
    return selected.isEmpty() ? QString() : selected.constFirst()->text();
}

}  // namespace fixtally
