#pragma once
#include <functional>
#include <vector>

class QDialog;

namespace fixtally {

class RecordWindow;

// How a field's box text becomes the value written to the ledger.
enum class FieldValue {
    text,     // the box text unchanged
    integer,  // the box text read as an integer
    number,   // the box text read as a number (a plain amount)
    cents,    // the box text rounded to cents (a two-decimal amount)
    date,     // the date of a date box, without a time of day
    yesno,    // a check box: ticked 1, unticked 0
};

// One ledger column of a record kind and the control that holds it.
struct RecordField {
    const char* column;   // ledger column
    const char* control;  // template name of its control (edit box, date box, check box, combo)
    FieldValue add_as;    // how the add writes it
    FieldValue modify_as; // how the modify binds it (checked first when a number)
    int list_column = -1; // cell of the selected row that a modify-mode window fills it from
    // Texts of a yes/no column in the list ("已出货" / "登记中").
    const char* yes_text = nullptr;
    const char* no_text = nullptr;
};

// After the writes of an add: the order of refresh, message and emptying the boxes.
enum class AddFinish { message_empty_refresh, refresh_message_empty };

// The small differences of one kind. Each hook may be empty.
struct RecordHooks {
    // Runs early in the window's creation, right after the pick list is filled and before
    // the clerk and mode steps (a kind fills further lists here, e.g. an employee combo that
    // the modify fill then selects from).
    std::function<void(RecordWindow&)> opening = {};
    // Runs at the end of the window's creation, after the common mode steps.
    std::function<void(RecordWindow&)> created = {};
    // The kind's further checks after the required boxes; false stops (it showed why).
    std::function<bool(RecordWindow&)> check_add = {};
    std::function<bool(RecordWindow&)> check_modify = {};
    // Changes the kind makes in the same transaction before the record is written or changed;
    // false (after its own message) writes nothing.
    std::function<bool(RecordWindow&)> before_add_write = {};
    std::function<bool(RecordWindow&)> before_modify_write = {};
    // Runs after an add's finish.
    std::function<void(RecordWindow&)> added = {};
    // Runs once when the window closes, however it closes.
    std::function<void(RecordWindow&)> closing = {};
    // Runs after a pick-list choice has been copied into the item box.
    std::function<void(RecordWindow&)> picked = {};
};

// Everything that tells one record window from another.
struct RecordKind {
    // Builds the template's controls on the dialog (its objectName is the window's name).
    void (*setup_template)(QDialog* dialog);
    const char* add_caption;
    const char* modify_caption;

    const char* table;        // an add opens it whole by name, as the kind's opener does
    const char* key_column;   // matched with cell 0 of the selected row
    bool key_is_text;         // else a whole number (序号)

    const char* add_button;
    const char* modify_button;
    const char* cancel_button;
    const char* date_box;
    const char* pick_list;
    const char* pick_table;
    const char* pick_column;
    const char* item_box;     // filled by the pick list
    const char* quick_find;
    // Set to the signed-in user at opening. A modify keeps the row's clerk only when a field
    // fills the clerk box from the row; otherwise the modifying user becomes the clerk.
    const char* clerk_box;

    std::vector<RecordField> fields;  // in the order the add writes them
    std::vector<const char*> required;

    const char* incomplete_add_message;
    const char* incomplete_modify_message;
    const char* add_success_message;
    const char* add_failure_message;
    const char* modify_failure_message;
    const char* modify_success_message;

    AddFinish finish;
    std::vector<const char*> emptied_after_add;  // in this order

    RecordHooks hooks;
};

// A search choice of a query window: one radio button.
enum class QueryChoiceKind { text, yesno, all };

struct QueryChoice {
    const char* radio;
    QueryChoiceKind kind;
    const char* column = nullptr;             // text and yes/no choices
    const char* not_found_message = nullptr;  // text choices
};

class QueryWindow;

struct QueryHooks {
    // Runs at the end of the window's creation.
    std::function<void(QueryWindow&)> created = {};
    // Runs after a radio button's click has been handled by the common part.
    std::function<void(QueryWindow&, const QueryChoice&)> radio_clicked = {};
};

// Everything that tells one query window from another.
struct QueryKind {
    void (*setup_template)(QDialog* dialog);
    const char* table;
    void (*open_table)();  // whole-table opener of the show-all choice
    void (*load_list)();   // the module's list loader
    const char* search_box;
    const char* find_button;
    const char* cancel_button;
    const char* yesno_box;  // nullptr: the window has no yes/no choice
    const char* initial_radio;
    std::vector<QueryChoice> choices;  // in test order
    QueryHooks hooks;
};

}  // namespace fixtally
