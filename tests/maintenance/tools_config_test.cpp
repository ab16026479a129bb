/*
 * Tests the tool configuration window that the main menu opens. Each test prepares settings
 * through the main window fixture, then calls run_window. run_window queues a driver, and the
 * fixture's script hands that driver the dialog while it runs modally, so it can click and type.
 * Afterwards the test checks three things: what reached "config.ini", the globals that take
 * settings into use, and the messages recorded in script.shown_messages. The cases cover the year
 * buttons, which run from 2011 to the year after script.now, the readability of the skin, and
 * saves refused by the file or the disk, which must leave "config.ini" as it stood and the window
 * open.
 */
#include "core/globals.h"
#include "core/main_window.h"
#include "core/settings.h"
#include "core/window_openers.h"
#include "maintenance/tool_config_window.h"
#include "platform/ini_profile.h"
#include "platform/message_box.h"
#include "platform/private_file.h"
#include "platform/visual_style.h"
#include "support/main_window_fixture.h"
#include "support/file_bytes.h"
#include "support/sync_log.h"
#include "ui_main_window.h"
#include "ui_tool_config_window.h"

#include <sys/stat.h>
#include <unistd.h>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <cerrno>
#include <cstring>
#include <optional>

namespace fixtally {
namespace {

using test::fill_settings_file_to;

// Expected text of every successful save; when the disk did not confirm the folder sync, the
// power-cut warning follows it in the same message.
const QString saved_message = QStringLiteral("店铺名称设置成功，显示效果需重启工具。");

// Adds to the main window fixture, whose script, folder, prepare and read_setting every test here
// uses.
class ToolConfigTest : public test::MainWindowFixture {
protected:
    // Opens the window through the menu and lets `drive` work it; returns whether it was
    // still open when the driver finished.
    bool run_window(const std::function<void(ToolConfigWindow&)>& drive)
    {
        // Captured by reference: the driver runs while main_menu_tool_config_clicked is still on
        // the stack, so the reference outlives every use.
        bool still_open = false;
        // Queued before the menu call, so it is waiting when the window is shown modally.
        script.modal_drivers.push_back([&](QDialog* dialog) {
            // If the modal dialog is not a ToolConfigWindow, the ASSERT returns from this lambda
            // alone: drive never runs and still_open stays false.
            auto* window = qobject_cast<ToolConfigWindow*>(dialog);
            ASSERT_NE(window, nullptr);
            drive(*window);
            // Read after the driver's last step: a save that closes the window hides it and gives
            // false, while a refused save leaves it visible.
            still_open = window->isVisible();
        });
        // Returns only once the modal run has ended.
        main_menu_tool_config_clicked();
        return still_open;
    }

