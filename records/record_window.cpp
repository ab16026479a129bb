/*
 * Runs the add or modify dialog of one record kind, whose differences all come from a RecordKind
 * and its hooks. The constructor shows only the requested mode's button and wires buttons, quick
 * find, pick list and Enter; run_creation then fills the pick list, the clerk box and, in modify
 * mode, the boxes from the selected row. An add writes one new record field by field in a
 * transaction and keeps the window open; a modify validates number boxes, runs one UPDATE keyed by
 * cell 0 of the selected row and closes on success.
 */
#include "records/record_window.h"

#include "core/globals.h"
#include "core/list_loaders.h"
#include "core/main_window.h"
#include "core/main_window_access.h"
#include "platform/clock.h"
#include "platform/conversions.h"
#include "platform/database.h"
#include "platform/input_kind.h"
#include "platform/message_box.h"
#include "platform/modal.h"
#include "records/enter_keys.h"
#include "records/record_values.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace fixtally {

namespace {

// Which steps run is read from the global record_window_mode compared with these texts, not from
// the constructor's buttons argument; with neither, no caption is set and Enter does nothing.
const QString add_mode = QStringLiteral("添加按钮");
const QString modify_mode = QStringLiteral("修改按钮");

// Only fields bound as these kinds are checked before a modify.
bool is_number(FieldValue value)
{
    return value == FieldValue::integer || value == FieldValue::number ||
           value == FieldValue::cents;
}

}  // namespace

RecordWindow::RecordWindow(const RecordKind& kind, RecordWindowMode buttons, QWidget* parent)
    : QDialog(parent), kind_(kind)
{
    kind_.setup_template(this);
    setFixedSize(size());
    platform::apply_input_kinds(this);
    // Today by default; a modify fill from the row may replace it, since run_creation runs later.
    date_box()->setDate(platform::today());

    auto* add = control<QPushButton>(kind_.add_button);
    auto* modify = control<QPushButton>(kind_.modify_button);
    const bool adding = buttons == RecordWindowMode::add;
    add->setVisible(adding);
    add->setEnabled(adding);
    modify->setVisible(!adding);
    modify->setEnabled(!adding);

    connect(add, &QPushButton::clicked, this, &RecordWindow::add_button_clicked);
    connect(modify, &QPushButton::clicked, this, &RecordWindow::modify_button_clicked);
    connect(control<QPushButton>(kind_.cancel_button), &QPushButton::clicked, this,
            &RecordWindow::cancel_button_clicked);
    connect(control<QLineEdit>(kind_.quick_find), &QLineEdit::textChanged, this,
            &RecordWindow::quick_find_changed);
    auto* pick_list = control<QListWidget>(kind_.pick_list);
    connect(pick_list, &QListWidget::itemSelectionChanged, this,
            &RecordWindow::pick_list_selection_changed);
    // A click on the item already selected changes no selection, yet it is a choice too (after
    // an add has emptied the item box, the list still selects the last item chosen).
    connect(pick_list, &QListWidget::itemClicked, this, &RecordWindow::pick_list_selection_changed);
    // Enter presses whichever mode's button run_active_button picks.
    install_enter_keys(this, [this] { run_active_button(); });

    // Last, so the kind's hooks find every control wired.
    run_creation();
}

RecordWindow::~RecordWindow() = default;

bool RecordWindow::in_add_mode() const
{
    return record_window_mode == add_mode;
}

bool RecordWindow::in_modify_mode() const
{
    return record_window_mode == modify_mode;
}

QString RecordWindow::text_of(const char* name) const
{
    return control_text(control(name));
}

void RecordWindow::set_text_of(const char* name, const QString& text)
{
    set_control_text(control(name), text);
}

QDateEdit* RecordWindow::date_box() const
{
    return control<QDateEdit>(kind_.date_box);
}

void RecordWindow::tell(const QString& text)
{
    show_notice(this, text);
}

void RecordWindow::run_creation()
{
    fill_pick_list();
    if (kind_.hooks.opening)
        kind_.hooks.opening(*this);
    // Set before the modify fill, so a field filled from the row's clerk cell overwrites the
    // signed-in user.
    set_text_of(kind_.clerk_box, current_user_name);
    if (in_modify_mode()) {
        setWindowTitle(utf8(kind_.modify_caption));
        fill_from_selected_row();
    }
    if (in_add_mode())
        setWindowTitle(utf8(kind_.add_caption));
    if (kind_.hooks.created)
        kind_.hooks.created(*this);
}

void RecordWindow::fill_pick_list()
{
    // The table is opened whole here; refill_pick_list then reads it from the shared recordset.
    shared_recordset().open_table(utf8(kind_.pick_table));
    refill_pick_list();
}

