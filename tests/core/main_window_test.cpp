#include "core/main_window.h"
#include "core/globals.h"
#include "core/login_window.h"
#include "core/startup.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "support/main_window_fixture.h"
#include "ui_login_window.h"
#include "ui_main_window.h"

#include <sys/wait.h>
#include <unistd.h>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWindow>
#include <csignal>

namespace fixtally {
namespace {

const QString instance_value = QStringLiteral("Fixtally");

// A process id that belongs to no running process: what an ended run leaves behind.
qint64 stale_handle()
{
    QFile limit(QStringLiteral("/proc/sys/kernel/pid_max"));
    qint64 handle =
        limit.open(QIODevice::ReadOnly) ? limit.readAll().trimmed().toLongLong() : 32768;
    while (--handle > 1 && platform::window_handle_alive(handle)) {
    }
    return handle;
}

QStringList shown_texts(const platform::TestScript& script)
{
    QStringList texts;
    for (const platform::ShownMessage& message : script.shown_messages) texts << message.text;
    return texts;
}

QStringList entry_texts(const QList<QAction*>& actions)
{
    QStringList texts;
    for (const QAction* action : actions)
        texts << (action->isSeparator() ? QStringLiteral("—") : action->text());
    return texts;
}

class MainWindowTest : public test::MainWindowFixture {};

// ---- Title ----

struct TitleCase {
    QString shop_name;
    std::optional<QString> version;
    QString title;
};

class MainWindowTitleTest : public test::MainWindowFixture,
                            public ::testing::WithParamInterface<TitleCase> {};

TEST_P(MainWindowTitleTest, NamesTheShopAndVersion)
{
    MainWindow* window = open({.shop_name = GetParam().shop_name, .version = GetParam().version});
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), GetParam().title);
}

INSTANTIATE_TEST_SUITE_P(ShopAndVersion, MainWindowTitleTest,
                         ::testing::Values(TitleCase{"", "2.0", "Brassfold―Fixtally 2.0"},
                                           TitleCase{"好修店", "2.0", "【好修店】―Fixtally 2.0"},
                                           TitleCase{"", std::nullopt, "Brassfold―Fixtally "},
                                           TitleCase{"好修店", std::nullopt,
                                                     "【好修店】―Fixtally "}));

// ---- Status bar and start module by group ----

struct GroupCase {
    int rights;
    QString group_text;
    int start_module;  // -1: none is selected
    QString module_text;
};

class MainWindowGroupTest : public test::MainWindowFixture,
                            public ::testing::WithParamInterface<GroupCase> {};