    // Takes the key as UTF-8 and reads the value as it stands in "config.ini", kept apart from the
    // globals so the file and memory can be compared separately.
    QString setting(const char* key) const { return read_setting(QString::fromUtf8(key)); }
};

// Only the shop name and style come from the file here; the year left by prepare() is expected to
// tick 2012.
TEST_F(ToolConfigTest, FillsFromTheSettings)
{
    prepare({.shop_name = QStringLiteral("小王维修店")});
    folder.write_setting(QStringLiteral("style"), QStringLiteral("3"));
    // Set in memory rather than in the file: the phone field is expected to show this global.
    shop_phone = QStringLiteral("0571-1234567");
    run_window([](ToolConfigWindow& window) {
        EXPECT_EQ(window.windowTitle(), QStringLiteral("工具配置..."));
        EXPECT_TRUE(window.ui->配置2012单选框->isChecked());
        EXPECT_FALSE(window.ui->配置2011单选框->isChecked());
        EXPECT_TRUE(window.ui->XP银色风格单选框->isChecked());
        EXPECT_EQ(window.ui->店铺配置编辑框->text(), QStringLiteral("小王维修店"));
        EXPECT_EQ(window.ui->店铺电话编辑框->text(), QStringLiteral("0571-1234567"));
    });
    // Opening the window alone sets these two globals from the settings.
    EXPECT_EQ(tool_config_year, QStringLiteral("2012"));
    EXPECT_EQ(ui_style, QStringLiteral("3"));
}

// An empty style and "1" both tick the blue look, while "7" matches no button, so nothing in the
// style group is ticked.
TEST_F(ToolConfigTest, StylesSelectTheirButtons)
{
    prepare();
    const std::pair<QString, const char*> cases[] = {{QString(), "XP蓝色风格单选框"},
                                                     {QStringLiteral("1"), "XP蓝色风格单选框"},
                                                     {QStringLiteral("2"), "XP绿色风格单选框"},
                                                     {QStringLiteral("4"), "QQ风格单选框"},
                                                     {QStringLiteral("7"), nullptr}};
    for (const auto& [style, button] : cases) {
        folder.write_setting(QStringLiteral("style"), style);
        run_window([&](ToolConfigWindow& window) {
            // Every button in the group is checked. With a null name the && is false, so each one
            // must be unticked.
            for (QRadioButton* look : window.ui->分组框3->findChildren<QRadioButton*>())
                EXPECT_EQ(look->isChecked(),
                          button && look->objectName() == QString::fromUtf8(button))
                    << style.toStdString() << " " << look->objectName().toStdString();
        });
    }
}

// Three expenses, one in 2012 and two in 2013. With working year 2012 the list shows one row, and
// after 2013 is saved it shows two.
TEST_F(ToolConfigTest, SavingAYearReloadsTheListAndCloses)
{
    prepare({.shop_name = QStringLiteral("旧店名")});
    insert_row(QStringLiteral("日常开支表"),
               {{QStringLiteral("开支日期"), QStringLiteral("2012-03-05")},
                {QStringLiteral("开支金额"), 10.0}});
    insert_row(QStringLiteral("日常开支表"),
               {{QStringLiteral("开支日期"), QStringLiteral("2013-03-07")},
                {QStringLiteral("开支金额"), 20.0}});
    insert_row(QStringLiteral("日常开支表"),
               {{QStringLiteral("开支日期"), QStringLiteral("2013-03-08")},
                {QStringLiteral("开支金额"), 30.0}});
    MainWindow* main = open_window();
    ASSERT_NE(main, nullptr);
    // Only the 2012 expense belongs to the working year at the start.
    ASSERT_EQ(main->module_list(0)->list_model()->row_count(), 1);

    int rows_at_message = -1;
    QString combo_at_message;
    const bool still_open = run_window([&](ToolConfigWindow& window) {
        QTest::mouseClick(window.ui->配置2013单选框, Qt::LeftButton);
        window.ui->店铺配置编辑框->clear();
        QTest::keyClicks(window.ui->店铺电话编辑框, QStringLiteral("88"));
        QTest::mouseClick(window.ui->XP绿色风格单选框, Qt::LeftButton);
        // What the message box sees: the list is already reloaded.
        script.message_answers.clear();
        QTest::mouseClick(window.ui->工具配置保存按钮, Qt::LeftButton);
        // Read right after the save click returns, while the driver still runs inside the modal
        // call.
        rows_at_message = main->module_list(0)->list_model()->row_count();
        // Item 1 of the sales combo is the first month of the working year, rebuilt from the saved
        // year.
        combo_at_message = main->ui->销售记录组合框->itemText(1);
    });
    // A successful save closes the window.
    EXPECT_FALSE(still_open);
    ASSERT_EQ(script.shown_messages.size(), 1u);
    EXPECT_EQ(script.shown_messages[0].text, saved_message);
    EXPECT_EQ(script.shown_messages[0].title, QStringLiteral("提示..."));
    EXPECT_EQ(script.shown_messages[0].flags, 0x40);

    // The year is both written and taken into use.
    EXPECT_EQ(setting("year"), QStringLiteral("2013"));
    EXPECT_EQ(working_year, QStringLiteral("2013"));
    EXPECT_EQ(rows_at_message, 2);
    EXPECT_EQ(combo_at_message, QStringLiteral("2013年1月"));
    // An empty shop name is written as such.
    EXPECT_TRUE(QFile(config_file_path()).exists());
    // An empty field is written as an empty value and clears the global too, rather than leaving
    // the old name.
    EXPECT_EQ(setting("MyName"), QString());
    EXPECT_EQ(shop_name, QString());
    EXPECT_EQ(setting("TEL"), QStringLiteral("88"));
    EXPECT_EQ(shop_phone, QStringLiteral("88"));
    // The green look button writes "2", the same mapping that StylesSelectTheirButtons checks.
    EXPECT_EQ(setting("style"), QStringLiteral("2"));
    // The green look is on at once.
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(0xEC, 0xEE, 0xDC));
}

// The years after the template's 2011-2022 up to next year follow in the same group, so the
// working year of a shop today can be shown and chosen.
struct LaterYearsCase {
    // Case label, also used as the test name.
    const char* name;
    // Calendar year that script.now is set to.
    int this_year;
    const char* setting;  // the working year in "config.ini"
    // Last year expected in the group, one past this_year in every case.
    int last_offered;
};

void PrintTo(const LaterYearsCase& c, std::ostream* out)
{
    *out << c.name;
}

class LaterYearsTest : public ToolConfigTest,
                       public ::testing::WithParamInterface<LaterYearsCase> {};

TEST_P(LaterYearsTest, OffersEveryYearUpToNextYearAndTicksTheWorkingYear)
{
    const LaterYearsCase& c = GetParam();
    prepare({.working_year = QString::fromUtf8(c.setting)});
    // The last hour of this_year must still offer only up to this_year + 1.
    script.now = QDateTime(QDate(c.this_year, 12, 31), QTime(23, 0));
    run_window([&](ToolConfigWindow& window) {
        QGroupBox* group = window.ui->分组框1;
        const QList<QRadioButton*> years = group->findChildren<QRadioButton*>();
        // For example, 2026 offers through 2027, which is 2027 - 2011 + 1 = 17 buttons, and 2021
        // offers the template's 12.
        ASSERT_EQ(years.size(), c.last_offered - 2011 + 1);
        const QRect inside_group = group->contentsRect();
        // Starts below any real top, so the first button passes the ordering check.
        int previous_top = -1;
        for (int year = 2011; year <= c.last_offered; ++year) {
            auto* button =
                group->findChild<QRadioButton*>(QStringLiteral("配置%1单选框").arg(year));
            ASSERT_NE(button, nullptr) << year;
            EXPECT_EQ(button->text(), QStringLiteral("%1年").arg(year));
            // Only the saved year is ticked, which in template_year_in_2026 is 2012.
            EXPECT_EQ(button->isChecked(), QString::number(year) == QString::fromUtf8(c.setting))
                << year;
            // Top to bottom, whole inside the group, and the group whole inside the window.
            EXPECT_GT(button->y(), previous_top) << year;
            previous_top = button->y();
            EXPECT_TRUE(inside_group.contains(button->geometry())) << year;
            EXPECT_TRUE(button->isVisible()) << year;
        }
        // The added rows must not push the group or the save button out of the window.
        EXPECT_TRUE(window.rect().contains(group->geometry()));
        EXPECT_TRUE(window.rect().contains(window.ui->工具配置保存按钮->geometry()));
    });
}

// Covers a year at this_year, one at next year, a template year, and the point where the list
// begins to grow past 2022.
INSTANTIATE_TEST_SUITE_P(
    Tools, LaterYearsTest,
    ::testing::Values(LaterYearsCase{"this_year_2026", 2026, "2026", 2027},
                      LaterYearsCase{"next_year_2027", 2026, "2027", 2027},
                      LaterYearsCase{"template_year_in_2026", 2026, "2012", 2027},
                      LaterYearsCase{"in_2021_the_template_alone", 2021, "2021", 2022},
                      LaterYearsCase{"in_2022_one_more", 2022, "2022", 2023}),
    [](const auto& info) { return std::string(info.param.name); });

// Working year 2022 with today in 2026, so 2026 is among the offered buttons.
TEST_F(ToolConfigTest, ALaterYearIsSavedAndTheWindowCloses)
{
    prepare({.working_year = QStringLiteral("2022")});
    script.now = QDateTime(QDate(2026, 3, 1), QTime(8, 0));
    MainWindow* main = open_window();
    ASSERT_NE(main, nullptr);
    const bool still_open = run_window([&](ToolConfigWindow& window) {
        auto* year = window.findChild<QRadioButton*>(QStringLiteral("配置2026单选框"));
        ASSERT_NE(year, nullptr);
        QTest::mouseClick(year, Qt::LeftButton);
        QTest::mouseClick(window.ui->工具配置保存按钮, Qt::LeftButton);
    });
    EXPECT_FALSE(still_open);
    EXPECT_EQ(setting("year"), QStringLiteral("2026"));
    EXPECT_EQ(working_year, QStringLiteral("2026"));
    // The combo is rebuilt from the newly saved year.
    EXPECT_EQ(main->ui->销售记录组合框->itemText(1), QStringLiteral("2026年1月"));
    // Opened again, the window shows the year just saved.
    run_window([](ToolConfigWindow& window) {
        auto* year = window.findChild<QRadioButton*>(QStringLiteral("配置2026单选框"));
        ASSERT_NE(year, nullptr);
        EXPECT_TRUE(year->isChecked());
    });
}

// Each parameter is a saved year that no button offers: before 2011, after 2027, or empty.
class YearOutsideTheChoices : public ToolConfigTest,
                              public ::testing::WithParamInterface<const char*> {};

TEST_P(YearOutsideTheChoices, KeepsTheYearSavesTheRestAndStaysOpen)
{
    const QString year = QString::fromUtf8(GetParam());
    prepare({.working_year = year});
    script.now = QDateTime(QDate(2026, 5, 10), QTime(9, 0));  // the choices end in 2027
    // Starts true so the expectation fails if the driver never ran.
    bool any_year_checked = true;
    const bool still_open = run_window([&](ToolConfigWindow& window) {
        any_year_checked = false;
        for (QRadioButton* button : window.ui->分组框1->findChildren<QRadioButton*>())
            any_year_checked = any_year_checked || button->isChecked();
        window.ui->店铺配置编辑框->insert(QStringLiteral("新店"));  // typed through an input method
        QTest::mouseClick(window.ui->工具配置保存按钮, Qt::LeftButton);
    });
    EXPECT_FALSE(any_year_checked);
    // A saved message is shown, yet the window stays open because no year was chosen.
    EXPECT_TRUE(still_open);
    // The year in the file is left exactly as it was, even when it was empty.
    EXPECT_EQ(setting("year"), year);
    EXPECT_EQ(setting("MyName"), QStringLiteral("新店"));
    ASSERT_EQ(script.shown_messages.size(), 1u);
    EXPECT_EQ(script.shown_messages[0].text, saved_message);
}

INSTANTIATE_TEST_SUITE_P(Tools, YearOutsideTheChoices, ::testing::Values("2010", "2028", ""),
                         [](const auto& info) {
                             // An empty parameter cannot name a test, so it is called "none".
                             return *info.param ? std::string(info.param) : std::string("none");
                         });

// Style "4" is only written: unlike the green look in SavingAYearReloadsTheListAndCloses, neither
// the palette nor the style sheet changes.
TEST_F(ToolConfigTest, SkinIsWrittenButAppliedOnlyAtTheNextStart)
{
    prepare();
    const QPalette before = QApplication::palette();
    const QString sheet_before = qApp->styleSheet();
    run_window([](ToolConfigWindow& window) {
        QTest::mouseClick(window.ui->QQ风格单选框, Qt::LeftButton);
        QTest::mouseClick(window.ui->工具配置保存按钮, Qt::LeftButton);
    });
    EXPECT_EQ(setting("style"), QStringLiteral("4"));
    EXPECT_EQ(QApplication::palette(), before);
    EXPECT_EQ(qApp->styleSheet(), sheet_before);
}

// ---- The skin ("传统QQ皮肤") keeps every control readable ----

// Lightness (0-255) of a widget's pixel as it shows inside its window.
int lightness_at(QWidget* widget, const QPoint& point)
{
    // The whole window is grabbed so the parent's background and the style sheet show in the
    // pixel.
    QWidget* window = widget->window();
    const QImage shown = window->grab().toImage();
    return shown.pixelColor(widget->mapTo(window, point)).lightness();
}

// The lightest pixel of a rectangle of a widget as it shows inside its window.
int lightest_in(QWidget* widget, const QRect& rect)
{
    QWidget* window = widget->window();
    const QImage shown = window->grab().toImage();
    // Starting at 0 makes an empty rectangle return 0, which fails the "> 200" checks.
    int lightest = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            lightest = std::max(lightest,
                                shown.pixelColor(widget->mapTo(window, QPoint(x, y))).lightness());
    return lightest;
}

// The columns of a rendered widget that hold caption pixels: near white on the skin's buttons.
std::pair<int, int> light_columns(QWidget* widget, int from_row)
{
    // Only the widget itself is grabbed, and rows above from_row are skipped.
    const QImage image = widget->grab().toImage();
    // With no pixel above 215 the result is {width, -1}, a negative span that fails every width
    // check.
    int first = image.width();
    int last = -1;
    for (int y = from_row; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).lightness() > 215) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

// Loads the skin from the resources before each test, and an ASSERT here stops the test if it
// cannot be applied.
class SkinTest : public ToolConfigTest {
protected:
    void SetUp() override
    {
        ToolConfigTest::SetUp();
        ASSERT_TRUE(platform::apply_skin_file(QStringLiteral(":/skin/skinh.she")));
    }
    void TearDown() override
    {
        // Clears the style sheet so the skin does not carry into later tests in the same process.
        qApp->setStyleSheet(QString());
        ToolConfigTest::TearDown();
    }
};

TEST_F(SkinTest, UntickedRadioButtonsAndCheckBoxesShowTheirBox)
{
    prepare();
    run_window([](ToolConfigWindow& window) {
        // One ticked button, so both ticked and unticked boxes are measured.
        window.ui->配置2012单选框->setChecked(true);
        for (QRadioButton* button : window.findChildren<QRadioButton*>()) {
            QStyleOptionButton option;
            option.initFrom(button);
            // Indicator rectangle in the button's own coordinates, as the style lays it out.
            const QRect box =
                button->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, button);
            // Dark window, light box: the box stands out whether ticked or not.
            EXPECT_LT(lightness_at(button->parentWidget(), QPoint(3, 3) + QPoint(0, 20)), 110);
            EXPECT_GT(lightest_in(button, box), 200) << button->objectName().toStdString();
        }
    });
    // A stand-alone dialog checks that check boxes outside the configuration window show their box
    // too.
    QDialog dialog;
    QCheckBox remember(QStringLiteral("记住密码"), &dialog);
    remember.setGeometry(10, 10, 88, 19);
    dialog.resize(120, 40);
    dialog.show();
    QStyleOptionButton option;
    option.initFrom(&remember);
    const QRect box =
        remember.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &remember);
    // (110, 35) lies right of and below the check box, which ends at x 98 and y 29, so it samples
    // the dialog's background.
    EXPECT_LT(lightness_at(&dialog, QPoint(110, 35)), 110);
    EXPECT_GT(lightest_in(&remember, box), 200);
}

