#include "core/main_window.h"

#include "core/globals.h"
#include "core/group_rights.h"
#include "core/list_loaders.h"
#include "core/list_sorting.h"
#include "core/module_switch.h"
#include "core/month_profit.h"
#include "core/operation_dispatch.h"
#include "core/settings.h"
#include "core/startup.h"
#include "core/window_openers.h"
#include "platform/clock.h"
#include "platform/conversions.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/window_system.h"
#include "ui_main_window.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolBar>
#include <array>

namespace fixtally {

namespace {

MainWindow* live_main_window = nullptr;

const QString instance_value_name = QStringLiteral("Fixtally");
constexpr std::array<int, 5> status_part_widths = {155, 160, 195, 145, 100};
constexpr int status_bar_height = 30;
// A picture with its caption under it: the tab control begins just below, at 57.
constexpr int toolbar_height = 56;
constexpr int group_box_height = 76;
constexpr int summary_label_height = 26;
constexpr int period_combo_right_margin = 125;

// The program's own pictures: a rounded tile for the window, a disc for the tray, each with a
// letter, at the three sizes an icon file would carry.
QIcon drawn_icon(const QColor& colour, bool disc)
{
    QIcon icon;
    for (const int size : {16, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        const QRectF area(0.5, 0.5, size - 1.0, size - 1.0);
        if (disc)
            painter.drawEllipse(area);
        else
            painter.drawRoundedRect(area, size / 6.0, size / 6.0);
        QFont font = painter.font();
        font.setBold(true);
        font.setPixelSize(size * 2 / 3);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(area, Qt::AlignCenter, QStringLiteral("F"));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QString weekday_text(const QDate& date)
{
    static const std::array<const char*, 7> names = {" 星期日", " 星期一", " 星期二", " 星期三",
                                                     " 星期四", " 星期五", " 星期六"};
    return QString::fromUtf8(names[std::size_t(date.dayOfWeek() % 7)]);
}

QString user_group_text(int rights)
{
    switch (rights) {
        case 1:
            return QStringLiteral("当前用户组：管理员");
        case 2:
            return QStringLiteral("当前用户组：维修员");
        case 3:
            return QStringLiteral("当前用户组：入库员");
        case 4:
            return QStringLiteral("当前用户组：售后|开支");
        default:
            return {};
    }
}

// A stored handle names a running main window while its process lives. A handle of this
// very process is live only while this process still has its main window: after change
// user the earlier window is gone though the process runs on.
bool another_instance_running(qint64 stored)
{
    if (stored == 0)
        return false;
    if (stored == platform::current_window_handle())
        return live_main_window != nullptr;
    return platform::window_handle_alive(stored);
}

}  // namespace

struct MainWindow::Private {
    std::array<QLabel*, 5> status_parts{};
    QMenu* tray_menu = nullptr;
    QSystemTrayIcon* tray_icon = nullptr;
    QTimer tray_menu_timer;  // a single click's menu, held back for a possible second click
    bool created = false;
    int border_style = 1;
    // The size the fixed frame keeps: the template's, as the frame cannot be dragged.
    QSize normal_size;
    // The page that the module switch (or the Excel import) showed last.
    int shown_page = 0;
    // From asking to minimise the maximised window until the window system reports it minimised
    // or maximised: asked to leave maximised, iconify and maximise again, it may report the
    // window normal in between, at a size that is not the fixed frame's to put back.
    bool minimise_under_way = false;
};

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::MainWindow>()), d(std::make_unique<Private>())
{
    ui->setupUi(this);
    move(50, 50);  // the template's place; uic keeps only the size of a window
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(drawn_icon(QColor(0x1f, 0x5f, 0xb4), false));
    d->normal_size = size();

    // The summary label covers the tab strip: modules are chosen by menu and toolbar, and the
    // pages then span the whole tab control, so the lists sit 30 below its top edge.
    ui->高级选择夹1->tabBar()->hide();
    // A hidden tab bar still lets QTabWidget turn pages (Ctrl+Tab, Ctrl+PgUp/PgDown, a wheel
    // over it): that would put a module the user's group may not use under the operation
    // buttons. Only show_module_page turns a page; any other change is turned back at once.
    d->shown_page = ui->高级选择夹1->currentIndex();
    connect(ui->高级选择夹1, &QTabWidget::currentChanged, this, [this](int page) {
        if (page != d->shown_page)
            ui->高级选择夹1->setCurrentIndex(d->shown_page);
    });

    // The five widths add up to more than the status bar's template width: the last part takes
    // what is left (at least its text), so that no part lies over another.
    for (std::size_t i = 0; i < d->status_parts.size(); ++i) {
        auto* part = new QLabel(ui->状态条1);
        part->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        const bool last = i + 1 == d->status_parts.size();
        if (last)
            part->setMaximumWidth(status_part_widths[i]);
        else
            part->setFixedWidth(status_part_widths[i]);
        ui->状态条1->addWidget(part, last ? 1 : 0);
        d->status_parts[i] = part;
    }

    d->tray_menu = new QMenu(this);
    d->tray_menu->setObjectName(QStringLiteral("托盘菜单"));
    d->tray_menu->addActions({ui->action_tray_about, ui->action_tray_website,
                              ui->action_tray_contact, ui->action_tray_restore,
                              ui->action_tray_close});
    d->tray_icon = new QSystemTrayIcon(drawn_icon(QColor(0x2e, 0x8b, 0x57), true), this);
    d->tray_menu_timer.setSingleShot(true);
    connect(&d->tray_menu_timer, &QTimer::timeout, this,
            [this] { d->tray_menu->popup(QCursor::pos()); });

    connect_handlers();
    run_creation();
}

MainWindow::~MainWindow()
{
    if (live_main_window != this)
        return;
    live_main_window = nullptr;
    // The value names a running main window: this one is gone, so a later start is free. A
    // value that another instance wrote meanwhile is left alone.
    if (platform::read_registry_number(instance_value_name) == platform::current_window_handle())
        platform::write_registry_number(instance_value_name, 0);
}

platform::ReportListView* MainWindow::module_list(int module) const
{
    switch (module) {
        case module_expense:
            return ui->日常开支列表;
        case module_repair:
            return ui->维修记录列表;
        case module_profit:
            return ui->盈利情况列表;
        case module_stockin:
            return ui->配件入库列表;
        case module_withdrawal:
            return ui->配件领取列表;
        case module_stock:
            return ui->配件库存列表;
        case module_contact:
            return ui->通讯录列表;
        case module_employee:
            return ui->员工信息列表;
        default:
            return nullptr;
    }
}

void MainWindow::show_module_page(int module)
{
    d->shown_page = module;
    ui->高级选择夹1->setCurrentIndex(module);
}

QAction* MainWindow::toolbar_button(int place) const
{
    const QList<QAction*> places = ui->工具条1->actions();
    if (place < 0 || place >= places.size() || places[place]->isSeparator())
        return nullptr;
    return places[place];
}

void MainWindow::set_status_part(int index, const QString& text)
{
    if (index >= 0 && index < int(d->status_parts.size()))
        d->status_parts[std::size_t(index)]->setText(text);
}

QString MainWindow::status_part(int index) const
{
    if (index < 0 || index >= int(d->status_parts.size()))
        return {};
    return d->status_parts[std::size_t(index)]->text();
}

QMenu* MainWindow::tray_menu() const
{
    return d->tray_menu;
}

QSystemTrayIcon* MainWindow::tray_icon() const
{
    return d->tray_icon;
}

bool MainWindow::created() const
{
    return d->created;
}

void MainWindow::connect_handlers()
{
    connect(ui->action_change_user, &QAction::triggered, this,
            [] { main_menu_change_user_clicked(); });
    connect(ui->action_exit, &QAction::triggered, this, &QWidget::close);
    connect(ui->action_tray_close, &QAction::triggered, this, &QWidget::close);
    connect(ui->action_tray_restore, &QAction::triggered, this, &MainWindow::restore_from_tray);
    connect(ui->托盘按钮, &QPushButton::clicked, this, &MainWindow::tray_button_clicked);
    connect(d->tray_icon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) { tray_icon_activated(reason); });

    // Modules: the menu entries and the toolbar places.
    const std::array<QAction*, 9> module_entries = {
        ui->action_module_0, ui->action_module_1, ui->action_module_2,
        ui->action_module_3, ui->action_module_4, ui->action_module_5,
        ui->action_module_6, ui->action_module_7, ui->action_module_8};
    for (int module = 0; module < int(module_entries.size()); ++module)
        connect(module_entries[std::size_t(module)], &QAction::triggered, this,
                [module] { switch_module(module); });
    const QList<QAction*> places = ui->工具条1->actions();
    for (int place = 0; place < places.size(); ++place) {
        if (!places[place]->isSeparator())
            connect(places[place], &QAction::triggered, this,
                    [place] { main_toolbar_button_clicked(place); });
    }
    // The fill blocks the combo's signals, so only a real change of the period reloads.
    connect(ui->销售记录组合框, &QComboBox::currentIndexChanged, this,
            [] { refresh_current_module_list(); });

    // Operations: the buttons and the "编辑(&E)" entries reach the same dispatch.
    const auto both = [this](QPushButton* button, QAction* entry, void (*operation)()) {
        connect(button, &QPushButton::clicked, this, [operation] { operation(); });
        connect(entry, &QAction::triggered, this, [operation] { operation(); });
    };
    both(ui->销售记录添加, ui->action_edit_add, &operation_add);
    both(ui->销售记录修改, ui->action_edit_modify, &operation_modify);
    both(ui->销售记录删除, ui->action_edit_delete, &operation_delete);
    both(ui->销售查询, ui->action_edit_query, &operation_query);
    both(ui->销售记录EXCEL, ui->action_edit_export, &operation_export);

    // The lists: header sorting on all eight; double and right click on all but the profit list.
    for (const int module : {module_expense, module_repair, module_profit, module_stockin,
                             module_withdrawal, module_stock, module_contact, module_employee}) {
        platform::ReportListView* list = module_list(module);
        connect_header_sorting(list);
        if (module == module_profit)
            continue;
        connect(list, &platform::ReportListView::row_double_clicked, this,
                [module] { main_list_double_clicked(module); });
        connect(
            list, &platform::ReportListView::row_right_clicked, this,
            [module](int, const QPoint& position) { main_list_right_clicked(module, position); });
    }

    // "帮助文档..." and the tray's contact line have no action.
    connect_menu_entries();
}

void MainWindow::connect_menu_entries()
{
    const std::pair<QAction*, void (*)()> entries[] = {
        {ui->action_new_delete_ledger, main_menu_new_delete_ledger_clicked},
        {ui->action_open_ledger, main_menu_open_ledger_clicked},
        {ui->action_import_export_ledger, main_menu_import_export_ledger_clicked},
        {ui->action_print, main_menu_print_clicked},
        {ui->action_user_management, main_menu_user_management_clicked},
        {ui->action_change_password, main_menu_change_password_clicked},
        {ui->action_edit_print_slip, main_menu_print_slip_clicked},
        {ui->action_expense_items, main_menu_expense_items_clicked},
        {ui->action_repair_items, main_menu_repair_items_clicked},
        {ui->action_part_names, main_menu_part_names_clicked},
        {ui->action_contact_categories, main_menu_contact_categories_clicked},
        {ui->action_employee_categories, main_menu_employee_categories_clicked},
        {ui->action_tool_config, main_menu_tool_config_clicked},
        {ui->action_backup, main_menu_backup_clicked},
        {ui->action_restore, main_menu_restore_clicked},
        {ui->action_reset, main_menu_reset_clicked},
        {ui->action_compact, main_menu_compact_clicked},
        {ui->action_data_link, main_menu_data_link_clicked},
        {ui->action_excel_import, main_menu_excel_import_clicked},
        {ui->action_upgrade_data, main_menu_upgrade_data_clicked},
        {ui->action_calculator, main_menu_calculator_clicked},
        {ui->action_notepad, main_menu_notepad_clicked},
        {ui->action_calendar, main_menu_calendar_clicked},
        {ui->action_sponsor, main_menu_sponsor_clicked},
        {ui->action_online_update, main_menu_online_update_clicked},
        {ui->action_about, main_menu_about_clicked},
        {ui->action_tray_about, tray_menu_about_clicked},
        {ui->action_tray_website, tray_menu_website_clicked},
    };
    for (const auto& [entry, handler] : entries)
        connect(entry, &QAction::triggered, this, [handler] { handler(); });
}

void MainWindow::run_creation()
{
    if (another_instance_running(platform::read_registry_number(instance_value_name))) {
        platform::message_box(this, QStringLiteral("Brassfold提示您：【Fixtally】已运行！"),
                              QString(), platform::MB_OK);
        platform::end_process(0);
        return;
    }
    // The write's result is not checked: a later start then finds an old value or none.
    platform::write_registry_number(instance_value_name, platform::current_window_handle());
    // From here on the other parts reach this window through main_window().
    live_main_window = this;

    if (店铺数据库连接.open(program_folder + QStringLiteral("date/") + current_ledger_file,
                            ledger_password())) {
        店铺记录集.attach(&店铺数据库连接);
    } else {
        platform::message_box(this, QStringLiteral("连接数据库失败！"), QString(), platform::MB_OK);
        if (店铺数据库连接.found_damage())
            report_damaged_ledger();
    }

    apply_group_rights();
    fill_status_bar_and_title();
    select_start_module();
    d->created = true;
}

void MainWindow::report_damaged_ledger()
{
    platform::message_box(
        this,
        QStringLiteral("账册文件“") + current_ledger_file +
            QStringLiteral("”已损坏，数据库完整性检查未通过：\n") + 店铺数据库连接.last_error() +
            QStringLiteral("\n\n为免丢失记录，程序不读写这个账册。请用“数据管理”中的“恢复数据...”"
                           "恢复备份，或打开另一个账册。"),
        QStringLiteral("账册已损坏"), platform::MB_ICONERROR);
}

void MainWindow::fill_status_bar_and_title()
{
    const QDate today = platform::today();
    const QString weekday = weekday_text(today);
    file_dialog_start_folder = program_folder;
    set_status_part(1, QStringLiteral("当前操作员：") + current_user_name);
    set_status_part(2, user_group_text(current_user_rights));
    set_status_part(3, QStringLiteral("今天是：") + platform::date_to_text(today));
    set_status_part(4, weekday);

    update_current_month_profit_row();

    const QString version = read_setting(QStringLiteral("ver"));
    setWindowTitle(shop_name.isEmpty() ? QStringLiteral("Brassfold―Fixtally ") + version
                                       : QStringLiteral("【") + shop_name +
                                             QStringLiteral("】―Fixtally ") + version);
}

void MainWindow::select_start_module()
{
    switch (current_user_rights) {
        case 1:
            switch_module(module_expense);
            break;
        case 2:
            switch_module(module_repair);
            break;
        case 3:
            switch_module(module_stockin);
            break;
        case 4:
            switch_module(module_expense);
            break;
        default:
            break;
    }
}

void MainWindow::lay_out_units()
{
    const QWidget* client = centralWidget();
    const int width = client->width();
    const int height = client->height();

    // A toolbar docked at the top edge spans the client width and is as high as its buttons
    // (picture and caption).
    QToolBar* toolbar = ui->工具条1;
    toolbar->setGeometry(0, 0, width, toolbar_height);

    ui->标签2->move(width - period_combo_right_margin, 2);
    ui->销售记录组合框->move(width - period_combo_right_margin, 26);
    ui->状态条1->setGeometry(0, height - status_bar_height, width, status_bar_height);
    ui->分组框1->setGeometry(3, ui->状态条1->y() - group_box_height, width - 7, group_box_height);

    QTabWidget* tab = ui->高级选择夹1;
    const int tab_top = toolbar->height() + 1;
    tab->setGeometry(0, tab_top, toolbar->width() - 1, ui->分组框1->y() - tab_top - 5);
    ui->销售记录标签->setGeometry(1, tab->y() + 2, tab->width() - 1, summary_label_height);

    const std::array<QWidget*, 11> pages_content = {
        ui->日常开支列表,   ui->维修记录列表,       ui->盈利情况列表,  ui->配件入库列表,
        ui->配件领取列表,   ui->配件库存列表,       ui->通讯录列表,    ui->员工信息列表,
        ui->图表分析曲线图, ui->图表分析饼形图控件, ui->图表柱状图控件};
    for (QWidget* unit : pages_content)
        unit->setGeometry(1, 30, tab->width() - 1, tab->height() - ui->销售记录标签->height() - 5);
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    lay_out_units();
    // After the events of the moment: a window manager that maximises may send the new size
    // before the new state.
    if (d->border_style == 2)
        QTimer::singleShot(0, this, &MainWindow::keep_normal_size);
}

int MainWindow::border_style() const
{
    return d->border_style;
}

void MainWindow::set_border_style(int style)
{
    d->border_style = style;
    if (style == 2)
        keep_normal_size();
}

// The fixed frame. The size hints stay open, as a window manager refuses to maximise a window
// whose smallest and largest sizes are equal; instead a size the frame was dragged to is put
// back. A minimised or maximised window keeps what the window system gave it.
void MainWindow::keep_normal_size()
{
    if (d->border_style == 2 && !d->minimise_under_way && !isMinimized() && !isMaximized() &&
        size() != d->normal_size)
        resize(d->normal_size);
}

void MainWindow::show_maximised()
{
    d->minimise_under_way = false;
    set_border_style(1);
    // The state first: a hidden window takes it when it is mapped. Shown while still marked
    // minimised it would be mapped iconic, and a window manager may keep it so.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    show();
    raise();
    activateWindow();
    // Without a window manager nobody acts on the request: take the screen's work area.
    if (!platform::window_manager_running())
        if (const QScreen* screen = this->screen())
            setGeometry(screen->availableGeometry());
}

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))
        d->minimise_under_way = false;
    // A window minimised from maximised keeps both marks; it counts as minimised.
    set_border_style(isMaximized() && !isMinimized() ? 1 : 2);
}

