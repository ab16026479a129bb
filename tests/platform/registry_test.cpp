/*
 * Checks the registry store used by the program: missing keys read as zero or empty text, values
 * written under a key replace earlier ones and read back, and the store is a file named
 * registry.ini inside a fixtally folder under the configuration folder. Each test points
 * XDG_CONFIG_HOME at its own temporary folder, so nothing touches the real store.
 */
#include "platform/registry.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Each test gets its own configuration folder; the environment is restored afterwards.
class Registry : public ::testing::Test {
protected:
    QTemporaryDir config;
    // Saved when the fixture is built, before SetUp changes the variables, so that TearDown can
    // put both back.
    QByteArray saved_xdg = qgetenv("XDG_CONFIG_HOME");
    QByteArray saved_home = qgetenv("HOME");

    void SetUp() override { qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path())); }

    void TearDown() override
    {
        qputenv("XDG_CONFIG_HOME", saved_xdg);
        qputenv("HOME", saved_home);
    }
};

TEST_F(Registry, MissingValuesReadAsZeroAndEmpty)
{
    EXPECT_EQ(read_registry_number(QStringLiteral("Fixtally")), 0);
    EXPECT_EQ(read_registry_text(QStringLiteral("Fixtally")), QString());
    EXPECT_FALSE(QFile::exists(config.filePath(QStringLiteral("fixtally/registry.ini"))));
}

TEST_F(Registry, ValuesAreWrittenReplacedAndReadBack)
{
    ASSERT_TRUE(write_registry_number(QStringLiteral("Fixtally"), 4242));
    ASSERT_TRUE(write_registry_text(QStringLiteral("Shop"), QStringLiteral("修理店")));
    ASSERT_TRUE(write_registry_number(QStringLiteral("Fixtally"), 9876543210LL));
    // The lookup matches the key written as "Fixtally" even though it is asked for in lower case.
    EXPECT_EQ(read_registry_number(QStringLiteral("fixtally")), 9876543210LL);
    EXPECT_EQ(read_registry_text(QStringLiteral("Shop")), QStringLiteral("修理店"));

    QFile file(config.filePath(QStringLiteral("fixtally/registry.ini")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file is one section with CRLF line ends, one line per key in the order first written;
    // the text value is stored as exactly these bytes.
    EXPECT_EQ(file.readAll(),
              QByteArray("[HKEY_LOCAL_MACHINE]\r\nFixtally=9876543210\r\nShop=\xD0\xDE\xC0\xED\xB5\xEA\r\n"));
}

TEST_F(Registry, WithoutAnAbsoluteXdgFolderTheStoreLiesUnderHome)
{
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    // A relative XDG_CONFIG_HOME is not used; the store falls back to .config under HOME.
    qputenv("XDG_CONFIG_HOME", "relative/folder");
    ASSERT_TRUE(write_registry_number(QStringLiteral("Fixtally"), 7));
    EXPECT_TRUE(QFile::exists(home.filePath(QStringLiteral(".config/fixtally/registry.ini"))));
    EXPECT_EQ(read_registry_number(QStringLiteral("Fixtally")), 7);
}

}  // namespace