TEST_F(SkinTest, ToolbarCaptionsAreLightAndTheTrayCaptionIsWhole)
{
    MainWindow* main = open();
    ASSERT_NE(main, nullptr);
    const QList<QToolButton*> buttons = main->ui->工具条1->findChildren<QToolButton*>();
    int captions = 0;
    for (QToolButton* button : buttons) {
        // Icon-only or hidden buttons have no caption to measure; exactly nine are expected to
        // have one.
        if (button->text().isEmpty() || !button->isVisible())
            continue;
        ++captions;
        // The caption is under the icon: light pixels there, on the dark bar.
        const auto [first, last] = light_columns(button, button->height() * 2 / 3);
        // Light pixels must spread over more than half the caption's drawn width.
        EXPECT_GT(last - first, button->fontMetrics().horizontalAdvance(button->text()) / 2)
            << button->text().toStdString();
    }
    EXPECT_EQ(captions, 9);

    QPushButton* tray = main->ui->托盘按钮;
    const auto [first, last] = light_columns(tray, 0);
    const int caption = tray->fontMetrics().horizontalAdvance(tray->text());
    // A span more than 3 pixels short of the text width, or light pixels touching either edge,
    // counts as a cut caption.
    EXPECT_GE(last - first + 1, caption - 3) << "the caption is cut";
    EXPECT_GT(first, 0);
    EXPECT_LT(last, tray->width() - 1);
}

