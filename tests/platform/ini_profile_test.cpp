#include "platform/ini_profile.h"
#include "platform/private_file.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::from_gbk;
using platform::read_profile;
using platform::to_gbk;
using platform::write_profile;

namespace {

class IniProfile : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("config.ini"));

    void put_bytes(const QByteArray& bytes)
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }

    QByteArray bytes_on_disk() const
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    QString read(const char* section, const char* key) const
    {
        return read_profile(file, QString::fromUtf8(section), QString::fromUtf8(key));
    }

    bool write(const char* section, const char* key, const char* value)
    {
        return platform::took_effect(write_profile(file, QString::fromUtf8(section),
                                                   QString::fromUtf8(key),
                                                   QString::fromUtf8(value)));
    }
};

TEST_F(IniProfile, MissingFileSectionOrKeyReadsEmptyAndNeverCreatesTheFile)
{
    EXPECT_EQ(read("config", "year"), QString());
    EXPECT_FALSE(QFileInfo::exists(file));

    put_bytes("[config]\nyear=2012\n");
    EXPECT_EQ(read("other", "year"), QString());
    EXPECT_EQ(read("config", "month"), QString());
    EXPECT_EQ(read("config", "year"), QStringLiteral("2012"));
    // A read leaves the file exactly as it was (no CRLF rewrite).
    EXPECT_EQ(bytes_on_disk(), QByteArray("[config]\nyear=2012\n"));
}

TEST_F(IniProfile, FirstWriteCreatesTheFileWithCrlfLines)
{
    ASSERT_TRUE(write("config", "year", "2012"));
    EXPECT_EQ(bytes_on_disk(), QByteArray("[config]\r\nyear=2012\r\n"));
}

TEST_F(IniProfile, ChineseTextIsStoredAsGbkAndReadBack)
{
    ASSERT_TRUE(write("config", "MyName", "修理店"));
    // 修理店 in GBK, not its UTF-8 bytes.
    EXPECT_EQ(bytes_on_disk(), QByteArray("[config]\r\nMyName=\xD0\xDE\xC0\xED\xB5\xEA\r\n"));
    EXPECT_EQ(read("config", "MyName"), QStringLiteral("修理店"));
}

TEST_F(IniProfile, ReadsAHandWrittenFileWithBlanksCommentsAndMixedLineEnds)
{
    put_bytes("; shop settings\r\n"
              "[ Config ]\r\n"
              "  Year = 2012  \r\n"
              "URL=http://example.com/a?x=1&y=2\n"
              "Quoted=\"  two words  \"\r\n"
              "MyName=\xD0\xDE\xC0\xED\xB5\xEA");  // no final line break
    EXPECT_EQ(read("CONFIG", "year"), QStringLiteral("2012"));
    EXPECT_EQ(read("config", "url"), QStringLiteral("http://example.com/a?x=1&y=2"));
    EXPECT_EQ(read("config", "Quoted"), QStringLiteral("  two words  "));
    EXPECT_EQ(read("config", "MyName"), QStringLiteral("修理店"));
}

TEST_F(IniProfile, WriteReplacesOnlyThatValueAndKeepsEverythingElse)
{
    put_bytes("; shop settings\r\n"
              "[config]\r\n"
              "Year=2011\r\n"
              "ver=1.0\r\n"
              "\r\n"
              "[down]\r\n"
              "year=keep\r\n");
    ASSERT_TRUE(write("CONFIG", "YEAR", "2013"));
    EXPECT_EQ(bytes_on_disk(), QByteArray("; shop settings\r\n"
                                          "[config]\r\n"
                                          "Year=2013\r\n"
                                          "ver=1.0\r\n"
                                          "\r\n"
                                          "[down]\r\n"
                                          "year=keep\r\n"));
    EXPECT_EQ(read("down", "year"), QStringLiteral("keep"));
}

TEST_F(IniProfile, NewKeyJoinsItsSectionAndNewSectionGoesAtTheEnd)
{
    put_bytes("[config]\nyear=2011\n\n[down]\ndownfile=a\n");
    ASSERT_TRUE(write("config", "TEL", "123"));
    ASSERT_TRUE(write("extra", "x", "a=b"));
    EXPECT_EQ(bytes_on_disk(), QByteArray("[config]\r\n"
                                          "year=2011\r\n"
                                          "TEL=123\r\n"
                                          "\r\n"
                                          "[down]\r\n"
                                          "downfile=a\r\n"
                                          "[extra]\r\n"
                                          "x=a=b\r\n"));
    EXPECT_EQ(read("extra", "x"), QStringLiteral("a=b"));
}

TEST_F(IniProfile, NamesAreMatchedAsTextNotAsGbkBytes)
{
    // 廬 ends in the byte of "]", 碼 in the byte of "a" and 碅 in that of "A": a byte-wise
    // parser would cut the section name short and take 碼 and 碅 for the same key.
    ASSERT_TRUE(write("廬山", "碼", "one"));
    ASSERT_TRUE(write("廬山", "碅", "two"));
    EXPECT_EQ(read("廬山", "碼"), QStringLiteral("one"));
    EXPECT_EQ(read("廬山", "碅"), QStringLiteral("two"));
    EXPECT_EQ(read("廬", "碼"), QString());
}

TEST_F(IniProfile, WriteIntoAMissingFolderFails)
{
    const QString nowhere = dir.filePath(QStringLiteral("missing/config.ini"));
    EXPECT_EQ(write_profile(nowhere, QStringLiteral("config"), QStringLiteral("year"),
                            QStringLiteral("2012")),
              platform::WriteOutcome::failed);
}

TEST(GbkConversion, RoundTripsAndReplacesWhatItCannotConvert)
{
    EXPECT_EQ(to_gbk(QStringLiteral("a修理店1")), QByteArray("a\xD0\xDE\xC0\xED\xB5\xEA" "1"));
    EXPECT_EQ(from_gbk(QByteArray("a\xD0\xDE\xC0\xED\xB5\xEA" "1")), QStringLiteral("a修理店1"));
    // Not in GBK: a question mark, and the rest still converts.
    EXPECT_EQ(to_gbk(QStringLiteral("x😀修")), QByteArray("x?\xD0\xDE"));
    // A byte that starts no GBK character, and a character cut off at the end.
    EXPECT_EQ(from_gbk(QByteArray("a\xFF" "b\xD0")), QStringLiteral("a\uFFFDb\uFFFD"));
}

}  // namespace
