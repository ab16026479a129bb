/*
 * Drives the users window, the password window and the main menu's user entries through the
 * main-window fixture. The fixture signs a user in, writes the user store into the program folder,
 * and records every message box and modal window in script. Tests type into the windows' boxes and
 * click buttons with QTest. They then read back the shown messages and the store itself.
 * stored_users and stored_password_is open their own UserStore on password.edb, so they see only
 * what the windows wrote to the file. Answers for confirmation boxes are queued in script before
 * the click that asks.
 */
#include "core/globals.h"
#include "core/login_window.h"
#include "core/main_window.h"
#include "core/password_window.h"
#include "core/settings.h"
#include "core/user_store.h"
#include "core/users_window.h"
#include "core/window_openers.h"
#include "platform/message_box.h"
#include "platform/report_list.h"
#include "support/main_window_fixture.h"
#include "support/typing.h"
#include "ui_password_window.h"
#include "ui_users_window.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QTest>

using namespace fixtally;
using fixtally::test::FixtureUser;

namespace {

// One row as read back from the store. It holds the name and rights only, because passwords are
// checked through password_matches instead.
struct StoredUser {
    QString name;
    int rights;
};

class UserWindowsTest : public fixtally::test::MainWindowFixture {
protected:
    // The store with these users; the given one is signed in.
    void sign_in_with(const std::vector<FixtureUser>& users, const QString& signed_in)
    {
        // Signs in with rights 1 under the given name before the users are written. The signed-in
        // name need not exist in the store.
        prepare({.rights = 1, .user_name = signed_in});
        folder.write_users(users);
    }

    std::vector<StoredUser> stored_users() const
    {
        // A fresh store is opened on each call, so the result reflects the file and not any store
        // a window keeps open. A failed open is reported as a test failure and yields an empty
        // list.
        UserStore store;
        EXPECT_TRUE(
            store.open(program_folder() + QStringLiteral("password.edb"), user_store_password()));
        std::vector<StoredUser> users;
        for (store.first(); !store.after_last(); store.skip())
            users.push_back({store.name(), store.rights()});
        return users;
    }

    bool stored_password_is(const QString& name, const QString& password) const
    {
        UserStore store;
        // The open result isn't checked. A store that failed to open makes search return false.
        store.open(program_folder() + QStringLiteral("password.edb"), user_store_password());
        // Finds the first record whose name matches exactly, then checks the password on that
        // record. The && keeps password_matches from running after a miss.
        return store.search([&](const UserStore& s) { return s.name() == name; }) &&
               store.password_matches(password);
    }

    static void select_row(UsersWindow& window, int row)
    {
        // Selects the row through the list widget, so the window fills its edit boxes just as a
        // user's selection would.
        window.ui->用户管理列表框->set_current_row(row);
    }

    static void type(QLineEdit* box, const QString& text)
    {
        // Clears the box first, so the typed text replaces the old text instead of extending it.
        // Typing through type_text rather than setText lets the box's input filtering apply.
        box->clear();
        fixtally::test::type_text(box, text);
    }

    QString last_message() const
    {
        // Returns an empty string when nothing was shown, so comparisons against an expected
        // message fail instead of reading past the end.
        return script.shown_messages.empty() ? QString() : script.shown_messages.back().text;
    }

