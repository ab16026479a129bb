#pragma once
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include "support/config_home.h"

#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

namespace fixtally::test {

// One value written and read back through each settings file; the registry file lies in the
// folder that XDG_CONFIG_HOME names.
bool write_ini_key(const QString& path);
QString read_ini_key(const QString& path);
bool write_registry_value(const QString& path);
QString read_registry_value(const QString& path);

// One of the two settings files: config.ini in the program folder, registry.ini in the
// configuration folder.
struct SettingsFile {
    const char* case_name;
    const char* path;  // in the test's folder, which is also XDG_CONFIG_HOME
    // Writes `written` under its key; true when the write took effect.
    bool (*write)(const QString& path);
    QString (*read)(const QString& path);
    const char* written;
};

void PrintTo(const SettingsFile& value, std::ostream* out);

std::vector<SettingsFile> settings_files();

// A folder of the test's own that is also the configuration folder, so that both settings files
// lie in it.
class SettingsFolder {
public:
    QString path() const { return dir_.path(); }
    QString file_path(const QString& name) const { return dir_.filePath(name); }
    // Where `file` lies in this folder; its own folder is made.
    QString path_of(const SettingsFile& file) const;

private:
    QTemporaryDir dir_;
    ConfigHome config_home_{dir_.path()};
};

// A test of each settings file against each case of a table: the file, the case, and where the
// file lies in a folder of the test's own.
template <typename Case>
class EachSettingsFileTest
    : public ::testing::TestWithParam<std::tuple<SettingsFile, Case>> {
protected:
    SettingsFolder dir;
    const SettingsFile& file = std::get<0>(this->GetParam());
    const Case& settings_case = std::get<1>(this->GetParam());
    QString path = dir.path_of(file);
};

// Every settings file with every one of `cases`.
template <typename Cases>
auto each_settings_file_with(const Cases& cases)
{
    return ::testing::Combine(::testing::ValuesIn(settings_files()), ::testing::ValuesIn(cases));
}

// "ConfigIni_" and the case's name.
struct SettingsCaseName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<std::tuple<SettingsFile, Case>>& info) const
    {
        return std::string(std::get<0>(info.param).case_name) + "_" +
               std::get<1>(info.param).case_name;
    }
};

// Something that is not a regular file, standing at the name of a settings file: a pipe, a
// device, a socket or a folder, or a symbolic link to one.
struct NotAFile {
    const char* case_name;
    // Makes it at `path`; what a link leads to is made in `folder`. False when this machine does
    // not let this account make it (the test is then skipped).
    bool (*make)(const QString& path, const QString& folder);
};

void PrintTo(const NotAFile& value, std::ostream* out);

std::vector<NotAFile> not_a_file_cases();

// Expects the settings file `file` at `path` to be neither waited on, read nor replaced: its
// read gives the empty text, its write says it failed, and what stands at `path` is left exactly
// as it was (the same node, its size and time of change).
// Each call has a bounded time: one still waiting then (in a pipe's open) is freed through the
// pipe's write end and counts as a failure, so that the test never hangs.
void expect_left_alone(const SettingsFile& file, const QString& path);

}  // namespace fixtally::test
