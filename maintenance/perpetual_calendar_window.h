#pragma once
#include "maintenance/perpetual_calendar.h"

#include <QDialog>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <memory>

namespace Ui {
class PerpetualCalendarWindow;
}

namespace fixtally {

// "工具实用万年历...": one month with lunar dates, festivals and observances.
class PerpetualCalendarWindow : public QDialog {
    Q_OBJECT
public:
    explicit PerpetualCalendarWindow(QWidget* parent = nullptr);
    ~PerpetualCalendarWindow() override;

    std::unique_ptr<Ui::PerpetualCalendarWindow> ui;

    // Redraws the month of the two boxes, or shows why it cannot.
    void draw();
    // The panel's picture (kept when the input is out of range).
    const QImage& panel_picture() const { return picture_; }

private:
    void paint_page(const CalendarPage& page);

    QImage picture_;
};

// The texts under the days are drawn at 9 points, smaller where a text needs it to end within
// its room, but never below this size, which still reads.
inline constexpr double smallest_day_text_points = 6;

// How a day's text is drawn on a picture: its font, the start of its base line, and the
// bounds of every pixel it covers.
struct FittedDayText {
    QFont font;
    QPointF baseline_at;
    QRectF bounds;
};
// The day's text at its place, in the largest size that ends it left of its right limit.
FittedDayText fit_day_text(const CalendarCell& cell, const QImage& picture);

// Draws a month page into a picture of the drawing panel's size.
void paint_calendar_page(QImage& picture, const CalendarPage& page);

}  // namespace fixtally
