#include "core/login_window.h"

#include "core/globals.h"
#include "core/look_and_banner.h"
#include "core/main_window.h"
#include "core/settings.h"
#include "platform/enter_key.h"
#include "platform/input_kind.h"
#include "platform/message_box.h"
#include "platform/registry.h"
#include "ui_login_window.h"

#include <QCloseEvent>
#include <QCryptographicHash>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <optional>
#include <utility>

namespace fixtally {

namespace {

QString remember_token_value()
{
    return remember_token_name(program_folder);
}

}  // namespace

QString remember_token_name(const QString& folder)
{
    const QByteArray folder_digest =
        QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("RememberToken_") + QString::fromLatin1(folder_digest.left(32));
}

QString remembered_password_placeholder()
{
    return QStringLiteral("\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022");
}

struct LoginWindow::PendingPress {
    // The boxes as they stood when pressed; none while nothing was typed, for then they are
    // read once the store has filled in the remembered user.
    std::optional<Press> as_pressed;

    explicit PendingPress(std::optional<Press> boxes) : as_pressed(std::move(boxes))
    {
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    }
    ~PendingPress() { QGuiApplication::restoreOverrideCursor(); }
    PendingPress(const PendingPress&) = delete;
    PendingPress& operator=(const PendingPress&) = delete;
};

LoginWindow::LoginWindow(QWidget* parent) : QWidget(parent), ui(new Ui::LoginWindow)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(size());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    platform::apply_input_kinds(this);

    connect(ui->登陆按钮, &QPushButton::clicked, this, &LoginWindow::login_button_clicked);
    connect(ui->登陆取消按钮, &QPushButton::clicked, this, &LoginWindow::cancel_button_clicked);
    connect(ui->记住密码选择框, &QCheckBox::clicked, this, &LoginWindow::remember_box_clicked);
    connect(ui->用户名编辑框, &QLineEdit::textEdited, this, [this] {
        drop_pending_press();
        tick_for_typed_name();
    });
    connect(ui->密码编辑框, &QLineEdit::textEdited, this, &LoginWindow::drop_pending_press);
    for (QWidget* control : {static_cast<QWidget*>(ui->用户名编辑框),
                             static_cast<QWidget*>(ui->密码编辑框),
                             static_cast<QWidget*>(ui->记住密码选择框),
                             static_cast<QWidget*>(ui->登陆按钮)})
        control->installEventFilter(this);
    ui->登陆图片框->installEventFilter(this);

    run_creation();
}

LoginWindow::~LoginWindow() = default;

void LoginWindow::run_creation()
{
    apply_style_and_banner(ui->登陆图片框);
    working_year = read_setting(QStringLiteral("year"));
    current_ledger_file = read_setting(QStringLiteral("FileName"));
    shop_name = read_setting(QStringLiteral("MyName"));
    shop_phone = read_setting(QStringLiteral("TEL"));
    ui->登陆按钮->setFocus();
    // The store opened ahead at start-up may still be deriving its key: the window shows
    // without waiting for it.
    when_user_store_ahead_ready(this, [this] { store_ready(); });
}

void LoginWindow::store_ready()
{
    // A click on the box before now is the user's choice, made on the boxes as they stand.
    const bool click_waited = !store_taken_ && box_clicked_;
    take_store();
    if (click_waited)
        apply_remember_box(ui->记住密码选择框->isChecked());
    if (leaving_) {
        deleteLater();
        return;
    }
    if (!pending_)
        return;
    const std::optional<Press> as_pressed = std::move(pending_->as_pressed);
    pending_.reset();  // the cursor is back before any message or window shows
    // A press on the untouched form was for the remembered user; without a working token the
    // form now asks for their password instead of refusing one they never typed.
    if (!as_pressed && remembered_ && !remembered_->token_matches)
        return;
    sign_in(as_pressed ? *as_pressed : read_boxes());
}

void LoginWindow::take_store()
{
    if (std::exchange(store_taken_, true))
        return;
    // The store's own failure to open is told at sign-in; a closed store holds no records.
    store_.open(program_folder + QStringLiteral("password.edb"), user_store_password());
    store_.first();
    if (store_.search([](const UserStore& s) { return s.remember(); })) {
        // Checked now, while the mark stands: unticking the box clears the mark and its token,
        // and the filled-in fields must still sign this user in.
        remembered_ = Remembered{
            store_.name(),
            store_.token_matches(platform::read_registry_text(remember_token_value()))};
    }
    if (texts_typed())
        tick_for_typed_name();
    else
        fill_remembered_user();
}

bool LoginWindow::texts_typed() const
{
    // A line edit's modified mark is set by the user's typing alone; the window's own fills
    // leave it clear.
    return ui->用户名编辑框->isModified() || ui->密码编辑框->isModified();
}

void LoginWindow::fill_remembered_user()
{
    form_filled_ = true;
    if (!box_clicked_)
        ui->记住密码选择框->setChecked(remembered_.has_value());
    if (!remembered_)
        return;
    ui->用户名编辑框->setText(remembered_->name);
    if (remembered_->token_matches) {
        ui->密码编辑框->setText(remembered_password_placeholder());
        return;
    }
    // Nothing on this machine stands for the password: the user types it. The cursor goes
    // there unless the user has put it elsewhere meanwhile.
    if (focusWidget() == ui->登陆按钮)
        ui->密码编辑框->setFocus();
}

