#pragma once

class QLabel;
class QString;

namespace fixtally {

// Shows the login banner in `picture_box`: asks the update host for the announced picture when
// the maker's web host answers a ping, fetches a new picture, remembers it and its link in the
// settings; otherwise (or with no hosts set) shows the cached picture.
void refresh_login_banner(QLabel* picture_box);

// Banner picture names come from the network: only letters, digits, "_" and "-".
bool is_safe_banner_name(const QString& name);
// A link opens only when it is http or https.
bool is_web_link(const QString& link);

}  // namespace fixtally
