// Workbooks are parsed in a child process of ours: the parsers of .xls and .xlsx are third-party
// code fed with files from outside, and a crash or a runaway read there must not take the program
// down. The child writes the cells it finds to its standard output; the program reads them as
// they arrive, trusting nothing in the stream.

#include "platform/workbook.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QProcessEnvironment>
#include <QtEndian>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

using OpenError = Workbook::OpenError;

const char reader_program_name[] = "fixtally-workbook-reader";
const std::string stream_header = "FXWB1\n";
using workbook_detail::cell_frame_head;
constexpr std::size_t end_frame_size = 2;

// How long the read waits for the child's output before it looks at its stop flag again.
constexpr int stop_check_ms = 20;
// The exit code of a program the system could not run (the dynamic loader's, for instance, when
// a library of the reader is missing).
constexpr int could_not_run_exit_code = 127;

QMutex settings_mutex;
QString reader_program;
WorkbookReaderLimits reader_limits;

}  // namespace

void set_workbook_reader_program(const QString& path)
{
    const QMutexLocker lock(&settings_mutex);
    reader_program = path;
}

QString workbook_reader_program()
{
    {
        const QMutexLocker lock(&settings_mutex);
        if (!reader_program.isEmpty())
            return reader_program;
    }
    return QCoreApplication::applicationDirPath() + u'/' + QLatin1String(reader_program_name);
}

void set_workbook_reader_limits(const WorkbookReaderLimits& limits)
{
    const QMutexLocker lock(&settings_mutex);
    reader_limits = limits;
}

WorkbookReaderLimits workbook_reader_limits()
{
    const QMutexLocker lock(&settings_mutex);
    return reader_limits;
}

