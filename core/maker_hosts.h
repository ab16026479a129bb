#pragma once
#include <QString>

namespace fixtally {

// The maker's two hosts are settings of the shop ("config.ini"), empty when the shop set none:
// then the program goes on without network access.
// "WebHost": the web host's name, pinged before the banner is asked for.
QString maker_web_host();
// "UpdateHost": host (and port) of the update host, reached over plain HTTP.
QString update_host();
// "http://" + the update host + `path` (which starts with "/"); empty without an update host.
QString update_host_url(const QString& path);

}  // namespace fixtally
