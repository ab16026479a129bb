#pragma once
#include <QString>

namespace fixtally {

// "config.ini" in the program folder, section "config", read and written one key at a time.
QString config_file_path();
QString read_setting(const QString& key);
bool write_setting(const QString& key, const QString& value);

// The ledger and user-store passwords: settings whose defaults are the shipped values.
// Never shown or logged.
QString ledger_password();
QString user_store_password();

}  // namespace fixtally
