/*
 * Tests the login banner. refresh_login_banner asks the update host named in the settings for an
 * announcement, keeps it as down.ini and reads its downfile name and URL. When the settings name a
 * different picture or its file is missing, it downloads the picture into img/, records the name
 * and link in the settings and shows a picture in a QLabel, falling back to the cached one.
 * BannerTest runs a loopback HTTP server whose handlers count requests and can be replaced per
 * case through serve_announcement and serve_picture, while a ProgramFolder holds the settings and
 * files. banner_clicked opens banner_link_url, and the opened links are recorded in
 * folder.script.opened_urls.
 */
#include "core/login_banner.h"
#include "core/globals.h"
#include "core/look_and_banner.h"
#include "core/settings.h"
#include "platform/ini_profile.h"
#include "support/jpeg_scans.h"
#include "support/loopback_server.h"
#include "support/program_folder.h"
#include "support/file_bytes.h"

#include <gtest/gtest.h>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <atomic>
#include <functional>

using namespace fixtally;
using fixtally::test::file_bytes;
using fixtally::test::fill_settings_file_to;
using fixtally::test::LoopbackServer;
using fixtally::test::ProgramFolder;
using fixtally::test::progressive_jpeg_with_scans;

namespace {

std::string jpeg_of_width(int width)
{
    // Builds a plain JPEG of the given width and 10 pixels high, so a shown picture's width tells
    // which picture reached the label.
    QImage image(width, 10, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes.toStdString();
}

// Starts the refresh and lets the events run until it has ended (bounded).
void refresh_and_wait(QLabel& box)
{
    BannerRefresh* refresh = refresh_login_banner(&box);
    QSignalSpy done(refresh, &BannerRefresh::done);
    // The spy is created only after the refresh has started, so it cannot see a done signal
    // already sent; checking finished() first avoids a useless 20-second wait.
    if (!refresh->finished())
        done.wait(20000);
    ASSERT_TRUE(refresh->finished());
}

using Serve = std::function<void(httplib::Response&)>;

Serve stream(const fixtally::test::StreamedBody& body)
{
    // The body description is captured by value, because the handler outlives this call.
    return [body](httplib::Response& response) { fixtally::test::send_body(response, body); };
}

// The update host: the announcement and pictures; counts what was asked for.
class BannerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Points the program at the temporary folder, so settings, down.ini and img/ are read and
        // written there.
        program_folder = folder.path();
        http.server.Get("/updater/downjpg/down.txt",
                        [this](const httplib::Request&, httplib::Response& response) {
                            ++announcement_requests;
                            // A case's hook, when set, replaces the plain announcement text.
                            if (serve_announcement)
                                return serve_announcement(response);
                            response.set_content(announcement, "text/plain");
                        });
        http.server.Get(R"(/updater/downjpg/(\w+)\.jpg)",
                        [this](const httplib::Request& request, httplib::Response& response) {
                            ++picture_requests;
                            // The name "missing" answers 404 so that a failed download can be
                            // tested.
                            if (request.matches[1] == "missing") {
                                response.status = 404;
                                return;
                            }
                            if (serve_picture)
                                return serve_picture(response);
                            response.set_content(jpeg_of_width(40), "image/jpeg");
                        });
        http.start();
        folder.write_setting(QStringLiteral("HomePage"), QStringLiteral("http://localhost"));
        // The update host is the loopback server's address and the port it bound at start.
        folder.write_setting(QStringLiteral("UpdateHost"),
                             QStringLiteral("127.0.0.1:") + QString::number(http.port()));
    }

    void cache_picture(const QString& name, const std::string& bytes)
    {
        // Puts a picture where downloaded pictures are kept, as if an earlier login had fetched
        // it.
        QDir().mkpath(folder.path() + QStringLiteral("img"));
        QFile file(folder.path() + QStringLiteral("img/") + name + QStringLiteral(".jpg"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), qint64(bytes.size()));
    }

