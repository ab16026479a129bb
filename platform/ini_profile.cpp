#include "platform/ini_profile.h"

#include "platform/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <optional>
#include <vector>

namespace platform {

namespace {

// Runs iconv over the whole input. An input sequence that cannot be converted becomes
// `replacement` and conversion goes on after it, so a stray byte never loses the rest.
QByteArray convert(const QByteArray& input, const char* to, const char* from,
                   const QByteArray& replacement, int (*bad_sequence_length)(const char*, size_t))
{
    iconv_t converter = iconv_open(to, from);
    if (converter == reinterpret_cast<iconv_t>(-1))
        return {};

    QByteArray output;
    char buffer[4096];
    char* in = const_cast<char*>(input.constData());
    size_t in_left = static_cast<size_t>(input.size());
    while (in_left > 0) {
        char* out = buffer;
        size_t out_left = sizeof buffer;
        const size_t result = iconv(converter, &in, &in_left, &out, &out_left);
        output.append(buffer, static_cast<qsizetype>(out - buffer));
        if (result != static_cast<size_t>(-1) || errno == E2BIG)
            continue;
        // EILSEQ or EINVAL (a sequence cut off at the end): skip it.
        const size_t skip = std::min(in_left, static_cast<size_t>(bad_sequence_length(in, in_left)));
        output.append(replacement);
        in += skip;
        in_left -= skip;
    }
    iconv_close(converter);
    return output;
}

int utf8_sequence_length(const char* text, size_t available)
{
    const auto lead = static_cast<unsigned char>(text[0]);
    int length = 1;
    if (lead >= 0xF0)
        length = 4;
    else if (lead >= 0xE0)
        length = 3;
    else if (lead >= 0xC0)
        length = 2;
    return std::min(length, static_cast<int>(available));
}

int one_byte(const char*, size_t)
{
    return 1;
}

// One line of the file: its bytes as on disk (kept unchanged unless this write replaces it)
// and its decoded text for matching.
struct Line {
    QByteArray raw;
    QString text;
};

// What stands at a settings file's name, a symbolic link followed.
enum class Standing {
    // Nothing there, or a symbolic link that leads nowhere (to a missing file, or round in a
    // loop): it reads as empty, and a write replaces such a link as it replaces any link
    // (replace_file()); nothing is made where it led.
    nothing,
    regular_file,
    // A folder, pipe, device or socket, a link to one, or what cannot be looked at: never
    // opened, since a pipe would hold the program at its open and a device may never end.
    something_else,
};

Standing standing_at(const QByteArray& path)
{
    struct stat entry {};
    if (::lstat(path.constData(), &entry) != 0)
        return errno == ENOENT ? Standing::nothing : Standing::something_else;
    if (S_ISLNK(entry.st_mode) && ::stat(path.constData(), &entry) != 0)
        return errno == ENOENT || errno == ENOTDIR || errno == ELOOP ? Standing::nothing
                                                                     : Standing::something_else;
    return S_ISREG(entry.st_mode) ? Standing::regular_file : Standing::something_else;
}

// Logs that the settings file `path` is or would be too large, with its size.
void warn_too_large(const char* path, const char* holds, qint64 size, const char* outcome)
{
    qWarning("%s %s %lld bytes, more than the %lld a settings file may hold: %s", path, holds,
             static_cast<long long>(size), static_cast<long long>(largest_profile_file), outcome);
}

// The bytes of the regular file at `path`, unless it holds more than largest_profile_file. It is
// opened without waiting and looked at again through the open descriptor, since a pipe or a
// device may have been put there after standing_at() looked. The read is sized by what fstat
// saw; a file that grew since is read on up to one byte past the bound, never further.
std::optional<QByteArray> regular_file_bytes(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    if (opened.st_size > largest_profile_file) {
        warn_too_large(path.constData(), "holds", opened.st_size, "it is not read");
        ::close(fd);
        return std::nullopt;
    }
    QFile input;  // closes the descriptor
    if (!input.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return std::nullopt;
    QByteArray bytes = input.read(opened.st_size + 1);
    if (bytes.size() > opened.st_size)
        bytes += input.read(largest_profile_file + 1 - bytes.size());
    if (bytes.size() > largest_profile_file) {
        warn_too_large(path.constData(), "holds", input.size(), "it is not read");
        return std::nullopt;
    }
    return bytes;
}

// The file's lines: none when it names nothing, nothing at all when something stands there that
// is not a regular file, is larger than any settings file, or cannot be read (a write must then
// fail rather than replace it with a file of one key).
std::optional<std::vector<Line>> read_lines(const QString& file)
{
    const QByteArray path = QFile::encodeName(file);
    const Standing standing = standing_at(path);
    if (standing == Standing::nothing)
        return std::vector<Line>();
    const std::optional<QByteArray> bytes =
        standing == Standing::regular_file ? regular_file_bytes(path) : std::nullopt;
    if (!bytes)
        return std::nullopt;
    QList<QByteArray> raw_lines = bytes->split('\n');
    // A final line break leaves an empty piece that is no line of the file.
    if (!raw_lines.isEmpty() && raw_lines.last().isEmpty())
        raw_lines.removeLast();
    std::vector<Line> lines;
    lines.reserve(static_cast<size_t>(raw_lines.size()));
    for (QByteArray& raw : raw_lines) {
        if (raw.endsWith('\r'))
            raw.chop(1);
        lines.push_back({raw, from_gbk(raw)});
    }
    return lines;
}

// The section name of a "[name]" line.
std::optional<QString> section_name(const QString& line)
{
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
    const qsizetype end = close < 0 ? trimmed.size() : close;
    return trimmed.mid(1, end - 1).trimmed();
}

bool same_name(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The key of a "key=value" line; comments and lines without "=" have none.
std::optional<QString> key_name(const QString& line)
{
    const QString trimmed = line.trimmed();
    if (trimmed.startsWith(QLatin1Char(';')))
        return std::nullopt;
    const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
    if (equals < 0)
        return std::nullopt;
    return trimmed.left(equals).trimmed();
}

QString value_of(const QString& line)
{
    QString value = line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
    // The profile functions drop one pair of enclosing quotation marks.
    if (value.size() >= 2 && value.front() == value.back()
        && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')))
        value = value.mid(1, value.size() - 2);
    return value;
}

// Where a section and a key lie in the file.
struct Place {
    std::optional<size_t> section;  // the "[section]" line
    size_t section_end = 0;         // one past the section's last non-blank line
    std::optional<size_t> key;      // the "key=value" line
};

Place find(const std::vector<Line>& lines, const QString& section, const QString& key)
{
    Place place;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (const auto name = section_name(lines[i].text)) {
            if (place.section)
                break;  // the wanted section ended; a later one of the same name is not read
            if (same_name(*name, section)) {
                place.section = i;
                place.section_end = i + 1;
            }
            continue;
        }
        if (!place.section)
            continue;
        if (!lines[i].text.trimmed().isEmpty())
            place.section_end = i + 1;
        if (!place.key) {
            const auto name = key_name(lines[i].text);
            if (name && same_name(*name, key))
                place.key = i;
        }
    }
    return place;
}

// Gives `key` its value in `lines`, adding the key, or the section with it, when missing.
void set_value(std::vector<Line>& lines, const QString& section, const QString& key,
               const QString& value)
{
    const Place place = find(lines, section, key);
    auto line = [](const QString& text) { return Line{to_gbk(text), text}; };
    if (place.key) {
        // Keep the key's own spelling in the file; only the value changes.
        const QString name = *key_name(lines[*place.key].text);
        lines[*place.key] = line(name + QLatin1Char('=') + value);
    } else if (place.section) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(place.section_end),
                     line(key + QLatin1Char('=') + value));
    } else {
        lines.push_back(line(QLatin1Char('[') + section + QLatin1Char(']')));
        lines.push_back(line(key + QLatin1Char('=') + value));
    }
}

}  // namespace

QByteArray to_gbk(const QString& text)
{
    return convert(text.toUtf8(), "GBK", "UTF-8", QByteArrayLiteral("?"), utf8_sequence_length);
}

QString from_gbk(const QByteArray& bytes)
{
    return QString::fromUtf8(
        convert(bytes, "UTF-8", "GBK", QByteArrayLiteral("\xEF\xBF\xBD"), one_byte));
}

QString read_profile(const QString& file, const QString& section, const QString& key)
{
    if (section.isEmpty() || key.isEmpty())
        return {};
    const auto lines = read_lines(file);
    if (!lines)
        return {};
    const Place place = find(*lines, section.trimmed(), key.trimmed());
    return place.key ? value_of((*lines)[*place.key].text) : QString();
}

WriteOutcome write_profile(const QString& file, const QString& section,
                           const std::vector<ProfileEntry>& entries)
{
    const QString section_name = section.trimmed();
    const bool every_key_named = std::all_of(entries.begin(), entries.end(), [](const auto& entry) {
        return !entry.key.trimmed().isEmpty();
    });
    if (section_name.isEmpty() || !every_key_named)
        return WriteOutcome::failed;
    auto read = read_lines(file);
    if (!read)
        return WriteOutcome::failed;
    std::vector<Line>& lines = *read;
    for (const ProfileEntry& entry : entries)
        set_value(lines, section_name, entry.key.trimmed(), entry.value);

    // Written whole beside it and renamed over it, durably, so a failed write keeps the old
    // file: every key is written, or none.
    QByteArray bytes;
    for (const Line& each : lines)
        bytes += each.raw + "\r\n";
    // A file past the bound would read back as no settings at all: the old one stays.
    if (bytes.size() > largest_profile_file) {
        warn_too_large(qPrintable(file), "would hold", bytes.size(), "not written");
        return WriteOutcome::failed;
    }
    return replace_file(file, bytes);
}

WriteOutcome write_profile(const QString& file, const QString& section, const QString& key,
                           const QString& value)
{
    return write_profile(file, section, {{key, value}});
}

}  // namespace platform
