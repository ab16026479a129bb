#include "core/login_window.h"
#include "core/globals.h"
#include "core/login_banner.h"
#include "core/look_and_banner.h"
#include "core/main_window.h"
#include "core/settings.h"
#include "core/startup.h"
#include "core/user_store.h"
#include "platform/background_work.h"
#include "platform/message_box.h"
#include "platform/registry.h"
#include "platform/sqlcipher_file.h"
#include "support/loopback_server.h"
#include "support/program_folder.h"
#include "ui_login_window.h"
#include "ui_main_window.h"

#include <gtest/gtest.h>
#include <QThread>
#include <atomic>
#include <future>
#include <thread>
#include <vector>
#include <QApplication>
#include <QBuffer>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace fixtally;
using fixtally::test::FixtureUser;
using fixtally::test::ProgramFolder;

namespace {

const QString wrong_login = QStringLiteral("用户名或密码错误");

// How this machine's token stands for the remembered user's mark when the login window opens.
enum class TokenState {
    works,
    absent,
    // The mark was set again since (as through a copy of the program folder used elsewhere):
    // the token this machine keeps stands for it no longer.
    stale,
};

LoginWindow* find_login_window()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* login = qobject_cast<LoginWindow*>(w); login && login->isVisible())
            return login;
    return nullptr;
}

void flush_deletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

BannerRefresh* banner_of(LoginWindow* login)
{
    return login->ui->登陆图片框->findChild<BannerRefresh*>();
}

// Lets the events run until the window's banner refresh has ended (bounded).
void wait_for_banner(LoginWindow* login)
{
    BannerRefresh* refresh = banner_of(login);
    ASSERT_NE(refresh, nullptr);
    QSignalSpy done(refresh, &BannerRefresh::done);
    if (!refresh->finished())
        done.wait(20000);
    ASSERT_TRUE(refresh->finished());
}

// Runs the events until `condition` holds, for at most about 20 s.
template <typename Condition>
bool wait_until(Condition condition)
{
    for (int i = 0; i < 4000 && !condition(); ++i) QTest::qWait(5);
    return condition();
}

int shown_width(LoginWindow* login)
{
    const QPixmap picture = login->ui->登陆图片框->pixmap();
    return picture.isNull() ? 0 : picture.width();
}

// An update host whose announcement is held until the test lets it go (or 10 s pass, when it
// answers 503), and whose picture "spring" is 40 pixels wide.
class HeldUpdateHost {
public:
    explicit HeldUpdateHost(ProgramFolder& folder)
    {
        http.server.Get("/updater/downjpg/down.txt", [this](const httplib::Request&,
                                                            httplib::Response& response) {
            if (!announcement.hold()) {
                response.status = 503;
                return;
            }
            response.set_content("[down]\ndownfile=spring\nURL=http://maker.example/\n",
                                 "text/plain");
        });
        http.server.Get("/updater/downjpg/spring.jpg",
                        [](const httplib::Request&, httplib::Response& response) {
                            QImage image(40, 10, QImage::Format_RGB32);
                            image.fill(Qt::red);
                            QByteArray bytes;
                            QBuffer buffer(&bytes);
                            buffer.open(QIODevice::WriteOnly);
                            image.save(&buffer, "JPG");
                            response.set_content(bytes.toStdString(), "image/jpeg");
                        });
        http.start();
        folder.write_setting(QStringLiteral("HomePage"), QStringLiteral("http://localhost"));
        folder.write_setting(QStringLiteral("UpdateHost"),
                             QStringLiteral("127.0.0.1:") + QString::number(http.port()));
    }
    ~HeldUpdateHost() { announcement.release(); }

    fixtally::test::HeldAnswer announcement;
    fixtally::test::LoopbackServer http;
};

class LoginWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.write_setting(QStringLiteral("year"), QStringLiteral("2012"));
        folder.write_setting(QStringLiteral("FileName"), QStringLiteral("test.sjk"));
        folder.write_setting(QStringLiteral("MyName"), QStringLiteral("小王维修店"));
        folder.write_setting(QStringLiteral("TEL"), QStringLiteral("0571-1234567"));
        folder.write_setting(QStringLiteral("ver"), QStringLiteral("1.0"));
        folder.write_ledger();
    }
    void TearDown() override
    {
        if (MainWindow* main = main_window())
            delete main;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<LoginWindow*>(w))
                delete w;
        flush_deletes();
    }

    // Starts the program's login window as start-up does.
    LoginWindow* start()
    {
        EXPECT_EQ(startup_open_login(), 0);
        LoginWindow* login = find_login_window();
        EXPECT_NE(login, nullptr);
        return login;
    }

    void type_credentials(LoginWindow* login, const QString& name, const QString& password)
    {
        login->ui->用户名编辑框->clear();
        login->ui->密码编辑框->clear();
        QTest::keyClicks(login->ui->用户名编辑框, name);
        QTest::keyClicks(login->ui->密码编辑框, password);
    }

    // The names of the records that carry the remember mark, read from the store file.
    QStringList remembered_names()
    {
        UserStore store;
        store.open(folder.path() + QStringLiteral("password.edb"), QStringLiteral("gubfiro358649"));
        QStringList names;
        for (store.first(); !store.after_last(); store.skip())
            if (store.remember())
                names << store.name();
        return names;
    }

    // The marked records whose mark this machine's token still stands for.
    QStringList remembered_on_this_machine()
    {
        const QString token = platform::read_registry_text(remember_token_name(folder.path()));
        UserStore store;
        store.open(folder.path() + QStringLiteral("password.edb"), QStringLiteral("gubfiro358649"));
        QStringList names;
        for (store.first(); !store.after_last(); store.skip())
            if (store.token_matches(token))
                names << store.name();
        return names;
    }

    // Leaves this machine's token for the marked record as `state` says; `token` is the one its
    // mark was set with.
    void set_token(TokenState state, const QString& token)
    {
        platform::write_registry_text(remember_token_name(folder.path()),
                                      state == TokenState::absent ? QString() : token);
        if (state != TokenState::stale)
            return;
        UserStore store;
        store.open(folder.path() + QStringLiteral("password.edb"), QStringLiteral("gubfiro358649"));
        store.first();
        ASSERT_TRUE(store.search([](const UserStore& s) { return s.remember(); }));
        ASSERT_FALSE(store.set_remember(true).isEmpty());
    }

    // boss (pw1, group 1) and clerk (pw2, group 2), clerk remembered when asked, with `token`.
    void write_boss_and_clerk(bool clerk_remembered, TokenState token = TokenState::works)
    {
        const QStringList tokens = folder.write_users(
            {{QStringLiteral("boss"), QStringLiteral("pw1"), 1},
             {QStringLiteral("clerk"), QStringLiteral("pw2"), 2, clerk_remembered}});
        if (clerk_remembered)
            set_token(token, tokens.value(1));
    }

    // A cached banner picture "banner1", 361 pixels wide, named by the settings.
    void cache_banner_picture()
    {
        QImage picture(361, 80, QImage::Format_RGB888);
        picture.fill(Qt::blue);
        QDir(folder.path()).mkpath(QStringLiteral("img"));
        ASSERT_TRUE(picture.save(folder.path() + QStringLiteral("img/banner1.jpg"), "JPEG"));
        folder.write_setting(QStringLiteral("downjpg"), QStringLiteral("banner1"));
    }

    ProgramFolder folder;
};