TEST_P(MainWindowGroupTest, FillsStatusBarAndSelectsStartModule)
{
    const GroupCase& expected = GetParam();
    MainWindow* window = open({.rights = expected.rights, .user_name = QStringLiteral("小王")});
    ASSERT_TRUE(window);

    EXPECT_EQ(window->status_part(0), expected.module_text);
    EXPECT_EQ(window->status_part(1), QStringLiteral("当前操作员：小王"));
    EXPECT_EQ(window->status_part(2), expected.group_text);
    EXPECT_EQ(window->status_part(3), QStringLiteral("今天是：2012年3月15日"));
    EXPECT_EQ(window->status_part(4), QStringLiteral(" 星期四"));

    if (expected.start_module < 0) {
        // No module switch ran: no period was filled in and no toolbar button is pressed.
        EXPECT_EQ(window->ui->销售记录组合框->count(), 0);
        for (int place = 1; place <= 17; place += 2)
            EXPECT_FALSE(window->toolbar_button(place)->isChecked()) << place;
    } else {
        EXPECT_EQ(window->ui->高级选择夹1->currentIndex(), expected.start_module);
        EXPECT_TRUE(window->toolbar_button(2 * expected.start_module + 1)->isChecked());
        EXPECT_EQ(window->ui->销售记录组合框->currentText(), QStringLiteral("2012年3月"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Groups, MainWindowGroupTest,
    ::testing::Values(GroupCase{1, "当前用户组：管理员", 0, "当前操作项目：日常开支"},
                      GroupCase{2, "当前用户组：维修员", 1, "当前操作项目：维修记录"},
                      GroupCase{3, "当前用户组：入库员", 3, "当前操作项目：配件入库"},
                      GroupCase{4, "当前用户组：售后|开支", 0, "当前操作项目：日常开支"},
                      GroupCase{0, "", -1, ""}, GroupCase{7, "", -1, ""}));

struct DayCase {
    QDate day;
    QString date_text;
    QString weekday;
};

class MainWindowDayTest : public test::MainWindowFixture,
                          public ::testing::WithParamInterface<DayCase> {};

TEST_P(MainWindowDayTest, ShowsTodayAndItsWeekday)
{
    MainWindow* window = open({.now = QDateTime(GetParam().day, QTime(23, 59))});
    ASSERT_TRUE(window);
    EXPECT_EQ(window->status_part(3), GetParam().date_text);
    EXPECT_EQ(window->status_part(4), GetParam().weekday);
}

INSTANTIATE_TEST_SUITE_P(
    Days, MainWindowDayTest,
    ::testing::Values(DayCase{QDate(2012, 3, 18), "今天是：2012年3月18日", " 星期日"},
                      DayCase{QDate(2012, 3, 19), "今天是：2012年3月19日", " 星期一"},
                      DayCase{QDate(2013, 11, 5), "今天是：2013年11月5日", " 星期二"},
                      DayCase{QDate(2012, 3, 24), "今天是：2012年3月24日", " 星期六"}));

// ---- Single instance ----

// A second process of this very program, alive until the object goes.
class RunningCopy {
public:
    RunningCopy() : pid_(::fork())
    {
        if (pid_ == 0) {
            for (;;) ::pause();
        }
    }
    ~RunningCopy()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    qint64 handle() const { return pid_; }

private:
    pid_t pid_;
};

TEST_F(MainWindowTest, LiveStoredHandleEndsTheNewStartWithTheNotice)
{
    prepare();
    const RunningCopy first_instance;
    const qint64 running = first_instance.handle();
    ASSERT_GT(running, 0);
    ASSERT_TRUE(platform::window_handle_alive(running));
    ASSERT_TRUE(platform::write_registry_number(instance_value, running));

    EXPECT_EQ(open_window(), nullptr);
    EXPECT_EQ(main_window(), nullptr);
    ASSERT_EQ(script.shown_messages.size(), 1u);
    EXPECT_EQ(script.shown_messages[0].text,
              QStringLiteral("Brassfold提示您：【Fixtally】已运行！"));
    EXPECT_EQ(script.shown_messages[0].title, QStringLiteral("信息："));
    EXPECT_EQ(script.shown_messages[0].flags, 0);
    EXPECT_EQ(script.ended_with, 0);
    // Nothing else ran: no month row was added.
    EXPECT_TRUE(column_texts(QStringLiteral("盈利情况表"), QStringLiteral("统计年月")).isEmpty());
    EXPECT_EQ(platform::read_registry_number(instance_value), running);
}

TEST_F(MainWindowTest, StaleStoredHandleStartsNormallyAndStoresItsOwn)
{
    prepare();
    const qint64 ended_run = stale_handle();
    ASSERT_FALSE(platform::window_handle_alive(ended_run));
    ASSERT_TRUE(platform::write_registry_number(instance_value, ended_run));

    MainWindow* window = open_window();
    ASSERT_TRUE(window);
    EXPECT_EQ(main_window(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(script.shown_messages.empty()) << shown_texts(script).join(u'|').toStdString();
    EXPECT_FALSE(script.ended_with.has_value());
    EXPECT_EQ(platform::read_registry_number(instance_value), platform::current_window_handle());
}

// After a reboot, or once the id went to another program, the stored id names a live process
// that is no window of ours: the start goes on.
TEST_F(MainWindowTest, StoredHandleOfAnotherLiveProgramStartsNormally)
{
    prepare();
    const qint64 unrelated = qint64(::getppid());  // the test runner, not this program
    ASSERT_EQ(::kill(pid_t(unrelated), 0), 0);
    ASSERT_FALSE(platform::window_handle_alive(unrelated));
    ASSERT_TRUE(platform::write_registry_number(instance_value, unrelated));

    ASSERT_TRUE(open_window());
    EXPECT_TRUE(script.shown_messages.empty()) << shown_texts(script).join(u'|').toStdString();
    EXPECT_FALSE(script.ended_with.has_value());
    EXPECT_EQ(platform::read_registry_number(instance_value), platform::current_window_handle());
}

TEST_F(MainWindowTest, SecondWindowWhileTheFirstIsOpenIsRefused)
{
    MainWindow* first = open();
    ASSERT_TRUE(first);
    EXPECT_EQ(open_main_window(), nullptr);
    EXPECT_EQ(shown_texts(script),
              QStringList{QStringLiteral("Brassfold提示您：【Fixtally】已运行！")});
    // The first window is untouched and still the live one.
    EXPECT_EQ(main_window(), first);
    EXPECT_TRUE(first->isVisible());
}

// ---- Ledger connection ----

struct LedgerCase {
    const char* name;
    QString ledger_file;
};

class MainWindowLedgerFailureTest : public test::MainWindowFixture,
                                    public ::testing::WithParamInterface<LedgerCase> {};

TEST_P(MainWindowLedgerFailureTest, ReportsAndOpensWithEmptyLists)
{
    MainWindow* window = open({.ledger_file = GetParam().ledger_file, .make_ledger = false});
    ASSERT_TRUE(window);
    ASSERT_EQ(script.shown_messages.size(), 1u);
    EXPECT_EQ(script.shown_messages[0].text, QStringLiteral("连接数据库失败！"));
    EXPECT_EQ(script.shown_messages[0].title, QStringLiteral("信息："));
    EXPECT_EQ(script.shown_messages[0].flags, 0);

    EXPECT_FALSE(window->店铺记录集.attached());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->ui->日常开支列表->list_model()->row_count(), 0);
    // The rest of the creation ran on.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Brassfold―Fixtally 2.0"));
    EXPECT_EQ(window->status_part(0), QStringLiteral("当前操作项目：日常开支"));
    EXPECT_EQ(profit_month_key, QStringLiteral("2012年3月"));
}

INSTANTIATE_TEST_SUITE_P(Ledgers, MainWindowLedgerFailureTest,
                         ::testing::Values(LedgerCase{"missing_file", "gone.sjk"},
                                           LedgerCase{"no_file_name", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, CurrentMonthRowIsAddedOnceAndRecomputedAtEachStart)
{
    prepare();
    ASSERT_TRUE(insert_row(QStringLiteral("日常开支表"),
                           {{QStringLiteral("开支日期"), QStringLiteral("2012-03-05")},
                            {QStringLiteral("开支金额"), 12.5}}));
    ASSERT_TRUE(insert_row(QStringLiteral("日常开支表"),
                           {{QStringLiteral("开支日期"), QStringLiteral("2012-04-02")},
                            {QStringLiteral("开支金额"), 100.0}}));
    ASSERT_TRUE(open_window());
    EXPECT_EQ(profit_month_key, QStringLiteral("2012年3月"));
    EXPECT_EQ(column_texts(QStringLiteral("盈利情况表"), QStringLiteral("统计年月")),
              QStringList{QStringLiteral("2012年3月")});
    EXPECT_EQ(
        column_texts(QStringLiteral("盈利情况表"), QStringLiteral("开支金额")).value(0).toDouble(),
        12.5);

    // The first run ends; the next start in the same month finds its row.
    destroy_window();
    ASSERT_TRUE(platform::write_registry_number(instance_value, stale_handle()));
    ASSERT_TRUE(insert_row(QStringLiteral("日常开支表"),
                           {{QStringLiteral("开支日期"), QStringLiteral("2012-03-20")},
                            {QStringLiteral("开支金额"), 7.5}}));
    ASSERT_TRUE(open_window());
    EXPECT_EQ(column_texts(QStringLiteral("盈利情况表"), QStringLiteral("统计年月")),
              QStringList{QStringLiteral("2012年3月")});
    EXPECT_EQ(
        column_texts(QStringLiteral("盈利情况表"), QStringLiteral("开支金额")).value(0).toDouble(),
        20.0);
}

// ---- Layout ----

struct LayoutCase {
    const char* name;
    QSize window_size;  // empty: the maximised window
};

class MainWindowLayoutTest : public test::MainWindowFixture,
                             public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(MainWindowLayoutTest, PlacesTheUnitsForTheClientSize)
{
    MainWindow* window = open();
    ASSERT_TRUE(window);
    if (!GetParam().window_size.isEmpty()) {
        window->showNormal();
        window->set_border_style(1);
        window->resize(GetParam().window_size);
    }
    Ui::MainWindow& ui = *window->ui;
    const int w = window->centralWidget()->width();
    const int h = window->centralWidget()->height();
    ASSERT_GT(h, 200);

    // The toolbar is as high as a picture with its caption under it: the tab then begins at
    // 57, as in the template.
    const int bar = 56;
    EXPECT_EQ(ui.工具条1->geometry(), QRect(0, 0, w, bar));
    EXPECT_EQ(ui.标签2->geometry(), QRect(w - 125, 2, 80, 24));
    EXPECT_EQ(ui.销售记录组合框->geometry(), QRect(w - 125, 26, 120, 20));
    EXPECT_EQ(ui.状态条1->geometry(), QRect(0, h - 30, w, 30));
    EXPECT_EQ(ui.分组框1->geometry(), QRect(3, h - 30 - 76, w - 7, 76));
    const QRect tab(0, bar + 1, w - 1, (h - 106) - (bar + 1) - 5);
    EXPECT_EQ(ui.高级选择夹1->geometry(), tab);
    EXPECT_EQ(ui.销售记录标签->geometry(), QRect(1, bar + 3, w - 2, 26));
    const QRect content(1, 30, w - 2, tab.height() - 26 - 5);
    for (QWidget* unit : std::initializer_list<QWidget*>{
             ui.日常开支列表, ui.维修记录列表, ui.盈利情况列表, ui.配件入库列表, ui.配件领取列表,
             ui.配件库存列表, ui.通讯录列表, ui.员工信息列表, ui.图表柱状图控件,
             ui.图表分析饼形图控件, ui.图表分析曲线图})
        EXPECT_EQ(unit->geometry(), content) << unit->objectName().toStdString();
    // The pages span the tab control: a list begins 30 below the tab's top edge.
    EXPECT_EQ(ui.日常开支列表->mapTo(window->centralWidget(), QPoint(0, 0)), QPoint(1, bar + 31));

    // These keep their template places.
    EXPECT_EQ(ui.托盘按钮->geometry(), QRect(575, 5, 40, 48));
    EXPECT_EQ(ui.销售记录添加->geometry(), QRect(10, 25, 110, 32));
    EXPECT_EQ(ui.销售记录EXCEL->geometry(), QRect(470, 25, 110, 32));
}

INSTANTIATE_TEST_SUITE_P(Sizes, MainWindowLayoutTest,
                         ::testing::Values(LayoutCase{"maximised", QSize()},
                                           LayoutCase{"large", QSize(1000, 700)},
                                           LayoutCase{"small", QSize(100, 400)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, NarrowWindowPutsThePeriodComboLeftOfTheEdge)
{
    MainWindow* window = open();
    ASSERT_TRUE(window);
    window->showNormal();
    window->set_border_style(1);
    window->resize(100, 400);
    ASSERT_LT(window->centralWidget()->width(), 125);
    EXPECT_LT(window->ui->销售记录组合框->x(), 0);
    EXPECT_EQ(window->ui->标签2->x(), window->ui->销售记录组合框->x());
}

// ---- Border ----

// A window manager refuses to maximise a window whose smallest and largest sizes are equal, so
// the fixed frame never pins the size hints.
bool frame_fixed(const MainWindow& window)
{
    return window.minimumSize() == window.maximumSize();
}

// The fixed frame: a size the frame is dragged to is put back once the events have run.
QSize size_after_drag(MainWindow& window, const QSize& dragged_to)
{
    window.resize(dragged_to);
    QCoreApplication::processEvents();
    return window.size();
}

TEST_F(MainWindowTest, FrameIsResizableOnlyWhileMaximised)
{
    MainWindow* window = open();
    ASSERT_TRUE(window);
    // Each state change is followed by the events the window system sends with it.
    const auto change_state = [window](Qt::WindowStates state) {
        window->setWindowState(state);
        QCoreApplication::processEvents();
    };
    EXPECT_TRUE(window->isMaximized());
    EXPECT_EQ(window->border_style(), 1);
    EXPECT_FALSE(frame_fixed(*window));
    const QSize maximised = window->size();
    EXPECT_GT(maximised.width(), 751);

    change_state(Qt::WindowNoState);
    EXPECT_EQ(window->border_style(), 2);
    EXPECT_FALSE(frame_fixed(*window));
    EXPECT_EQ(window->size(), QSize(751, 550));
    EXPECT_EQ(size_after_drag(*window, QSize(900, 700)), QSize(751, 550));
    EXPECT_EQ(size_after_drag(*window, QSize(600, 400)), QSize(751, 550));

    change_state(Qt::WindowMaximized);
    EXPECT_EQ(window->border_style(), 1);
    EXPECT_FALSE(frame_fixed(*window));
    EXPECT_EQ(window->size(), maximised);

    // Minimised from maximised: fixed; back to maximised: resizable at full size again.
    change_state(Qt::WindowMinimized | Qt::WindowMaximized);
    EXPECT_EQ(window->border_style(), 2);
    change_state(Qt::WindowMaximized);
    EXPECT_EQ(window->border_style(), 1);
    EXPECT_FALSE(frame_fixed(*window));
    EXPECT_EQ(window->size(), maximised);
}

// ---- Tray ----

TEST_F(MainWindowTest, TrayButtonHidesTheWindowBehindTheTrayIcon)
{
    script.system_tray = true;
    MainWindow* window = open();
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->tray_icon()->isVisible());

    window->ui->托盘按钮->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->isMinimized());
    EXPECT_EQ(window->border_style(), 2);
    EXPECT_TRUE(window->tray_icon()->isVisible());
    EXPECT_TRUE(window->tray_icon()->toolTip().isEmpty());

    // A single left or right click pops up the tray menu (a left click's once no second click
    // can make it a double click); the window stays hidden.
    for (const auto reason : {QSystemTrayIcon::Trigger, QSystemTrayIcon::Context}) {
        emit window->tray_icon()->activated(reason);
        EXPECT_TRUE(QTest::qWaitFor([window] { return window->tray_menu()->isVisible(); }))
            << reason;
        EXPECT_FALSE(window->isVisible());
        window->tray_menu()->hide();
    }
    EXPECT_EQ(entry_texts(window->tray_menu()->actions()),
              (QStringList{"关于工具...", "访问官网...", window->ui->action_tray_contact->text(),
                           "还原窗口...", "关闭系统..."}));
}

// Without a tray a hidden window could not come back: the button minimises it instead.
TEST_F(MainWindowTest, WithoutATrayTheTrayButtonMinimises)
{
    script.system_tray = false;
    MainWindow* window = open();
    ASSERT_TRUE(window);
    window->ui->托盘按钮->click();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isMinimized());
    EXPECT_EQ(window->border_style(), 2);
    EXPECT_FALSE(window->tray_icon()->isVisible());
}

// A window manager asked to minimise the maximised window: Qt asks it to leave maximised,
// iconify and maximise again, and the window hears of each state as the window manager gets to
// it, normal in between. Each report reaches the window as the window system delivers it: the
// window's state changes and it is told so.
void report_state(MainWindow& window, Qt::WindowStates state)
{
    window.overrideWindowState(state);
    QCoreApplication::processEvents();
}

TEST_F(MainWindowTest, WithoutATrayTheTrayButtonMinimisesAndTheIconGivesTheMaximisedWindowBack)
{
    script.system_tray = false;
    MainWindow* window = open();
    ASSERT_TRUE(window);
    const QSize maximised = window->size();
    window->ui->托盘按钮->click();
    QCoreApplication::processEvents();
    const Qt::WindowStates asked = window->windowHandle()->windowStates();

    // While the iconify is under way the window is reported normal: its size is left alone.
    report_state(*window, Qt::WindowNoState);
    EXPECT_EQ(window->size(), maximised);
    report_state(*window, asked);
    EXPECT_TRUE(window->isMinimized());
    EXPECT_EQ(window->border_style(), 2);
    EXPECT_EQ(window->size(), maximised);

    // Brought back from its icon by the window manager: maximised with the resizable frame.
    report_state(*window, asked & ~Qt::WindowMinimized);
    EXPECT_TRUE(window->isMaximized());
    EXPECT_EQ(window->border_style(), 1);
    EXPECT_EQ(window->size(), maximised);

    // Restored to normal size afterwards, the fixed frame keeps its size again.
    report_state(*window, Qt::WindowNoState);
    EXPECT_EQ(window->border_style(), 2);
    EXPECT_EQ(size_after_drag(*window, QSize(900, 700)), QSize(751, 550));
}

class MainWindowRestoreTest : public test::MainWindowFixture,
                              public ::testing::WithParamInterface<bool> {};

// The window's state at the moment it is shown: a window manager maps a window that is still
// marked minimised as an icon, and may keep it so whatever is asked a moment later.
class StateWhenShown : public QObject {
public:
    explicit StateWhenShown(QWidget* window) { window->installEventFilter(this); }
    std::optional<Qt::WindowStates> state;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            state = static_cast<QWidget*>(watched)->windowState();
        return false;
    }
};

TEST_P(MainWindowRestoreTest, BringsTheWindowBackMaximisedAndRemovesTheIcon)
{
    const bool by_double_click = GetParam();
    script.system_tray = true;
    MainWindow* window = open();
    ASSERT_TRUE(window);
    window->ui->托盘按钮->click();
    ASSERT_FALSE(window->isVisible());

    const StateWhenShown shown(window);
    if (by_double_click) {
        // A double click comes as a click, then the double click.
        emit window->tray_icon()->activated(QSystemTrayIcon::Trigger);
        emit window->tray_icon()->activated(QSystemTrayIcon::DoubleClick);
    } else {
        window->ui->action_tray_restore->trigger();
    }

    ASSERT_TRUE(shown.state.has_value());
    EXPECT_EQ(*shown.state, Qt::WindowMaximized);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isMaximized());
    EXPECT_FALSE(window->isMinimized());
    EXPECT_EQ(window->border_style(), 1);
    EXPECT_FALSE(frame_fixed(*window));
    EXPECT_FALSE(window->tray_icon()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(DoubleClickOrEntry, MainWindowRestoreTest, ::testing::Bool(),
                         [](const auto& info) {
                             return std::string(info.param ? "DoubleClick" : "Entry");
                         });

// The click that began a double click pops up no menu over the restored window.
TEST_F(MainWindowTest, DoubleClickOnTheTrayIconPopsUpNoMenu)
{
    script.system_tray = true;
    MainWindow* window = open();
    ASSERT_TRUE(window);
    window->ui->托盘按钮->click();
    emit window->tray_icon()->activated(QSystemTrayIcon::Trigger);
    emit window->tray_icon()->activated(QSystemTrayIcon::DoubleClick);
    QTest::qWait(QApplication::doubleClickInterval() + 200);
    EXPECT_FALSE(window->tray_menu()->isVisible());
    EXPECT_TRUE(window->isVisible());
}

// ---- The run ends with the main window or the login, not with any other window ----

// Runs the program's message loop over `steps`, each posted once the one before has run, as
// start-up runs it. Returns how many steps ran before the loop ended (fewer than all when a
// step ended the run too early); a loop that does not end once the steps are done is ended
// after a bound and reported.
int steps_run_before_the_loop_ended(std::vector<std::function<void()>> steps)
{
    install_quit_rule();
    int ran = 0;
    std::function<void()> next = [&] {
        if (ran == int(steps.size()))
            return;
        steps[std::size_t(ran++)]();
        QTimer::singleShot(0, qApp, next);
    };
    QTimer::singleShot(0, qApp, next);
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    bound.start(60000);
    EXPECT_EQ(QApplication::exec(), 0) << "the loop did not end when the last window went";
    return ran;
}

TEST_F(MainWindowTest, WindowsOpenedFromTheTrayMenuDoNotEndTheRun)
{
    script.system_tray = true;
    MainWindow* window = open();
    ASSERT_TRUE(window);
    QPointer<MainWindow> main = window;
    const int ran = steps_run_before_the_loop_ended({
        [main] { main->ui->托盘按钮->click(); },
        // The about window opens and is closed while the main window sits in the tray.
        [main] { main->ui->action_tray_about->trigger(); },
        [main] {
            EXPECT_FALSE(main->isVisible());
            main->ui->action_tray_restore->trigger();
        },
        [main] { main->ui->action_tray_close->trigger(); },
    });
    EXPECT_EQ(script.opened_modals, QStringList{QStringLiteral("AboutWindow")});
    EXPECT_EQ(ran, 4);
}

TEST_F(MainWindowTest, ChangeUserKeepsTheRunAndCancellingTheNewLoginEndsIt)
{
    MainWindow* window = open();
    ASSERT_TRUE(window);
    QPointer<MainWindow> main = window;
    const auto login = [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* candidate = qobject_cast<LoginWindow*>(top))
                return candidate;
        return static_cast<LoginWindow*>(nullptr);
    };
    const int ran = steps_run_before_the_loop_ended({
        [main] { main->ui->action_change_user->trigger(); },
        [main, login] {
            EXPECT_TRUE(main.isNull());
            ASSERT_NE(login(), nullptr);
            login()->ui->登陆取消按钮->click();
        },
    });
    EXPECT_EQ(ran, 2);
}

// ---- Closing ----

class MainWindowCloseTest : public test::MainWindowFixture,
                            public ::testing::WithParamInterface<int> {};

TEST_P(MainWindowCloseTest, DestroysTheWindowWithoutAskingAndClearsTheRegistryValue)
{
    MainWindow* window = open();
    ASSERT_TRUE(window);
    switch (GetParam()) {
        case 0:
            window->ui->action_exit->trigger();
            break;
        case 1:
            window->ui->action_tray_close->trigger();
            break;
        default:
            window->close();
            break;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(this->window.isNull());
    EXPECT_EQ(main_window(), nullptr);
    EXPECT_TRUE(script.shown_messages.empty());
    // No window of this run is left: a later start is not refused by a stale value.
    EXPECT_EQ(platform::read_registry_number(instance_value), 0);
}

// 0 "退出系统", 1 "关闭系统...", 2 the close box.
INSTANTIATE_TEST_SUITE_P(ExitEntryTrayEntryCloseBox, MainWindowCloseTest,
                         ::testing::Values(0, 1, 2), [](const auto& info) {
                             return std::string(info.param == 0   ? "ExitEntry"
                                                : info.param == 1 ? "TrayEntry"
                                                                  : "CloseBox");
                         });

TEST_F(MainWindowTest, ChangeUserOpensTheLoginWindowAndDestroysTheMainWindow)
{
    MainWindow* window = open({.rights = 3, .user_name = QStringLiteral("小李")});
    ASSERT_TRUE(window);
    window->ui->action_change_user->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_TRUE(this->window.isNull());
    EXPECT_EQ(main_window(), nullptr);
    EXPECT_EQ(current_user_rights, -1);
    EXPECT_EQ(current_user_name, QStringLiteral("小李"));
    std::vector<LoginWindow*> logins;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* login = qobject_cast<LoginWindow*>(top))
            logins.push_back(login);
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_TRUE(logins[0]->isVisible());
    delete logins[0];
}

TEST_F(MainWindowTest, NextUserSignsInAfterChangeUser)
{
    // The earlier main window belonged to this very process: once it is gone, its stored
    // handle must not count as a running instance.
    folder.write_users({{QStringLiteral("小李"), QStringLiteral("pw3"), 3},
                        {QStringLiteral("小王"), QStringLiteral("pw2"), 2}});
    MainWindow* window = open({.rights = 3, .user_name = QStringLiteral("小李")});
    ASSERT_TRUE(window);
    window->ui->action_change_user->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    LoginWindow* login = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* candidate = qobject_cast<LoginWindow*>(top))
            login = candidate;
    ASSERT_NE(login, nullptr);
    login->ui->用户名编辑框->setText(QStringLiteral("小王"));
    login->ui->密码编辑框->setText(QStringLiteral("pw2"));
    login->login_button_clicked();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_TRUE(script.shown_messages.empty());
    EXPECT_FALSE(script.ended_with.has_value());
    ASSERT_NE(main_window(), nullptr);
    this->window = main_window();
    EXPECT_EQ(main_window()->status_part(1), QStringLiteral("当前操作员：小王"));
    EXPECT_EQ(main_window()->ui->高级选择夹1->currentIndex(), 1);  // group 2 starts on 维修记录
}

// ---- Menus and toolbar ----

TEST_F(MainWindowTest, MenusHoldTheirEntriesInOrder)
{
    MainWindow* window = open();
    ASSERT_TRUE(window);
    const std::vector<std::pair<QString, QStringList>> menus = {
        {"系统管理(S)",
         {"新建/删除帐册...", "打开账册...", "导入/导出账册...", "—", "打印...", "—", "用户管理...",
          "修改密码...", "—", "更改用户", "退出系统"}},
        {"编辑(&E)",
         {"添加(&C)...", "删除(&D)...", "—", "修改(&V)...", "查询(&F)...", "—",
          "导出EXCEL表(&W)...", "—", "打印凭条(&P)..."}},
        {"选择模块(&M)",
         {"日常开支", "维修记录", "盈利情况", "—", "配件入库", "配件领取", "配件库存", "—",
          "通 讯 录", "—", "图表分析", "—", "员工信息..."}},
        {"常用设置(&O)",
         {"开支项目...", "—", "维修项目", "—", "配件名称...", "—", "通讯录设置...", "—",
          "员工分类...", "—", "工具配置..."}},
        {"数据管理(&G)",
         {"备份数据...", "—", "恢复数据...", "—", "重置数据...", "—", "数据压缩...", "—",
          "数据链接...", "—", "EXCEL导入...", "—", "升级数据..."}},
        {"常用工具(&T)", {"记算器...", "—", "记事本...", "—", "万年历..."}},
        {"帮助(&H)", {"帮助文档...", "—", "赞助/支持我们...", "—", "在线升级...", "—", "关于..."}},
    };
    const QList<QAction*> bar = window->menuBar()->actions();
    ASSERT_EQ(bar.size(), qsizetype(menus.size()));
    for (std::size_t i = 0; i < menus.size(); ++i) {
        EXPECT_EQ(bar[qsizetype(i)]->text(), menus[i].first);
        ASSERT_TRUE(bar[qsizetype(i)]->menu());
        EXPECT_EQ(entry_texts(bar[qsizetype(i)]->menu()->actions()), menus[i].second)
            << menus[i].first.toStdString();
    }
}

TEST_F(MainWindowTest, ToolbarHasNineModuleButtonsBetweenSeparators)
{
    MainWindow* window = open();
    ASSERT_TRUE(window);
    const QStringList modules = {"日常开支", "维修记录", "盈利情况", "配件入库", "配件领取",
                                 "配件库存", "通讯录",   "图表分析", "员工信息"};
    const QList<QAction*> places = window->ui->工具条1->actions();
    ASSERT_EQ(places.size(), 19);
    for (int place = 0; place < 19; ++place) {
        QAction* button = window->toolbar_button(place);
        if (place % 2 == 0) {
            EXPECT_TRUE(places[place]->isSeparator()) << place;
            EXPECT_EQ(button, nullptr) << place;
        } else {
            ASSERT_TRUE(button) << place;
            EXPECT_TRUE(button->isCheckable());
            EXPECT_EQ(button->text(), modules[place / 2]);
        }
    }
    EXPECT_EQ(window->toolbar_button(-1), nullptr);
    EXPECT_EQ(window->toolbar_button(19), nullptr);
}

// Every module button is whole and clickable, at the template's size and maximised: nothing
// covers it (the tray button lies above the toolbar) and its caption fits.
class ToolbarButtonsTest : public test::MainWindowFixture,
                           public ::testing::WithParamInterface<bool> {};

TEST_P(ToolbarButtonsTest, AreWholeAndUncovered)
{
    MainWindow* window = open();
    ASSERT_TRUE(window);
    if (!GetParam()) {
        window->setWindowState(Qt::WindowNoState);
        QCoreApplication::processEvents();
        ASSERT_EQ(window->size(), QSize(751, 550));
    }
    QWidget* client = window->centralWidget();
    QToolBar* toolbar = window->ui->工具条1;
    const QRect tray = window->ui->托盘按钮->geometry();
    for (int place = 1; place < 19; place += 2) {
        QWidget* button = toolbar->widgetForAction(window->toolbar_button(place));
        ASSERT_TRUE(button) << place;
        const QRect area(button->mapTo(client, QPoint(0, 0)), button->size());
        EXPECT_TRUE(toolbar->geometry().contains(area)) << place;
        EXPECT_FALSE(area.intersects(tray)) << place;
        EXPECT_EQ(client->childAt(area.center()), button) << place;
        EXPECT_FALSE(window->toolbar_button(place)->icon().isNull()) << place;
        EXPECT_LE(button->fontMetrics().horizontalAdvance(window->toolbar_button(place)->text()),
                  button->width() - 4)
            << place;
    }
}

INSTANTIATE_TEST_SUITE_P(Window, ToolbarButtonsTest, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "Maximised" : "TemplateSize");
});

// The status bar's five parts sit side by side without overlapping, and the longest texts
// they show fit their part, at the template's size.
TEST_F(MainWindowTest, StatusTextsFitTheirParts)
{
    MainWindow* window = open({.rights = 4,
                               .user_name = QStringLiteral("欧阳小明"),
                               .now = QDateTime(QDate(2026, 12, 28), QTime(10, 0))});
    ASSERT_TRUE(window);
    window->setWindowState(Qt::WindowNoState);
    QCoreApplication::processEvents();
    window->set_status_part(0, QStringLiteral("当前操作项目：员工信息"));
    QStatusBar* bar = window->ui->状态条1;
    const QList<QLabel*> parts = bar->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(parts.size(), 5);
    int right_of_last = 0;
    for (int i = 0; i < 5; ++i) {
        const QLabel* part = parts[i];
        EXPECT_EQ(part->text(), window->status_part(i));
        EXPECT_GE(part->x(), right_of_last) << i;
        EXPECT_LE(part->geometry().right(), bar->width() - 1) << i;
        EXPECT_LE(part->fontMetrics().horizontalAdvance(part->text()), part->contentsRect().width())
            << part->text().toStdString();
        right_of_last = part->geometry().right() + 1;
    }
    EXPECT_EQ(window->status_part(3), QStringLiteral("今天是：2026年12月28日"));
}

TEST_F(MainWindowTest, ToolbarAndMenuEntriesSwitchModules)
{
    MainWindow* window = open();
    ASSERT_TRUE(window);
    window->toolbar_button(7)->trigger();
    EXPECT_EQ(window->ui->高级选择夹1->currentIndex(), 3);
    EXPECT_EQ(window->status_part(0), QStringLiteral("当前操作项目：配件入库"));
    window->ui->action_module_8->trigger();
    EXPECT_EQ(window->ui->高级选择夹1->currentIndex(), 8);
    EXPECT_TRUE(window->toolbar_button(17)->isChecked());
    EXPECT_FALSE(window->toolbar_button(7)->isChecked());
}

TEST_F(MainWindowTest, PeriodChoiceReloadsTheList)
{
    prepare();
    ASSERT_TRUE(insert_row(QStringLiteral("日常开支表"),
                           {{QStringLiteral("开支日期"), QStringLiteral("2012-05-06")},
                            {QStringLiteral("开支金额"), 30.0}}));
    MainWindow* window = open_window();
    ASSERT_TRUE(window);
    platform::ReportListModel* rows = window->ui->日常开支列表->list_model();
    EXPECT_EQ(rows->row_count(), 0);  // March is shown at start
    window->ui->销售记录组合框->setCurrentIndex(5);
    EXPECT_EQ(rows->row_count(), 1);
    window->ui->销售记录组合框->setCurrentIndex(0);
    EXPECT_EQ(rows->row_count(), 1);
    window->ui->销售记录组合框->setCurrentIndex(4);
    EXPECT_EQ(rows->row_count(), 0);
}

}  // namespace
}  // namespace fixtally
