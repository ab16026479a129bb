#include "core/settings.h"

#include "core/globals.h"
#include "platform/ini_profile.h"
#include "platform/private_file.h"

namespace fixtally {

namespace {
const QString config_section = QStringLiteral("config");

QString setting_or(const QString& key, const QString& fallback)
{
    const QString value = read_setting(key);
    return value.isEmpty() ? fallback : value;
}
}  // namespace

QString config_file_path()
{
    return program_folder + QStringLiteral("config.ini");
}

QString read_setting(const QString& key)
{
    return platform::read_profile(config_file_path(), config_section, key);
}

platform::WriteOutcome save_settings(const std::vector<platform::ProfileEntry>& entries)
{
    // The settings may hold the ledger and user-store passwords: a file the write makes is its
    // owner's alone, and a write that fails makes none.
    return platform::write_profile(config_file_path(), config_section, entries);
}

bool write_settings(const std::vector<platform::ProfileEntry>& entries)
{
    return platform::took_effect(save_settings(entries));
}

platform::WriteOutcome save_setting(const QString& key, const QString& value)
{
    return save_settings({{key, value}});
}

bool write_setting(const QString& key, const QString& value)
{
    return write_settings({{key, value}});
}

QString ledger_password()
{
    return setting_or(QStringLiteral("LedgerPassword"), QStringLiteral("wwwtdplrkacom"));
}

QString user_store_password()
{
    return setting_or(QStringLiteral("UserStorePassword"), QStringLiteral("gubfiro358649"));
}

}  // namespace fixtally