    // Three users in record order. The third has group 7, which is outside the groups the list
    // names.
    const std::vector<FixtureUser> shop_users = {
        {QStringLiteral("店长"), QStringLiteral("111"), 1},
        {QStringLiteral("小李"), QStringLiteral("222"), 2},
        {QStringLiteral("老王"), QStringLiteral("333"), 7}};
};

TEST_F(UserWindowsTest, ListShowsNamesAndGroupsButNoPassword)
{
    sign_in_with(shop_users, QStringLiteral("店长"));
    UsersWindow window;
    const auto* list = window.ui->用户管理列表框->list_model();
    ASSERT_EQ(list->row_count(), 3);
    EXPECT_EQ(list->column_count(), 2);
    EXPECT_EQ(list->rows()[0], QStringList({QStringLiteral("店长"), QStringLiteral("管理员")}));
    EXPECT_EQ(list->rows()[1], QStringList({QStringLiteral("小李"), QStringLiteral("维修员")}));
    // A group outside 1..4 shows an empty cell.
    EXPECT_EQ(list->rows()[2], QStringList({QStringLiteral("老王"), QString()}));

    select_row(window, 1);
    EXPECT_EQ(window.ui->用户名编辑框->text(), QStringLiteral("小李"));
    // Selecting a user never fills the password box.
    EXPECT_TRUE(window.ui->密码编辑框->text().isEmpty());
    // Group 2 selects combo index 1, because the index is the rights value minus one.
    EXPECT_EQ(window.ui->用户管理组合框->currentIndex(), 1);
    EXPECT_EQ(window.ui->密码编辑框->echoMode(), QLineEdit::Password);
}

TEST_F(UserWindowsTest, SignedInUserAndLastAdministratorAreProtected)
{
    struct Case {
        const char* signed_in;
        int row;
        bool delete_it;
        const char* message;
        const char* title;
    };
    // Row 0 is the only administrator. When 店长 is signed in, both rules apply and the signed-in
    // message is the one shown.
    const Case cases[] = {
        {"店长", 0, false, "此用户名正登陆、严禁修改。", "修改失败..."},
        {"店长", 0, true, "此用户名正登陆、删除失败。", "删除失败..."},
        {"小李", 0, false, "程序不能没有管理用户。", "修改失败..."},
        {"小李", 0, true, "程序不能没有管理用户。", "删除失败..."},
    };
    // The store is written once. Each case only sets current_user_name before building a fresh
    // window.
    sign_in_with(shop_users, QString());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        current_user_name = QString::fromUtf8(c.signed_in);
        script.shown_messages.clear();
        UsersWindow window;
        select_row(window, c.row);
        type(window.ui->用户名编辑框, QStringLiteral("新名"));
        QTest::mouseClick(c.delete_it ? window.ui->删除按钮 : window.ui->修改按钮, Qt::LeftButton);
        ASSERT_EQ(script.shown_messages.size(), 1u);
        EXPECT_EQ(script.shown_messages[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(script.shown_messages[0].title, QString::fromUtf8(c.title));
        // Neither click may change the store: three users remain, with 店长 first.
        EXPECT_EQ(stored_users().size(), 3u);
        EXPECT_EQ(stored_users()[0].name, QStringLiteral("店长"));
    }
}

TEST_F(UserWindowsTest, AnotherAdministratorCanBeDeletedAfterOk)
{
    sign_in_with({{QStringLiteral("店长"), QStringLiteral("1"), 1},
                  {QStringLiteral("副店长"), QStringLiteral("2"), 1}},
                 QStringLiteral("店长"));
    UsersWindow window;
    select_row(window, 1);

    // Cancelling the confirmation leaves both administrators in the store.
    script.message_answers = {platform::IDCANCEL};
    QTest::mouseClick(window.ui->删除按钮, Qt::LeftButton);
    EXPECT_EQ(script.shown_messages.back().text,
              QStringLiteral("确认删除用户名为：【副店长】的记录?"));
    EXPECT_EQ(script.shown_messages.back().title, QStringLiteral("确认删除"));
    EXPECT_EQ(script.shown_messages.back().flags, 0x121);
    EXPECT_EQ(stored_users().size(), 2u);

    // The row is selected again before the second click instead of relying on the window's state
    // after the cancelled delete.
    select_row(window, 1);
    script.message_answers = {platform::IDOK};
    QTest::mouseClick(window.ui->删除按钮, Qt::LeftButton);
    EXPECT_EQ(last_message(), QStringLiteral("记录删除成功。"));
    ASSERT_EQ(stored_users().size(), 1u);
    // After the delete, the list model holds one row, matching the store.
    EXPECT_EQ(window.ui->用户管理列表框->list_model()->row_count(), 1);
}

TEST_F(UserWindowsTest, DeleteWithNoRowSelectedAsksAboutEmptyNameAndRemovesNothing)
{
    sign_in_with(shop_users, QStringLiteral("店长"));
    UsersWindow window;
    // With no row selected, the confirmation names an empty user. After OK, the success message is
    // still shown although all three users remain.
    script.message_answers = {platform::IDOK};
    QTest::mouseClick(window.ui->删除按钮, Qt::LeftButton);
    ASSERT_EQ(script.shown_messages.size(), 2u);
    EXPECT_EQ(script.shown_messages[0].text, QStringLiteral("确认删除用户名为：【】的记录?"));
    EXPECT_EQ(script.shown_messages[1].text, QStringLiteral("记录删除成功。"));
    EXPECT_EQ(stored_users().size(), 3u);
}

TEST_F(UserWindowsTest, AddRefusesEmptyFieldsAndDuplicatesWithBlanksRemoved)
{
    struct Case {
        const char* name;
        const char* password;
        const char* message;  // nullptr: added
    };
    // The cases run in order against one window, so adding ' 小张' changes the outcome of the two
    // cases after it.
    const Case cases[] = {
        {"", "1", "用户名不能空"},
        {"   ", "1", "用户名不能空"},
        {"新人", "", "密码不能空"},
        {" 小李 ", "1", "已存有此用户名！"},
        {"小李", "1", "已存有此用户名！"},
        {" 小张", "12-3", nullptr},
        // Stored without its blank, so the same name again is a duplicate however typed.
        {" 小张", "4", "已存有此用户名！"},
        {"小张 ", "4", "已存有此用户名！"},
    };
    sign_in_with(shop_users, QStringLiteral("店长"));
    UsersWindow window;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script.shown_messages.clear();
        type(window.ui->用户名编辑框, QString::fromUtf8(c.name));
        type(window.ui->密码编辑框, QString::fromUtf8(c.password));
        // Index 2 selects group 3, which is checked on the stored row below.
        window.ui->用户管理组合框->setCurrentIndex(2);
        QTest::mouseClick(window.ui->添加按钮, Qt::LeftButton);
        ASSERT_EQ(script.shown_messages.size(), 1u);
        EXPECT_EQ(script.shown_messages[0].text,
                  c.message ? QString::fromUtf8(c.message) : QStringLiteral("添加用户成功"));
        if (!c.message) {  // an added user empties both boxes
            EXPECT_TRUE(window.ui->用户名编辑框->text().isEmpty());
            EXPECT_TRUE(window.ui->密码编辑框->text().isEmpty());
        }
    }
    const auto users = stored_users();
    ASSERT_EQ(users.size(), 4u);
    // Stored without the blanks around it, with the chosen group.
    EXPECT_EQ(users[3].name, QStringLiteral("小张"));
    EXPECT_EQ(users[3].rights, 3);
    EXPECT_TRUE(stored_password_is(QStringLiteral("小张"), QStringLiteral("12-3")));
    EXPECT_EQ(window.ui->用户管理列表框->list_model()->row_count(), 4);
}

TEST_F(UserWindowsTest, NamesStoredWithBlanksAreDuplicatesOfTheSameNameHoweverTyped)
{
    // A store written before names were trimmed.
    sign_in_with({{QStringLiteral("店长"), QStringLiteral("1"), 1},
                  {QStringLiteral(" bob"), QStringLiteral("2"), 2},
                  {QStringLiteral("ann "), QStringLiteral("3"), 2}},
                 QStringLiteral("店长"));
    UsersWindow window;
    // Each spelling matches a stored name once blanks are trimmed on both sides, so every add is
    // refused.
    for (const char* typed : {" bob", "bob", "bob ", "ann", " ann "}) {
        SCOPED_TRACE(typed);
        script.shown_messages.clear();
        type(window.ui->用户名编辑框, QString::fromUtf8(typed));
        type(window.ui->密码编辑框, QStringLiteral("9"));
        QTest::mouseClick(window.ui->添加按钮, Qt::LeftButton);
        EXPECT_EQ(last_message(), QStringLiteral("已存有此用户名！"));
    }
    EXPECT_EQ(stored_users().size(), 3u);

    // Modify refuses another user's name in the same way, and stores its own without blanks.
    select_row(window, 2);
    type(window.ui->用户名编辑框, QStringLiteral("bob"));
    QTest::mouseClick(window.ui->修改按钮, Qt::LeftButton);
    EXPECT_EQ(last_message(), QStringLiteral("已存有此用户名！"));
    select_row(window, 2);
    type(window.ui->用户名编辑框, QStringLiteral(" ann "));
    QTest::mouseClick(window.ui->修改按钮, Qt::LeftButton);
    EXPECT_EQ(last_message(), QStringLiteral("用户修改成功！"));
    EXPECT_EQ(stored_users()[2].name, QStringLiteral("ann"));
}

TEST_F(UserWindowsTest, ANewPasswordFromModifyDropsThatUsersRememberMark)
{
    prepare({.rights = 1, .user_name = QStringLiteral("店长")});
    // The fourth field marks 小李 as remembered, and write_users returns the clear tokens, one per
    // user.
    const QStringList tokens =
        folder.write_users({{QStringLiteral("店长"), QStringLiteral("1"), 1},
                            {QStringLiteral("小李"), QStringLiteral("2"), 2, true}});
    ASSERT_EQ(tokens.size(), 2);
    // Reopens the store on each call and checks the mark and the token together on record 2.
    const auto remembered = [this](const QString& token) {
        UserStore store;
        store.open(program_folder() + QStringLiteral("password.edb"), user_store_password());
        return store.go_to(2) && store.remember() && store.token_matches(token);
    };
    ASSERT_TRUE(remembered(tokens[1]));
    UsersWindow window;

    // A change of group alone keeps the mark: the password it stands for is unchanged.
    select_row(window, 1);
    window.ui->用户管理组合框->setCurrentIndex(2);
    QTest::mouseClick(window.ui->修改按钮, Qt::LeftButton);
    EXPECT_EQ(last_message(), QStringLiteral("用户修改成功！"));
    EXPECT_TRUE(remembered(tokens[1]));

    select_row(window, 1);
    // Typing a password turns this modify into a password change, which drops the mark just as
    // UserStore::modify does with a password.
    type(window.ui->密码编辑框, QStringLiteral("7-7"));
    QTest::mouseClick(window.ui->修改按钮, Qt::LeftButton);
    EXPECT_EQ(last_message(), QStringLiteral("用户修改成功！"));
    EXPECT_FALSE(remembered(tokens[1]));
    UserStore store;
    store.open(program_folder() + QStringLiteral("password.edb"), user_store_password());
    ASSERT_TRUE(store.go_to(2));
    EXPECT_FALSE(store.remember());
    EXPECT_FALSE(store.token_matches(tokens[1]));
    EXPECT_TRUE(store.password_matches(QStringLiteral("7-7")));
}

TEST_F(UserWindowsTest, PasswordBoxTakesDigitsAndDashOnly)
{
    sign_in_with(shop_users, QStringLiteral("店长"));
    UsersWindow window;
    // Letters are dropped as they are typed, while digits and the dash stay in their order.
    type(window.ui->密码编辑框, QStringLiteral("1a2-b3"));
    EXPECT_EQ(window.ui->密码编辑框->text(), QStringLiteral("12-3"));
}

TEST_F(UserWindowsTest, ModifyKeepsPasswordWhenEmptyAndRefusesTakenName)
{
    sign_in_with(shop_users, QStringLiteral("店长"));
    UsersWindow window;

    select_row(window, 1);
    // 老王 belongs to another row, so renaming row 1 to it is refused and row 1 keeps 小李.
    type(window.ui->用户名编辑框, QStringLiteral("老王"));
    QTest::mouseClick(window.ui->修改按钮, Qt::LeftButton);
    EXPECT_EQ(last_message(), QStringLiteral("已存有此用户名！"));
    EXPECT_EQ(stored_users()[1].name, QStringLiteral("小李"));

    // An empty password box keeps the password; the group box writes its group.
    select_row(window, 1);
    type(window.ui->用户名编辑框, QStringLiteral("李师傅"));
    // Index 3 stores rights 4.
    window.ui->用户管理组合框->setCurrentIndex(3);
    QTest::mouseClick(window.ui->修改按钮, Qt::LeftButton);
    EXPECT_EQ(last_message(), QStringLiteral("用户修改成功！"));
    EXPECT_EQ(stored_users()[1].name, QStringLiteral("李师傅"));
    EXPECT_EQ(stored_users()[1].rights, 4);
    EXPECT_TRUE(stored_password_is(QStringLiteral("李师傅"), QStringLiteral("222")));

    // Its own name again is no duplicate; a typed password replaces the old one.
    select_row(window, 1);
    type(window.ui->密码编辑框, QStringLiteral("999"));
    QTest::mouseClick(window.ui->修改按钮, Qt::LeftButton);
    EXPECT_EQ(last_message(), QStringLiteral("用户修改成功！"));
    EXPECT_TRUE(stored_password_is(QStringLiteral("李师傅"), QStringLiteral("999")));

    script.shown_messages.clear();
    // Row -1 clears the selection, so modify shows its no-selection message instead of writing.
    window.ui->用户管理列表框->set_current_row(-1);
    QTest::mouseClick(window.ui->修改按钮, Qt::LeftButton);
    EXPECT_EQ(last_message(), QStringLiteral("请先选择修改销售记录！"));
}

TEST_F(UserWindowsTest, MenuEntryOpensUsersWindowForAdministratorsOnly)
{
    sign_in_with(shop_users, QStringLiteral("店长"));
    main_menu_user_management_clicked();
    EXPECT_EQ(script.opened_modals, QStringList({QStringLiteral("用户管理窗口")}));
    // With rights 2 the second click opens nothing, so the list of opened modals keeps its single
    // entry.
    current_user_rights = 2;
    main_menu_user_management_clicked();
    EXPECT_EQ(script.opened_modals.size(), 1);
}

TEST_F(UserWindowsTest, PasswordChangeRefusals)
{
    struct Case {
        const char* old_password;
        const char* new_password;
        const char* confirmed;
        const char* message;
    };
    const Case cases[] = {
        {"000", "444", "444", "用户名原始密码错误！"},
        {"222", "", "", "新密码不能空！"},
        {"222", "222", "222", "原密码与新密码相同！"},
        {"222", "444", "445", "新密码输入错误！"},
    };
    // 小李's password is 222. Each case fails at a different check, and the stored password stays
    // 222 throughout.
    sign_in_with(shop_users, QStringLiteral("小李"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        script.shown_messages.clear();
        PasswordWindow window;
        type(window.ui->原密码编辑框, QString::fromUtf8(c.old_password));
        type(window.ui->新密码编辑框, QString::fromUtf8(c.new_password));
        type(window.ui->确认密码编辑框, QString::fromUtf8(c.confirmed));
        // confirm_button_clicked returns false on every refusal, after showing exactly one error
        // box.
        EXPECT_FALSE(window.confirm_button_clicked());
        ASSERT_EQ(script.shown_messages.size(), 1u);
        EXPECT_EQ(script.shown_messages[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(script.shown_messages[0].title, QStringLiteral("错误..."));
        EXPECT_EQ(script.shown_messages[0].flags, platform::MB_ICONERROR);
    }
    EXPECT_TRUE(stored_password_is(QStringLiteral("小李"), QStringLiteral("222")));
}

TEST_F(UserWindowsTest, PasswordChangeForcesNewSignInThatWorksWithNewPassword)
{
    sign_in_with(shop_users, QStringLiteral("小李"));
    current_user_rights = 2;
    ASSERT_NE(open_window(), nullptr);
    // The driver runs when the password window opens modally from the menu click. It fills the
    // boxes and presses Enter twice.
    script.modal_drivers.push_back([this](QDialog* dialog) {
        auto* window = static_cast<PasswordWindow*>(dialog);
        type(window->ui->原密码编辑框, QStringLiteral("222"));
        type(window->ui->新密码编辑框, QStringLiteral("4-4"));
        type(window->ui->确认密码编辑框, QStringLiteral("4-4"));
        // Enter in a box moves to 确认; Enter there runs it.
        QTest::keyClick(window->ui->确认密码编辑框, Qt::Key_Return);
        EXPECT_EQ(window->focusWidget(), window->ui->密码修改确认);
        QTest::keyClick(window->ui->密码修改确认, Qt::Key_Return);
    });
    main_menu_change_password_clicked();
    EXPECT_EQ(last_message(), QStringLiteral("密码修改成功！"));
    EXPECT_EQ(script.shown_messages.back().title, QStringLiteral("修改成功..."));
    // Processes deferred deletes, so the closed main window is destroyed before the test checks
    // for it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_EQ(main_window(), nullptr);
    LoginWindow* login = nullptr;
    // Looks for the visible login window that replaced the main window after the password change.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* l = qobject_cast<LoginWindow*>(w); l && l->isVisible())
            login = l;
    ASSERT_NE(login, nullptr);
    EXPECT_TRUE(stored_password_is(QStringLiteral("小李"), QStringLiteral("4-4")));
    EXPECT_FALSE(stored_password_is(QStringLiteral("小李"), QStringLiteral("222")));
    // Deleted here so that the login window does not remain among the top-level widgets after this
    // test.
    delete login;
}

TEST_F(UserWindowsTest, PasswordChangeDropsRememberMark)
{
    // One remembered administrator. A successful change must clear the mark on record 1, where a
    // freshly opened store starts.
    sign_in_with({{QStringLiteral("店长"), QStringLiteral("1"), 1, true}}, QStringLiteral("店长"));
    PasswordWindow window;
    type(window.ui->原密码编辑框, QStringLiteral("1"));
    type(window.ui->新密码编辑框, QStringLiteral("2"));
    type(window.ui->确认密码编辑框, QStringLiteral("2"));
    EXPECT_TRUE(window.confirm_button_clicked());
    UserStore store;
    store.open(program_folder() + QStringLiteral("password.edb"), user_store_password());
    EXPECT_FALSE(store.remember());
}

TEST_F(UserWindowsTest, PasswordChangeWithoutStoredUserReportsFailure)
{
    // The signed-in name is not in the store, so the window has no record to write and reports
    // failure.
    sign_in_with(shop_users, QStringLiteral("不在库中"));
    PasswordWindow window;
    type(window.ui->原密码编辑框, QStringLiteral("1"));
    type(window.ui->新密码编辑框, QStringLiteral("2"));
    type(window.ui->确认密码编辑框, QStringLiteral("2"));
    EXPECT_FALSE(window.confirm_button_clicked());
    EXPECT_EQ(last_message(), QStringLiteral("密码修改失败！"));
}

}  // namespace