void RecordWindow::refill_pick_list()
{
    // In the recordset's order: nothing sorted, nothing merged.
    platform::Recordset& records = shared_recordset();
    auto* list = control<QListWidget>(kind_.pick_list);
    list->clear();
    const QString column = utf8(kind_.pick_column);
    // An empty recordset leaves the list empty.
    for (records.first(); !records.end_of_data(); records.next())
        list->addItem(records.read_text(column));
}

void RecordWindow::quick_find_changed(const QString& text)
{
    // The typed text is bound into the pattern, so its own % and _ keep their wildcard sense.
    shared_recordset().open(QStringLiteral("SELECT * FROM ") + utf8(kind_.pick_table) +
                                QStringLiteral(" WHERE ") + utf8(kind_.pick_column) +
                                QStringLiteral(" like ?"),
                            {like_anywhere(text)});
    refill_pick_list();
}

void RecordWindow::pick_list_selection_changed()
{
    const QListWidgetItem* item = control<QListWidget>(kind_.pick_list)->currentItem();
    // Null when the list was just cleared or nothing is current; the item box then keeps its text.
    if (!item)
        return;
    set_text_of(kind_.item_box, item->text());
    if (kind_.hooks.picked)
        kind_.hooks.picked(*this);
}

void RecordWindow::fill_from_selected_row()
{
    for (const RecordField& field : kind_.fields) {
        if (field.list_column < 0)
            continue;
        const QString cell = current_list_selected_cell(field.list_column);
        // The control is chosen by add_as, not modify_as; numbers and text are copied as the cell
        // shows them.
        switch (field.add_as) {
            case FieldValue::date:
                control<QDateEdit>(field.control)
                    ->setDate(platform::text_to_datetime(cell).date());
                break;
            case FieldValue::yesno:
                // Another text leaves the check box as it was.
                if (cell == utf8(field.yes_text))
                    control<QCheckBox>(field.control)->setChecked(true);
                else if (cell == utf8(field.no_text))
                    control<QCheckBox>(field.control)->setChecked(false);
                break;
            default:
                set_text_of(field.control, cell);
                break;
        }
    }
}

bool RecordWindow::required_boxes_filled(const char* message)
{
    // The first empty box stops with one message; spaces alone count as filled.
    for (const char* box : kind_.required) {
        if (text_of(box).isEmpty()) {
            tell(utf8(message));
            return false;
        }
    }
    return true;
}

void RecordWindow::run_active_button()
{
    if (in_modify_mode()) {
        control<QPushButton>(kind_.modify_button)->setFocus();
        modify_button_clicked();
    } else if (in_add_mode()) {
        control<QPushButton>(kind_.add_button)->setFocus();
        add_button_clicked();
    }
}

void RecordWindow::add_button_clicked()
{
    if (!required_boxes_filled(kind_.incomplete_add_message))
        return;
    if (kind_.hooks.check_add && !kind_.hooks.check_add(*this))
        return;
    // After an add the window stays open for the next record; only a modify closes it.
    if (!append_record()) {
        tell(utf8(kind_.add_failure_message));
        return;
    }
    // The kind's finish decides whether the list refreshes before the message or after the boxes
    // are emptied.
    if (kind_.finish == AddFinish::refresh_message_empty) {
        refresh_current_module_list();
        tell(utf8(kind_.add_success_message));
        empty_boxes_after_add();
    } else {
        tell(utf8(kind_.add_success_message));
        empty_boxes_after_add();
        refresh_current_module_list();
    }
    if (kind_.hooks.added)
        kind_.hooks.added(*this);
}

bool RecordWindow::append_record()
{
    // Every false below returns before the commit, so nothing of the add is committed.
    platform::Transaction transaction(ledger_connection());
    if (!transaction.active())
        return false;
    // The kind's hook runs inside the same transaction, before the table is opened for the new
    // row.
    if (kind_.hooks.before_add_write && !kind_.hooks.before_add_write(*this))
        return false;
    platform::Recordset& records = shared_recordset();
    if (!records.open_table(utf8(kind_.table)) || !records.add())
        return false;
    for (const RecordField& field : kind_.fields) {
        const QString column = utf8(field.column);
        const QString text = text_of(field.control);
        // Bound by add_as, which reads leniently: integer and number go through the platform
        // conversions, cents through amount_in_cents, so "12.345" is written as 12.35.
        switch (field.add_as) {
            case FieldValue::text:
                records.write_text(column, text);
                break;
            case FieldValue::integer:
                records.write_integer(column, platform::text_to_integer(text));
                break;
            case FieldValue::number:
                records.write_number(column, platform::text_to_double(text));
                break;
            case FieldValue::cents:
                records.write_number(column, amount_in_cents(text));
                break;
            case FieldValue::date:
                records.write_date(column, control<QDateEdit>(field.control)->date());
                break;
            case FieldValue::yesno:
                records.write_yesno(column, control<QCheckBox>(field.control)->isChecked());
                break;
        }
    }
    // A failed store skips the commit.
    return records.store() && transaction.commit();
}

