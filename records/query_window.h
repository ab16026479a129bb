#pragma once
#include "records/record_kind.h"

#include <QDialog>

namespace platform {
class Recordset;
}

namespace fixtally {

// The one query window: a kind's template searched as its QueryKind says. It changes nothing
// in the ledger; a search fills the module's list and summary line through its loader.
class QueryWindow : public QDialog {
    Q_OBJECT
public:
    explicit QueryWindow(const QueryKind& kind, QWidget* parent = nullptr);
    ~QueryWindow() override;

    const QueryKind& kind() const { return kind_; }
    template <typename T = QWidget>
    T* control(const char* name) const
    {
        return findChild<T*>(QString::fromUtf8(name));
    }

    void find_button_clicked();
    void cancel_button_clicked();
    void radio_clicked(const QueryChoice& choice);

private:
    // The choice whose radio is selected, first in test order; nullptr when none is.
    const QueryChoice* selected_choice() const;
    // Opens the shared recordset on the rows whose choice column holds `text` anywhere.
    platform::Recordset& open_like(const QueryChoice& choice, const QString& text);
    void search_text(const QueryChoice& choice);
    void search_yesno(const QueryChoice& choice);
    void show_all();

    const QueryKind& kind_;
};

// Opens `kind`'s query window modally over the main window.
void open_query_window(const QueryKind& kind);

}  // namespace fixtally