    // 0 stands for no picture on the label.
    int shown_width() const { return box.pixmap().isNull() ? 0 : box.pixmap().width(); }

    ProgramFolder folder;
    LoopbackServer http;
    std::string announcement;
    // Set before a refresh starts, read by the server's thread.
    Serve serve_announcement;
    Serve serve_picture;
    // The counters are incremented on the server's thread and read by the test, hence atomics.
    std::atomic_int announcement_requests = 0;
    std::atomic_int picture_requests = 0;
    QLabel box;
};

TEST_F(BannerTest, NewPictureIsFetchedRememberedAndShown)
{
    announcement = "[down]\ndownfile=spring\nURL=https://maker.example/spring\n";
    folder.write_setting(QStringLiteral("downjpg"), QStringLiteral("old"));
    refresh_and_wait(box);
    // The announced name and link replace the remembered old name, the raw announcement is kept as
    // down.ini, and the 40-pixel picture from the server is shown.
    EXPECT_EQ(read_setting(QStringLiteral("downjpg")), QStringLiteral("spring"));
    EXPECT_EQ(read_setting(QStringLiteral("URL")), QStringLiteral("https://maker.example/spring"));
    EXPECT_EQ(banner_link_url, QStringLiteral("https://maker.example/spring"));
    EXPECT_EQ(file_bytes(folder.path() + QStringLiteral("down.ini")),
              QByteArray::fromStdString(announcement));
    EXPECT_EQ(shown_width(), 40);

    // The click opens the link that was just recorded.
    banner_clicked();
    EXPECT_EQ(folder.script.opened_urls,
              QStringList({QStringLiteral("https://maker.example/spring")}));
}

// The picture's name and its link are written together or not at all: a name kept without its
// link would open the old picture's link under the new picture.
TEST_F(BannerTest, NewPictureAndLinkAreRememberedTogetherOrNotAtAll)
{
    announcement = "[down]\ndownfile=spring\nURL=https://maker.example/spring/a-much-longer-link\n";
    folder.write_setting(QStringLiteral("downjpg"), QStringLiteral("older-picture"));
    folder.write_setting(QStringLiteral("URL"), QStringLiteral("https://maker.example/old"));
    // A comment line takes "config.ini" up to the most a settings file may hold: the shorter
    // name would fit, the longer link would not.
    const QString config = config_file_path();
    ASSERT_NO_FATAL_FAILURE(fill_settings_file_to(config));
    // Kept for a byte-for-byte comparison: the refresh must leave the full file untouched.
    const QByteArray before = file_bytes(config);

    refresh_and_wait(box);
    EXPECT_TRUE(file_bytes(config) == before) << "config.ini was changed";
    EXPECT_EQ(read_setting(QStringLiteral("downjpg")), QStringLiteral("older-picture"));
}

TEST_F(BannerTest, SameNameWithFilePresentFetchesOnlyTheAnnouncement)
{
    announcement = "[down]\ndownfile=spring\n";
    folder.write_setting(QStringLiteral("downjpg"), QStringLiteral("spring"));
    cache_picture(QStringLiteral("spring"), jpeg_of_width(24));
    refresh_and_wait(box);
    // The remembered name matches and img/spring.jpg exists, so only down.txt is asked for and the
    // cached 24-pixel picture is shown.
    EXPECT_EQ(announcement_requests, 1);
    EXPECT_EQ(picture_requests, 0);
    EXPECT_EQ(shown_width(), 24);
}