// What stands at "config.ini" when 保存 is pressed, and what the shop is told.
struct ConfigFileCase {
    // Case label, also the test name.
    const char* name;
    // Changes what prepare() made at `config`; false when this account cannot.
    bool (*arrange)(const QString& config);
    // When true, a DiskErrorOnFolderSync is alive during the save click.
    bool disk_fails_folder_sync;
    // When false, kind, owner and bytes must match the snapshot taken before the save.
    bool saved;   // the settings reach "config.ini"; otherwise it stays as it was
    bool warned;  // the disk did not confirm them
};

void PrintTo(const ConfigFileCase& c, std::ostream* out)
{
    *out << c.name;
}

// Leaves "config.ini" as prepare() wrote it.
bool leave_config(const QString&)
{
    return true;
}

bool folder_in_place_of_config(const QString& config)
{
    // Replaces the file with an empty folder of the same name.
    return QFile::remove(config) && QDir().mkpath(config);
}

bool read_only_config(const QString& config)
{
    return ::chmod(QFile::encodeName(config).constData(), 0444) == 0;
}

// An account that is not this one.
uid_t another_account()
{
    // 65534 unless that is already this account, in which case 65533.
    return ::geteuid() == 65534 ? 65533 : 65534;
}

// Only root can give a file away.
bool another_accounts_config(const QString& config)
{
    // Made writable to all first, so only the change of owner can stop the save; a non-root chown
    // fails and the test is skipped.
    return ::chmod(QFile::encodeName(config).constData(), 0666) == 0 &&
           ::chown(QFile::encodeName(config).constData(), another_account(), gid_t(-1)) == 0;
}