void RecordWindow::empty_boxes_after_add()
{
    // set_control_text ignores controls it cannot set, so a date or check box listed here keeps
    // its value.
    for (const char* box : kind_.emptied_after_add) set_text_of(box, QString());
}

void RecordWindow::modify_button_clicked()
{
    if (!required_boxes_filled(kind_.incomplete_modify_message))
        return;
    if (kind_.hooks.check_modify && !kind_.hooks.check_modify(*this))
        return;
    // Validation comes first because change_record dereferences strict_integer and strict_number
    // without checking.
    if (!number_boxes_valid() || !change_record()) {
        tell(utf8(kind_.modify_failure_message));
        return;
    }
    refresh_current_module_list();
    tell(utf8(kind_.modify_success_message));
    accept();
}

bool RecordWindow::number_boxes_valid()
{
    for (const RecordField& field : kind_.fields) {
        // Skips non-number fields and the key, as change_record does; an empty number box is
        // invalid.
        if (!is_number(field.modify_as) || field.column == std::string_view(kind_.key_column))
            continue;
        const QString text = text_of(field.control);
        // Integer fields must read as qint64, number and cents fields as a plain decimal: " 12.5 "
        // passes and "12,5" fails.
        const bool valid = field.modify_as == FieldValue::integer
                               ? strict_integer(text).has_value()
                               : strict_number(text).has_value();
        if (!valid)
            return false;
    }
    return true;
}

bool RecordWindow::change_record()
{
    QStringList assignments;
    QVariantList values;
    // Assignments and values follow the same field order, with the key's value last for the WHERE:
    // fields A, key, B give "SET A=?,B=? WHERE key=?" bound to A, B, key.
    for (const RecordField& field : kind_.fields) {
        // The key identifies the record and is never changed.
        if (field.column == std::string_view(kind_.key_column))
            continue;
        assignments << utf8(field.column) + QStringLiteral("=?");
        const QString text = text_of(field.control);
        switch (field.modify_as) {
            case FieldValue::text:
                values << text;
                break;
            case FieldValue::integer:
                values << *strict_integer(text);
                break;
            case FieldValue::number:
                values << *strict_number(text);
                break;
            case FieldValue::cents:
                values << amount_in_cents(text);
                break;
            case FieldValue::date:
                // Dates are bound as ISO text here, whereas the add writes them through
                // write_date.
                values << platform::iso_date(control<QDateEdit>(field.control)->date());
                break;
            case FieldValue::yesno:
                values << (control<QCheckBox>(field.control)->isChecked() ? 1 : 0);
                break;
        }
    }
    const QString key = current_list_selected_cell(0);
    // A numeric key that is not a number reads as 0 through toLongLong.
    values << (kind_.key_is_text ? QVariant(key) : QVariant(key.toLongLong()));

    // The values are gathered before the transaction opens; the kind's hook then writes inside it.
    platform::Transaction transaction(ledger_connection());
    if (!transaction.active())
        return false;
    if (kind_.hooks.before_modify_write && !kind_.hooks.before_modify_write(*this))
        return false;
    // A row that is gone since the list was loaded changes nothing: the kind's changes above
    // are taken back with the transaction and the modify is reported as failed.
    return execute_on_one_row(QStringLiteral("UPDATE ") + utf8(kind_.table) +
                                  QStringLiteral(" SET ") + assignments.join(QLatin1Char(',')) +
                                  QStringLiteral(" WHERE ") + utf8(kind_.key_column) +
                                  QStringLiteral("=?"),
                              values) &&
           transaction.commit();
}

void RecordWindow::cancel_button_clicked()
{
    reject();
}

void RecordWindow::done(int result)
{
    // closed_ keeps the closing hook to one run, since accept, reject and other closes all pass
    // through done, which may be reached more than once.
    if (!closed_) {
        closed_ = true;
        if (kind_.hooks.closing)
            kind_.hooks.closing(*this);
    }
    QDialog::done(result);
}

void open_record_window(const RecordKind& kind, RecordWindowMode buttons)
{
    if (!main_window())
        return;
    // The window lives on this stack frame until the modal run returns; without a main window
    // nothing opens.
    RecordWindow window(kind, buttons, main_window());
    platform::open_modal(&window);
}

}  // namespace fixtally
