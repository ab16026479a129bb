#include "platform/ini_profile.h"
#include "platform/private_file.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>
#include <random>
#include <vector>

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

// ---- What the search on the file's bytes rests on ----

// A settings file is searched on its bytes and only what matters is decoded. That holds because
// of what GBK is, as the program decodes it: pinned here over every input of one and two bytes.
TEST(GbkConversion, BytesBelow0x40StandAloneAndOnlyA1A1IsASpaceBeyondAscii)
{
    for (int byte = 0; byte < 0x80; ++byte)
        ASSERT_EQ(from_gbk(QByteArray(1, char(byte))), QString(QChar(byte))) << byte;
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        const QString alone = from_gbk(QByteArray(1, char(lead)));
        ASSERT_EQ(alone.size(), 1) << lead;
        for (int second = 0; second <= 0xFF; ++second) {
            const QByteArray pair = QByteArray(1, char(lead)) + char(second);
            const QString text = from_gbk(pair);
            // The lead, alone or with the second byte, is one character beyond ASCII that no
            // ASCII character matches, case aside.
            const QChar first = text.front();
            ASSERT_GE(first.unicode(), 0x80) << lead << " " << second;
            ASSERT_GE(first.toCaseFolded().unicode(), 0x80) << lead << " " << second;
            if (text.size() == 2) {
                // The second byte stood alone: a byte below 0x40 always does.
                ASSERT_EQ(text, alone + from_gbk(QByteArray(1, char(second))));
            } else {
                ASSERT_EQ(text.size(), 1) << lead << " " << second;
                ASSERT_GE(second, 0x40) << lead;
            }
            ASSERT_EQ(first.isSpace(), lead == 0xA1 && second == 0xA1) << lead << " " << second;
        }
    }
    EXPECT_EQ(from_gbk("\xA1\xA1"), QStringLiteral("\u3000"));
}

// The profile functions as plainly as they can be written: every line decoded, then matched as
// text. The program searches the bytes instead: both must agree on every file.
namespace plain {

struct Line {
    QByteArray raw;
    QString text;
};

std::vector<Line> lines_of(const QByteArray& bytes)
{
    QList<QByteArray> pieces = bytes.split('\n');
    if (pieces.last().isEmpty())
        pieces.removeLast();
    std::vector<Line> lines;
    for (QByteArray& raw : pieces) {
        if (raw.endsWith('\r'))
            raw.chop(1);
        lines.push_back({raw, from_gbk(raw)});
    }
    return lines;
}

std::optional<QString> section_name(const QString& line)
{
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(u'['))
        return std::nullopt;
    const qsizetype close = trimmed.indexOf(u']');
    return trimmed.mid(1, (close < 0 ? trimmed.size() : close) - 1).trimmed();
}

std::optional<QString> key_name(const QString& line)
{
    const QString trimmed = line.trimmed();
    if (trimmed.startsWith(u';') || !trimmed.contains(u'='))
        return std::nullopt;
    return trimmed.left(trimmed.indexOf(u'=')).trimmed();
}

bool same(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

struct Place {
    std::optional<size_t> section;
    size_t section_end = 0;
    std::optional<size_t> key;
};

Place find(const std::vector<Line>& lines, const QString& section, const QString& key)
{
    Place place;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (const auto name = section_name(lines[i].text)) {
            if (place.section)
                break;
            if (same(*name, section))
                place = {i, i + 1, std::nullopt};
            continue;
        }
        if (!place.section)
            continue;
        if (!lines[i].text.trimmed().isEmpty())
            place.section_end = i + 1;
        const auto name = key_name(lines[i].text);
        if (!place.key && name && same(*name, key))
            place.key = i;
    }
    return place;
}

QString read(const std::vector<Line>& lines, const QString& section, const QString& key)
{
    if (section.isEmpty() || key.isEmpty())
        return {};
    const Place place = find(lines, section.trimmed(), key.trimmed());
    if (!place.key)
        return {};
    const QString& text = lines[*place.key].text;
    QString value = text.mid(text.indexOf(u'=') + 1).trimmed();
    if (value.size() >= 2 && value.front() == value.back() &&
        (value.front() == u'"' || value.front() == u'\''))
        value = value.mid(1, value.size() - 2);
    return value;
}

// The file a write leaves, or nothing when the write fails. Each key is written as if alone,
// into the file the key before it left (a value may hold a line break).
std::optional<QByteArray> write(QByteArray bytes, const QString& section,
                                const std::vector<platform::ProfileEntry>& entries)
{
    if (section.trimmed().isEmpty())
        return std::nullopt;
    auto line = [](const QString& text) { return Line{to_gbk(text), text}; };
    for (const auto& [key, value] : entries) {
        if (key.trimmed().isEmpty())
            return std::nullopt;
        auto lines = lines_of(bytes);
        const Place place = find(lines, section.trimmed(), key.trimmed());
        if (place.key) {
            lines[*place.key] = line(*key_name(lines[*place.key].text) + u'=' + value);
        } else if (place.section) {
            lines.insert(lines.begin() + std::ptrdiff_t(place.section_end),
                         line(key.trimmed() + u'=' + value));
        } else {
            lines.push_back(line(u'[' + section.trimmed() + u']'));
            lines.push_back(line(key.trimmed() + u'=' + value));
        }
        bytes.clear();
        for (const Line& each : lines)
            bytes += each.raw + "\r\n";
    }
    if (bytes.size() > platform::largest_profile_file)
        return std::nullopt;
    return bytes;
}

}  // namespace plain

