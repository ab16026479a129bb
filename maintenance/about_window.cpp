/*
 * Shows the about dialog at its designer size, with the program picture, a badge button and a link
 * label. The badge and the link both open the home page, and the OK button closes the dialog. The
 * tray menu's entry opens the same window.
 */
#include "maintenance/about_window.h"

#include "core/maker_hosts.h"
#include "core/window_openers.h"
#include "maintenance/home_page.h"
#include "maintenance/tool_pictures.h"
#include "platform/modal.h"
#include "ui_about_window.h"

#include <QApplication>

namespace fixtally {

AboutWindow::AboutWindow(QWidget* parent) : QDialog(parent), ui(new Ui::AboutWindow)
{
    ui->setupUi(this);
    setFixedSize(size());
    ui->动画框1->setPixmap(program_picture(ui->动画框1->size()));
    ui->超级按钮1->setIcon(badge_picture(QStringLiteral("网"), QColor(0x31, 0x6A, 0xC5), 40));
    ui->透明标签1->setAttribute(Qt::WA_TranslucentBackground);

    const QString address = home_page_address();
    const QString shown = address.isEmpty() ? QStringLiteral("（未设置官网地址）") : address;
    // The address is HTML-escaped because the label takes rich text. The link's href is never
    // read, since link_label_clicked opens the home page whatever it holds.
    ui->超级链接框1->setText(QStringLiteral("官网：<a href=\"home\">") + shown.toHtmlEscaped() +
                            QStringLiteral("</a>"));

    connect(ui->超级按钮1, &QToolButton::clicked, this, &AboutWindow::image_button_clicked);
    connect(ui->超级链接框1, &QLabel::linkActivated, this, &AboutWindow::link_label_clicked);
    connect(ui->关于确定按钮, &QPushButton::clicked, this, &AboutWindow::ok_button_clicked);
}

AboutWindow::~AboutWindow() = default;

void AboutWindow::image_button_clicked()
{
    open_home_page(false);
}

void AboutWindow::link_label_clicked()
{
    open_home_page(false);
}

void AboutWindow::ok_button_clicked()
{
    accept();
}

void main_menu_about_clicked()
{
    AboutWindow window(QApplication::activeWindow());
    platform::open_modal(&window);
}

void tray_menu_about_clicked()
{
    main_menu_about_clicked();
}

}  // namespace fixtally
