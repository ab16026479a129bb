#pragma once
#include "maintenance/perpetual_calendar.h"

#include <QDialog>
#include <QImage>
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

// Draws a month page into a picture of the drawing panel's size.
void paint_calendar_page(QImage& picture, const CalendarPage& page);

}  // namespace fixtally
