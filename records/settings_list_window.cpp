/*
 * SettingsListWindow runs one ledger table of names as a list with a name box, a search box and
 * add, rename, delete and exit buttons, all found by the object names its SettingsList gives.
 * Every read goes through the shared recordset: load_list opens the whole table and fill_list
 * copies whatever the recordset holds into the view, so a search swaps in the filtered rows the
 * same way. Add, rename and delete each check the name box or the list's current row first, write
 * to the table, then end in finish_change, which reloads the whole list and shows the notice. A
 * row event copies the row's name into the name box, where a rename takes its new name from.
 */
#include "records/settings_list_window.h"

#include "core/main_window.h"
#include "core/main_window_access.h"
#include "platform/database.h"
#include "platform/input_kind.h"
#include "platform/modal.h"
#include "platform/report_list.h"
#include "records/enter_keys.h"
#include "records/record_values.h"
#include "records/record_window.h"

#include <QLineEdit>
#include <QPushButton>

namespace fixtally {

SettingsListWindow::SettingsListWindow(const SettingsList& list, QWidget* parent)
    : QDialog(parent), list_(list)
{
    list_.setup_template(this);
    // Pins the window at the size the template gave it, so it cannot be resized.
    setFixedSize(size());
    platform::apply_input_kinds(this);
    // view_ is used unchecked by every later method, so the template must hold a ReportListView
    // under this name.
    view_ = findChild<platform::ReportListView*>(utf8(list_.list));
    view_->set_columns({utf8(list_.column)}, {list_.list_column_width});

    // Chooses the one event that fills the name box: a click only, or any change of selection such
    // as the arrow keys make.
    if (list_.row_event == SettingsRowEvent::clicked) {
        connect(view_, &QAbstractItemView::clicked, this,
                [this](const QModelIndex& index) { list_row_event(index.row()); });
    } else {
        // The list's current row is its selected one (focus alone selects nothing); a click
        // and an arrow key both change the selection once the current index has moved.
        connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this] { list_row_event(selected_row()); });
    }
    // Filters on every keystroke, not on a button.
    connect(findChild<QLineEdit*>(utf8(list_.search_box)), &QLineEdit::textChanged, this,
            &SettingsListWindow::search_box_changed);
    // Pairs each button name with its handler so all four are connected in one loop.
    const std::pair<const char*, void (SettingsListWindow::*)()> buttons[] = {
        {list_.add_button, &SettingsListWindow::add_button_clicked},
        {list_.modify_button, &SettingsListWindow::modify_button_clicked},
        {list_.delete_button, &SettingsListWindow::delete_button_clicked},
        {list_.exit_button, &SettingsListWindow::exit_button_clicked},
    };
    for (const auto& [name, handler] : buttons)
        connect(findChild<QPushButton*>(utf8(name)), &QPushButton::clicked, this, handler);
    // No row in the Enter table: Enter does nothing anywhere in these windows.
    install_enter_keys(this, {});

    // The window opens listing the whole table.
    load_list();
}

SettingsListWindow::~SettingsListWindow() = default;

void SettingsListWindow::tell(const char* text)
{
    show_notice(this, utf8(text));
}

QString SettingsListWindow::name_box_text() const
{
    return findChild<QLineEdit*>(utf8(list_.name_box))->text();
}

void SettingsListWindow::set_name_box_text(const QString& text)
{
    findChild<QLineEdit*>(utf8(list_.name_box))->setText(text);
}

int SettingsListWindow::selected_row() const
{
    return view_->current_row();
}

QString SettingsListWindow::selected_name() const
{
    return view_->list_model()->cell(selected_row(), 0);
}

void SettingsListWindow::load_list()
{
    // Replaces whatever the shared recordset held, so nothing another window left open in it
    // survives this call.
    shared_recordset().open_table(utf8(list_.table));
    fill_list();
}

void SettingsListWindow::fill_list()
{
    platform::Recordset& records = shared_recordset();
    const QString column = utf8(list_.column);
    std::vector<QStringList> rows;
    for (records.first(); !records.end_of_data(); records.next())
        rows.push_back({records.read_text(column)});
    // Replaces every row of the view; an empty recordset leaves an empty list.
    view_->list_model()->set_rows(std::move(rows));
}

