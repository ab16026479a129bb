#include "core/window_openers.h"
#include "maintenance/lunar_calendar.h"
#include "maintenance/perpetual_calendar.h"
#include "maintenance/perpetual_calendar_window.h"
#include "platform/shared_library.h"
#include "support/program_folder.h"
#include "ui_perpetual_calendar_window.h"

#include <gtest/gtest.h>
#include <QDialog>
#include <QTest>

namespace fixtally {
namespace {

// A machine without liblunar-date: the library is refused before the calendar first asks for it
// (each test runs in a process of its own, so nothing has loaded it yet).
class CalendarWithoutLunarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::refuse_shared_library(lunar_library_name);
        folder.script.now = QDateTime(QDate(2012, 12, 15), QTime(10, 0));
    }
    test::ProgramFolder folder;
};

TEST_F(CalendarWithoutLunarTest, OpensWithSolarDaysAndSaysOnceWhyTheLunarTextsAreMissing)
{
    QString header;
    QStringList texts_after_typing;
    folder.script.modal_drivers.push_back([&](QDialog* dialog) {
        auto* window = qobject_cast<PerpetualCalendarWindow*>(dialog);
        ASSERT_NE(window, nullptr);
        header = window->ui->标签4->text();
        // Typing other months redraws them without a lunar date either.
        window->ui->编辑框2->selectAll();
        QTest::keyClicks(window->ui->编辑框2, QStringLiteral("6"));
        texts_after_typing << window->ui->标签4->text();
        dialog->accept();
    });
    main_menu_calendar_clicked();

    EXPECT_EQ(folder.script.opened_modals, QStringList{QStringLiteral("PerpetualCalendarWindow")});
    ASSERT_EQ(folder.script.shown_messages.size(), 1u);
    const QString message = folder.script.shown_messages.front().text;
    EXPECT_TRUE(message.startsWith(QStringLiteral("农历日期不可用"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QString::fromUtf8(lunar_library_name))) << message.toStdString();
    EXPECT_EQ(header, QStringLiteral("◆共和国63年◆"));
    EXPECT_EQ(texts_after_typing, QStringList{QStringLiteral("◆共和国63年◆")});
}

// Every month of the range lays out and paints: solar festivals stay, lunar texts are empty,
// and no text is indexed with a lunar day or month of 0.
TEST_F(CalendarWithoutLunarTest, EveryMonthKeepsItsSolarTextsAndLeavesTheLunarOnesEmpty)
{
    EXPECT_FALSE(lunar_calendar_available());
    EXPECT_FALSE(lunar_calendar_failure().isEmpty());
    QImage picture(460, 280, QImage::Format_RGB32);
    for (int year = 1902; year <= 2047; ++year) {
        for (int month = 1; month <= 12; ++month) {
            const CalendarPage page = lay_out_calendar_month(year, month, QDate(2012, 12, 15));
            ASSERT_EQ(int(page.cells.size()), QDate(year, month, 1).daysInMonth());
            for (const CalendarCell& cell : page.cells) {
                const QString solar = observance_text(year * 10000 + month * 100 + cell.day);
                EXPECT_EQ(cell.text, solar.mid(1)) << year << "-" << month << "-" << cell.day;
            }
            if (month == 6 || month == 12)
                paint_calendar_page(picture, page);
        }
    }
    const CalendarPage october = lay_out_calendar_month(2012, 10, QDate());
    EXPECT_EQ(october.cells.front().text, QStringLiteral("国庆节"));
    EXPECT_EQ(lunar_day_text(LunarDate{}, 0), QString());
    EXPECT_EQ(lunar_day_text(LunarDate{2012, 0, 1, false}, 30), QString());
    EXPECT_EQ(lunar_month_days(QDate(2012, 6, 1)), 0);
}

}  // namespace
}  // namespace fixtally