// The settings at its start, then a hole up to one byte past what a settings file may hold.
bool config_past_the_bound(const QString& config)
{
    // Extends the file with a hole to largest_profile_file + 1 bytes, one past the limit.
    return ::truncate(QFile::encodeName(config).constData(),
                      off_t(platform::largest_profile_file + 1)) == 0;
}

bool config_linked_to_nowhere(const QString& config)
{
    // The link points into a "gone" folder that does not exist; the end of the test checks the
    // save never creates it.
    return QFile::remove(config) &&
           QFile::link(QFileInfo(config).absolutePath() + QStringLiteral("/gone/config.ini"),
                       config);
}

// What stands at a name: its kind and permissions, its owner and its bytes.
struct Standing {
    // Includes the file-type bits, so a folder and a file never compare equal.
    mode_t mode = 0;
    uid_t owner = 0;
    QByteArray bytes;
    bool operator==(const Standing&) const = default;
};

Standing standing_at(const QString& path)
{
    struct stat file {};
    // Nothing at the name gives the default Standing.
    if (::lstat(QFile::encodeName(path).constData(), &file) != 0)
        return {};
    QFile in(path);
    // A folder or an unreadable file gives empty bytes.
    return {file.st_mode, file.st_uid, in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray()};
}

class ConfigFileTest : public ToolConfigTest,
                       public ::testing::WithParamInterface<ConfigFileCase> {};

