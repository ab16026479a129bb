#pragma once
#include "core/user_store.h"

#include <QDialog>
#include <memory>

namespace Ui {
class PasswordWindow;
}

namespace fixtally {

// "密码修改窗口": the signed-in user changes their own password, then signs in again.
class PasswordWindow : public QDialog {
    Q_OBJECT
public:
    explicit PasswordWindow(QWidget* parent = nullptr);
    ~PasswordWindow() override;

    std::unique_ptr<Ui::PasswordWindow> ui;

    // True when the password was changed (the caller then runs change user).
    bool confirm_button_clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    UserStore store_;
    bool changed_ = false;

    friend void main_menu_change_password_clicked();
};

}  // namespace fixtally
