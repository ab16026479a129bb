/*
 * Reads the two host settings with surrounding blanks trimmed and builds update URLs from the
 * update host, or an empty URL when it is unset.
 */
#include "core/maker_hosts.h"

#include "core/settings.h"

namespace fixtally {

QString maker_web_host()
{
    return read_setting(QStringLiteral("WebHost")).trimmed();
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

}  // namespace fixtally
