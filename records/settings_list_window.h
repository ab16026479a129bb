#pragma once
#include <QDialog>

namespace platform {
class ReportListView;
}

namespace fixtally {

// Which event of the list copies the row's name into the name box.
enum class SettingsRowEvent {
    clicked,          // a click on a row
    current_changed,  // every change of the current row, arrow keys too
};

// The messages of one settings window, all shown as notices ("提示...").
struct SettingsMessages {
    const char* empty_name;  // add or rename with an empty name box
    const char* exists_on_add;
    const char* add_done;
    const char* add_failed;  // the database refused the new row
    const char* modify_unselected;
    const char* exists_on_modify;  // also a rename to the row's own name
    const char* modify_failed;
    const char* modify_done;
    const char* delete_unselected;
    const char* delete_failed;
    const char* delete_done;
};

// Everything that tells one settings window from another: a one-column ledger table of names
// kept in a list with add, rename, delete and a search box.
struct SettingsList {
    void (*setup_template)(QDialog* dialog);
    const char* table;
    const char* column;  // the names; also the list's one column title
    const char* list;
    int list_column_width;
    const char* name_box;
    const char* search_box;
    const char* add_button;
    const char* delete_button;
    const char* modify_button;
    const char* exit_button;
    SettingsRowEvent row_event;
    bool keeps_name_after_delete;
    SettingsMessages messages;
};

// The one settings window, configured by a SettingsList. Records only copy these names, so a
// rename or a delete leaves every stored record as it is; it has no Enter handling.
class SettingsListWindow : public QDialog {
    Q_OBJECT
public:
    explicit SettingsListWindow(const SettingsList& list, QWidget* parent = nullptr);
    ~SettingsListWindow() override;

    void list_row_event(int row);
    void search_box_changed(const QString& text);
    void add_button_clicked();
    void modify_button_clicked();
    void delete_button_clicked();
    void exit_button_clicked();

private:
    // Opens the whole table and lists it.
    void load_list();
    // Lists what the shared recordset holds now, in its order.
    void fill_list();
    // Appends a row holding only the name; false when the database refused it.
    bool append_name(const QString& name);
    // After an add, rename or delete: the failure message, or the reloaded list and the done
    // message. Returns `done`.
    bool finish_change(bool done, const char* failed_message, const char* done_message);
    // True when the table holds a row with exactly this name.
    bool name_exists(const QString& name);
    QString name_box_text() const;
    void set_name_box_text(const QString& text);
    // The list's current row (-1 when none) and its cell 0.
    int selected_row() const;
    QString selected_name() const;
    void tell(const char* text);

    const SettingsList& list_;
    platform::ReportListView* view_;
};

// Opens `list`'s settings window modally over the main window.
void open_settings_list_window(const SettingsList& list);

}  // namespace fixtally
