#pragma once
#include "core/user_store.h"

#include <QWidget>
#include <memory>
#include <optional>

namespace Ui {
class LoginWindow;
}

namespace fixtally {

// The first window of every run and of every change of user.
class LoginWindow : public QWidget {
    Q_OBJECT
public:
    explicit LoginWindow(QWidget* parent = nullptr);
    ~LoginWindow() override;

    std::unique_ptr<Ui::LoginWindow> ui;

    void login_button_clicked();
    void remember_box_clicked(bool ticked);
    void cancel_button_clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The form's moments follow one rule: what the user has not touched is the window's, what
    // the user has touched is the user's. The texts are the user's once the user types in
    // either box; the tick once the user clicks the box.
    // - Read while the texts are the window's, the store fills in the remembered user (name,
    //   and the tick unless clicked) as at creation, with the placeholder while this machine's
    //   token stands for the mark. Without one the password box stays empty and takes the
    //   focus, unless the user has moved the focus from 登陆. What the user changes afterwards
    //   is theirs; the tick of that fill stays whatever name is typed over it.
    // - Read once the texts are the user's, the store writes no text. Until the user clicks
    //   the box, its tick follows the typed name: ticked while it is the remembered user's,
    //   and only then.
    // - A press or a click on the box before the store is read waits for it without freezing
    //   the window. A press on the untouched form ends there when the fill asks for the
    //   password. Closing the window takes it off the screen at once; a click that waits is
    //   applied when the store is read, then the window goes.

    // The boxes as a sign-in reads them.
    struct Press {
        QString name;
        QString password;
        bool remember = false;
        // False while the box was neither clicked by the user nor yet set from the store: its
        // tick is then no choice, and the remembered user who signs in stays remembered.
        bool remember_chosen = true;
    };
    // A press made before the store was read, waiting for it under a busy cursor.
    struct PendingPress;
    // The user the store remembers, and whether this machine's token stands for that mark.
    struct Remembered {
        QString name;
        bool token_matches = false;
    };

    void run_creation();
    // Opens the store (taking the one opened ahead at start-up) and sets the form from it;
    // once per window.
    void take_store();
    // The store opened ahead has been read: takes it, then runs what waited for it.
    void store_ready();
    Press read_boxes() const;
    // True while the store opened ahead is not yet this window's: a press or a click waits.
    bool store_still_opening() const;
    // True once the user has typed in the name or the password box.
    bool texts_typed() const;
    void fill_remembered_user();
    void tick_for_typed_name();
    // True while the password box holds the placeholder the window put there, backed by this
    // machine's token.
    bool placeholder_shown() const;
    void sign_in(const Press& press);
    // What a click on the remember box does to the marks, once the store is read.
    void apply_remember_box(bool ticked);
    // Typing, clicking the box or closing the window withdraws a press that waits.
    void drop_pending_press();
    // True when the record found for the typed name belongs with `password`, the password box's
    // text: the typed password, or the untouched placeholder of a remembered user backed by the
    // stored token.
    bool password_matches_current_record(const QString& password);
    void clear_remember_marks();
    // Marks the first record named `typed` and keeps its new token on this machine.
    void mark_user(const QString& typed);

    UserStore store_;  // the store under the alias "password" while the window lives
    bool store_taken_ = false;
    // The store was read on untyped texts and filled in the remembered user.
    bool form_filled_ = false;
    // The user has clicked the remember box: its tick is theirs.
    bool box_clicked_ = false;
    std::optional<Remembered> remembered_;
    std::unique_ptr<PendingPress> pending_;
    // Closed while a click on the box waited for the store: hidden, it goes once that is read.
    bool leaving_ = false;
};

// The name of the machine-wide value that keeps the remembered user's token (the store holds
// only its digest): one value per program folder, so that two folders used by one account keep
// their own.
QString remember_token_name(const QString& program_folder);

// The text standing in the password box for a remembered user; never a real password.
QString remembered_password_placeholder();

}  // namespace fixtally
