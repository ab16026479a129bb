#include "maintenance/perpetual_calendar_window.h"

#include "core/window_openers.h"
#include "platform/clock.h"
#include "platform/input_kind.h"
#include "platform/message_box.h"
#include "platform/modal.h"
#include "ui_perpetual_calendar_window.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>

namespace fixtally {

namespace {

const QColor light_grey(236, 236, 236);
const QColor cyan(0, 255, 255);

QFont panel_font(const QStringList& families, int points, bool bold)
{
    QFont font;
    font.setFamilies(families);
    font.setPointSize(points);
    font.setBold(bold);
    return font;
}

// Writes `text` with its top-left corner at `at`, on `background` unless that is invalid.
void write_text(QPainter& painter, const QPoint& at, const QString& text,
                const QColor& background = QColor())
{
    const QRect box = painter.fontMetrics().boundingRect(
        QRect(at, QSize(1000, 1000)), Qt::AlignLeft | Qt::AlignTop, text);
    if (background.isValid())
        painter.fillRect(box, background);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, text);
}

}  // namespace

void paint_calendar_page(QImage& picture, const CalendarPage& page)
{
    static const QStringList arial{QStringLiteral("Arial"), QStringLiteral("Liberation Sans")};
    static const QStringList song{QStringLiteral("宋体"), QStringLiteral("SimSun"),
                                  QStringLiteral("Noto Serif CJK SC"),
                                  QStringLiteral("Noto Sans CJK SC")};
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(light_grey);
    painter.setFont(panel_font(arial, 60, true));
    write_text(painter, QPoint(140, 0), QString::number(page.year));
    for (const CalendarCell& cell : page.cells) {
        painter.setFont(panel_font(arial, 18, true));
        painter.setPen(cell.number_colour);
        write_text(painter, cell.number_at, QString::number(cell.day),
                   cell.today ? cyan : QColor());
        painter.setFont(panel_font(song, 9, false));
        painter.setPen(cell.text_colour);
        write_text(painter, cell.text_at, cell.text);
    }
}

PerpetualCalendarWindow::PerpetualCalendarWindow(QWidget* parent)
    : QDialog(parent), ui(new Ui::PerpetualCalendarWindow)
{
    ui->setupUi(this);
    setFixedSize(size());
    platform::apply_input_kinds(this);
    picture_ = QImage(ui->画板1->size(), QImage::Format_RGB32);
    picture_.fill(Qt::white);
    ui->画板1->setPixmap(QPixmap::fromImage(picture_));

    const QDate today = platform::today();
    ui->编辑框1->setText(QString::number(today.year()));
    ui->编辑框2->setText(QString::number(today.month()));
    draw();
    connect(ui->编辑框1, &QLineEdit::textChanged, this, &PerpetualCalendarWindow::draw);
    connect(ui->编辑框2, &QLineEdit::textChanged, this, &PerpetualCalendarWindow::draw);
}

PerpetualCalendarWindow::~PerpetualCalendarWindow() = default;

void PerpetualCalendarWindow::draw()
{
    const int year = calendar_number_of(ui->编辑框1->text());
    const int month = calendar_number_of(ui->编辑框2->text());
    if (const QString error = calendar_input_error(year, month); !error.isEmpty()) {
        ui->标签4->setText(error);
        return;
    }
    const CalendarPage page = lay_out_calendar_month(year, month, platform::today());
    ui->标签4->setText(page.header);
    paint_page(page);
}

void PerpetualCalendarWindow::paint_page(const CalendarPage& page)
{
    paint_calendar_page(picture_, page);
    ui->画板1->setPixmap(QPixmap::fromImage(picture_));
}

void main_menu_calendar_clicked()
{
    QWidget* const parent = QApplication::activeWindow();
    // Without the lunar library the calendar still shows the solar month; say once why the
    // lunar texts are missing.
    if (!lunar_calendar_available())
        platform::message_box(parent,
                              QStringLiteral("农历日期不可用：%1\n请重新安装本程序。")
                                  .arg(lunar_calendar_failure()),
                              QString(), platform::MB_ICONWARNING);
    PerpetualCalendarWindow window(parent);
    platform::open_modal(&window);
}

}  // namespace fixtally
