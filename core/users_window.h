#pragma once
#include "core/user_store.h"

#include <QDialog>
#include <memory>

class QLineEdit;

namespace Ui {
class UsersWindow;
}

namespace fixtally {

// "用户管理": the administrators keep the shop's users here. Passwords are never shown: the
// list has no password column and a selected row leaves the password box empty.
class UsersWindow : public QDialog {
    Q_OBJECT
public:
    explicit UsersWindow(QWidget* parent = nullptr);
    ~UsersWindow() override;

    std::unique_ptr<Ui::UsersWindow> ui;

    void user_list_row_selected(int row);
    void add_button_clicked();
    void modify_button_clicked();
    void delete_button_clicked();

private:
    void load_user_list();
    int count_administrators();
    // The name in the first cell of the list's current row, "" when none is selected.
    QString selected_name() const;
    // True when the record with `name` is the only user of group 1 (the current record moves).
    bool is_last_administrator(const QString& name);
    // True when a record other than `except_record` holds the typed name; both are compared
    // without leading and trailing blanks, as names are stored.
    bool name_taken(const QString& typed, int except_record);

    UserStore store_;  // the store under the alias "password" while the window lives
};

// Password boxes take the digits 0 to 9 and "-" only.
void allow_password_characters(QLineEdit* box);

// The user group's text as the users list and its group box show it; "" outside 1..4.
QString user_group_name(int rights);

}  // namespace fixtally