namespace workbook_detail {

void append_header(std::string& out)
{
    out += stream_header;
}

void append_cell(std::string& out, int row, int column, const QString& text, bool cut)
{
    const std::size_t at = out.size();
    out.resize(at + cell_frame_head + std::size_t(text.size()) * 2);
    char* frame = out.data() + at;
    frame[0] = cut ? 'K' : 'C';
    qToLittleEndian<quint32>(quint32(row), frame + 1);
    qToLittleEndian<quint32>(quint32(column), frame + 5);
    qToLittleEndian<quint32>(quint32(text.size()), frame + 9);
    qToLittleEndian<quint16>(text.utf16(), text.size(), frame + cell_frame_head);
}

void append_end(std::string& out, OpenError error)
{
    out.push_back('E');
    out.push_back(char(error));
}

FrameDecoder::FrameDecoder(Sink sink) : sink_(std::move(sink)) {}

bool FrameDecoder::refuse(OpenError error)
{
    error_ = error;
    pending_.clear();
    return false;
}

std::size_t FrameDecoder::item_size(const char* item, std::size_t have) const
{
    if (!header_seen_)
        return stream_header.size();
    if (ended_)
        return 0;  // nothing may follow the end
    if (item[0] == 'E')
        return end_frame_size;
    if (item[0] != 'C' && item[0] != 'K')
        return 0;
    if (have < cell_frame_head)
        return cell_frame_head;
    const quint32 row = qFromLittleEndian<quint32>(item + 1);
    const quint32 column = qFromLittleEndian<quint32>(item + 5);
    const quint32 length = qFromLittleEndian<quint32>(item + 9);
    if (row < 1 || row > quint32(Workbook::max_rows) || column < 1 ||
        column > quint32(Workbook::max_columns) || length > quint32(Workbook::max_cell_characters))
        return 0;
    return cell_frame_head + std::size_t(length) * 2;
}

bool FrameDecoder::take_item(const char* item)
{
    if (!header_seen_) {
        if (std::memcmp(item, stream_header.data(), stream_header.size()) != 0)
            return refuse(OpenError::malformed);
        header_seen_ = true;
        return true;
    }
    if (item[0] == 'E') {
        const int code = quint8(item[1]);
        if (code > int(OpenError::too_large))
            return refuse(OpenError::malformed);
        result_ = OpenError(code);
        ended_ = true;
        return true;
    }
    const qsizetype length = qFromLittleEndian<quint32>(item + 9);
    QString text(length, Qt::Uninitialized);
    qFromLittleEndian<quint16>(item + cell_frame_head, length, text.data());
    if (!sink_(int(qFromLittleEndian<quint32>(item + 1)), int(qFromLittleEndian<quint32>(item + 5)),
               std::move(text), item[0] == 'K'))
        return refuse(OpenError::too_large);
    return true;
}

bool FrameDecoder::feed(const char* data, qsizetype size)
{
    if (error_ != OpenError::none)
        return false;
    std::size_t left = size > 0 ? std::size_t(size) : 0;
    // An item begun in an earlier piece is completed first, with only the bytes it lacks.
    while (!pending_.empty()) {
        const std::size_t want = item_size(pending_.data(), pending_.size());
        if (want == 0)
            return refuse(OpenError::malformed);
        if (pending_.size() < want) {
            const std::size_t take = std::min(want - pending_.size(), left);
            pending_.append(data, take);
            data += take;
            left -= take;
            if (pending_.size() < want)
                return true;
            continue;  // a completed head may tell a longer frame
        }
        if (!take_item(pending_.data()))
            return false;
        pending_.clear();
    }
    // Whole items are read where they arrived; only a last incomplete one is kept.
    while (left > 0) {
        const std::size_t want = item_size(data, left);
        if (want == 0)
            return refuse(OpenError::malformed);
        if (left < want) {
            pending_.assign(data, left);
            return true;
        }
        if (!take_item(data))
            return false;
        data += want;
        left -= want;
    }
    return true;
}

OpenError FrameDecoder::finish() const
{
    if (error_ != OpenError::none)
        return error_;
    return ended_ && pending_.empty() ? result_ : OpenError::malformed;
}

namespace {

// The read's result once the child has ended by itself.
OpenError child_result(const QProcess& child, bool heard, const FrameDecoder& decoder)
{
    if (child.exitStatus() != QProcess::NormalExit) {
        // On a crash QProcess gives the signal as the exit code; SIGXCPU is the processor time
        // limit.
        return child.exitCode() == SIGXCPU ? OpenError::too_slow : OpenError::malformed;
    }
    if (child.exitCode() == could_not_run_exit_code && !heard) {
        qWarning("The workbook reader %s could not run.", qPrintable(workbook_reader_program()));
        return OpenError::reader_missing;
    }
    if (child.exitCode() != 0)
        return OpenError::malformed;
    return decoder.finish();
}

}  // namespace

OpenError read_in_child(const QString& path, int columns, const FrameDecoder::Sink& sink,
                        const std::atomic_bool* stop)
{
    const auto stop_requested = [stop] { return stop && stop->load(); };
    if (stop_requested())
        return OpenError::cancelled;
    const WorkbookReaderLimits limits = workbook_reader_limits();
    QProcess child;
    child.setProgram(workbook_reader_program());
    child.setArguments({path, QString::number(columns)});
    child.setStandardInputFile(QProcess::nullDevice());
    child.setStandardErrorFile(QProcess::nullDevice());
    // The parse fills a few hundred megabytes of fresh memory at once: in huge pages where the
    // system allows them, the page faults that dominate it drop by a factor of 512.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString tunables = environment.value(QStringLiteral("GLIBC_TUNABLES"));
    environment.insert(QStringLiteral("GLIBC_TUNABLES"),
                       (tunables.isEmpty() ? QString() : tunables + u':') +
                           QStringLiteral("glibc.malloc.hugetlb=1"));
    child.setProcessEnvironment(environment);
    child.setChildProcessModifier([limits] {
        // Runs in the child between fork and exec: system calls only.
        const auto limit = [](int resource, rlim_t soft, rlim_t hard) {
            const rlimit value{soft, hard};
            setrlimit(resource, &value);
        };
#if !defined(__SANITIZE_ADDRESS__)
        // A sanitized build reserves terabytes of address space for its shadow memory; its
        // reader bounds its own memory instead (tools/workbook_reader).
        limit(RLIMIT_AS, rlim_t(limits.memory_bytes), rlim_t(limits.memory_bytes));
#endif
        // SIGXCPU at the soft limit, SIGKILL a second later.
        limit(RLIMIT_CPU, rlim_t(limits.cpu_seconds), rlim_t(limits.cpu_seconds) + 1);
        limit(RLIMIT_CORE, 0, 0);   // a crash leaves no core file
        limit(RLIMIT_FSIZE, 0, 0);  // the child writes no file, only its pipe
    });
    const QDeadlineTimer deadline(limits.wall_ms);
    child.start(QIODevice::ReadOnly);
    if (!child.waitForStarted(int(std::max<qint64>(deadline.remainingTime(), 0)))) {
        qWarning("The workbook reader %s could not be started: %s",
                 qPrintable(workbook_reader_program()), qPrintable(child.errorString()));
        return OpenError::reader_missing;
    }
    FrameDecoder decoder(sink);
    const auto end_child = [&child](OpenError error) {
        child.kill();  // also ends a stopped child
        child.waitForFinished(5000);
        return error;
    };
    bool heard = false;  // whether the child wrote anything
    for (;;) {
        const QByteArray chunk = child.readAllStandardOutput();
        heard = heard || !chunk.isEmpty();
        if (!decoder.feed(chunk.constData(), chunk.size()))
            return end_child(decoder.error());
        if (child.state() == QProcess::NotRunning && child.bytesAvailable() == 0)
            break;
        if (stop_requested())
            return end_child(OpenError::cancelled);
        if (deadline.hasExpired())
            return end_child(OpenError::too_slow);
        // Short waits, so that a request to stop is seen at once.
        child.waitForReadyRead(int(std::clamp<qint64>(deadline.remainingTime(), 0, stop_check_ms)));
    }
    return child_result(child, heard, decoder);
}

}  // namespace workbook_detail

}  // namespace platform