void LoginWindow::tick_for_typed_name()
{
    if (!store_taken_ || form_filled_ || box_clicked_)
        return;
    // A tick behind another name would remember that user at sign-in without having been
    // asked; a name that only begins like the remembered one is another name.
    ui->记住密码选择框->setChecked(remembered_ && ui->用户名编辑框->text() == remembered_->name);
}

bool LoginWindow::placeholder_shown() const
{
    return form_filled_ && remembered_ && remembered_->token_matches &&
           !ui->密码编辑框->isModified();
}

bool LoginWindow::password_matches_current_record(const QString& password)
{
    if (placeholder_shown() && password == remembered_password_placeholder())
        return store_.name() == remembered_->name;
    return store_.password_matches(password);
}

void LoginWindow::clear_remember_marks()
{
    store_.first();
    const int count = store_.record_count();
    for (int i = 0; i < count; ++i)
        if (store_.search([](const UserStore& s) { return s.remember(); }))
            store_.set_remember(false);
}

void LoginWindow::mark_user(const QString& typed)
{
    store_.first();
    if (store_.search([&typed](const UserStore& s) { return s.name() == typed; }))
        platform::write_registry_text(remember_token_value(), store_.set_remember(true));
}

LoginWindow::Press LoginWindow::read_boxes() const
{
    return {ui->用户名编辑框->text(), ui->密码编辑框->text(), ui->记住密码选择框->isChecked(),
            store_taken_ || box_clicked_};
}

bool LoginWindow::store_still_opening() const
{
    return !store_taken_ && user_store_opening_ahead();
}

void LoginWindow::drop_pending_press()
{
    pending_.reset();
}

void LoginWindow::login_button_clicked()
{
    if (!store_still_opening()) {
        sign_in(read_boxes());
        return;
    }
    // The store is still being opened ahead: the press waits for it without freezing the
    // window. A second press while one waits is the same press.
    if (pending_)
        return;
    // Before any typing the press is for the remembered user the store is about to fill in;
    // after it, the press acts on the boxes as they stand now, since a store that gets ready
    // later ticks the box too late for the user to have seen it.
    pending_ = std::make_unique<PendingPress>(texts_typed() ? std::optional(read_boxes())
                                                            : std::nullopt);
}

void LoginWindow::sign_in(const Press& press)
{
    const QString& typed = press.name;
    const QString& password = press.password;
    take_store();
    if (!store_.is_open()) {
        platform::message_box(this,
                              QStringLiteral("无法打开用户文件 password.edb（文件缺失、已损坏或"
                                             "密码不符），无法登陆。"),
                              QStringLiteral("错误..."), platform::MB_ICONERROR);
        return;
    }
    store_.first();
    const bool found =
        store_.search([&typed](const UserStore& s) { return s.name() == typed; });
    // An unknown name costs one password check too, so the time of a refusal does not tell
    // which names exist.
    if (!found)
        spend_password_check(password);
    if (!found || !password_matches_current_record(password)) {
        platform::message_box(this, QStringLiteral("用户名或密码错误"), QStringLiteral("错误..."),
                              platform::MB_ICONERROR);
        return;
    }
    current_user_rights = store_.rights();
    current_user_name = store_.name();
    // A box the store had no chance to tick yet is no choice to forget: the remembered user
    // stays remembered. Another user is remembered only by a tick of their own.
    const bool remember = press.remember || (!press.remember_chosen && store_.remember());

    clear_remember_marks();
    if (remember)
        mark_user(typed);

    // A group outside 1..4 signs in nobody, like 0 or below.
    if (current_user_rights < 1 || current_user_rights > 4)
        return;
    if (!open_main_window())
        return;
    close();
}

void LoginWindow::remember_box_clicked(bool ticked)
{
    box_clicked_ = true;
    drop_pending_press();
    // The store is still being opened ahead: the click takes effect once it is read, with the
    // boxes as they stand then, instead of freezing the window until it is.
    if (!store_still_opening())
        apply_remember_box(ticked);
}

void LoginWindow::apply_remember_box(bool ticked)
{
    take_store();
    if (!ticked) {
        clear_remember_marks();
        return;
    }
    // Decide before the marks are cleared: clearing also drops the stored token.
    const QString typed = ui->用户名编辑框->text();
    store_.first();
    const bool belongs =
        store_.search([&typed](const UserStore& s) { return s.name() == typed; })
        && password_matches_current_record(ui->密码编辑框->text());
    clear_remember_marks();
    if (belongs)
        mark_user(typed);
}

void LoginWindow::cancel_button_clicked()
{
    close();
}

void LoginWindow::closeEvent(QCloseEvent* event)
{
    // The window goes only later (deleted on close): a store read meanwhile signs nobody in.
    drop_pending_press();
    // A click on the box that still waits for the store is the user's choice and must not go
    // with the window: the window leaves the screen now and goes once the store is read.
    if (box_clicked_ && store_still_opening()) {
        leaving_ = true;
        event->ignore();
        hide();
        return;
    }
    QWidget::closeEvent(event);
}

bool LoginWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->登陆图片框) {
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            banner_clicked();
        return false;
    }
    if (platform::is_enter_key(event)) {
        login_button_clicked();
        return true;
    }
    return false;
}

}  // namespace fixtally
