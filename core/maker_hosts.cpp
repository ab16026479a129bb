#include "core/maker_hosts.h"

#include "core/settings.h"

#include <QUrl>

namespace fixtally {

QString home_page_address()
{
    return read_setting(QStringLiteral("HomePage")).trimmed();
}

QString maker_web_host()
{
    return QUrl(home_page_address()).host();
}

QString update_host()
{
    return read_setting(QStringLiteral("UpdateHost")).trimmed();
}

QString update_host_url(const QString& path)
{
    const QString host = update_host();
    return host.isEmpty() ? QString() : QStringLiteral("http://") + host + path;
}

bool is_web_link(const QString& link)
{
    const QUrl url(link, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QStringLiteral("http") || scheme == QStringLiteral("https"));
}

}  // namespace fixtally
