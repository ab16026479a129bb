/*
 * Shows the perpetual calendar dialog: each text change in the two edit boxes reruns draw, which
 * parses the year and month. If either is out of range, draw puts the range message in the label
 * and leaves the last picture in place. Otherwise it lays out the month, shows its header, and
 * paints the page into the window's own picture before copying that to the panel. Painting writes
 * the year large in light grey, then each day's number and its text, shrinking the text until it
 * ends inside the cell's limit. The lunar-library check runs each time the menu opens the dialog,
 * before the dialog is built.
 */
#include "maintenance/perpetual_calendar_window.h"

#include "core/window_openers.h"
#include "platform/clock.h"
#include "platform/input_kind.h"
#include "platform/message_box.h"
#include "platform/modal.h"
#include "ui_perpetual_calendar_window.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPixmap>

namespace fixtally {

namespace {

const QColor light_grey(236, 236, 236);
const QColor cyan(0, 255, 255);

// Each list gives families in order of preference, so text still draws where the first family is
// not installed.
const QStringList arial{QStringLiteral("Arial"), QStringLiteral("Liberation Sans")};
const QStringList song{QStringLiteral("宋体"), QStringLiteral("SimSun"),
                       QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")};
constexpr double day_text_points = 9;
constexpr double day_text_step = 0.5;

QFont panel_font(const QStringList& families, double points, bool bold)
{
    QFont font;
    font.setFamilies(families);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// Metrics are taken on the picture itself so sizes match the image's resolution; text_at is the
// text's top-left, while drawing at a point needs the baseline, hence the added ascent.
FittedDayText place_day_text(const CalendarCell& cell, double points, const QImage& picture)
{
    FittedDayText placed;
    placed.font = panel_font(song, points, false);
    const QFontMetricsF metrics(placed.font, &picture);
    placed.baseline_at = QPointF(cell.text_at.x(), cell.text_at.y() + metrics.ascent());
    // The advance box, and the glyphs' own pixels where they reach past it.
    const QRectF box(cell.text_at, QSizeF(metrics.horizontalAdvance(cell.text), metrics.height()));
    // The glyph box is joined to the advance box so a glyph reaching past its advance still counts
    // against the right limit.
    placed.bounds = box.united(metrics.boundingRect(cell.text).translated(placed.baseline_at));
    return placed;
}

// Writes `text` with its top-left corner at `at`, on `background` unless that is invalid.
void write_text(QPainter& painter, const QPoint& at, const QString& text,
                const QColor& background = QColor())
{
    // The 1000 by 1000 rectangle is only room to measure in; boundingRect returns the box the text
    // really covers, so the background fills only behind the text.
    const QRect box = painter.fontMetrics().boundingRect(
        QRect(at, QSize(1000, 1000)), Qt::AlignLeft | Qt::AlignTop, text);
    if (background.isValid())
        painter.fillRect(box, background);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, text);
}

}  // namespace

FittedDayText fit_day_text(const CalendarCell& cell, const QImage& picture)
{
    double points = day_text_points;
    FittedDayText fitted = place_day_text(cell, points, picture);
    // Steps go 9, 8.5, 8 and so on down to 6 points; a text still too wide at 6 points is drawn at
    // 6 anyway.
    while (fitted.bounds.right() > cell.text_right_limit && points > smallest_day_text_points) {
        points -= day_text_step;
        fitted = place_day_text(cell, points, picture);
    }
    return fitted;
}

void paint_calendar_page(QImage& picture, const CalendarPage& page)
{
    // picture_ is reused for every month, so the white fill clears the previous page.
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(light_grey);
    painter.setFont(panel_font(arial, 60, true));
    // The year is written before the cells so the grid draws over it.
    write_text(painter, QPoint(140, 0), QString::number(page.year));
    for (const CalendarCell& cell : page.cells) {
        // Set again for each cell because the day text before it left its own font on the painter.
        painter.setFont(panel_font(arial, 18, true));
        painter.setPen(cell.number_colour);
        write_text(painter, cell.number_at, QString::number(cell.day),
                   cell.today ? cyan : QColor());
        const FittedDayText text = fit_day_text(cell, picture);
        painter.setFont(text.font);
        painter.setPen(cell.text_colour);
        painter.drawText(text.baseline_at, cell.text);
    }
}

PerpetualCalendarWindow::PerpetualCalendarWindow(QWidget* parent)
    : QDialog(parent), ui(new Ui::PerpetualCalendarWindow)
{
    ui->setupUi(this);
    // The dialog keeps its designed size, so the panel stays the size picture_ was made for.
    setFixedSize(size());
    platform::apply_input_kinds(this);
    picture_ = QImage(ui->画板1->size(), QImage::Format_RGB32);
    picture_.fill(Qt::white);
    ui->画板1->setPixmap(QPixmap::fromImage(picture_));

    const QDate today = platform::today();
    // The texts are set before the signals are connected, so this start-up fill causes no draw;
    // draw runs once just below.
    ui->编辑框1->setText(QString::number(today.year()));
    ui->编辑框2->setText(QString::number(today.month()));
    draw();
    connect(ui->编辑框1, &QLineEdit::textChanged, this, &PerpetualCalendarWindow::draw);
    connect(ui->编辑框2, &QLineEdit::textChanged, this, &PerpetualCalendarWindow::draw);
}

PerpetualCalendarWindow::~PerpetualCalendarWindow() = default;

void PerpetualCalendarWindow::draw()
{
    // An empty or non-numeric box gives 0, which lies outside both ranges.
    const int year = calendar_number_of(ui->编辑框1->text());
    const int month = calendar_number_of(ui->编辑框2->text());
    if (const QString error = calendar_input_error(year, month); !error.isEmpty()) {
        ui->标签4->setText(error);
        // Returning here keeps the last good month in the panel.
        return;
    }
    // The current date is passed in so the cell is marked only when today falls in the month
    // shown.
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
    // The active window becomes the parent, so the warning and the dialog open over the window the
    // menu was used in.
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
