#pragma once
#include <QString>

namespace fixtally {

// The maker's hosts are settings of the shop ("config.ini"), empty when the shop set none:
// then the program goes on without network access.
// "HomePage": the maker's home page, an http or https address.
QString home_page_address();
// The home page's host, pinged before the banner is asked for.
QString maker_web_host();
// "UpdateHost": host (and port) of the update host, reached over plain HTTP.
QString update_host();
// "http://" + the update host + `path` (which starts with "/"); empty without an update host.
QString update_host_url(const QString& path);

// Links from settings or the network open only when they are http or https with a host.
bool is_web_link(const QString& link);

}  // namespace fixtally