TEST_F(LoginWindowTest, CreationReadsSettingsAndShowsTemplate)
{
    folder.write_users({{QStringLiteral("admin"), QStringLiteral("pw"), 1}});
    LoginWindow* login = start();
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->windowTitle(), QStringLiteral("Fixtally【登陆窗口】"));
    EXPECT_EQ(login->size(), QSize(365, 248));
    EXPECT_EQ(login->ui->分组框1->title(), QStringLiteral("用户登陆："));
    EXPECT_EQ(login->ui->登陆按钮->geometry(), QRect(57, 95, 80, 30));
    EXPECT_EQ(login->ui->密码编辑框->echoMode(), QLineEdit::Password);
    EXPECT_EQ(current_user_rights, -1);
    EXPECT_EQ(program_folder, folder.path());
    EXPECT_EQ(working_year, QStringLiteral("2012"));
    EXPECT_EQ(current_ledger_file, QStringLiteral("test.sjk"));
    EXPECT_EQ(shop_name, QStringLiteral("小王维修店"));
    EXPECT_EQ(shop_phone, QStringLiteral("0571-1234567"));
    EXPECT_FALSE(login->ui->记住密码选择框->isChecked());
    EXPECT_TRUE(login->ui->用户名编辑框->text().isEmpty());
    EXPECT_EQ(login->focusWidget(), login->ui->登陆按钮);
}

TEST_F(LoginWindowTest, NoConfigFileLeavesSettingsEmpty)
{
    QFile::remove(folder.path() + QStringLiteral("config.ini"));
    folder.write_users({{QStringLiteral("admin"), QStringLiteral("pw"), 1}});
    ASSERT_NE(start(), nullptr);
    EXPECT_TRUE(working_year.isEmpty());
    EXPECT_TRUE(current_ledger_file.isEmpty());
    EXPECT_TRUE(shop_name.isEmpty());
    EXPECT_TRUE(shop_phone.isEmpty());
    EXPECT_TRUE(ui_style.isEmpty());
}

struct CredentialCase {
    const char* label;
    QString name;
    QString password;
    bool signs_in;
    int expected_rights;
};

class LoginCredentials : public LoginWindowTest,
                         public ::testing::WithParamInterface<CredentialCase> {};

