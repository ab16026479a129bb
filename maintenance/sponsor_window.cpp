/*
 * Shows the sponsor dialog at the size its form gives it. Each of its four image buttons gets a
 * round badge drawn at run time as its icon, and the OK button accepts the dialog. The menu entry
 * opens it modally over the active window.
 */
#include "maintenance/sponsor_window.h"

#include "core/window_openers.h"
#include "maintenance/tool_pictures.h"
#include "platform/modal.h"
#include "ui_sponsor_window.h"

#include <QApplication>

namespace fixtally {

SponsorWindow::SponsorWindow(QWidget* parent) : QDialog(parent), ui(new Ui::SponsorWindow)
{
    ui->setupUi(this);
    setFixedSize(size());
    // Each badge is 40 pixels square and holds one character, so badge_picture sets its font to 40
    // * 2 / 3 = 26 pixels.
    ui->超级按钮1->setIcon(badge_picture(QStringLiteral("支"), QColor(0x16, 0x77, 0xFF), 40));
    ui->超级按钮2->setIcon(badge_picture(QStringLiteral("微"), QColor(0x07, 0xC1, 0x60), 40));
    ui->超级按钮3->setIcon(badge_picture(QStringLiteral("银"), QColor(0xC8, 0x3C, 0x2E), 40));
    ui->超级按钮4->setIcon(badge_picture(QStringLiteral("邮"), QColor(0x0B, 0x7A, 0x3E), 40));
    ui->透明标签1->setAttribute(Qt::WA_TranslucentBackground);
    connect(ui->赞助按钮1, &QPushButton::clicked, this, &SponsorWindow::ok_button_clicked);
}

SponsorWindow::~SponsorWindow() = default;

void SponsorWindow::ok_button_clicked()
{
    accept();
}

void main_menu_sponsor_clicked()
{
    SponsorWindow window(QApplication::activeWindow());
    platform::open_modal(&window);
}

}  // namespace fixtally