TEST_P(ConfigFileTest, SaveTellsWhatReachedTheFile)
{
    const ConfigFileCase& c = GetParam();
    prepare();
    // errno still holds the cause from the arrange call that failed.
    if (!c.arrange(config_file_path()))
        GTEST_SKIP() << "this account cannot make it: " << std::strerror(errno);
    // Snapshot compared exactly after a refused save.
    const Standing before = standing_at(config_file_path());

    const bool still_open = run_window([&](ToolConfigWindow& window) {
        QTest::mouseClick(window.ui->配置2013单选框, Qt::LeftButton);
        // Built inside the driver and destroyed when it ends, so the disk fault covers the save
        // click alone.
        std::optional<test::DiskErrorOnFolderSync> disk;
        if (c.disk_fails_folder_sync)
            disk.emplace();
        QTest::mouseClick(window.ui->工具配置保存按钮, Qt::LeftButton);
    });

    ASSERT_EQ(script.shown_messages.size(), 1u);
    const auto& told = script.shown_messages[0];
    if (c.saved) {
        // Only DiskFailsTheFolderSync appends the warning.
        EXPECT_EQ(told.text, c.warned ? saved_message + test::power_cut_warning() : saved_message);
        EXPECT_EQ(told.flags, 0x40);
        EXPECT_FALSE(still_open);
        EXPECT_TRUE(QFileInfo(config_file_path()).isFile());
        EXPECT_FALSE(QFileInfo(config_file_path()).isSymLink());
        EXPECT_EQ(setting("year"), QStringLiteral("2013"));
    } else {
        EXPECT_EQ(told.text, QStringLiteral("配置保存失败：无法写入 config.ini。"));
        EXPECT_EQ(told.flags, 0x10);
        EXPECT_TRUE(still_open);
        EXPECT_EQ(standing_at(config_file_path()), before);
        // A refused save must not take the chosen 2013 into use.
        EXPECT_EQ(working_year, QStringLiteral("2012")) << "the year was taken into use";
    }
    // Nothing is made where a link led.
    EXPECT_FALSE(QFileInfo::exists(folder.path() + QStringLiteral("gone")));
}