TEST_P(LoginCredentials, SignsInOnlyWithExactNameAndPassword)
{
    // Two records share the name "twin": only the first can ever sign in.
    folder.write_users({{QStringLiteral("Admin"), QStringLiteral("secret"), 1},
                        {QStringLiteral("twin"), QStringLiteral("first"), 2},
                        {QStringLiteral("twin"), QStringLiteral("second"), 3},
                        {QString(), QStringLiteral("blank"), 4}});
    const CredentialCase& c = GetParam();
    QPointer<LoginWindow> login = start();
    type_credentials(login, c.name, c.password);
    QTest::mouseClick(login->ui->登陆按钮, Qt::LeftButton);
    flush_deletes();

    if (c.signs_in) {
        EXPECT_TRUE(folder.script.shown_messages.empty());
        EXPECT_EQ(current_user_rights, c.expected_rights);
        EXPECT_EQ(current_user_name, c.name);
        EXPECT_NE(main_window(), nullptr);
        EXPECT_TRUE(login.isNull()) << "the login window goes after a login";
    } else {
        ASSERT_EQ(folder.script.shown_messages.size(), 1u);
        EXPECT_EQ(folder.script.shown_messages[0].text, wrong_login);
        EXPECT_EQ(folder.script.shown_messages[0].title, QStringLiteral("错误..."));
        EXPECT_EQ(folder.script.shown_messages[0].flags, 0x10);
        EXPECT_EQ(current_user_rights, -1);
        EXPECT_EQ(main_window(), nullptr);
        ASSERT_FALSE(login.isNull());
        EXPECT_EQ(login->ui->用户名编辑框->text(), c.name) << "the typed texts stay";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoginCredentials,
    ::testing::Values(
        CredentialCase{"right", QStringLiteral("Admin"), QStringLiteral("secret"), true, 1},
        CredentialCase{"wrong_password", QStringLiteral("Admin"), QStringLiteral("Secret"), false,
                       0},
        CredentialCase{"unknown_name", QStringLiteral("nobody"), QStringLiteral("secret"), false,
                       0},
        CredentialCase{"name_case", QStringLiteral("admin"), QStringLiteral("secret"), false, 0},
        CredentialCase{"leading_blank", QStringLiteral(" Admin"), QStringLiteral("secret"), false,
                       0},
        CredentialCase{"trailing_blank", QStringLiteral("Admin "), QStringLiteral("secret"), false,
                       0},
        CredentialCase{"first_of_twins", QStringLiteral("twin"), QStringLiteral("first"), true, 2},
        CredentialCase{"second_of_twins", QStringLiteral("twin"), QStringLiteral("second"), false,
                       0},
        CredentialCase{"empty_name_record", QString(), QStringLiteral("blank"), true, 4},
        CredentialCase{"empty_name_wrong", QString(), QStringLiteral("x"), false, 0}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(LoginWindowTest, GroupOutsideOneToFourSignsNobodyInButRewritesMarks)
{
    for (int group : {0, -3, 5}) {
        folder.write_users({{QStringLiteral("odd"), QStringLiteral("pw"), group},
                            {QStringLiteral("boss"), QStringLiteral("pw"), 1, true}});
        QPointer<LoginWindow> login = start();
        type_credentials(login, QStringLiteral("odd"), QStringLiteral("pw"));
        login->ui->记住密码选择框->setChecked(true);
        QTest::mouseClick(login->ui->登陆按钮, Qt::LeftButton);
        flush_deletes();
        EXPECT_TRUE(folder.script.shown_messages.empty()) << group;
        EXPECT_EQ(main_window(), nullptr) << group;
        ASSERT_FALSE(login.isNull()) << group;
        EXPECT_EQ(current_user_rights, group);
        EXPECT_EQ(remembered_names(), QStringList{QStringLiteral("odd")}) << group;
        delete login.data();
        QFile::remove(folder.path() + QStringLiteral("password.edb"));
    }
}

TEST_F(LoginWindowTest, RememberMarksFollowTheBox)
{
    folder.write_users({{QStringLiteral("boss"), QStringLiteral("pw1"), 1, true},
                        {QStringLiteral("clerk"), QStringLiteral("pw2"), 2}});

    // Ticking with a name and password that do not belong together clears every mark.
    QPointer<LoginWindow> login = start();
    type_credentials(login, QStringLiteral("clerk"), QStringLiteral("wrong"));
    login->ui->记住密码选择框->setChecked(false);
    QTest::mouseClick(login->ui->记住密码选择框, Qt::LeftButton);
    EXPECT_TRUE(remembered_names().isEmpty());

    // Ticking with a matching pair marks that user alone; unticking clears it again.
    type_credentials(login, QStringLiteral("clerk"), QStringLiteral("pw2"));
    QTest::mouseClick(login->ui->记住密码选择框, Qt::LeftButton);  // off
    QTest::mouseClick(login->ui->记住密码选择框, Qt::LeftButton);  // on
    EXPECT_EQ(remembered_names(), QStringList{QStringLiteral("clerk")});
    QTest::mouseClick(login->ui->记住密码选择框, Qt::LeftButton);  // off
    EXPECT_TRUE(remembered_names().isEmpty());

    // A login with the box ticked leaves exactly the signed-in user marked.
    QTest::mouseClick(login->ui->记住密码选择框, Qt::LeftButton);  // on
    QTest::keyClick(login->ui->密码编辑框, Qt::Key_Return);
    flush_deletes();
    EXPECT_TRUE(login.isNull());
    EXPECT_EQ(remembered_names(), QStringList{QStringLiteral("clerk")});
}

TEST_F(LoginWindowTest, LoginWithBoxUntickedClearsEveryMark)
{
    folder.write_users({{QStringLiteral("boss"), QStringLiteral("pw1"), 1, true},
                        {QStringLiteral("clerk"), QStringLiteral("pw2"), 2}});
    LoginWindow* login = start();
    login->ui->记住密码选择框->setChecked(false);
    type_credentials(login, QStringLiteral("clerk"), QStringLiteral("pw2"));
    QTest::mouseClick(login->ui->登陆按钮, Qt::LeftButton);
    flush_deletes();
    EXPECT_EQ(current_user_name, QStringLiteral("clerk"));
    EXPECT_TRUE(remembered_names().isEmpty());
}

TEST_F(LoginWindowTest, RememberedUserSignsInByTokenNeverByStoredPassword)
{
    write_boss_and_clerk(true);

    QPointer<LoginWindow> login = start();
    EXPECT_TRUE(login->ui->记住密码选择框->isChecked());
    EXPECT_EQ(login->ui->用户名编辑框->text(), QStringLiteral("clerk"));
    EXPECT_EQ(login->ui->密码编辑框->text(), remembered_password_placeholder());
    EXPECT_NE(login->ui->密码编辑框->text(), QStringLiteral("pw2"));
    EXPECT_EQ(login->focusWidget(), login->ui->登陆按钮);

    QTest::keyClick(login->ui->登陆按钮, Qt::Key_Enter);
    flush_deletes();
    EXPECT_TRUE(folder.script.shown_messages.empty());
    EXPECT_EQ(current_user_name, QStringLiteral("clerk"));
    EXPECT_TRUE(login.isNull());
    EXPECT_EQ(remembered_names(), QStringList{QStringLiteral("clerk")});
}

// Start-up opens the user store ahead, on a worker, while the GUI starts. Whatever that opening
// was given or found, the login window shows the folder's own remembered user and signs in
// against the folder's own store.
enum class AheadCase { same_store, wrong_password, other_store, store_written_later };

class OpenedAheadTest : public LoginWindowTest, public ::testing::WithParamInterface<AheadCase> {};

TEST_P(OpenedAheadTest, LoginWindowUsesTheFoldersStore)
{
    const QString store = folder.path() + QStringLiteral("password.edb");
    const QString store_password = QStringLiteral("gubfiro358649");
    const std::vector<FixtureUser> users{{QStringLiteral("boss"), QStringLiteral("pw1"), 1},
                                         {QStringLiteral("clerk"), QStringLiteral("pw2"), 2, true}};
    QTemporaryDir other;
    const QString other_store = other.filePath(QStringLiteral("password.edb"));
    ASSERT_TRUE(fixtally::test::write_user_store(
        other_store, {{QStringLiteral("stranger"), QStringLiteral("pw9"), 1, true}},
        store_password));

    QStringList tokens;
    if (GetParam() != AheadCase::store_written_later)
        tokens = folder.write_users(users);
    switch (GetParam()) {
        case AheadCase::same_store:
        case AheadCase::store_written_later:
            open_user_store_ahead(store, store_password);
            break;
        case AheadCase::wrong_password:
            open_user_store_ahead(store, QStringLiteral("not the store's password"));
            break;
        case AheadCase::other_store:
            open_user_store_ahead(other_store, store_password);
            break;
    }
    if (GetParam() == AheadCase::store_written_later) {
        QTest::qWait(50);  // let the opening ahead miss the file
        tokens = folder.write_users(users);
    }
    platform::write_registry_text(remember_token_name(folder.path()), tokens.value(1));

    QPointer<LoginWindow> login = start();
    ASSERT_FALSE(login.isNull());
    // The window shows at once; the remembered user follows once the opening has finished.
    EXPECT_TRUE(QTest::qWaitFor([&] { return login->ui->记住密码选择框->isChecked(); }));
    EXPECT_EQ(login->ui->用户名编辑框->text(), QStringLiteral("clerk"));
    type_credentials(login, QStringLiteral("boss"), QStringLiteral("pw1"));
    QTest::keyClick(login->ui->登陆按钮, Qt::Key_Enter);
    flush_deletes();
    EXPECT_TRUE(folder.script.shown_messages.empty());
    EXPECT_EQ(current_user_name, QStringLiteral("boss"));
    EXPECT_TRUE(login.isNull());
}

// The store opened ahead keyed well above the program's own cost, so that the opening surely
// still runs while the user acts, however fast the machine.
class SlowStoreTest : public LoginWindowTest {
protected:
    void SetUp() override
    {
        LoginWindowTest::SetUp();
        // The user store's opening on its worker waits at this gate until the test has acted,
        // however fast or busy the machine.
        platform::set_keyed_open_hook([gate = gate_](const QString& path) {
            if (path.endsWith(QStringLiteral("password.edb")) &&
                QThread::currentThread() != qApp->thread())
                gate.wait();
        });
        // The test's own cursor under the window's: a busy cursor restored twice shows as well
        // as one never restored.
        QGuiApplication::setOverrideCursor(Qt::CrossCursor);
    }
    void TearDown() override
    {
        let_store_open();  // a test that stopped early must not leave the worker waiting
        for (std::thread& helper : later_)
            helper.join();
        LoginWindowTest::TearDown();
        platform::set_keyed_open_hook({});
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }

    // The cursor the application shows; the arrow when no cursor is set over it.
    static Qt::CursorShape cursor()
    {
        const QCursor* shown = QGuiApplication::overrideCursor();
        return shown ? shown->shape() : Qt::ArrowCursor;
    }

    // boss and clerk as write_boss_and_clerk() writes them; the store's opening is started as
    // start-up starts it, and the login window shown.
    QPointer<LoginWindow> start_while_store_opens(bool clerk_remembered,
                                                  TokenState token = TokenState::works)
    {
        write_boss_and_clerk(clerk_remembered, token);
        open_user_store_ahead(folder.path() + QStringLiteral("password.edb"),
                              QStringLiteral("gubfiro358649"));
        QPointer<LoginWindow> login = start();
        EXPECT_TRUE(login->ui->用户名编辑框->text().isEmpty()) << "the store was ready at once";
        return login;
    }

    // The store's opening goes on from the gate.
    void let_store_open()
    {
        if (!gate_opened_.exchange(true))
            release_.set_value();
    }

    // Should the GUI thread wait for the store (a frozen window), the gate opens from another
    // thread after a while, so that the test fails instead of hanging.
    void let_store_open_if_stuck()
    {
        later_.emplace_back([this, gate = gate_] {
            if (gate.wait_for(std::chrono::seconds(5)) == std::future_status::timeout)
                let_store_open();
        });
    }

    // Lets the store's opening go on and runs the events until it has finished and the window
    // has had it.
    void let_store_open_and_wait()
    {
        QObject probe;
        bool finished = false;
        when_user_store_ahead_ready(&probe, [&finished] { finished = true; });
        let_store_open();
        ASSERT_TRUE(QTest::qWaitFor([&finished] { return finished; }, 60000));
        flush_deletes();
    }

    // Presses Enter on 登陆 while the store is held at its gate: the press comes back at once,
    // the store unread, under a busy cursor.
    void press_enter_while_store_opens(QPointer<LoginWindow>& login)
    {
        let_store_open_if_stuck();
        QTest::keyClick(login->ui->登陆按钮, Qt::Key_Enter);
        EXPECT_FALSE(store_taken()) << "the press waited for the store, the window frozen";
        EXPECT_EQ(cursor(), Qt::BusyCursor);
        EXPECT_TRUE(folder.script.shown_messages.empty());
        ASSERT_FALSE(login.isNull());
    }

    // Clicks the remember box while the store is held at its gate: each click comes back at
    // once, the store unread.
    void click_box_while_store_opens(QPointer<LoginWindow>& login, int clicks)
    {
        if (clicks == 0)
            return;
        let_store_open_if_stuck();
        for (int i = 0; i < clicks; ++i)
            QTest::mouseClick(login->ui->记住密码选择框, Qt::LeftButton);
        EXPECT_FALSE(store_taken()) << "the click waited for the store, the window frozen";
    }

    // Presses Enter on 登陆 and checks who signed in (empty: refused) and who is remembered.
    void press_enter_and_expect(QPointer<LoginWindow>& login, const QString& signed_in,
                                const QStringList& remembered)
    {
        QTest::keyClick(login->ui->登陆按钮, Qt::Key_Enter);
        flush_deletes();
        if (signed_in.isEmpty()) {
            ASSERT_EQ(folder.script.shown_messages.size(), 1u);
            EXPECT_EQ(folder.script.shown_messages[0].text, wrong_login);
            EXPECT_FALSE(login.isNull());
        } else {
            EXPECT_TRUE(folder.script.shown_messages.empty());
            EXPECT_EQ(current_user_name, signed_in);
            EXPECT_TRUE(login.isNull());
        }
        EXPECT_EQ(remembered_names(), remembered);
        EXPECT_EQ(remembered_on_this_machine(), remembered);
    }

    static bool store_taken() { return !user_store_opening_ahead(); }

private:
    std::vector<std::thread> later_;
    std::promise<void> release_;
    std::shared_future<void> gate_ = release_.get_future().share();
    std::atomic<bool> gate_opened_ = false;
};

// Enter pressed before the store opened ahead is ready waits for it without freezing the window,
// under a busy cursor. On the untouched form it signs in the remembered user the store fills in;
// on a typed one it acts on the boxes as they stood, with no tick behind another typed name.
// While it waits, a second press is the same press; typing or closing the window withdraws it.
// A remembered user without a working token is asked for the password instead: the press ends
// with the cursor in the empty password box, not with a refusal of a password never typed.
enum class WhileWaiting { nothing, press_again, type_a_name, close_window };

struct EarlyPressCase {
    const char* label;
    bool clerk_remembered;
    QString typed_name;  // empty: nothing typed
    QString typed_password;
    WhileWaiting then;
    bool still_waits;  // after `then`, under the busy cursor
    // Once the store is read:
    QString signed_in;  // empty: nobody
    std::size_t refusals;
    QStringList remembered;
    TokenState token = TokenState::works;
};

class EarlyPressTest : public SlowStoreTest,
                       public ::testing::WithParamInterface<EarlyPressCase> {};

TEST_P(EarlyPressTest, WaitsForTheStoreWithoutFreezing)
{
    const EarlyPressCase& c = GetParam();
    QPointer<LoginWindow> login = start_while_store_opens(c.clerk_remembered, c.token);
    ASSERT_FALSE(login.isNull());
    if (!c.typed_name.isEmpty())
        type_credentials(login, c.typed_name, c.typed_password);
    press_enter_while_store_opens(login);
    switch (c.then) {
        case WhileWaiting::nothing:
            break;
        case WhileWaiting::press_again:
            QTest::keyClick(login->ui->登陆按钮, Qt::Key_Enter);
            break;
        case WhileWaiting::type_a_name:
            QTest::keyClicks(login->ui->用户名编辑框, QStringLiteral("boss"));
            break;
        case WhileWaiting::close_window:
            QTest::mouseClick(login->ui->登陆取消按钮, Qt::LeftButton);
            break;
    }
    EXPECT_EQ(cursor(), c.still_waits ? Qt::BusyCursor : Qt::CrossCursor);
    let_store_open_and_wait();
    EXPECT_EQ(cursor(), Qt::CrossCursor) << "the busy cursor goes exactly once";

    EXPECT_EQ(current_user_name, c.signed_in);
    EXPECT_EQ(main_window() != nullptr, !c.signed_in.isEmpty());
    EXPECT_EQ(login.isNull(), !c.signed_in.isEmpty() || c.then == WhileWaiting::close_window);
    EXPECT_EQ(folder.script.shown_messages.size(), c.refusals);
    for (const auto& message : folder.script.shown_messages)
        EXPECT_EQ(message.text, wrong_login);
    EXPECT_EQ(remembered_names(), c.remembered);
    // A sign-in gives the mark a new token; without one the token stays as it was.
    const bool token_works = c.token == TokenState::works || !c.signed_in.isEmpty();
    EXPECT_EQ(remembered_on_this_machine(), token_works ? c.remembered : QStringList());
    if (c.token != TokenState::works) {
        ASSERT_FALSE(login.isNull());
        EXPECT_EQ(login->ui->用户名编辑框->text(), QStringLiteral("clerk"));
        EXPECT_TRUE(login->ui->记住密码选择框->isChecked());
        EXPECT_TRUE(login->ui->密码编辑框->text().isEmpty());
        EXPECT_EQ(login->focusWidget(), login->ui->密码编辑框);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EarlyPressTest,
    ::testing::Values(
        EarlyPressCase{"another_user", true, QStringLiteral("boss"), QStringLiteral("pw1"),
                       WhileWaiting::nothing, true, QStringLiteral("boss"), 0, {}},
        // The store had no chance yet to tick the box: no choice to forget.
        EarlyPressCase{"remembered_user", true, QStringLiteral("clerk"), QStringLiteral("pw2"),
                       WhileWaiting::nothing, true, QStringLiteral("clerk"), 0,
                       {QStringLiteral("clerk")}},
        EarlyPressCase{"nothing_typed", true, QString(), QString(), WhileWaiting::nothing, true,
                       QStringLiteral("clerk"), 0, {QStringLiteral("clerk")}},
        EarlyPressCase{"nothing_typed_token_absent", true, QString(), QString(),
                       WhileWaiting::nothing, true, QString(), 0, {QStringLiteral("clerk")},
                       TokenState::absent},
        EarlyPressCase{"nothing_typed_token_stale", true, QString(), QString(),
                       WhileWaiting::nothing, true, QString(), 0, {QStringLiteral("clerk")},
                       TokenState::stale},
        // Nobody to fill in: the press meets the empty boxes.
        EarlyPressCase{"nothing_typed_nobody_remembered", false, QString(), QString(),
                       WhileWaiting::nothing, true, QString(), 1, {}},
        EarlyPressCase{"second_press_is_the_same_press", false, QString(), QString(),
                       WhileWaiting::press_again, true, QString(), 1, {}},
        EarlyPressCase{"typing_withdraws_the_press", true, QString(), QString(),
                       WhileWaiting::type_a_name, false, QString(), 0, {QStringLiteral("clerk")}},
        EarlyPressCase{"closing_withdraws_the_press", true, QString(), QString(),
                       WhileWaiting::close_window, false, QString(), 0,
                       {QStringLiteral("clerk")}}),
    [](const auto& info) { return std::string(info.param.label); });

// What the user did before the store was ready wins; the store's remembered user fills only the
// boxes left alone.
struct ActedCase {
    const char* label;
    bool clerk_remembered;
    int box_clicks;  // on the remember box, before anything is typed
    QString typed_name;
    QString typed_password;  // empty: the password box is left alone
    // Once the store is ready:
    QString password_shown;  // remembered_password_placeholder() or the typed text
    bool ticked;
    // After Enter:
    QString signed_in;  // empty: refused
    QStringList remembered;
};

class ActedBeforeStoreTest : public SlowStoreTest,
                             public ::testing::WithParamInterface<ActedCase> {};

TEST_P(ActedBeforeStoreTest, TheStoreFillsOnlyUntouchedBoxes)
{
    const ActedCase& c = GetParam();
    QPointer<LoginWindow> login = start_while_store_opens(c.clerk_remembered);
    ASSERT_FALSE(login.isNull());
    click_box_while_store_opens(login, c.box_clicks);
    // Typed over whatever stands in the boxes.
    login->ui->用户名编辑框->selectAll();
    QTest::keyClicks(login->ui->用户名编辑框, c.typed_name);
    login->ui->密码编辑框->selectAll();
    QTest::keyClicks(login->ui->密码编辑框, c.typed_password);
    let_store_open();
    ASSERT_TRUE(QTest::qWaitFor(store_taken, 60000));
    ASSERT_FALSE(login.isNull());
    EXPECT_EQ(login->ui->用户名编辑框->text(), c.typed_name);
    EXPECT_EQ(login->ui->密码编辑框->text(), c.password_shown);
    EXPECT_EQ(login->ui->记住密码选择框->isChecked(), c.ticked);

    press_enter_and_expect(login, c.signed_in, c.remembered);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ActedBeforeStoreTest,
    ::testing::Values(
        ActedCase{"tick_then_type_with_nobody_remembered", false, 1, QStringLiteral("boss"),
                  QStringLiteral("pw1"), QStringLiteral("pw1"), true, QStringLiteral("boss"),
                  {QStringLiteral("boss")}},
        // Another user is never remembered without having ticked the box.
        ActedCase{"another_user_types_name_and_password", true, 0, QStringLiteral("boss"),
                  QStringLiteral("pw1"), QStringLiteral("pw1"), false, QStringLiteral("boss"), {}},
        ActedCase{"remembered_user_types_name_and_password", true, 0, QStringLiteral("clerk"),
                  QStringLiteral("pw2"), QStringLiteral("pw2"), true, QStringLiteral("clerk"),
                  {QStringLiteral("clerk")}},
        // The placeholder never goes behind a typed name, even the remembered user's own.
        ActedCase{"remembered_user_types_the_name_alone", true, 0, QStringLiteral("clerk"),
                  QString(), QString(), true, QString(), {QStringLiteral("clerk")}},
        ActedCase{"another_name_gets_no_placeholder_and_no_tick", true, 0,
                  QStringLiteral("boss"), QString(), QString(), false, QString(),
                  {QStringLiteral("clerk")}},
        // Ticking and unticking the box before the store was ready is a choice to forget.
        ActedCase{"remembered_user_unticks_the_box_first", true, 2, QStringLiteral("clerk"),
                  QStringLiteral("pw2"), QStringLiteral("pw2"), false, QStringLiteral("clerk"),
                  {}}),
    [](const auto& info) { return std::string(info.param.label); });

// A click on the remember box before the store was read is the user's choice even when the
// window is closed before the store is: unticking forgets, ticking over empty boxes remembers
// nobody new. Closing never waits for the store with the window on the screen.
struct ClickThenCloseCase {
    const char* label;
    bool clerk_remembered;
    int box_clicks;
    QStringList remembered;
};

class ClickThenCloseTest : public SlowStoreTest,
                           public ::testing::WithParamInterface<ClickThenCloseCase> {};

TEST_P(ClickThenCloseTest, TheClickHoldsWhenTheWindowClosesFirst)
{
    const ClickThenCloseCase& c = GetParam();
    QPointer<LoginWindow> login = start_while_store_opens(c.clerk_remembered);
    ASSERT_FALSE(login.isNull());
    click_box_while_store_opens(login, c.box_clicks);
    let_store_open_if_stuck();
    QTest::mouseClick(login->ui->登陆取消按钮, Qt::LeftButton);
    flush_deletes();
    EXPECT_FALSE(store_taken()) << "closing waited for the store, the window frozen";
    EXPECT_TRUE(login.isNull() || !login->isVisible()) << "the closed window stayed on screen";
    let_store_open_and_wait();
    EXPECT_TRUE(login.isNull());
    EXPECT_TRUE(folder.script.shown_messages.empty());
    EXPECT_TRUE(current_user_name.isEmpty());
    EXPECT_EQ(remembered_names(), c.remembered);
    EXPECT_EQ(remembered_on_this_machine(), c.remembered);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClickThenCloseTest,
    ::testing::Values(
        // The store would have ticked the box for clerk: a tick then an untick is a choice.
        ClickThenCloseCase{"untick_forgets_the_remembered_user", true, 2, {}},
        // The remembered user filled in by the store is the one the tick stands for.
        ClickThenCloseCase{"tick_keeps_the_remembered_user", true, 1, {QStringLiteral("clerk")}},
        ClickThenCloseCase{"tick_over_empty_boxes_remembers_nobody", false, 1, {}},
        ClickThenCloseCase{"no_click_changes_nothing", true, 0, {QStringLiteral("clerk")}}),
    [](const auto& info) { return std::string(info.param.label); });

// The user store read at any moment of a sign-in: whoever types, the boxes keep what they typed,
// everyone signs in with their own password, and a user is remembered only by a tick they saw or
// gave. Before the store is read the remembered user is clerk; clerk2's name begins with clerk's.
// Whether this machine's token still stands for clerk's mark changes only what the window fills
// in: the placeholder, or an empty password box that takes the cursor unless the user moved it.
// Whoever then signs in with the box ticked has a working token at the next start.
enum class StoreRead {
    before_typing,  // the user finds the remembered user filled in and types over it
    after_the_click_into_the_name,  // the cursor put into the empty name box, nothing typed
    amid_the_name,                  // all but the name's last letter typed
    after_the_name,
    after_the_password,
    after_the_box_click,
    after_enter,  // the press waits for the store
};
enum class BoxChoice { untouched, ticked, unticked };
// The login window comes up at the program's start, or from the main window's 更改用户 after
// clerk signed in; then the store is read as the window is created.
enum class Opening { start, change_user };

struct MomentRow {
    StoreRead moment;
    BoxChoice box;
    // Remembered at the next start after clerk, boss or clerk2 signed in; empty: nobody.
    QString after_clerk;
    QString after_boss;
    QString after_clerk2;
};

struct Typist {
    QString name;
    QString password;
    // False: finding their own name filled in, the user types the password alone.
    bool types_the_name = true;
};

struct MomentCase {
    MomentRow row;
    Typist typist;
    QString remembered;
    TokenState token;
    Opening opening;
};

const QString clerk = QStringLiteral("clerk");
const QString boss = QStringLiteral("boss");
const QString clerk2 = QStringLiteral("clerk2");

const std::vector<MomentRow> moment_rows{
    // The window filled in clerk with a tick, which stays whatever name is typed over it.
    {StoreRead::before_typing, BoxChoice::untouched, clerk, boss, clerk2},
    {StoreRead::before_typing, BoxChoice::ticked, clerk, boss, clerk2},
    {StoreRead::before_typing, BoxChoice::unticked, {}, {}, {}},
    // The cursor in the name box is no typing: the window fills in clerk all the same.
    {StoreRead::after_the_click_into_the_name, BoxChoice::untouched, clerk, boss, clerk2},
    // Read on a typed name, the tick follows it: clerk's own name alone is ticked.
    {StoreRead::amid_the_name, BoxChoice::untouched, clerk, {}, {}},
    {StoreRead::amid_the_name, BoxChoice::ticked, clerk, boss, clerk2},
    {StoreRead::amid_the_name, BoxChoice::unticked, {}, {}, {}},
    {StoreRead::after_the_name, BoxChoice::untouched, clerk, {}, {}},
    {StoreRead::after_the_name, BoxChoice::ticked, clerk, boss, clerk2},
    {StoreRead::after_the_name, BoxChoice::unticked, {}, {}, {}},
    {StoreRead::after_the_password, BoxChoice::untouched, clerk, {}, {}},
    {StoreRead::after_the_password, BoxChoice::ticked, clerk, boss, clerk2},
    {StoreRead::after_the_password, BoxChoice::unticked, {}, {}, {}},
    {StoreRead::after_the_box_click, BoxChoice::ticked, clerk, boss, clerk2},
    {StoreRead::after_the_box_click, BoxChoice::unticked, {}, {}, {}},
    // The press waits: clerk, whose box the store had no chance to tick, stays remembered.
    {StoreRead::after_enter, BoxChoice::untouched, clerk, {}, {}},
    {StoreRead::after_enter, BoxChoice::ticked, clerk, boss, clerk2},
    {StoreRead::after_enter, BoxChoice::unticked, {}, {}, {}},
};

std::vector<MomentCase> moment_cases()
{
    std::vector<MomentCase> cases;
    for (Opening opening : {Opening::start, Opening::change_user})
        for (TokenState token : {TokenState::works, TokenState::absent, TokenState::stale})
            for (const MomentRow& row : moment_rows) {
                // After a change of user the store is read before the user can type.
                if (opening == Opening::change_user && row.moment != StoreRead::before_typing)
                    continue;
                cases.push_back(
                    {row, {clerk, QStringLiteral("pw2")}, row.after_clerk, token, opening});
                cases.push_back(
                    {row, {boss, QStringLiteral("pw1")}, row.after_boss, token, opening});
                cases.push_back(
                    {row, {clerk2, QStringLiteral("pw3")}, row.after_clerk2, token, opening});
                // Only a user who finds their own name filled in before typing can keep it.
                if (row.moment == StoreRead::before_typing)
                    cases.push_back(
                        {row, {clerk, QStringLiteral("pw2"), false}, row.after_clerk, token,
                         opening});
            }
    return cases;
}

std::string moment_case_name(const MomentCase& c)
{
    static const char* const moments[] = {
        "before_typing",      "after_the_click_into_the_name", "amid_the_name", "after_the_name",
        "after_the_password", "after_the_box_click",           "after_enter"};
    static const char* const boxes[] = {"untouched", "ticked", "unticked"};
    static const char* const tokens[] = {"", "_token_absent", "_token_stale"};
    return std::string(moments[int(c.row.moment)]) + "_box_" + boxes[int(c.row.box)] + "_" +
           c.typist.name.toStdString() + (c.typist.types_the_name ? "" : "_keeping_the_name") +
           tokens[int(c.token)] + (c.opening == Opening::change_user ? "_after_change_user" : "");
}

class StoreReadMomentTest : public SlowStoreTest,
                            public ::testing::WithParamInterface<MomentCase> {
protected:
    // The login window of this case with clerk remembered: at start while the store opens
    // ahead, or once clerk has signed in by the token and changed user from the main window.
    QPointer<LoginWindow> open_login_window(const QString& clerk_token)
    {
        const MomentCase& c = GetParam();
        if (c.opening == Opening::start) {
            set_token(c.token, clerk_token);
            open_user_store_ahead(folder.path() + QStringLiteral("password.edb"),
                                  QStringLiteral("gubfiro358649"));
            let_store_open_if_stuck();
            return start();
        }
        set_token(TokenState::works, clerk_token);
        QPointer<LoginWindow> first = start();
        QTest::keyClick(first->ui->登陆按钮, Qt::Key_Enter);
        flush_deletes();
        MainWindow* main = main_window();
        EXPECT_NE(main, nullptr) << "clerk did not sign in by the token";
        if (!main)
            return nullptr;
        // The sign-in gave the mark a new token.
        set_token(c.token, platform::read_registry_text(remember_token_name(folder.path())));
        main->ui->action_change_user->trigger();
        flush_deletes();
        return find_login_window();
    }

    // The store is read now, while the user waits; the window has it when this returns.
    void read_store_if(StoreRead now)
    {
        if (GetParam().row.moment != now)
            return;
        let_store_open();
        ASSERT_TRUE(QTest::qWaitFor(store_taken, 60000));
        QCoreApplication::processEvents();
    }

    // The window has filled in clerk, ticked; the password stands in only while this machine's
    // token works for the mark, else the box is left for the user to type into.
    void expect_clerk_filled_in(LoginWindow* login, const QWidget* focus)
    {
        EXPECT_EQ(login->ui->用户名编辑框->text(), clerk);
        EXPECT_TRUE(login->ui->记住密码选择框->isChecked());
        EXPECT_EQ(login->ui->密码编辑框->text(), GetParam().token == TokenState::works
                                                     ? remembered_password_placeholder()
                                                     : QString());
        EXPECT_EQ(login->focusWidget(), focus);
    }

    // Clicks the box until it shows the choice, at least once, as a user does.
    static void make_box_show(LoginWindow* login, BoxChoice choice)
    {
        if (choice == BoxChoice::untouched)
            return;
        QCheckBox* box = login->ui->记住密码选择框;
        QTest::mouseClick(box, Qt::LeftButton);
        if (box->isChecked() != (choice == BoxChoice::ticked))
            QTest::mouseClick(box, Qt::LeftButton);
    }
};

TEST_P(StoreReadMomentTest, TypedBoxesStayAndOnlyASeenTickRemembers)
{
    const MomentCase& c = GetParam();
    const QStringList tokens = folder.write_users({{boss, QStringLiteral("pw1"), 1},
                                                   {clerk, QStringLiteral("pw2"), 2, true},
                                                   {clerk2, QStringLiteral("pw3"), 3}});
    QPointer<LoginWindow> login = open_login_window(tokens.value(1));
    ASSERT_FALSE(login.isNull());
    QLineEdit* name_box = login->ui->用户名编辑框;
    QLineEdit* password_box = login->ui->密码编辑框;

    read_store_if(StoreRead::before_typing);
    if (c.row.moment == StoreRead::before_typing)
        expect_clerk_filled_in(login, c.token == TokenState::works
                                          ? static_cast<QWidget*>(login->ui->登陆按钮)
                                          : password_box);
    // A user who finds the boxes filled in types over them; into empty ones they just type.
    const bool found_filled = c.row.moment == StoreRead::before_typing ||
                              c.row.moment == StoreRead::after_the_click_into_the_name;
    if (c.typist.types_the_name) {
        QTest::mouseClick(name_box, Qt::LeftButton);
        read_store_if(StoreRead::after_the_click_into_the_name);
        if (c.row.moment == StoreRead::after_the_click_into_the_name)
            expect_clerk_filled_in(login, name_box);
        if (found_filled)
            name_box->selectAll();
        QTest::keyClicks(name_box, c.typist.name.chopped(1));
        read_store_if(StoreRead::amid_the_name);
        QTest::keyClicks(name_box, c.typist.name.right(1));
    }
    read_store_if(StoreRead::after_the_name);
    if (found_filled)
        password_box->selectAll();
    QTest::keyClicks(password_box, c.typist.password);
    read_store_if(StoreRead::after_the_password);
    make_box_show(login, c.row.box);
    read_store_if(StoreRead::after_the_box_click);
    EXPECT_EQ(name_box->text(), c.typist.name);
    EXPECT_EQ(password_box->text(), c.typist.password);
    QTest::keyClick(password_box, Qt::Key_Return);
    let_store_open_and_wait();

    EXPECT_TRUE(folder.script.shown_messages.empty());
    EXPECT_EQ(current_user_name, c.typist.name);
    EXPECT_TRUE(login.isNull());
    const QStringList remembered =
        c.remembered.isEmpty() ? QStringList() : QStringList{c.remembered};
    EXPECT_EQ(remembered_names(), remembered);
    EXPECT_EQ(remembered_on_this_machine(), remembered);

    // The next start fills in whoever is remembered, the password standing in by the new token.
    delete main_window();
    flush_deletes();
    LoginWindow* next = start();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->ui->用户名编辑框->text(), c.remembered);
    EXPECT_EQ(next->ui->记住密码选择框->isChecked(), !c.remembered.isEmpty());
    EXPECT_EQ(next->ui->密码编辑框->text(),
              c.remembered.isEmpty() ? QString() : remembered_password_placeholder());
}

INSTANTIATE_TEST_SUITE_P(Cases, StoreReadMomentTest, ::testing::ValuesIn(moment_cases()),
                         [](const auto& info) { return moment_case_name(info.param); });

INSTANTIATE_TEST_SUITE_P(Cases, OpenedAheadTest,
                         ::testing::Values(AheadCase::same_store, AheadCase::wrong_password,
                                           AheadCase::other_store, AheadCase::store_written_later),
                         [](const auto& info) {
                             switch (info.param) {
                                 case AheadCase::same_store:
                                     return "same_store";
                                 case AheadCase::wrong_password:
                                     return "wrong_password";
                                 case AheadCase::other_store:
                                     return "other_store";
                                 case AheadCase::store_written_later:
                                     return "store_written_later";
                             }
                             return "unknown";
                         });

// A remembered user who unticks the box signs in with the filled-in fields and stays
// unremembered; unticking and ticking again remembers the user anew.
class RememberedUntickTest : public LoginWindowTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RememberedUntickTest, FilledInFieldsStillSignIn)
{
    const bool tick_again = GetParam();
    const QStringList tokens =
        folder.write_users({{QStringLiteral("boss"), QStringLiteral("pw1"), 1},
                            {QStringLiteral("clerk"), QStringLiteral("pw2"), 2, true}});
    const QString token_name = remember_token_name(folder.path());
    platform::write_registry_text(token_name, tokens.value(1));
    // Another program folder of the same account keeps its own remembered user.
    const QString other_folder = QStringLiteral("/srv/other-shop/");
    ASSERT_NE(remember_token_name(other_folder), token_name);
    platform::write_registry_text(remember_token_name(other_folder), QStringLiteral("kept"));

    QPointer<LoginWindow> login = start();
    ASSERT_TRUE(login->ui->记住密码选择框->isChecked());
    QTest::mouseClick(login->ui->记住密码选择框, Qt::LeftButton);  // off
    EXPECT_TRUE(remembered_names().isEmpty());
    if (tick_again) {
        QTest::mouseClick(login->ui->记住密码选择框, Qt::LeftButton);  // on
        EXPECT_EQ(remembered_names(), QStringList{QStringLiteral("clerk")});
        EXPECT_NE(platform::read_registry_text(token_name), tokens.value(1));
    }
    QTest::mouseClick(login->ui->登陆按钮, Qt::LeftButton);
    flush_deletes();

    EXPECT_TRUE(folder.script.shown_messages.empty());
    EXPECT_TRUE(login.isNull());
    EXPECT_EQ(current_user_name, QStringLiteral("clerk"));
    EXPECT_EQ(remembered_names(),
              tick_again ? QStringList{QStringLiteral("clerk")} : QStringList());
    EXPECT_EQ(platform::read_registry_text(remember_token_name(other_folder)),
              QStringLiteral("kept"));
}

INSTANTIATE_TEST_SUITE_P(Box, RememberedUntickTest, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "UntickedThenTicked" : "Unticked");
});

