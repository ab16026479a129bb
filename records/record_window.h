#pragma once
#include "core/notice.h"
#include "core/window_openers.h"
#include "records/record_kind.h"

#include <QDialog>

class QDateEdit;
class QListWidget;

namespace fixtally {

// The one record window: a kind's template, filled and run as its RecordKind says. It reads
// the operation mode from `record_window_mode` ("修改按钮" / "添加按钮"; any other text makes
// every mode step do nothing); `buttons` is the state the main window gave its two buttons.
class RecordWindow : public QDialog {
    Q_OBJECT
public:
    RecordWindow(const RecordKind& kind, RecordWindowMode buttons, QWidget* parent = nullptr);
    ~RecordWindow() override;

    const RecordKind& kind() const { return kind_; }
    bool in_add_mode() const;
    bool in_modify_mode() const;

    // A control of the template by name; the kinds' hooks reach their own controls this way.
    template <typename T = QWidget>
    T* control(const char* name) const
    {
        return findChild<T*>(QString::fromUtf8(name));
    }
    QString text_of(const char* name) const;
    void set_text_of(const char* name, const QString& text);
    QDateEdit* date_box() const;

    // Shows a message of this window: information icon, OK, "提示...".
    void tell(const QString& text);

    void add_button_clicked();
    void modify_button_clicked();
    void cancel_button_clicked();
    void quick_find_changed(const QString& text);
    void pick_list_selection_changed();
    // Enter on a control of the window's Enter row: focus the visible button and run it.
    void run_active_button();

    void done(int result) override;

private:
    void run_creation();
    void fill_pick_list();
    // The pick list from what the shared recordset holds now.
    void refill_pick_list();
    void fill_from_selected_row();
    bool required_boxes_filled(const char* message);
    bool number_boxes_valid();
    // Appends the record in one transaction with the kind's side effects; false when the
    // database refused any step (nothing is written then).
    bool append_record();
    bool change_record();
    void empty_boxes_after_add();

    const RecordKind& kind_;
    bool closed_ = false;
};

// Opens `kind`'s record window modally over the main window.
void open_record_window(const RecordKind& kind, RecordWindowMode buttons);

}  // namespace fixtally