void MainWindow::tray_button_clicked()
{
    // The maximised mark stays, so that the window comes back maximised from its icon.
    setWindowState(windowState() | Qt::WindowMinimized);
    d->minimise_under_way = isMaximized();
    set_border_style(2);
    // Without a tray a hidden window could never be brought back: it stays minimised instead.
    // Asked now, not at start: a tray may come or go while the program runs.
    if (!platform::system_tray_available())
        return;
    hide();
    d->tray_icon->show();
}

void MainWindow::tray_icon_activated(int reason)
{
    raise();
    activateWindow();
    switch (reason) {
        case QSystemTrayIcon::Trigger:
            // The first click of a double click arrives as a click: the menu waits until no
            // second click can follow, as an open menu would take that click for itself.
            d->tray_menu_timer.start(QApplication::doubleClickInterval());
            break;
        case QSystemTrayIcon::Context:
            d->tray_menu->popup(QCursor::pos());
            break;
        case QSystemTrayIcon::DoubleClick:
            d->tray_menu_timer.stop();
            restore_from_tray();
            break;
        default:
            break;
    }
}

void MainWindow::restore_from_tray()
{
    show_maximised();
    d->tray_icon->hide();
}

MainWindow* main_window()
{
    return live_main_window;
}

MainWindow* open_main_window()
{
    auto* window = new MainWindow;
    if (!window->created()) {
        delete window;
        return nullptr;
    }
    keep_running_while_open(window);
    window->show_maximised();
    return window;
}

void main_menu_change_user_clicked()
{
    startup_open_login();
    if (MainWindow* window = main_window())
        window->close();
}

}  // namespace fixtally