// Once the store is ready the tick of the remembered user's fill stands on screen: another name
// typed over it is signed in and remembered, as the ticked box says.
TEST_F(LoginWindowTest, TickStaysWhenAnotherNameIsTypedOverTheRememberedUser)
{
    write_boss_and_clerk(true);
    QPointer<LoginWindow> login = start();
    ASSERT_EQ(login->ui->用户名编辑框->text(), QStringLiteral("clerk"));
    type_credentials(login, QStringLiteral("boss"), QStringLiteral("pw1"));
    EXPECT_TRUE(login->ui->记住密码选择框->isChecked());

    QTest::keyClick(login->ui->密码编辑框, Qt::Key_Return);
    flush_deletes();
    EXPECT_TRUE(login.isNull());
    EXPECT_EQ(current_user_name, QStringLiteral("boss"));
    EXPECT_EQ(remembered_names(), QStringList{QStringLiteral("boss")});
    EXPECT_EQ(remembered_on_this_machine(), QStringList{QStringLiteral("boss")});
}

TEST_F(LoginWindowTest, PlaceholderBelongsToTheRememberedNameOnly)
{
    write_boss_and_clerk(true);
    LoginWindow* login = start();
    // Another name in front of the untouched placeholder is no proof of that user.
    login->ui->用户名编辑框->setText(QStringLiteral("boss"));
    QTest::mouseClick(login->ui->登陆按钮, Qt::LeftButton);
    ASSERT_EQ(folder.script.shown_messages.size(), 1u);
    EXPECT_EQ(folder.script.shown_messages[0].text, wrong_login);
    EXPECT_EQ(current_user_rights, -1);
}

