/*
 * Lets the signed-in user change their own password, backed by a UserStore on password.edb that
 * the constructor opens. An event filter on the three boxes and the confirm button makes Enter
 * move focus to the button, or run it when the button has focus. confirm_button_clicked checks the
 * old password and then the new one, writes the hash and sets changed_.
 * main_menu_change_password_clicked reads changed_ after the dialog is destroyed, and then starts
 * change user.
 */
#include "core/password_window.h"

#include "core/globals.h"
#include "core/main_window.h"
#include "core/settings.h"
#include "core/users_window.h"
#include "core/window_openers.h"
#include "platform/enter_key.h"
#include "platform/input_kind.h"
#include "platform/message_box.h"
#include "platform/modal.h"
#include "ui_password_window.h"

#include <QKeyEvent>

namespace fixtally {

namespace {

void refuse(QWidget* parent, const char* text)
{
    platform::message_box(parent, QString::fromUtf8(text), QStringLiteral("错误..."),
                          platform::MB_ICONERROR);
}

}  // namespace

PasswordWindow::PasswordWindow(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::PasswordWindow>())
{
    ui->setupUi(this);
    platform::apply_input_kinds(this);
    allow_password_characters(ui->新密码编辑框);
    allow_password_characters(ui->确认密码编辑框);
    for (QWidget* box :
         {static_cast<QWidget*>(ui->原密码编辑框), static_cast<QWidget*>(ui->新密码编辑框),
          static_cast<QWidget*>(ui->确认密码编辑框), static_cast<QWidget*>(ui->密码修改确认)})
        box->installEventFilter(this);
    connect(ui->密码修改确认, &QPushButton::clicked, this, [this] { confirm_button_clicked(); });
    connect(ui->密码修改取消按钮, &QPushButton::clicked, this, &QDialog::reject);
    // If the store does not open, record_count is 0 and every search finds nothing, so confirming
    // ends with 密码修改失败！.
    store_.open(program_folder + QStringLiteral("password.edb"), user_store_password());
}

PasswordWindow::~PasswordWindow() = default;

bool PasswordWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (!platform::is_enter_key(event))
        return QDialog::eventFilter(watched, event);
    // Enter in a box moves to 确认; Enter on 确认 runs it.
    if (watched == ui->密码修改确认)
        confirm_button_clicked();
    else
        ui->密码修改确认->setFocus();
    return true;
}

bool PasswordWindow::confirm_button_clicked()
{
    const QString old_password = ui->原密码编辑框->text();
    const QString new_password = ui->新密码编辑框->text();
    const QString confirmed = ui->确认密码编辑框->text();
    const auto is_signed_in_user = [](const UserStore& s) { return s.name() == current_user_name; };

    // Rewinding makes the search start from record 1. It refuses only when the signed-in user's
    // row is found and the old password does not verify.
    store_.first();
    if (store_.search([&](const UserStore& s) {
            return is_signed_in_user(s) && !s.password_matches(old_password);
        })) {
        refuse(this, "用户名原始密码错误！");
        return false;
    }
    // The checks run in order and the first failure is reported; an empty new password reports
    // 新密码不能空！ even if the two boxes differ.
    if (new_password.isEmpty() || confirmed.isEmpty()) {
        refuse(this, "新密码不能空！");
        return false;
    }
    if (old_password == new_password) {
        refuse(this, "原密码与新密码相同！");
        return false;
    }
    if (new_password != confirmed) {
        refuse(this, "新密码输入错误！");
        return false;
    }

    store_.first();
    // The store drops the remember mark and its token along with the old password.
    const bool written =
        store_.search(is_signed_in_user) && store_.modify({.password = new_password});
    if (!written) {
        refuse(this, "密码修改失败！");
        return false;
    }
    platform::message_box(this, QStringLiteral("密码修改成功！"), QStringLiteral("修改成功..."),
                          platform::MB_ICONINFORMATION);
    changed_ = true;
    accept();
    return true;
}

void main_menu_change_password_clicked()
{
    bool changed = false;
    {
        // The window lives only inside this block, so its store is closed before change user opens
        // the user store again.
        PasswordWindow window;
        platform::open_modal(&window);
        changed = window.changed_;
    }  // the window and its store are gone before the new sign-in
    if (changed)
        main_menu_change_user_clicked();
}

}  // namespace fixtally