TEST_F(BannerTest, CachedPictureWhenNothingUsableIsAnnounced)
{
    struct Case {
        const char* what;
        std::string announcement;
    };
    const Case cases[] = {
        {"empty announcement", ""},
        {"no downfile key", "[down]\nURL=http://x.example/\n"},
        {"a name that would leave the folder", "[down]\ndownfile=../../config\n"},
        {"a name of 5,000 letters", "[down]\ndownfile=" + std::string(5000, 'a') + "\n"},
    };
    folder.write_setting(QStringLiteral("downjpg"), QStringLiteral("cached"));
    cache_picture(QStringLiteral("cached"), jpeg_of_width(32));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        announcement = c.announcement;
        // Clearing the label means each case has to show the cached picture again on its own.
        box.clear();
        refresh_and_wait(box);
        // None of these announcements gives an acceptable name, so nothing is downloaded and the
        // remembered name stays.
        EXPECT_EQ(shown_width(), 32);
        EXPECT_EQ(read_setting(QStringLiteral("downjpg")), QStringLiteral("cached"));
    }
    EXPECT_EQ(picture_requests, 0);
}

TEST(BannerNames, OnlyShortPlainNamesAreSafe)
{
    const struct {
        QString name;
        bool safe;
    } cases[] = {
        {QStringLiteral("spring_2012-a"), true},
        {QString(64, QLatin1Char('x')), true},
        {QString(65, QLatin1Char('x')), false},
        {QString(5000, QLatin1Char('x')), false},
        {QString(), false},
        {QStringLiteral("a.b"), false},
        {QStringLiteral("a/b"), false},
        {QStringLiteral("春天"), false},
    };
    // Names of 1 to 64 letters, digits, underscores or hyphens pass; 65 characters, an empty name,
    // a dot, a slash or letters such as 春天 fail.
    for (const auto& c : cases)
        EXPECT_EQ(is_safe_banner_name(c.name), c.safe) << c.name.left(20).toStdString()
                                                       << " (" << c.name.size() << ")";
}

TEST_F(BannerTest, UnreachableOrUnsetHostsShowCachedPictureAndWriteNothing)
{
    folder.write_setting(QStringLiteral("downjpg"), QStringLiteral("cached"));
    cache_picture(QStringLiteral("cached"), jpeg_of_width(32));
    // An unresolvable home page and an empty one both leave the cached picture on screen.
    for (const char* home_page : {"http://no-such-host.invalid/", ""}) {
        SCOPED_TRACE(home_page);
        folder.write_setting(QStringLiteral("HomePage"), QString::fromUtf8(home_page));
        refresh_and_wait(box);
        EXPECT_EQ(shown_width(), 32);
    }
    folder.write_setting(QStringLiteral("HomePage"), QStringLiteral("http://localhost"));
    folder.write_setting(QStringLiteral("UpdateHost"), QString());
    refresh_and_wait(box);
    EXPECT_EQ(shown_width(), 32);
    // Across all three refreshes the server saw no announcement request, and no down.ini was
    // written.
    EXPECT_EQ(announcement_requests, 0);
    EXPECT_FALSE(QFile::exists(folder.path() + QStringLiteral("down.ini")));
}

TEST_F(BannerTest, FailedPictureDownloadKeepsSettingsButWritesNoFile)
{
    announcement = "[down]\ndownfile=missing\nURL=http://maker.example/\n";
    refresh_and_wait(box);
    // The settings name the new picture even though its download failed...
    EXPECT_EQ(read_setting(QStringLiteral("downjpg")), QStringLiteral("missing"));
    // ...but no empty file stands in for it, so the next login asks again.
    EXPECT_FALSE(QFile::exists(folder.path() + QStringLiteral("img/missing.jpg")));
    refresh_and_wait(box);
    // The second refresh asks again because the file is still absent.
    EXPECT_EQ(picture_requests, 2);
    // No picture was ever cached here, so the label stays empty.
    EXPECT_EQ(shown_width(), 0);
}