// Without this machine's token for the mark the window asks for the password: it puts no
// placeholder in the box, and a placeholder in the box signs nobody in.
TEST_F(LoginWindowTest, PlaceholderWithoutMatchingTokenIsRefused)
{
    folder.write_users({{QStringLiteral("clerk"), QStringLiteral("pw2"), 2, true}});
    platform::write_registry_text(remember_token_name(folder.path()), QStringLiteral("forged"));
    LoginWindow* login = start();
    EXPECT_EQ(login->ui->用户名编辑框->text(), QStringLiteral("clerk"));
    EXPECT_TRUE(login->ui->记住密码选择框->isChecked());
    EXPECT_TRUE(login->ui->密码编辑框->text().isEmpty());
    EXPECT_EQ(login->focusWidget(), login->ui->密码编辑框);

    // The placeholder put into the box untyped, as the window puts it, is no token.
    login->ui->密码编辑框->setText(remembered_password_placeholder());
    ASSERT_FALSE(login->ui->密码编辑框->isModified());
    QTest::mouseClick(login->ui->登陆按钮, Qt::LeftButton);
    ASSERT_EQ(folder.script.shown_messages.size(), 1u);
    EXPECT_EQ(folder.script.shown_messages[0].text, wrong_login);

    // Typing the placeholder's characters by hand is a typed password, not the token.
    login->ui->密码编辑框->clear();
    for (QChar c : remembered_password_placeholder())
        QTest::sendKeyEvent(QTest::Click, login->ui->密码编辑框, Qt::Key_unknown, QString(c),
                            Qt::NoModifier);
    ASSERT_EQ(login->ui->密码编辑框->text(), remembered_password_placeholder());
    QTest::mouseClick(login->ui->登陆按钮, Qt::LeftButton);
    EXPECT_EQ(folder.script.shown_messages.size(), 2u);
    EXPECT_EQ(current_user_rights, -1);
}