// Pieces of hand-written and damaged settings files: the structure characters, spaces (the
// ideographic one too), line ends, characters whose second byte is "[", "]" or a letter (廬 8F 5D,
// 碼 B4 61, 碅 B4 41), Greek letters of both cases, and stray bytes.
const char* const file_pieces[] = {
    "[", "]", "=", ";", " ", "\t", "\r", "\n", "\r\n", "\xA1\xA1", "\xA1", "\"", "'", "2012",
    "x=y", "\x8F\x5D", "\xB4\x61", "\xB4\x41", "\xA6\xA1", "\xA6\xC1", "\xA3\xF9", "\x80",
    "\x81", "\xFF", "\x8F", "\xB4", "\x81[", "\x81=",
};
// Section and key names as a file may spell the wanted ones, and others like them.
const char* const file_names[] = {
    "config", "CONFIG", " Config ", "con fig", "\x8F\x5D\xC9\xBD", "\x8F\x5D", "\xA3\xF9",
    "\xA3\xD9", "\xA6\xC1", "year", "YEAR", "Year ", "a", "\xB4\x61", "\xB4\x41", "x", "\x81",
    "",
};
const char* const spaces[] = {"", " ", "\t", "\xA1\xA1", "\xA1", " \xA1\xA1 "};
const char* const line_ends[] = {"\n", "\r\n", "\r\r\n", "\r"};

template <typename Pieces>
const char* any_of(const Pieces& pieces, std::mt19937& random)
{
    return pieces[random() % std::size(pieces)];
}

QByteArray junk(std::mt19937& random)
{
    QByteArray bytes;
    for (unsigned i = random() % 4; i > 0; --i) {
        if (random() % 8 == 0)
            bytes += char(random() % 0x100);
        else
            bytes += any_of(file_pieces, random);
    }
    return bytes;
}

// A file of `lines` lines: sections, keys, comments, blank lines and junk, with spaces around.
QByteArray random_settings_file(std::mt19937& random, int lines)
{
    QByteArray bytes;
    for (int i = 0; i < lines; ++i) {
        bytes += any_of(spaces, random);
        switch (random() % 5) {
        case 0:
            bytes += QByteArray("[") + any_of(file_names, random) + any_of(spaces, random) +
                     (random() % 4 ? "]" : "") + junk(random);
            break;
        case 1:
            bytes += QByteArray(any_of(file_names, random)) + any_of(spaces, random) + "=" +
                     any_of(spaces, random) + junk(random);
            break;
        case 2:
            bytes += ";" + junk(random);
            break;
        case 3:
            break;
        default:
            bytes += junk(random);
        }
        bytes += any_of(spaces, random);
        if (i + 1 < lines || random() % 2)
            bytes += any_of(line_ends, random);
    }
    return bytes;
}

const QString wanted_sections[] = {
    QStringLiteral("config"), QStringLiteral(" Config "), QStringLiteral("廬山"),
    QStringLiteral("ｙ"), QStringLiteral("α"), QString(),
};
const QString wanted_keys[] = {
    QStringLiteral("year"), QStringLiteral("YEAR "), QStringLiteral("a"), QStringLiteral("碼"),
    QStringLiteral("碅"), QStringLiteral("Α"), QStringLiteral("x"), QStringLiteral(" "),
};

// Reads and writes of hand-written, damaged and random settings files agree with the plain
// profile functions, at sizes up to the bound.
class IniProfileAgreement : public IniProfile {
protected:
    void expect_agreement(const QByteArray& bytes, std::mt19937& random)
    {
        put_bytes(bytes);
        const std::vector<plain::Line> lines = plain::lines_of(bytes);
        for (const QString& section : wanted_sections) {
            for (const QString& key : wanted_keys) {
                ASSERT_EQ(read_profile(file, section, key).toStdString(),
                          plain::read(lines, section, key).toStdString())
                    << "[" << section.toStdString() << "] " << key.toStdString() << " in "
                    << bytes.toHex().toStdString();
            }
        }
        const QString& section = wanted_sections[random() % std::size(wanted_sections)];
        std::vector<platform::ProfileEntry> entries;
        for (unsigned i = 0; i <= random() % 3; ++i) {
            entries.push_back({wanted_keys[random() % std::size(wanted_keys)],
                               from_gbk(junk(random))});
        }
        const std::optional<QByteArray> expected = plain::write(bytes, section, entries);
        ASSERT_EQ(platform::took_effect(write_profile(file, section, entries)), bool(expected));
        ASSERT_EQ(bytes_on_disk().toHex().toStdString(), expected.value_or(bytes).toHex().toStdString())
            << "written into " << bytes.toHex().toStdString();
    }
};

int succeeding_file_sync(int)
{
    return 0;
}

TEST_F(IniProfileAgreement, OnDamagedAndRandomFiles)
{
    // Only what is written matters here, not that it reached the disk.
    const platform::FileSyncCall previous = platform::set_file_sync_call(succeeding_file_sync);
    std::mt19937 random(20240521);
    for (int round = 0; round < 1000 && !HasFatalFailure(); ++round)
        expect_agreement(random_settings_file(random, int(random() % 12)), random);
    platform::set_file_sync_call(previous);
}

TEST_F(IniProfileAgreement, UpToTheBound)
{
    const platform::FileSyncCall previous = platform::set_file_sync_call(succeeding_file_sync);
    std::mt19937 random(7);
    for (const qint64 size : {qint64(1) << 10, qint64(1) << 16, platform::largest_profile_file}) {
        QByteArray bytes = "[config]\r\nyear=2012\r\n";
        while (bytes.size() < size)
            bytes += random_settings_file(random, 16);
        bytes.truncate(size);
        ASSERT_NO_FATAL_FAILURE(expect_agreement(bytes, random)) << size;
    }
    platform::set_file_sync_call(previous);
}

}  // namespace
