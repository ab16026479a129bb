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

private:
    void run_creation();
    // Opens the store (taking the one opened ahead at start-up) and fills in the remembered
    // user; once per window.
    void take_store();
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
};

// The name of the machine-wide value that keeps the remembered user's token (the store holds
// only its digest): one value per program folder, so that two folders used by one account keep
// their own.
QString remember_token_name(const QString& program_folder);

// The text standing in the password box for a remembered user; never a real password.
QString remembered_password_placeholder();

}  // namespace fixtally
