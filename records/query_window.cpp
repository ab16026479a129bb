/*
 * Shows a query kind's template as a modal dialog and searches its table as the kind says. Find
 * asks selected_choice which radio is set and dispatches on that choice's kind. Text and yes/no
 * choices run a like query on the shared recordset through open_like, then call the kind's list
 * loader; show-all calls the kind's table opener and loader. kind_ is a reference, so the
 * QueryKind and its choices must outlive the window.
 */
#include "records/query_window.h"

#include "core/main_window.h"
#include "core/main_window_access.h"
#include "platform/database.h"
#include "platform/input_kind.h"
#include "platform/modal.h"
#include "records/enter_keys.h"
#include "records/record_values.h"
#include "records/record_window.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace fixtally {

QueryWindow::QueryWindow(const QueryKind& kind, QWidget* parent) : QDialog(parent), kind_(kind)
{
    kind_.setup_template(this);
    setFixedSize(size());
    platform::apply_input_kinds(this);

    // setChecked emits no clicked signal, so radio_clicked does not run for the initial radio: the
    // yes/no box is hidden and disabled here, and ticked so a later yes/no search starts from 1.
    control<QRadioButton>(kind_.initial_radio)->setChecked(true);
    if (kind_.yesno_box) {
        auto* box = control<QCheckBox>(kind_.yesno_box);
        box->setVisible(false);
        box->setEnabled(false);
        box->setChecked(true);
    }
    for (const QueryChoice& choice : kind_.choices) {
        // The lambda keeps a reference into kind_.choices, which holds only while that vector is
        // not changed.
        connect(control<QRadioButton>(choice.radio), &QRadioButton::clicked, this,
                [this, &choice] { radio_clicked(choice); });
    }
    connect(control<QPushButton>(kind_.find_button), &QPushButton::clicked, this,
            &QueryWindow::find_button_clicked);
    connect(control<QPushButton>(kind_.cancel_button), &QPushButton::clicked, this,
            &QueryWindow::cancel_button_clicked);
    install_enter_keys(this, {});

    if (kind_.hooks.created)
        kind_.hooks.created(*this);
}

QueryWindow::~QueryWindow() = default;

void QueryWindow::radio_clicked(const QueryChoice& choice)
{
    // The yes/no value box shows only with its own radio.
    if (kind_.yesno_box) {
        auto* box = control<QCheckBox>(kind_.yesno_box);
        const bool yesno = choice.kind == QueryChoiceKind::yesno;
        box->setVisible(yesno);
        box->setEnabled(yesno);
    }
    if (kind_.hooks.radio_clicked)
        kind_.hooks.radio_clicked(*this, choice);
}

const QueryChoice* QueryWindow::selected_choice() const
{
    for (const QueryChoice& choice : kind_.choices) {
        if (control<QRadioButton>(choice.radio)->isChecked())
            return &choice;
    }
    return nullptr;
}

void QueryWindow::find_button_clicked()
{
    const QueryChoice* choice = selected_choice();
    // With no radio checked, Find does nothing and shows no message.
    if (!choice)
        return;
    switch (choice->kind) {
        case QueryChoiceKind::text:
            search_text(*choice);
            break;
        case QueryChoiceKind::yesno:
            search_yesno(*choice);
            break;
        case QueryChoiceKind::all:
            show_all();
            break;
    }
}

platform::Recordset& QueryWindow::open_like(const QueryChoice& choice, const QString& text)
{
    // The text is bound into the pattern: the user's own % and _ keep their wildcard sense.
    platform::Recordset& records = shared_recordset();
    records.open(QStringLiteral("SELECT * FROM ") + utf8(kind_.table) + QStringLiteral(" WHERE ") +
                     utf8(choice.column) + QStringLiteral(" like ?"),
                 {like_anywhere(text)});
    return records;
}

void QueryWindow::search_text(const QueryChoice& choice)
{
    const QString text = control<QLineEdit>(kind_.search_box)->text();
    if (text.isEmpty()) {
        show_notice(this, QStringLiteral("查找内容不能空！"));
        return;
    }
    platform::Recordset& records = open_like(choice, text);
    // No match: the not-found notice shows and the list is not reloaded, so it keeps its previous
    // rows.
    if (records.record_count() == 0) {
        show_notice(this, utf8(choice.not_found_message));
        return;
    }
    // The loader runs while the recordset is still open; it is closed only after.
    kind_.load_list();
    records.close();
}

void QueryWindow::search_yesno(const QueryChoice& choice)
{
    // No message: an empty result empties the list.
    const bool ticked = control<QCheckBox>(kind_.yesno_box)->isChecked();
    platform::Recordset& records =
        open_like(choice, ticked ? QStringLiteral("1") : QStringLiteral("0"));
    kind_.load_list();
    records.close();
}

void QueryWindow::show_all()
{
    kind_.open_table();
    kind_.load_list();
}

void QueryWindow::cancel_button_clicked()
{
    reject();
}

void open_query_window(const QueryKind& kind)
{
    // Without a main window no dialog opens; otherwise it lives on this stack frame until the
    // modal run returns.
    if (!main_window())
        return;
    QueryWindow window(kind, main_window());
    platform::open_modal(&window);
}

}  // namespace fixtally
