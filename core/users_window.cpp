/*
 * Runs the user management dialog. It lists each user of the store with the text of the user's
 * group, and its add, modify and delete buttons write to the store the window opens when it is
 * built. After every write the list is rebuilt from the store, one row per record in record order,
 * so list row r is record r + 1; the modify and delete handlers rely on that. The helper scans
 * move the store's current record, so a write first moves to its own record.
 */
#include "core/users_window.h"

#include "core/globals.h"
#include "core/settings.h"
#include "core/window_openers.h"
#include "platform/input_kind.h"
#include "platform/message_box.h"
#include "platform/modal.h"
#include "platform/report_list.h"
#include "ui_users_window.h"

#include <QRegularExpressionValidator>

namespace fixtally {

namespace {

// Group texts by rights: index i holds the text of group i + 1, and the handlers read the group
// box's index as group index + 1.
const QStringList group_names = {QStringLiteral("管理员"), QStringLiteral("维修员"),
                                 QStringLiteral("入库员"), QStringLiteral("售后|开支")};

void tell(QWidget* parent, const char* text, const char* title, int flags)
{
    platform::message_box(parent, QString::fromUtf8(text), QString::fromUtf8(title), flags);
}

// A name as the store keeps it: sign-in compares names exactly, so blanks typed around a name
// would make a user that nobody can tell from the same name without them.
QString stored_user_name(const QString& typed)
{
    return typed.trimmed();
}

}  // namespace

// Example: rights 2 gives group_names[1]. Rights of 0, 5 or below 0 give the empty text, which
// matches no group in user_list_row_selected.
QString user_group_name(int rights)
{
    return rights >= 1 && rights <= group_names.size() ? group_names.at(rights - 1) : QString();
}

// The validator is parented to the box, so Qt deletes it with the box. The pattern also accepts an
// empty box, which the add handler refuses on its own.
void allow_password_characters(QLineEdit* box)
{
    box->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9-]*")), box));
}

UsersWindow::UsersWindow(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::UsersWindow>())
{
    ui->setupUi(this);
    platform::apply_input_kinds(this);
    allow_password_characters(ui->密码编辑框);
    // Three columns in the template; the password column is left out so no password is shown.
    ui->用户管理列表框->set_columns({QStringLiteral("用户名"), QStringLiteral("用户组")},
                                    {200, 130});

    connect(ui->用户管理列表框->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { user_list_row_selected(current.row()); });
    connect(ui->添加按钮, &QPushButton::clicked, this, &UsersWindow::add_button_clicked);
    connect(ui->修改按钮, &QPushButton::clicked, this, &UsersWindow::modify_button_clicked);
    connect(ui->删除按钮, &QPushButton::clicked, this, &UsersWindow::delete_button_clicked);
    connect(ui->退出按钮, &QPushButton::clicked, this, &QDialog::reject);

    // The result is not checked: a store that failed to open behaves as empty, so the list shows
    // no users.
    store_.open(program_folder + QStringLiteral("password.edb"), user_store_password());
    ui->用户管理组合框->setCurrentIndex(0);
    load_user_list();
}

UsersWindow::~UsersWindow() = default;

void UsersWindow::load_user_list()
{
    std::vector<QStringList> rows;
    for (store_.first(); !store_.after_last(); store_.skip())
        rows.push_back({store_.name(), user_group_name(store_.rights())});
    ui->用户管理列表框->list_model()->set_rows(std::move(rows));
}

void UsersWindow::user_list_row_selected(int row)
{
    if (row < 0)
        return;
    const platform::ReportListModel* list = ui->用户管理列表框->list_model();
    ui->用户名编辑框->setText(list->cell(row, 0));
    // The password box is cleared rather than filled, so a stored password is never shown, and an
    // empty box on modify keeps the stored one.
    ui->密码编辑框->clear();
    // The group is found again from its shown text. A text not in group_names gives -1, and the
    // group box then keeps its choice.
    const int group = group_names.indexOf(list->cell(row, 1));
    if (group >= 0)
        ui->用户管理组合框->setCurrentIndex(group);
}

QString UsersWindow::selected_name() const
{
    const int row = ui->用户管理列表框->current_row();
    return row < 0 ? QString() : ui->用户管理列表框->list_model()->cell(row, 0);
}

int UsersWindow::count_administrators()
{
    int count = 0;
    for (store_.first(); !store_.after_last(); store_.skip()) count += store_.rights() == 1 ? 1 : 0;
    return count;
}

bool UsersWindow::is_last_administrator(const QString& name)
{
    const int administrators = count_administrators();
    // search starts at the current record, so first() makes it scan the whole store. The count is
    // taken beforehand because counting leaves the store after last. Example: with two group 1
    // users, this gives false for either of them.
    store_.first();
    return store_.search([&name](const UserStore& s) { return s.name() == name; }) &&
           store_.rights() == 1 && administrators == 1;
}