// The first three cases save, with a dangling link replaced by a regular file; the last four are
// refused.
INSTANTIATE_TEST_SUITE_P(
    Tools, ConfigFileTest,
    ::testing::Values(
        ConfigFileCase{"Writable", leave_config, false, true, false},
        ConfigFileCase{"DiskFailsTheFolderSync", leave_config, true, true, true},
        ConfigFileCase{"DanglingLink", config_linked_to_nowhere, false, true, false},
        ConfigFileCase{"FolderInItsPlace", folder_in_place_of_config, false, false, false},
        ConfigFileCase{"ReadOnly", read_only_config, false, false, false},
        ConfigFileCase{"AnotherAccounts", another_accounts_config, false, false, false},
        ConfigFileCase{"LargerThanAnySettingsFile", config_past_the_bound, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A save whose settings together no longer fit in "config.ini" writes none of them and takes
// none into use; the window stays open, and a save that fits then goes through.
TEST_F(ToolConfigTest, ASaveThatDoesNotFitChangesNothingAndCanBeTriedAgain)
{
    // The steps below trace the byte counts: the name loses 4 bytes and the phone gains 5, a net
    // gain of 1, which is refused. The phone then drops 2 digits, a net loss of 1, which the final
    // size check expects as largest_profile_file - 1.
    prepare({.shop_name = QStringLiteral("小王维修店")});
    folder.write_setting(QStringLiteral("TEL"), QStringLiteral("0571-1234567"));
    folder.write_setting(QStringLiteral("style"), QStringLiteral("1"));
    shop_phone = QStringLiteral("0571-1234567");
    MainWindow* main = open_window();
    ASSERT_NE(main, nullptr);
    // Fills "config.ini" so that the first save no longer fits.
    ASSERT_NO_FATAL_FAILURE(fill_settings_file_to(config_file_path()));
    const Standing before = standing_at(config_file_path());
    // Makes the palette match stored style 1, so any later change shows that the green look was
    // applied.
    platform::apply_visual_style(1);
    const QPalette palette_before = QApplication::palette();
    const QString combo_before = main->ui->销售记录组合框->itemText(1);

    bool open_after_failure = false;
    const bool still_open = run_window([&](ToolConfigWindow& window) {
        QTest::mouseClick(window.ui->配置2013单选框, Qt::LeftButton);
        // Four bytes fewer in the name, five more in the phone, and another look.
        QTest::keyClick(window.ui->店铺配置编辑框, Qt::Key_End);
        QTest::keyClick(window.ui->店铺配置编辑框, Qt::Key_Backspace);
        QTest::keyClick(window.ui->店铺配置编辑框, Qt::Key_Backspace);
        QTest::keyClicks(window.ui->店铺电话编辑框, QStringLiteral("12345"));
        QTest::mouseClick(window.ui->XP绿色风格单选框, Qt::LeftButton);
        // Answers the error box, so the window can be worked again after it.
        script.message_answers = {platform::IDOK};
        QTest::mouseClick(window.ui->工具配置保存按钮, Qt::LeftButton);

        ASSERT_EQ(script.shown_messages.size(), 1u);
        EXPECT_EQ(script.shown_messages[0].text, QStringLiteral("配置保存失败：无法写入 config.ini。"));
        EXPECT_EQ(script.shown_messages[0].flags, 0x10);
        open_after_failure = window.isVisible();
        // Compares kind, owner and bytes: the refused save touched nothing.
        EXPECT_TRUE(standing_at(config_file_path()) == before) << "config.ini was changed";
        EXPECT_EQ(working_year, QStringLiteral("2012"));
        EXPECT_EQ(shop_name, QStringLiteral("小王维修店"));
        EXPECT_EQ(shop_phone, QStringLiteral("0571-1234567"));
        EXPECT_EQ(QApplication::palette(), palette_before);
        EXPECT_EQ(main->ui->销售记录组合框->itemText(1), combo_before);

        // Two digits fewer: now it fits.
        QTest::keyClick(window.ui->店铺电话编辑框, Qt::Key_Backspace);
        QTest::keyClick(window.ui->店铺电话编辑框, Qt::Key_Backspace);
        script.message_answers = {platform::IDOK};
        QTest::mouseClick(window.ui->工具配置保存按钮, Qt::LeftButton);
    });
    EXPECT_TRUE(open_after_failure);
    EXPECT_FALSE(still_open);
    ASSERT_EQ(script.shown_messages.size(), 2u);
    EXPECT_EQ(script.shown_messages[1].text, saved_message);
    EXPECT_EQ(setting("year"), QStringLiteral("2013"));
    EXPECT_EQ(setting("MyName"), QStringLiteral("小王维"));
    EXPECT_EQ(setting("TEL"), QStringLiteral("0571-1234567123"));
    EXPECT_EQ(setting("style"), QStringLiteral("2"));
    // One byte under the limit, the net loss of the accepted edits.
    EXPECT_EQ(QFileInfo(config_file_path()).size(), platform::largest_profile_file - 1);
    EXPECT_EQ(working_year, QStringLiteral("2013"));
    EXPECT_EQ(shop_name, QStringLiteral("小王维"));
    EXPECT_EQ(shop_phone, QStringLiteral("0571-1234567123"));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(0xEC, 0xEE, 0xDC));
    EXPECT_EQ(main->ui->销售记录组合框->itemText(1), QStringLiteral("2013年1月"));
}

// Reports an I/O error without syncing anything.
int failing_file_sync(int)
{
    errno = EIO;
    return -1;
}

// Without a "config.ini", a save the disk refuses leaves none behind, not even an empty one; one
// that goes through makes it readable by its owner alone.
TEST_F(ToolConfigTest, WithoutConfigIniAFailedSaveMakesNone)
{
    // Starts with no "config.ini" at all.
    prepare();
    ASSERT_TRUE(QFile::remove(config_file_path()));
    run_window([&](ToolConfigWindow& window) {
        // Swapped for the first click only and restored before the second.
        const platform::FileSyncCall previous = platform::set_file_sync_call(failing_file_sync);
        QTest::mouseClick(window.ui->工具配置保存按钮, Qt::LeftButton);
        platform::set_file_sync_call(previous);
        // A refused sync must leave no file, not even an empty one.
        EXPECT_FALSE(QFileInfo::exists(config_file_path()));

        QTest::mouseClick(window.ui->工具配置保存按钮, Qt::LeftButton);
    });
    ASSERT_EQ(script.shown_messages.size(), 2u);
    EXPECT_EQ(script.shown_messages[0].text, QStringLiteral("配置保存失败：无法写入 config.ini。"));
    EXPECT_EQ(script.shown_messages[1].text, saved_message);
    // Owner read and write only; Qt reports the user bits alongside the owner bits for the
    // account's own file.
    EXPECT_EQ(QFileInfo(config_file_path()).permissions(),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                  QFileDevice::WriteUser);
}

// Cancel closes after a year click and writes nothing, so 2012 stays in the file and no message is
// shown.
TEST_F(ToolConfigTest, CancelClosesWithoutWriting)
{
    prepare();
    const bool still_open = run_window([](ToolConfigWindow& window) {
        QTest::mouseClick(window.ui->配置2015单选框, Qt::LeftButton);
        QTest::mouseClick(window.ui->工具配置取消按钮, Qt::LeftButton);
    });
    EXPECT_FALSE(still_open);
    EXPECT_EQ(setting("year"), QStringLiteral("2012"));
    EXPECT_TRUE(script.shown_messages.empty());
}

}  // namespace
}  // namespace fixtally