bool SettingsListWindow::name_exists(const QString& name)
{
    platform::Recordset& records = shared_recordset();
    // The name is bound as a parameter and compared with =, so only an exact match counts; a
    // rename to the row's own name is therefore refused as existing.
    records.open(QStringLiteral("select * from ") + utf8(list_.table) + QStringLiteral(" where ") +
                     utf8(list_.column) + QStringLiteral("=?"),
                 {name});
    return records.record_count() != 0;
}

void SettingsListWindow::list_row_event(int row)
{
    // A negative row means no current row and leaves the name box as it is.
    if (row < 0)
        return;
    set_name_box_text(view_->list_model()->cell(row, 0));
}

void SettingsListWindow::search_box_changed(const QString& text)
{
    // Emptying the search box brings back the whole table.
    if (text.isEmpty()) {
        load_list();
        return;
    }
    // The text is bound into the pattern: its own % and _ keep their wildcard sense.
    platform::Recordset& records = shared_recordset();
    records.open(QStringLiteral("SELECT * FROM ") + utf8(list_.table) + QStringLiteral(" WHERE ") +
                     utf8(list_.column) + QStringLiteral(" like ?"),
                 {like_anywhere(text)});
    fill_list();
    // Closed only after fill_list has copied the rows into the model.
    records.close();
}

bool SettingsListWindow::finish_change(bool done, const char* failed_message,
                                       const char* done_message)
{
    if (!done) {
        tell(failed_message);
        return false;
    }
    // Reloads the whole table even when the search box still holds text, so the list then no
    // longer matches the search.
    load_list();
    tell(done_message);
    return true;
}

bool SettingsListWindow::append_name(const QString& name)
{
    // Only the name is written: a new part's stock count and price take the column defaults.
    platform::Recordset& records = shared_recordset();
    // Either the table failing to open or the new row being refused gives false before anything is
    // written.
    if (!records.open_table(utf8(list_.table)) || !records.add())
        return false;
    records.write_text(utf8(list_.column), name);
    return records.store();
}

void SettingsListWindow::add_button_clicked()
{
    const QString name = name_box_text();
    if (name.isEmpty()) {
        tell(list_.messages.empty_name);
        return;
    }
    if (name_exists(name)) {
        tell(list_.messages.exists_on_add);
        return;
    }
    // The name box is emptied only when the add succeeded; on failure it keeps the name for
    // another try.
    if (finish_change(append_name(name), list_.messages.add_failed, list_.messages.add_done))
        set_name_box_text(QString());
}

void SettingsListWindow::modify_button_clicked()
{
    if (selected_row() < 0) {
        tell(list_.messages.modify_unselected);
        return;
    }
    const QString name = name_box_text();
    // A rename to nothing would leave a nameless entry (or a nameless part with its stock).
    if (name.isEmpty()) {
        tell(list_.messages.empty_name);
        return;
    }
    if (name_exists(name)) {
        tell(list_.messages.exists_on_modify);
        return;
    }
    // Only the name changes: a part keeps its stock count and price under its new name.
    const bool renamed = ledger_connection().execute(
        QStringLiteral("update ") + utf8(list_.table) + QStringLiteral(" set ") +
            utf8(list_.column) + QStringLiteral("=? where ") + utf8(list_.column) +
            QStringLiteral("=?"),
        {name, selected_name()});
    // The old name is the list row's, not the name box's, so the box can hold any new name.
    if (finish_change(renamed, list_.messages.modify_failed, list_.messages.modify_done))
        set_name_box_text(QString());
}

void SettingsListWindow::delete_button_clicked()
{
    if (selected_row() < 0) {
        tell(list_.messages.delete_unselected);
        return;
    }
    // Every row carrying the name goes; a part's row takes its stock count with it.
    const bool deleted = ledger_connection().execute(
        QStringLiteral("DELETE FROM ") + utf8(list_.table) + QStringLiteral(" WHERE ") +
            utf8(list_.column) + QStringLiteral("=?"),
        {selected_name()});
    // Clears the name box after a successful delete unless the list keeps the deleted name, as
    // repair items do.
    if (finish_change(deleted, list_.messages.delete_failed, list_.messages.delete_done) &&
        !list_.keeps_name_after_delete)
        set_name_box_text(QString());
}

void SettingsListWindow::exit_button_clicked()
{
    reject();
}

void open_settings_list_window(const SettingsList& list)
{
    // Without a main window nothing opens.
    if (!main_window())
        return;
    SettingsListWindow window(list, main_window());
    platform::open_modal(&window);
}

}  // namespace fixtally