TEST(BannerLinks, OnlyWebLinksOpen)
{
    ProgramFolder folder;
    // File, script, empty and SMB links are all ignored; only the http link below is opened.
    for (const char* link : {"file:///etc/passwd", "javascript:alert(1)", "", "smb://host/share"}) {
        banner_link_url = QString::fromUtf8(link);
        banner_clicked();
    }
    EXPECT_TRUE(folder.script.opened_urls.isEmpty());
    banner_link_url = QStringLiteral("http://maker.example/a");
    banner_clicked();
    EXPECT_EQ(folder.script.opened_urls.size(), 1);
}

TEST_F(BannerTest, HostileAnnouncementIsNeverKept)
{
    struct Case {
        const char* what;
        Serve serve;
    };
    const Case cases[] = {
        {"62 MB declared", stream({.total = 62 * 1024 * 1024, .declared = true})},
        {"a stream without end", stream({.total = size_t(1) << 30})},
        {"a trickle past the cap", stream({.total = 200 * 1024, .block = 512, .pause_ms = 5})},
    };
    // A cached picture lets each case check that the fallback is still shown.
    folder.write_setting(QStringLiteral("downjpg"), QStringLiteral("cached"));
    cache_picture(QStringLiteral("cached"), jpeg_of_width(32));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        serve_announcement = c.serve;
        refresh_and_wait(box);
        // In each case down.ini is left empty rather than holding part of the stream, and with no
        // usable name no picture is requested.
        EXPECT_TRUE(QFile::exists(folder.path() + QStringLiteral("down.ini")));
        EXPECT_EQ(QFileInfo(folder.path() + QStringLiteral("down.ini")).size(), 0);
        EXPECT_EQ(shown_width(), 32);
    }
    EXPECT_EQ(picture_requests, 0);
}

TEST_F(BannerTest, HostilePictureIsNeitherKeptNorShown)
{
    struct Case {
        const char* what;
        Serve serve;
    };
    // Built once before the loop; its case handler captures it by reference, and it lives until
    // the test ends.
    const std::string bomb = progressive_jpeg_with_scans(30000).toStdString();
    const Case cases[] = {
        {"5 MB declared", stream({.total = 5 * 1024 * 1024, .declared = true})},
        {"5 MB streamed", stream({.total = 5 * 1024 * 1024})},
        {"scan bomb",
         [&bomb](httplib::Response& response) { response.set_content(bomb, "image/jpeg"); }},
        {"not a picture",
         [](httplib::Response& response) { response.set_content("<html>", "text/html"); }},
    };
    announcement = "[down]\ndownfile=fresh\nURL=http://maker.example/\n";
    cache_picture(QStringLiteral("cached"), jpeg_of_width(32));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The name is reset to cached for every case, because the previous case leaves "fresh" in
        // the settings.
        folder.write_setting(QStringLiteral("downjpg"), QStringLiteral("cached"));
        serve_picture = c.serve;
        refresh_and_wait(box);
        EXPECT_FALSE(QFile::exists(folder.path() + QStringLiteral("img/fresh.jpg")));
        // The settings name the announced picture; the cached one stays on screen.
        EXPECT_EQ(read_setting(QStringLiteral("downjpg")), QStringLiteral("fresh"));
        EXPECT_EQ(shown_width(), 32);
    }
}

TEST_F(BannerTest, CachedScanBombIsRefusedAndTheBannerStaysBlank)
{
    // With an empty home page the server is never asked, as the unreachable-hosts test shows, so
    // only the cached file is in play.
    folder.write_setting(QStringLiteral("HomePage"), QString());
    folder.write_setting(QStringLiteral("downjpg"), QStringLiteral("cached"));
    cache_picture(QStringLiteral("cached"), progressive_jpeg_with_scans(30000).toStdString());
    // A 10x10 pixmap is shown first, so a width of 0 afterwards proves that the refresh cleared
    // the label rather than leaving it untouched.
    box.setPixmap(QPixmap::fromImage(QImage(10, 10, QImage::Format_RGB32)));
    refresh_and_wait(box);
    EXPECT_EQ(shown_width(), 0);
}

}  // namespace
