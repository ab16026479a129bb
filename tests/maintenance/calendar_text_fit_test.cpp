#include "maintenance/perpetual_calendar.h"
#include "maintenance/perpetual_calendar_window.h"
#include "platform/visual_style.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>

namespace fixtally {
namespace {

constexpr int panel_width = 460;
constexpr int panel_height = 280;

QImage panel_picture()
{
    return QImage(panel_width, panel_height, QImage::Format_RGB32);
}

// A day's cell: 64 pixels wide, from 33 left of its column's centre (where the placing rule
// puts a five-character name) to where the next day's cell starts.
int cell_start(const CalendarCell& cell)
{
    return cell.column * 64 + 38 - 33;
}
int cell_end(const CalendarCell& cell)
{
    return cell_start(cell) + 64;
}

QString where(const CalendarPage& page, const CalendarCell& cell)
{
    return QStringLiteral("%1-%2-%3 %4")
        .arg(page.year)
        .arg(page.month)
        .arg(cell.day)
        .arg(cell.text);
}

// What is wrong with the drawn texts of a page: a text past the panel or out of its day's cell,
// two texts of a row that meet, or a text below the smallest size.
QStringList misplaced_texts(const CalendarPage& page, const QImage& picture)
{
    QStringList faults;
    const CalendarCell* previous = nullptr;
    QRectF previous_bounds;
    for (const CalendarCell& cell : page.cells) {
        const FittedDayText text = fit_day_text(cell, picture);
        const QRectF& bounds = text.bounds;
        const QString at = where(page, cell);
        if (bounds.left() < 0 || bounds.right() > panel_width || bounds.bottom() > panel_height)
            faults << at + QStringLiteral(" leaves the panel");
        if (bounds.left() < cell_start(cell))
            faults << at + QStringLiteral(" reaches into the day before");
        if (bounds.right() > cell_end(cell))
            faults << at + QStringLiteral(" reaches into the next day");
        if (text.font.pointSizeF() < smallest_day_text_points)
            faults << at + QStringLiteral(" is below the smallest size");
        if (previous && previous->column + 1 == cell.column &&
            previous_bounds.right() > bounds.left())
            faults << at + QStringLiteral(" meets ") + where(page, *previous);
        previous = &cell;
        previous_bounds = bounds;
    }
    return faults;
}

QStringList misplaced_texts_of_every_month()
{
    QStringList faults;
    const QImage picture = panel_picture();
    for (int year = 1902; year <= 2047; ++year)
        for (int month = 1; month <= 12; ++month)
            faults << misplaced_texts(lay_out_calendar_month(year, month, QDate()), picture);
    return faults;
}

class CalendarTextFit : public ::testing::TestWithParam<int> {
protected:
    void TearDown() override { qApp->setStyleSheet(QString()); }
};

// Every month of the range, under each of the four looks (the fourth is the skin): the texts
// are measured in the fonts the panel is painted with.
TEST_P(CalendarTextFit, EveryTextOfEveryMonthStaysInItsCellAndThePanel)
{
    const int look = GetParam();
    if (look == 4)
        ASSERT_TRUE(platform::apply_skin_file(QStringLiteral(":/skin/skinh.she")));
    else
        platform::apply_visual_style(look);
    const QStringList faults = misplaced_texts_of_every_month();
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults, first: "
                                  << faults.mid(0, 10).join(QStringLiteral("; ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Calendar, CalendarTextFit, ::testing::Values(1, 2, 3, 4),
                         [](const auto& info) { return "look_" + std::to_string(info.param); });

// The big year behind the grid is rasterised a shade differently from one painting to the next.
bool visibly_different(QRgb a, QRgb b)
{
    constexpr int shade = 8;
    return std::abs(qRed(a) - qRed(b)) > shade || std::abs(qGreen(a) - qGreen(b)) > shade ||
           std::abs(qBlue(a) - qBlue(b)) > shade;
}

// The pixels that painting a cell's text changes: the page painted with that cell alone, its
// day number in white, with and without the text.
QRect painted_text_pixels(const CalendarPage& page, const CalendarCell& cell)
{
    CalendarPage alone = page;
    alone.cells = {cell};
    alone.cells.front().number_colour = Qt::white;
    QImage with_text = panel_picture();
    paint_calendar_page(with_text, alone);
    alone.cells.front().text.clear();
    QImage without_text = panel_picture();
    paint_calendar_page(without_text, alone);
    QRect pixels;
    for (int y = 0; y < panel_height; ++y)
        for (int x = 0; x < panel_width; ++x)
            if (visibly_different(with_text.pixel(x, y), without_text.pixel(x, y)))
                pixels |= QRect(x, y, 1, 1);
    return pixels;
}

// The bounds the checks above rely on hold every pixel the painter sets, in the months where
// texts shrink most and at both sides of the panel.
TEST(CalendarTextPixels, PaintedTextStaysInsideItsMeasuredBounds)
{
    const QImage picture = panel_picture();
    // June 2016 and March 2015 put 世界环境保护日 and 消费者权益日 in the first column,
    // December 2015 puts 12/26 in the last.
    const std::pair<int, int> months[] = {{2012, 6}, {2012, 12}, {2016, 6}, {2015, 3}, {2015, 12}};
    for (const auto& [year, month] : months) {
        const CalendarPage page = lay_out_calendar_month(year, month, QDate());
        for (const CalendarCell& cell : page.cells) {
            const QRectF bounds = fit_day_text(cell, picture).bounds;
            const QRect pixels = painted_text_pixels(page, cell);
            ASSERT_FALSE(pixels.isEmpty()) << where(page, cell).toStdString();

            EXPECT_GE(pixels.left(), std::floor(bounds.left())) << where(page, cell).toStdString();
            EXPECT_LT(pixels.right(), std::ceil(bounds.right())) << where(page, cell).toStdString();
        }
    }
}

TEST(CalendarTextPixels, LongTextsStartAtTheirCellAndShrink)
{
    const QImage picture = panel_picture();
    const CalendarPage june = lay_out_calendar_month(2012, 6, QDate());
    const CalendarCell& environment_day = june.cells.at(4);
    const CalendarCell& eye_day = june.cells.at(5);
    ASSERT_EQ(environment_day.text, QStringLiteral("世界环境保护日"));
    ASSERT_EQ(eye_day.text, QStringLiteral("全国爱眼日"));
    // 5 June 2012 is a Tuesday: its text would start 3 x 15 left of the column's centre, in
    // the Monday's cell; it starts at its own cell. A five-character name keeps its place.
    EXPECT_EQ(environment_day.text_at.x(), 2 * 64 + 38 - 33);
    EXPECT_EQ(eye_day.text_at.x(), 3 * 64 + 38 - 33);
    const FittedDayText environment = fit_day_text(environment_day, picture);
    EXPECT_LT(environment.font.pointSizeF(), 9);
    EXPECT_LT(environment.bounds.right(), fit_day_text(eye_day, picture).bounds.left());
    // Short texts keep the panel's 9 points.
    EXPECT_EQ(fit_day_text(june.cells.at(0), picture).font.pointSizeF(), 9);
    EXPECT_EQ(fit_day_text(eye_day, picture).font.pointSizeF(), 9);
}

// The observances named after a person are ours to word: short enough for a day's column.
TEST(CalendarTextPixels, ObservancesNamedAfterAPersonAreAtMostFiveCharacters)
{
    for (const int date_number : {20120305, 20120909, 20120928, 20121112, 20121226}) {
        const QString text = observance_text(date_number);
        ASSERT_TRUE(text.startsWith(QLatin1Char('2'))) << date_number;
        EXPECT_GE(text.size() - 1, 2) << date_number;
        EXPECT_LE(text.size() - 1, 5) << date_number << " " << text.toStdString();
    }
}

}  // namespace
}  // namespace fixtally
