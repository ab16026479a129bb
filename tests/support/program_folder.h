#pragma once
#include "platform/test_script.h"
#include "support/config_home.h"
#include "support/user_store_fixture.h"

#include <QTemporaryDir>
#include <vector>

namespace fixtally::test {

// A fresh program folder in a temporary directory, with the platform test script installed
// (program folder, fixed clock, answers) and a private XDG_CONFIG_HOME for the registry file.
// It makes only what a test asks for: config.ini keys, the user store, the first ledger.
class ProgramFolder {
public:
    ProgramFolder();
    ~ProgramFolder();
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    QString path() const;  // with a trailing "/"
    platform::TestScript script;

    void write_setting(const QString& key, const QString& value);
    // "password.edb" with these users; returns their remember tokens.
    QStringList write_users(const std::vector<FixtureUser>& users);
    // An empty ledger "date/<name>" keyed with the ledger password; its path.
    QString write_ledger(const QString& name = QStringLiteral("test.sjk"));

private:
    QTemporaryDir dir_;
    ConfigHome config_home_{dir_.filePath(QStringLiteral("xdg"))};
};

}  // namespace fixtally::test
