#pragma once
#include "platform/ini_profile.h"
#include "platform/private_file.h"

#include <QString>

namespace fixtally {

// "config.ini" in the program folder, section "config": read one key at a time, written one key
// or several together.
QString config_file_path();
QString read_setting(const QString& key);
// Writes one key: what is on disk afterwards, for a window that tells the shop (a write the
// disk did not confirm has taken effect, with the power-cut warning, core/notice.h).
platform::WriteOutcome save_setting(const QString& key, const QString& value);
// The same, true when the key took effect, confirmed on disk or not.
bool write_setting(const QString& key, const QString& value);
// Writes keys that belong together in one rewrite of the file: all of them or none.
platform::WriteOutcome save_settings(const std::vector<platform::ProfileEntry>& entries);
bool write_settings(const std::vector<platform::ProfileEntry>& entries);

// The ledger and user-store passwords: settings whose defaults are the shipped values.
// Never shown or logged.
QString ledger_password();
QString user_store_password();

}  // namespace fixtally