TEST_F(LoginWindowTest, EnterOnEachControlLogsIn)
{
    folder.write_users({{QStringLiteral("boss"), QStringLiteral("pw"), 1}});
    for (int i = 0; i < 4; ++i) {
        LoginWindow* login = start();
        QWidget* control = QList<QWidget*>{login->ui->用户名编辑框, login->ui->密码编辑框,
                                           login->ui->记住密码选择框, login->ui->登陆按钮}[i];
        type_credentials(login, QStringLiteral("boss"), QStringLiteral("bad"));
        QTest::keyClick(control, Qt::Key_Return);
        EXPECT_EQ(folder.script.shown_messages.size(), std::size_t(i + 1)) << i;
        QTest::keyClick(control, Qt::Key_A);  // other keys are not handled
        EXPECT_EQ(folder.script.shown_messages.size(), std::size_t(i + 1)) << i;
        delete login;
    }
}

// A store that cannot be opened is told as such, not as a wrong name or password.
class UnusableStoreTest : public LoginWindowTest,
                          public ::testing::WithParamInterface<const char*> {};

TEST_P(UnusableStoreTest, EveryLoginFailsNamingTheStore)
{
    const QString store = folder.path() + QStringLiteral("password.edb");
    const QString store_password = QStringLiteral("gubfiro358649");
    const std::string kind = GetParam();
    if (kind != "missing")
        folder.write_users({{QStringLiteral("admin"), QStringLiteral("admin"), 1}});
    if (kind == "damaged") {
        QFile file(store);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(4096));
        ASSERT_EQ(file.write(QByteArray(4096, '\0')), 4096);
    } else if (kind == "wrong_key") {
        folder.write_setting(QStringLiteral("UserStorePassword"), QStringLiteral("other"));
    }
    LoginWindow* login = start();
    EXPECT_FALSE(login->ui->记住密码选择框->isChecked());
    type_credentials(login, QStringLiteral("admin"), QStringLiteral("admin"));
    QTest::mouseClick(login->ui->登陆按钮, Qt::LeftButton);
    ASSERT_EQ(folder.script.shown_messages.size(), 1u);
    EXPECT_TRUE(folder.script.shown_messages[0].text.contains(QStringLiteral("password.edb")));
    EXPECT_EQ(folder.script.shown_messages[0].title, QStringLiteral("错误..."));
    EXPECT_EQ(folder.script.shown_messages[0].flags, platform::MB_ICONERROR);
    EXPECT_EQ(current_user_rights, -1);
    EXPECT_TRUE(login->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Stores, UnusableStoreTest,
                         ::testing::Values("missing", "damaged", "wrong_key"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(LoginWindowTest, CancelClosesTheWindowAndWithItTheProgram)
{
    folder.write_users({{QStringLiteral("boss"), QStringLiteral("pw"), 1}});
    QPointer<LoginWindow> login = start();
    // The message loop runs as in the program; a guard ends it should the cancel not.
    bool ended_by_guard = false;
    QTimer::singleShot(0, login,
                       [&] { QTest::mouseClick(login->ui->登陆取消按钮, Qt::LeftButton); });
    // Owned by the test, so that it cannot fire into a later test once this one is over.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        ended_by_guard = true;
        QCoreApplication::quit();
    });
    guard.start(20000);
    QApplication::exec();
    flush_deletes();
    EXPECT_FALSE(ended_by_guard) << "no window is left, so the message loop ends";
    EXPECT_TRUE(login.isNull());
    EXPECT_EQ(main_window(), nullptr);
}

