#pragma once
#include "core/user_store.h"

#include <QWidget>
#include <memory>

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

    void run_creation();
    // Opens the store (taking the one opened ahead at start-up) and fills in the remembered
    // user; once per window.
    void take_store();
    // The store opened ahead has been read: takes it, then runs the press that waited for it.
    void store_ready();
    Press read_boxes() const;
    // True while the store opened ahead is not yet this window's: a press or a click waits.
    bool store_still_opening() const;
    void sign_in(const Press& press);
    // What a click on the remember box does to the marks, once the store is read.
    void apply_remember_box(bool ticked);
    // Typing, clicking the box or closing the window withdraws a press that waits.
    void drop_pending_press();
    // Fills only the boxes the user has not touched: the store may become ready after the
    // user has begun, and what the user did wins.
    void fill_remembered_user();
    // True when the record found for the typed name belongs with `password`, the password box's
    // text: the typed password, or the untouched placeholder of a remembered user backed by the
    // stored token.
    bool password_matches_current_record(const QString& password);
    void clear_remember_marks();
    // Marks the first record named `typed` and keeps its new token on this machine.
    void mark_user(const QString& typed);

    UserStore store_;  // the store under the alias "password" while the window lives
    bool store_taken_ = false;
    bool name_touched_ = false;
    bool password_touched_ = false;
    bool remember_touched_ = false;
    bool placeholder_untouched_ = false;
    // The remembered user filled in at creation, and whether this machine's token matched it.
    QString remembered_name_;
    bool placeholder_verified_ = false;
    std::unique_ptr<PendingPress> pending_;
    // A click on the remember box made before the store was read, applied once it is.
    bool box_click_waiting_ = false;
};

// The name of the machine-wide value that keeps the remembered user's token (the store holds
// only its digest): one value per program folder, so that two folders used by one account keep
// their own.
QString remember_token_name(const QString& program_folder);

// The text standing in the password box for a remembered user; never a real password.
QString remembered_password_placeholder();

}  // namespace fixtally
