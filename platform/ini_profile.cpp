#include "platform/ini_profile.h"

#include "platform/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <optional>
#include <utility>
#include <vector>

namespace platform {

namespace {

// One iconv converter, used for many inputs: opening one costs more than converting a line.
class Converter {
public:
    // A sequence of the input that cannot be converted becomes `replacement`, its length told by
    // `bad_sequence_length`, and conversion goes on after it, so a stray byte never loses the rest.
    Converter(const char* to, const char* from, QByteArray replacement,
              int (*bad_sequence_length)(const char*, size_t))
        : converter_(iconv_open(to, from)), replacement_(std::move(replacement)),
          bad_sequence_length_(bad_sequence_length)
    {
    }
    ~Converter()
    {
        if (opened())
            iconv_close(converter_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // The whole input converted; nothing when the converter could not be opened.
    QByteArray convert(QByteArrayView input)
    {
        if (!opened())
            return {};
        iconv(converter_, nullptr, nullptr, nullptr, nullptr);  // a fresh start
        QByteArray output;
        char buffer[4096];
        char* in = const_cast<char*>(input.data());
        size_t in_left = static_cast<size_t>(input.size());
        while (in_left > 0) {
            char* out = buffer;
            size_t out_left = sizeof buffer;
            const size_t result = iconv(converter_, &in, &in_left, &out, &out_left);
            output.append(buffer, static_cast<qsizetype>(out - buffer));
            if (result != static_cast<size_t>(-1) || errno == E2BIG)
                continue;
            // EILSEQ or EINVAL (a sequence cut off at the end): skip it.
            const size_t skip =
                std::min(in_left, static_cast<size_t>(bad_sequence_length_(in, in_left)));
            output.append(replacement_);
            in += skip;
            in_left -= skip;
        }
        return output;
    }

private:
    bool opened() const { return converter_ != reinterpret_cast<iconv_t>(-1); }

    iconv_t converter_;
    QByteArray replacement_;
    int (*bad_sequence_length_)(const char*, size_t);
};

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

// GBK to UTF-8, a stray byte becoming U+FFFD.
class GbkToUtf8 : public Converter {
public:
    GbkToUtf8() : Converter("UTF-8", "GBK", QByteArrayLiteral("\xEF\xBF\xBD"), one_byte) {}
};

bool is_ascii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
}

// Decodes pieces of one settings file through one converter for the whole file, opened when
// first needed.
class FileText {
public:
    QString decode(QByteArrayView bytes)
    {
        if (!gbk_)
            gbk_.emplace();
        return QString::fromUtf8(gbk_->convert(bytes));
    }

private:
    std::optional<GbkToUtf8> gbk_;
};

// ---- The file's bytes, as GBK decodes them ----
//
// The file is searched on its bytes and only what may matter is decoded, since a settings file
// may hold a megabyte of anything. This rests on what GBK is (pinned by the tests): a byte below
// 0x40 is always a character of its own, never the second byte of a pair, so the line breaks,
// "=" and ";" are found as bytes; "[" and "]" are 0x5B and 0x5D, which can be second bytes, but
// the first character of a line after its spaces starts at a character's start; the ideographic
// space (A1 A1) is the only space beyond ASCII, and no character beyond ASCII matches an ASCII
// one, case aside.

bool is_ascii_space(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Where the text of `line` starts: past the spaces that trimming drops.
qsizetype text_start(QByteArrayView line)
{
    qsizetype at = 0;
    while (at < line.size()) {
        if (is_ascii_space(line[at]))
            ++at;
        else if (uchar(line[at]) == 0xA1 && at + 1 < line.size() && uchar(line[at + 1]) == 0xA1)
            at += 2;
        else
            break;
    }
    return at;
}

bool is_blank(QByteArrayView line)
{
    return text_start(line) == line.size();
}

// Whether `bytes` hold a character beyond ASCII that is no space: any byte from 0x80 up but the
// A1 of the ideographic space is one or is part of one.
bool holds_wide_character(QByteArrayView bytes)
{
    return std::any_of(bytes.begin(), bytes.end(),
                       [](char c) { return uchar(c) >= 0x80 && uchar(c) != 0xA1; });
}

// Where the byte `c` first stands in [from, to) of `bytes`, or -1. Straight to memchr: a file of
// short lines asks this once a line.
qsizetype index_of(QByteArrayView bytes, char c, qsizetype from, qsizetype to)
{
    const void* found = std::memchr(bytes.data() + from, c, static_cast<size_t>(to - from));
    return found ? static_cast<const char*>(found) - bytes.data() : -1;
}

// One line of the file: [begin, end) without its line break and one "\r" before it; the next
// line starts at `next`.
struct LineSpan {
    qsizetype begin = 0;
    qsizetype end = 0;
    qsizetype next = 0;
};

// The line that starts at `begin`. A final line break ends the last line; it starts none.
LineSpan line_at(QByteArrayView bytes, qsizetype begin)
{
    const qsizetype line_break = index_of(bytes, '\n', begin, bytes.size());
    const qsizetype next = line_break < 0 ? bytes.size() : line_break + 1;
    qsizetype end = line_break < 0 ? bytes.size() : line_break;
    if (end > begin && bytes[end - 1] == '\r')
        --end;
    return {begin, end, next};
}

// The line that holds the byte at `at`, on or after the line start `from`.
LineSpan line_around(QByteArrayView bytes, qsizetype from, qsizetype at)
{
    const void* line_break = ::memrchr(bytes.data() + from, '\n', static_cast<size_t>(at - from));
    return line_at(bytes,
                   line_break ? static_cast<const char*>(line_break) - bytes.data() + 1 : from);
}

QByteArrayView bytes_of(QByteArrayView bytes, const LineSpan& line)
{
    return bytes.sliced(line.begin, line.end - line.begin);
}

// The first line from the line start `from` on, up to `to`, that holds `mark` as the first
// character of its text.
std::optional<LineSpan> next_line_led_by(char mark, QByteArrayView bytes, qsizetype from,
                                         qsizetype to)
{
    while (from < to) {
        const qsizetype found = index_of(bytes, mark, from, to);
        if (found < 0)
            return std::nullopt;
        const LineSpan line = line_around(bytes, from, found);
        // A mark byte in the line's text is its first only where nothing but spaces stands before.
        if (line.begin + text_start(bytes_of(bytes, line)) == found)
            return line;
        from = line.next;
    }
    return std::nullopt;
}

// A section or key name searched for, trimmed.
struct WantedName {
    explicit WantedName(const QString& name)
        : text(name.trimmed()), ascii(is_ascii(text.toUtf8()))
    {
    }
    QString text;
    bool ascii;
};

// Text is a QStringView, or a QLatin1StringView of ASCII bytes, which needs no decoding.
template <typename Text>
bool same_name(Text name, const WantedName& wanted)
{
    // Case folding keeps the length: most names are told apart by theirs alone.
    return name.size() == wanted.text.size() &&
           name.compare(wanted.text, Qt::CaseInsensitive) == 0;
}

// The section name of a "[name]" line's text.
template <typename Text>
Text section_name(Text line)
{
    const Text trimmed = line.trimmed();
    const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
    const qsizetype end = close < 0 ? trimmed.size() : close;
    return trimmed.sliced(1, end - 1).trimmed();
}

// Whether the "[name]" line `line` heads the wanted section.
bool heads_section(QByteArrayView line, const WantedName& wanted, FileText& text)
{
    if (is_ascii(line))
        return same_name(section_name(QLatin1StringView(line)), wanted);
    if (wanted.ascii) {
        // What stands before the first "]" byte is within the name whatever that byte is.
        const QByteArrayView after = line.sliced(text_start(line) + 1);
        const qsizetype close = after.indexOf(']');
        if (holds_wide_character(close < 0 ? after : after.first(close)))
            return false;
    }
    return same_name(section_name(QStringView(text.decode(line))), wanted);
}

// Whether `name`, the bytes before the "=" of a line, is the wanted key.
bool is_key(QByteArrayView name, const WantedName& wanted, FileText& text)
{
    if (is_ascii(name))
        return same_name(QLatin1StringView(name).trimmed(), wanted);
    if (wanted.ascii && holds_wide_character(name))
        return false;
    return same_name(QStringView(text.decode(name)).trimmed(), wanted);
}

// Where a section lies: from the line after its header up to the next section's header.
struct Section {
    qsizetype body = 0;
    qsizetype end = 0;
};

// The first section of the name; a later one of the same name is not read.
std::optional<Section> find_section(QByteArrayView bytes, const WantedName& wanted, FileText& text)
{
    qsizetype from = 0;
    while (const auto header = next_line_led_by('[', bytes, from, bytes.size())) {
        from = header->next;
        if (!heads_section(bytes_of(bytes, *header), wanted, text))
            continue;
        const auto next_header = next_line_led_by('[', bytes, from, bytes.size());
        return Section{from, next_header ? next_header->begin : bytes.size()};
    }
    return std::nullopt;
}

// A "key=value" line of a section; `equals` is where its first "=" stands.
struct KeyLine {
    LineSpan line;
    qsizetype equals = 0;
};

std::optional<KeyLine> find_key(QByteArrayView bytes, const Section& section,
                                const WantedName& wanted, FileText& text)
{
    qsizetype from = section.body;
    while (from < section.end) {
        const qsizetype equals = index_of(bytes, '=', from, section.end);
        if (equals < 0)
            return std::nullopt;
        const LineSpan line = line_around(bytes, from, equals);
        from = line.next;
        const QByteArrayView name = bytes.sliced(line.begin, equals - line.begin);
        const qsizetype start = text_start(name);
        if (start < name.size() && name[start] == ';')
            continue;  // a comment
        if (is_key(name, wanted, text))
            return KeyLine{line, equals};
    }
    return std::nullopt;
}

// Where a new key of the section goes: after its last line that is not blank.
qsizetype end_of_content(QByteArrayView bytes, const Section& section)
{
    qsizetype end = section.body;
    for (qsizetype at = section.body; at < section.end;) {
        const LineSpan line = line_at(bytes, at);
        if (!is_blank(bytes_of(bytes, line)))
            end = line.next;
        at = line.next;
    }
    return end;
}

QString value_of(QStringView text)
{
    QStringView value = text.trimmed();
    // The profile functions drop one pair of enclosing quotation marks.
    if (value.size() >= 2 && value.front() == value.back()
        && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')))
        value = value.sliced(1, value.size() - 2);
    return value.toString();
}

// A change of the file: `lines` (each ended by "\r\n") put in where the line starting at `at`
// stands, in its place or before it; at the file's size, after its last line.
struct Edit {
    qsizetype at = 0;
    bool replaces_line = false;
    QByteArray lines;
};

Edit set_value(QByteArrayView bytes, const WantedName& section, const WantedName& key,
               const QString& value)
{
    FileText text;
    auto line = [](const QString& line_text) { return to_gbk(line_text) + "\r\n"; };
    const std::optional<Section> found = find_section(bytes, section, text);
    if (!found) {
        return {bytes.size(), false,
                line(QLatin1Char('[') + section.text + QLatin1Char(']')) +
                    line(key.text + QLatin1Char('=') + value)};
    }
    if (const auto key_line = find_key(bytes, *found, key, text)) {
        // Keep the key's own spelling in the file; only the value changes.
        const QByteArrayView name =
            bytes.sliced(key_line->line.begin, key_line->equals - key_line->line.begin);
        return {key_line->line.begin, true,
                line(text.decode(name).trimmed() + QLatin1Char('=') + value)};
    }
    return {end_of_content(bytes, *found), false, line(key.text + QLatin1Char('=') + value)};
}

// The file as a write leaves it: every line ended by "\r\n", with the edit made.
QByteArray rewritten(QByteArrayView bytes, const Edit& edit)
{
    QByteArray output;
    output.reserve(bytes.size() + edit.lines.size() + 2);
    bool edited = false;
    for (qsizetype at = 0; at < bytes.size();) {
        const LineSpan line = line_at(bytes, at);
        at = line.next;
        if (line.begin == edit.at) {
            output += edit.lines;
            edited = true;
            if (edit.replaces_line)
                continue;
        }
        output.append(bytes_of(bytes, line)).append("\r\n");
    }
    if (!edited)
        output += edit.lines;
    return output;
}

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
    // Named by what was read: asked again, a file whose size flips around the bound may say less.
    if (bytes.size() > largest_profile_file) {
        warn_too_large(path.constData(), "holds at least", bytes.size(), "it is not read");
        return std::nullopt;
    }
    return bytes;
}

// The file's bytes: none when it names nothing, nothing at all when something stands there that
// is not a regular file, is larger than any settings file, or cannot be read (a write must then
// fail rather than replace it with a file of one key).
std::optional<QByteArray> settings_bytes(const QString& file)
{
    const QByteArray path = QFile::encodeName(file);
    const Standing standing = standing_at(path);
    if (standing == Standing::nothing)
        return QByteArray();
    if (standing != Standing::regular_file)
        return std::nullopt;
    return regular_file_bytes(path);
}

}  // namespace

QByteArray to_gbk(const QString& text)
{
    return Converter("GBK", "UTF-8", QByteArrayLiteral("?"), utf8_sequence_length)
        .convert(text.toUtf8());
}

QString from_gbk(const QByteArray& bytes)
{
    return QString::fromUtf8(GbkToUtf8().convert(bytes));
}

QString read_profile(const QString& file, const QString& section, const QString& key)
{
    if (section.isEmpty() || key.isEmpty())
        return {};
    const std::optional<QByteArray> bytes = settings_bytes(file);
    if (!bytes)
        return {};
    FileText text;
    const std::optional<Section> found = find_section(*bytes, WantedName(section), text);
    const std::optional<KeyLine> key_line =
        found ? find_key(*bytes, *found, WantedName(key), text) : std::nullopt;
    if (!key_line)
        return {};
    return value_of(text.decode(
        QByteArrayView(*bytes).sliced(key_line->equals + 1, key_line->line.end - key_line->equals - 1)));
}

WriteOutcome write_profile(const QString& file, const QString& section,
                           const std::vector<ProfileEntry>& entries)
{
    const WantedName section_name(section);
    const bool every_key_named = std::all_of(entries.begin(), entries.end(), [](const auto& entry) {
        return !entry.key.trimmed().isEmpty();
    });
    if (section_name.text.isEmpty() || !every_key_named)
        return WriteOutcome::failed;
    std::optional<QByteArray> bytes = settings_bytes(file);
    if (!bytes)
        return WriteOutcome::failed;
    for (const ProfileEntry& entry : entries)
        *bytes = rewritten(*bytes, set_value(*bytes, section_name, WantedName(entry.key), entry.value));

    // Written whole beside it and renamed over it, durably, so a failed write keeps the old
    // file: every key is written, or none.
    // A file past the bound would read back as no settings at all: the old one stays.
    if (bytes->size() > largest_profile_file) {
        warn_too_large(qPrintable(file), "would hold", bytes->size(), "not written");
        return WriteOutcome::failed;
    }
    return replace_file(file, *bytes);
}

WriteOutcome write_profile(const QString& file, const QString& section, const QString& key,
                           const QString& value)
{
    return write_profile(file, section, {{key, value}});
}

}  // namespace platform