bool UsersWindow::name_taken(const QString& typed, int except_record)
{
    const QString wanted = stored_user_name(typed);
    // Each hit on except_record is stepped past with skip(), so the next search starts after it,
    // and only a hit on another record counts. Example: the name on records 2 and 5 with
    // except_record 2 gives true at record 5.
    store_.first();
    // Names stored with blanks before they were trimmed count without them.
    while (store_.search(
        [&wanted](const UserStore& s) { return stored_user_name(s.name()) == wanted; })) {
        if (store_.current_record() != except_record)
            return true;
        store_.skip();
    }
    return false;
}

void UsersWindow::add_button_clicked()
{
    const QString name = stored_user_name(ui->用户名编辑框->text());
    const QString password = ui->密码编辑框->text();
    const int group = ui->用户管理组合框->currentIndex();
    if (name.isEmpty())
        return tell(this, "用户名不能空", "提示...", platform::MB_OK);
    if (password.isEmpty())
        return tell(this, "密码不能空", "提示...", platform::MB_OK);
    if (group < 0)
        return tell(this, "请选择用户组", "提示...", platform::MB_OK);
    // Record numbers start at 1, so 0 leaves no record out of the check.
    if (name_taken(name, 0))
        return tell(this, "已存有此用户名！", "提示... ", platform::MB_OK);

    if (!store_.append_user(name, password, group + 1))
        return tell(this, "添加用户失败", "失败", platform::MB_ICONINFORMATION);
    tell(this, "添加用户成功", "成功", platform::MB_ICONINFORMATION);
    load_user_list();
    ui->用户名编辑框->clear();
    ui->密码编辑框->clear();
}

void UsersWindow::modify_button_clicked()
{
    const QString name = selected_name();
    if (name == current_user_name)
        return tell(this, "此用户名正登陆、严禁修改。", "修改失败...",
                    platform::MB_ICONINFORMATION);
    if (is_last_administrator(name))
        return tell(this, "程序不能没有管理用户。", "修改失败...", platform::MB_ICONINFORMATION);
    const int row = ui->用户管理列表框->current_row();
    if (row < 0)
        return tell(this, "请先选择修改销售记录！", "提示...", platform::MB_ICONINFORMATION);
    // List row r is record r + 1, as load_user_list built it.
    const int record = row + 1;
    // Sign-in finds the first user of a name, so a second user of the same name could never
    // sign in: refused as the add refuses it.
    if (name_taken(ui->用户名编辑框->text(), record))
        return tell(this, "已存有此用户名！", "提示... ", platform::MB_OK);

    UserChange change{.name = stored_user_name(ui->用户名编辑框->text()),
                      .rights = ui->用户管理组合框->currentIndex() < 0
                                    ? -1
                                    : ui->用户管理组合框->currentIndex() + 1};
    // An empty password box keeps the stored password; a typed one replaces it, and the store
    // then drops the user's remember mark and token.
    if (!ui->密码编辑框->text().isEmpty())
        change.password = ui->密码编辑框->text();
    // go_to is needed because name_taken and is_last_administrator left the current record
    // elsewhere.
    const bool modified = store_.go_to(record) && store_.modify(change);
    tell(this, modified ? "用户修改成功！" : "用户没有修改成功，请检查！", "提示...",
         platform::MB_ICONINFORMATION);
    load_user_list();
}

void UsersWindow::delete_button_clicked()
{
    const QString name = selected_name();
    if (name == current_user_name)
        return tell(this, "此用户名正登陆、删除失败。", "删除失败...",
                    platform::MB_ICONINFORMATION);
    if (is_last_administrator(name))
        return tell(this, "程序不能没有管理用户。", "删除失败...", platform::MB_ICONINFORMATION);
    const int answer = platform::message_box(
        this, QStringLiteral("确认删除用户名为：【") + name + QStringLiteral("】的记录?"),
        QStringLiteral("确认删除"),
        platform::MB_OKCANCEL | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2);
    if (answer != platform::IDOK)
        return;

    // delete_rows takes the same row + 1 record number, and purge then rewrites the file so the
    // deleted user is gone from it. The result is false when either step fails, and purge does not
    // run when delete_rows fails.
    const bool deleted =
        store_.delete_rows(ui->用户管理列表框->current_row() + 1, 1) && store_.purge();
    if (deleted)
        tell(this, "记录删除成功。", "成功", platform::MB_ICONINFORMATION);
    else
        tell(this, "记录删除失败。", "失败", platform::MB_ICONERROR);
    load_user_list();
}

void main_menu_user_management_clicked()
{
    // The menu entry is usable by administrators only; the handler checks it again.
    if (current_user_rights != 1)
        return;
    // The window lives on the stack for the modal run, so its store is open only while the window
    // is.
    UsersWindow window;
    platform::open_modal(&window);
}

}  // namespace fixtally