TEST_F(LoginWindowTest, BannerShowsCachedPictureAndClickOpensLink)
{
    folder.write_users({{QStringLiteral("boss"), QStringLiteral("pw"), 1}});
    cache_banner_picture();

    LoginWindow* login = start();
    wait_for_banner(login);
    EXPECT_FALSE(login->ui->登陆图片框->pixmap().isNull());
    QTest::mouseClick(login->ui->登陆图片框, Qt::LeftButton);
    EXPECT_TRUE(folder.script.opened_urls.isEmpty()) << "no link known yet";
    delete login;

    folder.write_setting(QStringLiteral("URL"), QStringLiteral("http://example.invalid/shop"));
    login = start();
    QTest::mouseClick(login->ui->登陆图片框, Qt::LeftButton);
    EXPECT_EQ(folder.script.opened_urls,
              QStringList{QStringLiteral("http://example.invalid/shop")});
}

TEST_F(LoginWindowTest, WindowComesUpWhileTheUpdateHostHoldsItsAnswer)
{
    folder.write_users({{QStringLiteral("boss"), QStringLiteral("pw"), 1}});
    cache_banner_picture();
    HeldUpdateHost host(folder);

    // The window is up, with the cached picture, while the announcement is still held: a
    // window that waited for it would only come up after the host gave up with 503.
    LoginWindow* login = start();
    ASSERT_NE(login, nullptr);
    ASSERT_TRUE(wait_until([&] { return host.announcement.reached(); }));
    EXPECT_FALSE(banner_of(login)->finished());
    EXPECT_TRUE(wait_until([&] { return shown_width(login) == 361; }));

    host.announcement.release();
    wait_for_banner(login);
    EXPECT_FALSE(host.announcement.timed_out());
    EXPECT_EQ(shown_width(login), 40);
    EXPECT_EQ(read_setting(QStringLiteral("downjpg")), QStringLiteral("spring"));
    EXPECT_EQ(banner_link_url, QStringLiteral("http://maker.example/"));
}

