#include "core/login_banner.h"

#include "core/globals.h"
#include "core/look_and_banner.h"
#include "core/maker_hosts.h"
#include "core/settings.h"
#include "platform/ini_profile.h"
#include "platform/network.h"
#include "platform/private_file.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace fixtally {

namespace {

constexpr int ping_limit_ms = 3000;
// A banner is a small picture; anything larger is refused rather than kept.
constexpr qint64 max_picture_bytes = 4 * 1024 * 1024;
const QString banner_path = QStringLiteral("/updater/downjpg/");

QString picture_file(const QString& name)
{
    return program_folder + QStringLiteral("img/") + name + QStringLiteral(".jpg");
}

// A failed download writes nothing: the next login asks for the picture again.
void download_picture(const QString& name)
{
    const QByteArray bytes =
        platform::http_get(update_host_url(banner_path + name + QStringLiteral(".jpg")),
                           max_picture_bytes);
    if (!bytes.isEmpty())
        platform::replace_file(picture_file(name), bytes);
}

}  // namespace

bool is_safe_banner_name(const QString& name)
{
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9_-]+$"));
    return allowed.match(name).hasMatch();
}

void refresh_login_banner(QLabel* picture_box)
{
    QDir().mkpath(program_folder + QStringLiteral("img"));
    const QString address = platform::resolve_host(maker_web_host());
    const QString cached_name = read_setting(QStringLiteral("downjpg"));
    banner_link_url = read_setting(QStringLiteral("URL"));
    const auto show_cached = [&] { show_banner_file(picture_box, picture_file(cached_name)); };

    if (update_host().isEmpty() || platform::ping(address, ping_limit_ms) == -1)
        return show_cached();

    const QString announcement = program_folder + QStringLiteral("down.ini");
    platform::replace_file(announcement,
                     platform::http_get(update_host_url(banner_path + QStringLiteral("down.txt"))));
    const QString announced =
        platform::read_profile(announcement, QStringLiteral("down"), QStringLiteral("downfile"));
    if (announced.isEmpty() || !is_safe_banner_name(announced))
        return show_cached();

    if (announced != cached_name) {
        banner_link_url =
            platform::read_profile(announcement, QStringLiteral("down"), QStringLiteral("URL"));
        write_setting(QStringLiteral("downjpg"), announced);
        write_setting(QStringLiteral("URL"), banner_link_url);
        download_picture(announced);
    } else if (!QFile::exists(picture_file(announced))) {
        download_picture(announced);
    }
    show_banner_file(picture_box, picture_file(announced));
}

}  // namespace fixtally
