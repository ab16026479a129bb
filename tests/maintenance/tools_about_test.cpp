/*
 * Tests the about and sponsor windows and the home-page address opened from the tray menu, the
 * about window's image button and its link label. SetUp points program_folder at a temporary
 * program folder whose settings the tests write. Each window is opened through a global entry
 * function and worked by a driver queued in folder.script. The script also records opened modals,
 * opened URLs and message boxes.
 */
#include "core/globals.h"
#include "core/window_openers.h"
#include "maintenance/about_window.h"
#include "maintenance/sponsor_window.h"
#include "support/program_folder.h"
#include "ui_about_window.h"
#include "ui_sponsor_window.h"

#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace fixtally {
namespace {

class AboutTest : public ::testing::Test {
protected:
    void SetUp() override { program_folder = folder.path(); }

    // Opens the about window from `entry` and lets `drive` work it.
    void with_about_window(void (*entry)(), const std::function<void(AboutWindow&)>& drive)
    {
        // Queued before entry(), so it runs when the about window opens modally; ASSERT_NE leaves
        // only the lambda, so drive is skipped when the dialog is not an AboutWindow.
        folder.script.modal_drivers.push_back([&](QDialog* dialog) {
            auto* window = qobject_cast<AboutWindow*>(dialog);
            ASSERT_NE(window, nullptr);
            drive(*window);
        });
        entry();
    }

    test::ProgramFolder folder;
};

TEST_F(AboutTest, OpensFromTheMenuAndTheTrayAndClosesOnOk)
{
    // Both entries must open the same window; still_open is reset each pass so each entry checks
    // its own OK click.
    for (void (*entry)() : {&main_menu_about_clicked, &tray_menu_about_clicked}) {
        bool still_open = true;
        with_about_window(entry, [&](AboutWindow& window) {
            EXPECT_EQ(window.windowTitle(), QStringLiteral("关于Fixtally..."));
            EXPECT_FALSE(window.ui->动画框1->pixmap().isNull());
            EXPECT_TRUE(window.ui->透明标签1->text().contains(QStringLiteral("尊重")));
            QTest::mouseClick(window.ui->关于确定按钮, Qt::LeftButton);
            // Read right after the click: false means OK closed the window.
            still_open = window.isVisible();
        });
        EXPECT_FALSE(still_open);
    }
    // One AboutWindow entry per loop pass.
    EXPECT_EQ(folder.script.opened_modals,
              (QStringList{QStringLiteral("AboutWindow"), QStringLiteral("AboutWindow")}));
}

TEST_F(AboutTest, SponsorWindowOpensAndClosesOnOk)
{
    bool still_open = true;
    folder.script.modal_drivers.push_back([&](QDialog* dialog) {
        auto* window = qobject_cast<SponsorWindow*>(dialog);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->windowTitle(), QStringLiteral("赞助/支持我们..."));
        EXPECT_EQ(window->ui->赞助按钮1->text(), QStringLiteral("确定"));
        QTest::mouseClick(window->ui->赞助按钮1, Qt::LeftButton);
        still_open = window->isVisible();
    });
    main_menu_sponsor_clicked();
    EXPECT_EQ(folder.script.opened_modals, QStringList{QStringLiteral("SponsorWindow")});
    EXPECT_FALSE(still_open);
}

// ---- The home page from its three places ----

enum class Place { tray, image_button, link_label };

struct HomePageCase {
    const char* name;
    // nullptr leaves HomePage unwritten in the settings.
    const char* setting;  // nullptr: not set
    Place place;
    const char* opened;   // nullptr: nothing opens
    const char* message;  // nullptr: no message
};

void PrintTo(const HomePageCase& c, std::ostream* out)
{
    *out << c.name;
}

// Shared by the two not-set cases; messages are matched by prefix, so text after it may vary.
const char* not_set = "尚未设置官网地址（config.ini 的 HomePage）。";

class HomePage : public AboutTest, public ::testing::WithParamInterface<HomePageCase> {};

TEST_P(HomePage, OpensOnlyAnHttpAddress)
{
    const HomePageCase& c = GetParam();
    if (c.setting)
        folder.write_setting(QStringLiteral("HomePage"), QString::fromUtf8(c.setting));
    // The tray opens the address without a window; the other two places go through the about
    // window.
    if (c.place == Place::tray) {
        tray_menu_website_clicked();
    } else {
        with_about_window(&main_menu_about_clicked, [&](AboutWindow& window) {
            if (c.place == Place::image_button)
                QTest::mouseClick(window.ui->超级按钮1, Qt::LeftButton);
            else
                emit window.ui->超级链接框1->linkActivated(QStringLiteral("home"));
        });
    }
    // Exactly one URL or none. The tray adds a slash after a bare host but keeps a path, the image
    // button drops a trailing slash, and the link label opens the address as written. A file
    // address or a host without a scheme opens nothing.
    EXPECT_EQ(folder.script.opened_urls,
              c.opened ? QStringList{QString::fromUtf8(c.opened)} : QStringList());
    if (c.message) {
        ASSERT_EQ(folder.script.shown_messages.size(), 1u);
        // Only the start is compared, so further text may follow the prefix.
        EXPECT_TRUE(folder.script.shown_messages[0].text.startsWith(QString::fromUtf8(c.message)));
        EXPECT_EQ(folder.script.shown_messages[0].title, QStringLiteral("提示..."));
    } else {
        EXPECT_TRUE(folder.script.shown_messages.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tools, HomePage,
    ::testing::Values(
        HomePageCase{"tray_adds_a_slash", "http://www.fixtally.cn", Place::tray,
                     "http://www.fixtally.cn/", nullptr},
        HomePageCase{"tray_keeps_a_path", "https://fixtally.cn/shop", Place::tray,
                     "https://fixtally.cn/shop", nullptr},
        HomePageCase{"image_button_without_slash", "http://www.fixtally.cn/", Place::image_button,
                     "http://www.fixtally.cn", nullptr},
        HomePageCase{"link_label", "http://www.fixtally.cn", Place::link_label,
                     "http://www.fixtally.cn", nullptr},
        HomePageCase{"tray_not_set", nullptr, Place::tray, nullptr, not_set},
        HomePageCase{"image_button_not_set", nullptr, Place::image_button, nullptr, not_set},
        HomePageCase{"file_address_refused", "file:///etc/passwd", Place::tray, nullptr,
                     "官网地址不是 http 或 https 网址"},
        HomePageCase{"bare_host_refused", "www.fixtally.cn", Place::link_label, nullptr,
                     "官网地址不是 http 或 https 网址"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AboutTest, LinkLabelShowsTheAddressOrThatNoneIsSet)
{
    with_about_window(&main_menu_about_clicked, [](AboutWindow& window) {
        // With no HomePage written the label says no address is set.
        EXPECT_TRUE(window.ui->超级链接框1->text().contains(QStringLiteral("未设置官网地址")));
    });
    // The address holds < and >; the label must show them as &lt; and &gt;, so they appear as
    // text, not markup.
    folder.write_setting(QStringLiteral("HomePage"), QStringLiteral("http://a.cn/?x=<b>"));
    with_about_window(&main_menu_about_clicked, [](AboutWindow& window) {
        EXPECT_TRUE(window.ui->超级链接框1->text().contains(QStringLiteral("http://a.cn/?x=&lt;b&gt;")));
    });
}

}  // namespace
}  // namespace fixtally
