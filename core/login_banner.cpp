#include "core/login_banner.h"

#include "core/globals.h"
#include "core/look_and_banner.h"
#include "core/maker_hosts.h"
#include "core/settings.h"
#include "platform/background_work.h"
#include "platform/ini_profile.h"
#include "platform/jpeg_image.h"
#include "platform/network.h"
#include "platform/private_file.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <algorithm>
#include <functional>

namespace fixtally {

namespace {

constexpr int ping_limit_ms = 3000;
// A banner is a small picture; anything larger is refused rather than kept.
constexpr qint64 max_picture_bytes = 4 * 1024 * 1024;
// The announcement is a few lines.
constexpr qint64 max_announcement_bytes = 64 * 1024;
const QString banner_path = QStringLiteral("/updater/downjpg/");
// Well within any file system's name limit, with room for ".jpg".
constexpr qsizetype max_banner_name_length = 64;

// Short limits: the login window does not wait for them, but a later login window may start
// another refresh, and the end of the program should not find one still running.
const platform::FetchLimits announcement_limits{
    .max_bytes = max_announcement_bytes, .connect_seconds = 5, .total_seconds = 10};
const platform::FetchLimits picture_limits{
    .max_bytes = max_picture_bytes, .connect_seconds = 5, .total_seconds = 30};

// What the worker needs, read from the settings on the window's thread before it starts.
struct BannerPlan {
    QString folder;           // the program folder
    QString web_host;         // pinged before the update host is asked
    QString update_base_url;  // "http://host/updater/downjpg/"; empty without an update host
    QString cached_name;      // the "downjpg" setting
};

// The worker's results, each handed to the window's thread.
struct BannerSteps {
    std::function<void(const QImage&)> show;
    std::function<void(const QString& name, const QString& link)> announce;
};

QString picture_file(const QString& folder, const QString& name)
{
    return folder + QStringLiteral("img/") + name + QStringLiteral(".jpg");
}

QImage read_picture(const QString& file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly) || in.size() > max_picture_bytes)
        return {};
    return platform::decode_jpeg(in.read(max_picture_bytes));
}

platform::FetchLimits with_stop(platform::FetchLimits limits, const std::atomic_bool& stop)
{
    limits.stop = &stop;
    return limits;
}

// Runs on the worker thread: network, decoding and the files of the banner folder and
// "down.ini", which only the banner writes. Settings and widgets are left to the steps.
void fetch_banner(const BannerPlan& plan, const std::atomic_bool& stop, const BannerSteps& steps)
{
    steps.show(read_picture(picture_file(plan.folder, plan.cached_name)));
    if (plan.update_base_url.isEmpty() || stop)
        return;
    if (platform::ping(platform::resolve_host(plan.web_host), ping_limit_ms) == -1 || stop)
        return;

    const QByteArray text = platform::http_get(plan.update_base_url + QStringLiteral("down.txt"),
                                               with_stop(announcement_limits, stop));
    if (stop)
        return;
    // A failed (or oversized) announcement leaves an empty "down.ini": nothing is announced.
    const QString announcement = plan.folder + QStringLiteral("down.ini");
    platform::replace_file(announcement, text);
    const QString announced =
        platform::read_profile(announcement, QStringLiteral("down"), QStringLiteral("downfile"));
    if (announced.isEmpty() || !is_safe_banner_name(announced))
        return;

    const QString file = picture_file(plan.folder, announced);
    if (announced != plan.cached_name)
        steps.announce(announced, platform::read_profile(announcement, QStringLiteral("down"),
                                                         QStringLiteral("URL")));
    else if (QFile::exists(file))
        return;  // already shown

    // Kept and shown only when it decodes: a failed or broken download writes nothing, so the
    // next login asks again, and the picture shown meanwhile stays.
    const QByteArray bytes = platform::http_get(
        plan.update_base_url + announced + QStringLiteral(".jpg"), with_stop(picture_limits, stop));
    const QImage image = platform::decode_jpeg(bytes);
    if (image.isNull() || stop)
        return;
    platform::replace_file(file, bytes);
    steps.show(image);
}

}  // namespace

bool is_safe_banner_name(const QString& name)
{
    // Checked on the worker thread: plain comparisons, no shared pattern object.
    return !name.isEmpty() && name.size() <= max_banner_name_length &&
           std::all_of(name.cbegin(), name.cend(), [](QChar c) {
               const char16_t u = c.unicode();
               return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') ||
                      (u >= u'0' && u <= u'9') || u == u'_' || u == u'-';
           });
}

BannerRefresh::BannerRefresh(QLabel* picture_box) : QObject(picture_box), picture_box_(picture_box)
{
    // The template's picture never stays; the cached one follows once it is decoded.
    picture_box_->clear();
    QDir().mkpath(program_folder + QStringLiteral("img"));
    banner_link_url = read_setting(QStringLiteral("URL"));
    const BannerPlan plan{.folder = program_folder,
                          .web_host = maker_web_host(),
                          .update_base_url = update_host_url(banner_path),
                          .cached_name = read_setting(QStringLiteral("downjpg"))};
    job_ = std::make_unique<platform::BackgroundJob>(
        this,
        [this, plan](const std::atomic_bool& stop, const platform::BackgroundJob::Post& post) {
            const BannerSteps steps{
                .show = [this, &post](
                            const QImage& image) { post([this, image] { show_picture(image); }); },
                .announce =
                    [this, &post](const QString& name, const QString& link) {
                        post([this, name, link] { announce(name, link); });
                    }};
            fetch_banner(plan, stop, steps);
            post([this] { finish(); });
        });
}

BannerRefresh::~BannerRefresh() = default;

void BannerRefresh::show_picture(const QImage& image)
{
    show_banner_picture(picture_box_, image);
}

void BannerRefresh::announce(const QString& name, const QString& link)
{
    banner_link_url = link;
    // The picture and its link together or neither: a name kept with the link of another
    // picture would open that link under it.
    write_settings({{QStringLiteral("downjpg"), name}, {QStringLiteral("URL"), link}});
}

void BannerRefresh::finish()
{
    finished_ = true;
    emit done();
}

BannerRefresh* refresh_login_banner(QLabel* picture_box)
{
    // One refresh per picture box: an older one's results are no longer wanted.
    delete picture_box->findChild<BannerRefresh*>(QString(), Qt::FindDirectChildrenOnly);
    return new BannerRefresh(picture_box);
}

}  // namespace fixtally