TEST_F(LoginWindowTest, ClosingTheWindowBeforeTheBannerArrivesDropsIt)
{
    folder.write_users({{QStringLiteral("boss"), QStringLiteral("pw"), 1}});
    folder.write_setting(QStringLiteral("downjpg"), QStringLiteral("banner1"));
    HeldUpdateHost host(folder);
    LoginWindow* login = start();
    ASSERT_TRUE(wait_until([&] { return host.announcement.reached(); }));
    QTest::mouseClick(login->ui->登陆取消按钮, Qt::LeftButton);
    flush_deletes();
    EXPECT_EQ(find_login_window(), nullptr);
    // Closing did not wait for the held answer.
    EXPECT_FALSE(host.announcement.timed_out());

    host.announcement.release();
    EXPECT_TRUE(wait_until([] { return platform::unfinished_background_jobs() == 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(read_setting(QStringLiteral("downjpg")), QStringLiteral("banner1"));
    EXPECT_FALSE(QFile::exists(folder.path() + QStringLiteral("img/spring.jpg")));
}

TEST(StartupTest, ProgramFolderGetsExactlyOneTrailingSeparator)
{
    EXPECT_EQ(with_trailing_separator(QStringLiteral("/")), QStringLiteral("/"));
    EXPECT_EQ(with_trailing_separator(QStringLiteral("/opt/shop")), QStringLiteral("/opt/shop/"));
    EXPECT_EQ(with_trailing_separator(QStringLiteral("/opt/shop/")), QStringLiteral("/opt/shop/"));
}

TEST(StartupTest, SkinDataGoesIntoTheCurrentDirectory)
{
    QTemporaryDir current;
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(current.path()));
    write_skin_files();
    QDir::setCurrent(previous);
    QFile skin(current.filePath(QStringLiteral("skinh.she")));
    ASSERT_TRUE(skin.open(QIODevice::ReadOnly));
    EXPECT_TRUE(skin.readAll().startsWith(".SHE"));
}

}  // namespace
