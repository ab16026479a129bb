#include <gtest/gtest.h>
#include <QProcess>
#include <QString>

namespace {

// The program loads at start only the libraries its login window needs: the transfer library,
// the workbook writer and the lunar calendar are loaded when first used, and the workbook parsers
// live in the reader child alone. A direct call into one of them would load it with the program
// again, and the login window would wait for it.
TEST(ProgramLibrariesTest, StartUpLoadsNoLibraryTheLoginWindowDoesNotUse)
{
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"),
                  {QStringLiteral("-d"), QStringLiteral(FIXTALLY_PROGRAM)});
    ASSERT_TRUE(readelf.waitForFinished(30000));
    ASSERT_EQ(readelf.exitCode(), 0);
    const QString needed = QString::fromUtf8(readelf.readAllStandardOutput());
    ASSERT_TRUE(needed.contains(QStringLiteral("[libQt6Widgets.so"))) << needed.toStdString();
    for (const char* library : {"libcurl.so", "libxlsxwriter.so", "liblunar-date", "libfreexl.so",
                                "libminizip.so", "libpugixml.so"})
        EXPECT_FALSE(needed.contains(u'[' + QLatin1String(library))) << library;
}

}  // namespace
