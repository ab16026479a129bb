/*
 * Builds an isolated program folder for one test. The constructor resets globals, makes "xdg" and
 * "program/date" under a temporary directory, and installs the test script pointed at the program
 * folder with a fixed clock. The destructor uninstalls the script and resets globals again. Each
 * writer places one file under path(): a config.ini key, the user store, or an empty ledger in
 * "date/".
 */
#include "support/program_folder.h"

#include "core/globals.h"
#include "core/ledger_schema.h"
#include "core/settings.h"
#include "platform/ini_profile.h"

#include <QDir>
#include <gtest/gtest.h>

namespace fixtally::test {

ProgramFolder::ProgramFolder()
{
    // Globals are reset before the script is installed so this test starts from the same state
    // whatever ran before it in the process.
    reset_globals();
    QDir(dir_.path()).mkpath(QStringLiteral("xdg"));
    QDir(dir_.path()).mkpath(QStringLiteral("program/date"));
    script.program_folder = path();
    script.now = QDateTime(QDate(2012, 4, 5), QTime(9, 30));
    platform::install_test_script(&script);
}

ProgramFolder::~ProgramFolder()
{
    platform::install_test_script(nullptr);
    reset_globals();
}

QString ProgramFolder::path() const
{
    return dir_.filePath(QStringLiteral("program")) + QLatin1Char('/');
}

void ProgramFolder::write_setting(const QString& key, const QString& value)
{
    platform::write_profile(path() + QStringLiteral("config.ini"), QStringLiteral("config"), key,
                            value);
}

QStringList ProgramFolder::write_users(const std::vector<FixtureUser>& users)
{
    const auto tokens = write_user_store(path() + QStringLiteral("password.edb"), users,
                                         QStringLiteral("gubfiro358649"));
    // A failed write is reported as a test failure, but the test goes on with an empty token list
    // rather than stopping here.
    EXPECT_TRUE(tokens.has_value());
    return tokens.value_or(QStringList());
}

QString ProgramFolder::write_ledger(const QString& name)
{
    const QString file = path() + QStringLiteral("date/") + name;
    // The returned path is given back even when creation failed; the EXPECT above has already
    // marked the test failed.
    EXPECT_EQ(create_empty_ledger(file, QStringLiteral("wwwtdplrkacom")), platform::WriteOutcome::done);
    return file;
}

}  // namespace fixtally::test
