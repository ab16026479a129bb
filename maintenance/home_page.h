#pragma once
#include <QString>

namespace fixtally {

// Opens the home page in the web browser; `trailing_slash` puts "/" after the host (the tray
// menu's form). With no address set, or one that is not http or https, says so instead.
void open_home_page(bool trailing_slash);

}  // namespace fixtally
