/*
 * Drives the perpetual calendar window through its Qt widgets, with a scripted program folder
 * whose clock fixes today. Tests either open the window from the main menu through a modal driver
 * or build it directly. They type into the year and month boxes key by key, then compare the
 * header label and the painted panel with what lay_out_calendar_month and paint_calendar_page
 * produce for the same month.
 */
#include "core/window_openers.h"
#include "maintenance/perpetual_calendar_window.h"
#include "platform/visual_style.h"
#include "support/program_folder.h"
#include "ui_perpetual_calendar_window.h"

#include <gtest/gtest.h>
#include <QDialog>
#include <QTest>

namespace fixtally {
namespace {

class CalendarWindowTest : public ::testing::Test {
protected:
    // Set before each test builds a window, so the window opens on March 2012.
    void SetUp() override { folder.script.now = QDateTime(QDate(2012, 3, 15), QTime(10, 0)); }

    // Retypes a box as a user does: select all, then type.
    static void retype(QLineEdit* box, const QString& text)
    {
        // Selecting all, deleting, then typing sends every keystroke, so the window sees each
        // partial text, such as "2", "20" and "201", just as it would from a user.
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }

    test::ProgramFolder folder;
};

TEST_F(CalendarWindowTest, OpensOnTodaysMonthFromTheMenu)
{
    QString header;
    QString year;
    QString month;
    // Runs while the dialog is open modally, reads its boxes and header, then accepts so the menu
    // call can return.
    folder.script.modal_drivers.push_back([&](QDialog* dialog) {
        auto* window = qobject_cast<PerpetualCalendarWindow*>(dialog);
        ASSERT_NE(window, nullptr);
        year = window->ui->编辑框1->text();
        month = window->ui->编辑框2->text();
        header = window->ui->标签4->text();
        EXPECT_EQ(window->windowTitle(), QStringLiteral("工具实用万年历..."));
        EXPECT_EQ(window->ui->画板1->size(), QSize(460, 280));
        dialog->accept();
    });
    main_menu_calendar_clicked();
    EXPECT_EQ(folder.script.opened_modals, QStringList{QStringLiteral("PerpetualCalendarWindow")});
    EXPECT_EQ(year, QStringLiteral("2012"));
    EXPECT_EQ(month, QStringLiteral("3"));
    // Lunar 2012, 壬辰, the dragon.
    EXPECT_EQ(header, QStringLiteral("◆共和国63年◆ 农历 壬辰年〖龙〗"));
}

TEST_F(CalendarWindowTest, TypingRedrawsAndOutOfRangeKeepsThePicture)
{
    PerpetualCalendarWindow window;
    window.show();
    // March 2012, taken from the fixed clock.
    const QImage march_2012 = window.panel_picture();

    retype(window.ui->编辑框1, QStringLiteral("2015"));
    retype(window.ui->编辑框2, QStringLiteral("2"));
    EXPECT_EQ(window.ui->标签4->text(), QStringLiteral("◆共和国66年◆ 农历 甲午年〖马〗"));
    const QImage february_2015 = window.panel_picture();
    EXPECT_NE(february_2015, march_2012);

    // Out-of-range and non-numeric years show the year message and leave the panel as it was,
    // still February 2015.
    const std::pair<QString, QString> refused[] = {
        {QStringLiteral("1901"), QStringLiteral("※※ 年份应在1902-2047之间 ※※")},
        {QStringLiteral("2048"), QStringLiteral("※※ 年份应在1902-2047之间 ※※")},
        {QStringLiteral("abc"), QStringLiteral("※※ 年份应在1902-2047之间 ※※")}};
    for (const auto& [year, message] : refused) {
        retype(window.ui->编辑框1, year);
        EXPECT_EQ(window.ui->标签4->text(), message) << year.toStdString();
        EXPECT_EQ(window.panel_picture(), february_2015) << year.toStdString();
    }
    // Read as 2012, so only the months are refused next.
    retype(window.ui->编辑框1, QStringLiteral("2012.9"));
    for (const QString& month : {QStringLiteral("0"), QStringLiteral("13")}) {
        retype(window.ui->编辑框2, month);
        EXPECT_EQ(window.ui->标签4->text(), QStringLiteral("※※ 月份数应在 1-12 之间　※※"));
    }
    // 2012.9 counts as 2012.
    retype(window.ui->编辑框2, QStringLiteral("3"));
    EXPECT_EQ(window.ui->标签4->text(), QStringLiteral("◆共和国63年◆ 农历 壬辰年〖龙〗"));
    EXPECT_NE(window.panel_picture(), february_2015);
}

TEST_F(CalendarWindowTest, TypedMonthShowsItsLunarDays)
{
    PerpetualCalendarWindow window;
    window.show();
    const QDate today(2012, 3, 15);
    // August 1987 follows the leap sixth month: 七夕 on the 30th; February 2027 and 2030 open
    // the year on the 6th and on the 3rd.
    const std::tuple<const char*, const char*, int, const char*> months[] = {
        {"1987", "8", 30, "七夕情人节"}, {"1987", "9", 7, "中元节"}, {"2027", "2", 6, "春节"},
        {"2027", "2", 5, "除夕"},        {"2030", "2", 3, "春节"},   {"2030", "2", 2, "除夕"}};
    for (const auto& [year, month, day, text] : months) {
        retype(window.ui->编辑框1, QString::fromUtf8(year));
        retype(window.ui->编辑框2, QString::fromUtf8(month));
        const CalendarPage page = lay_out_calendar_month(QString::fromUtf8(year).toInt(),
                                                         QString::fromUtf8(month).toInt(), today);
        EXPECT_EQ(page.cells.at(std::size_t(day - 1)).text, QString::fromUtf8(text)) << text;
        // Paints the expected page onto a fresh image of the same size and format, so the
        // comparison is pixel for pixel.
        QImage expected(window.panel_picture().size(), window.panel_picture().format());
        paint_calendar_page(expected, page);
        EXPECT_EQ(window.panel_picture(), expected) << year << "-" << month;
    }
}

// Writes the window on June 2012 (long observance names side by side), in the blue style the
// program starts with, to the PNG named by the environment variable FIXTALLY_SCREENSHOT (the
// picture in docs/); skipped without it.
TEST_F(CalendarWindowTest, Screenshot)
{
    const QByteArray target = qgetenv("FIXTALLY_SCREENSHOT");
    if (target.isEmpty())
        GTEST_SKIP() << "FIXTALLY_SCREENSHOT is not set";
    // Changed before the window is built, so it opens on June 2012.
    folder.script.now = QDateTime(QDate(2012, 6, 15), QTime(10, 0));
    platform::apply_visual_style(1);
    PerpetualCalendarWindow window;
    window.show();
    // Lets pending events run so the window is painted before it is grabbed.
    QTest::qWait(200);
    ASSERT_TRUE(window.grab().save(QString::fromLocal8Bit(target)));
}

TEST_F(CalendarWindowTest, TodaysNumberIsOnCyan)
{
    PerpetualCalendarWindow window;
    const QRgb cyan = qRgb(0, 255, 255);
    auto has_cyan = [&](const QImage& picture) {
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (picture.pixel(x, y) == cyan)
                    return true;
        return false;
    };
    // 15 March 2012 is a Thursday in the third row: column 4, top 2 x 54.
    const QImage today_month = window.panel_picture();
    // Column 4's centre is 4 x 64 + 38 = 294. A two-digit number starts 16 pixels left of it;
    // adding 2 gives x = 280. Row 2's top is 2 x 54 = 108; adding 2 gives y = 110. That point lies
    // on the cyan background behind 15.
    EXPECT_EQ(today_month.pixel(4 * 64 + 38 - 16 + 2, 2 * 54 + 2), cyan);
    // setText without keystrokes still switches the window to April, where no cell is today.
    window.ui->编辑框2->setText(QStringLiteral("4"));
    EXPECT_FALSE(has_cyan(window.panel_picture()));
}

}  // namespace
}  // namespace fixtally
