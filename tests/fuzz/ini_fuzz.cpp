// Fuzzes the settings file functions (read_profile, write_profile) on config.ini and registry.ini
// files, which anyone may put there: mutations of a few valid files, up to and just past the
// size bound, are written to a file, read and written as the program does. A finding is a crash
// or sanitizer report, a run that takes longer than hang_seconds, or a broken promise:
// - a section or key named in the other case reads the same;
// - a write that took effect reads back its values, and every other key reads as before;
// - a write that failed leaves the file byte for byte as it was;
// - a file over the bound reads empty and is never written.
// It ends the run with one line naming it; its input is left in ini_fuzz_finding.ini.
//   ini_fuzz [--seconds N] [--seed S]

#include "fuzz_loop.h"
#include "platform/ini_profile.h"
#include "platform/private_file.h"

#include <unistd.h>
#include <QDebug>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <cstdio>
#include <map>

namespace {

using platform::largest_profile_file;
using platform::ProfileEntry;

constexpr unsigned hang_seconds = 20;

// The names read around each write: the program's, a section that no seed has, and names
// whose GBK bytes hold "]" (廬) or a letter (碼), and a Greek one that has a case.
const QStringList sections = QStringLiteral("config HKEY_LOCAL_MACHINE 廬山 新段").split(u' ');
const QStringList keys =
    QStringLiteral("year MyName TEL style DayNO daynumber LedgerPassword Fixtally 碼 α Missing")
        .split(u' ');

// Pieces that mutations splice in: the structure of a settings file, spaces (the ideographic
// one too), line ends, GBK characters whose second byte is "[", "\", "]" or "a", stray bytes.
// clang-format off
const std::vector<std::string> pieces = {
    "[config]\r\n", "[CONFIG]", "year=", "\r\n", "\n", "\r", "=", ";", "[", "]", "\"", "'", " ",
    "\t", "\xA1\xA1", "\x81[", "\x81\\", "\x81]", "\x8F\x5D\xC9\xBD", "\xB4\x61", "\xA6\xC1",
    "\x80", "\xFF", "\x81",
};
// clang-format on

QByteArray bytes_of(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool put(const QString& path, const std::string& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
}

// A settings file as the program writes it, from nothing.
std::string written(const QString& path, const QString& section,
                    const std::vector<ProfileEntry>& entries)
{
    QFile::remove(path);
    platform::write_profile(path, section, entries);
    return bytes_of(path).toStdString();
}

// `settings` padded with comment lines to `size` bytes in all.
std::string sized(const std::string& settings, std::size_t size, bool padding_first)
{
    std::string padding;
    while (padding.size() < size - settings.size())
        padding += "; \xD0\xDE\xC0\xED padding of a large settings file\r\n";
    padding.resize(size - settings.size() - 2);
    padding += "\r\n";
    return padding_first ? padding + settings : settings + padding;
}

template <typename List>
auto any_of(const List& list, fixtally::fuzz::Mutator& mutator)
{
    return list[qsizetype(mutator.below(std::size_t(list.size())))];
}

QString other_case(QString name)
{
    for (QChar& c : name) c = c.isUpper() ? c.toLower() : c.toUpper();
    return name;
}

bool same_name(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A value that reads back as written: ASCII and Chinese in GBK, no line break, nothing that a
// read trims (spaces around, one pair of enclosing quotes).
QString any_value(fixtally::fuzz::Mutator& mutator)
{
    static const QString chinese = QStringLiteral("修理店手机屏幕电池廬碼乕乗乚　");
    for (;;) {
        QString value;
        for (std::size_t n = mutator.below(16); n > 0; --n) {
            const std::size_t kind = mutator.below(8);
            value += kind == 0   ? any_of(chinese, mutator)
                     : kind == 1 ? QChar(char16_t(mutator.below(0x80)))
                                 : QChar(char16_t(0x20 + mutator.below(0x5F)));
        }
        const bool quoted = value.size() >= 2 && value.front() == value.back() &&
                            (value.front() == u'"' || value.front() == u'\'');
        if (!value.contains(u'\n') && !value.contains(u'\r') && value.trimmed() == value && !quoted)
            return value;
    }
}

void on_hang(int)
{
    static const char line[] = "ini_fuzz: finding: a run hangs\n";
    (void)!::write(STDERR_FILENO, line, sizeof line - 1);
    ::_exit(1);
}

}  // namespace

int main(int argc, char** argv)
{
    const fixtally::fuzz::Options options = fixtally::fuzz::parse_options(argc, argv);
    // Every read of a file over the bound logs it: thousands of lines that tell nothing here.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // Only what is written matters here, not that it reached the disk.
    platform::set_file_sync_call([](int) { return 0; });
    platform::set_folder_sync_call([](const char*) { return 0; });
    std::signal(SIGALRM, on_hang);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("config.ini"));
    const std::string config =
        written(file, sections[0],
                {{QStringLiteral("year"), QStringLiteral("2012")},
                 {QStringLiteral("MyName"), QStringLiteral("修理店")},
                 {QStringLiteral("TEL"), QStringLiteral("0371-62345678")},
                 {QStringLiteral("style"), QStringLiteral("Fusion")},
                 {QStringLiteral("DayNO"), QStringLiteral("12")},
                 {QStringLiteral("daynumber"), QStringLiteral("3")},
                 {QStringLiteral("LedgerPassword"), QStringLiteral("wwwtdplrkacom")},
                 {QStringLiteral("FileName"), QStringLiteral("默认账册.sjk")}});
    const std::string registry =
        written(file, sections[1],
                {{QStringLiteral("Fixtally"), QStringLiteral("94371842")},
                 {QStringLiteral("RememberToken_0f3a9c"), QStringLiteral("c2VjcmV0LXRva2Vu")}});
    // By hand: mixed line ends, spaces, quotes, comments, a section twice, "[" lines that are no
    // header since a GBK character's second byte is the "[", names with such bytes.
    const std::string hand =
        "; shop settings\n[ Config ]\r\n  Year = 2011 \n\"TEL\"=x\r\n"
        "MyName = \"\xD0\xDE\xC0\xED\"\r\r\n;style=old\nstyle='Windows'\r\x81[daynumber]=4\n"
        "\x81\\=\x81]\n\xA1\xA1 DayNO\t=\t7\n[down]\ndownfile=a.jpg\n[CONFIG]\nyear=1999\n"
        "[\x8F\x5D\xC9\xBD]\n\xB4\x61=\xA6\xC1\n\xA6\xC1=1\n[config\nTEL=dup\r\n"
        "[HKEY_LOCAL_MACHINE]\r\nFixtally = 7 ";
    const std::vector<std::string> small = {config, registry, hand};
    const std::vector<std::string> large = {
        sized(config, std::size_t(largest_profile_file), true),
        sized(config, std::size_t(largest_profile_file) + 1, false)};
    // The large seeds stand at the bound, still read, and one byte past it, no longer read.
    const auto year_of = [&file](const std::string& bytes) {
        put(file, bytes);
        return platform::read_profile(file, sections[0], keys[0]);
    };
    if (config.empty() || registry.empty() || year_of(large[0]) != QStringLiteral("2012") ||
        !year_of(large[1]).isEmpty() ||
        year_of(large[1].substr(0, large[1].size() - 1)).isEmpty()) {
        std::fprintf(stderr, "ini_fuzz: could not make the seed files\n");
        return 2;
    }
    std::vector<std::string> others = small;
    others.insert(others.end(), pieces.begin(), pieces.end());

    fixtally::fuzz::Mutator mutator(options.seed);
    std::map<std::string, int> outcomes;
    std::string input;
    QString write;  // the run's write, quoted and escaped: its values may hold control characters
    std::uint64_t current_run = 0;
    const auto check = [&](bool holds, const char* what) {
        if (holds)
            return;
        put(QStringLiteral("ini_fuzz_finding.ini"), input);
        std::fprintf(stderr,
                     "ini_fuzz: finding at run %llu (seed %llu): %s (write %s); its input is "
                     "ini_fuzz_finding.ini\n",
                     (unsigned long long)current_run, (unsigned long long)options.seed, what,
                     qPrintable(write));
        dir.remove();
        std::exit(1);
    };

    const std::uint64_t runs = fixtally::fuzz::run_for(options, [&](std::uint64_t run) {
        current_run = run;
        write.clear();
        // The large files cost a megabyte a read: one run in sixteen.
        const std::vector<std::string>& seeds = run % 16 == 15 ? large : small;
        input = mutator.mutate(any_of(seeds, mutator), others);
        if (!put(file, input))
            return;
        ::alarm(hang_seconds);
        const bool over = qint64(input.size()) > largest_profile_file;

        std::map<std::pair<int, int>, QString> before;
        for (int s = 0; s < int(sections.size()); ++s) {
            for (int k = 0; k < int(keys.size()); ++k) {
                const QString value = platform::read_profile(file, sections[s], keys[k]);
                before[{s, k}] = value;
                check(!over || value.isEmpty(), "a file over the bound gave a value");
                check(platform::read_profile(file, other_case(sections[s]), other_case(keys[k])) ==
                          value,
                      "a name in the other case read another value");
            }
        }

        const QString section = any_of(sections, mutator);
        QDebug(&write).nospace() << '[' << section << ']';
        std::vector<ProfileEntry> entries;
        std::map<QString, QString> expected;  // by case-folded key: the last value given wins
        for (std::size_t n = 1 + mutator.below(3); n > 0; --n) {
            const QString& key = any_of(keys, mutator);
            entries.push_back({mutator.below(2) ? key : other_case(key), any_value(mutator)});
            expected[key.toCaseFolded()] = entries.back().value;
            QDebug(&write).nospace() << ' ' << entries.back().key << '=' << entries.back().value;
        }
        const bool one = entries.size() == 1 && mutator.below(2);
        const bool took_effect = platform::took_effect(
            one ? platform::write_profile(file, section, entries[0].key, entries[0].value)
                : platform::write_profile(file, section, entries));
        ++outcomes[std::string(over ? "over the bound, " : "") +
                   (took_effect ? "written" : "not written")];

        check(!over || !took_effect, "a file over the bound was written");
        if (!took_effect) {
            check(bytes_of(file) == QByteArray::fromStdString(input),
                  "a write that failed changed the file");
        } else {
            for (const auto& [place, value] : before) {
                const QString& key = keys[place.second];
                const auto given = expected.find(key.toCaseFolded());
                const bool written_here =
                    same_name(sections[place.first], section) && given != expected.end();
                const QString now = platform::read_profile(file, sections[place.first], key);
                check(!written_here || now == given->second, "a written value read back otherwise");
                check(written_here || now == value, "a write changed another key");
            }
        }
        ::alarm(0);
    });

    std::printf("ini_fuzz: %llu runs, seed %llu:", (unsigned long long)runs,
                (unsigned long long)options.seed);
    for (const auto& [outcome, count] : outcomes) std::printf(" %s %d;", outcome.c_str(), count);
    std::printf(" no finding\n");
    return 0;
}
