// Workbooks are parsed in a child process of ours: the parsers of .xls and .xlsx are third-party
// code fed with files from outside, and a crash or a runaway read there must not take the program
// down. The child writes the cells it finds to its standard output; the program reads them as
// they arrive, trusting nothing in the stream.

#include "platform/workbook.h"

#include <sys/resource.h>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

using OpenError = Workbook::OpenError;

const char reader_program_name[] = "fixtally-workbook-reader";
const std::string stream_header = "FXWB1\n";
constexpr std::size_t cell_frame_head = 1 + 4 + 4 + 4;
constexpr std::size_t end_frame_size = 2;

QMutex settings_mutex;
QString reader_program;
WorkbookReaderLimits reader_limits;

void append_u32(std::string& out, quint32 value)
{
    for (int shift = 0; shift < 32; shift += 8) out.push_back(char((value >> shift) & 0xFF));
}

quint32 u32_at(const char* data)
{
    quint32 value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | quint32(quint8(data[i]));
    return value;
}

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
    out.push_back(cut ? 'K' : 'C');
    append_u32(out, quint32(row));
    append_u32(out, quint32(column));
    append_u32(out, quint32(text.size()));
    for (const QChar c : text) {
        out.push_back(char(c.unicode() & 0xFF));
        out.push_back(char(c.unicode() >> 8));
    }
}

void append_end(std::string& out, OpenError error)
{
    out.push_back('E');
    out.push_back(char(error));
}

FrameDecoder::FrameDecoder(Sink sink) : sink_(std::move(sink)) {}

bool FrameDecoder::feed(const char* data, qsizetype size)
{
    if (error_ != OpenError::none)
        return false;
    if (size <= 0)
        return true;
    if (ended_) {
        error_ = OpenError::malformed;  // nothing may follow the end
        return false;
    }
    // Only the unread rest of a frame is kept: at most one cell's text.
    pending_.erase(0, used_);
    used_ = 0;
    pending_.append(data, std::size_t(size));
    return take_frames();
}

bool FrameDecoder::take_frames()
{
    const auto refuse = [this](OpenError error) {
        error_ = error;
        pending_.clear();
        used_ = 0;
        return false;
    };
    if (!header_seen_) {
        const std::size_t have = std::min(pending_.size(), stream_header.size());
        if (pending_.compare(0, have, stream_header, 0, have) != 0)
            return refuse(OpenError::malformed);
        if (have < stream_header.size())
            return true;
        used_ = stream_header.size();
        header_seen_ = true;
    }
    while (used_ < pending_.size()) {
        const char* frame = pending_.data() + used_;
        const std::size_t left = pending_.size() - used_;
        if (ended_)
            return refuse(OpenError::malformed);
        if (frame[0] == 'E') {
            if (left < end_frame_size)
                return true;
            const int code = quint8(frame[1]);
            if (code > int(OpenError::too_large))
                return refuse(OpenError::malformed);
            result_ = OpenError(code);
            ended_ = true;
            used_ += end_frame_size;
            continue;
        }
        if (frame[0] != 'C' && frame[0] != 'K')
            return refuse(OpenError::malformed);
        if (left < cell_frame_head)
            return true;
        const quint32 row = u32_at(frame + 1);
        const quint32 column = u32_at(frame + 5);
        const quint32 length = u32_at(frame + 9);
        if (row < 1 || row > quint32(Workbook::max_rows) || column < 1 ||
            column > quint32(Workbook::max_columns) ||
            length > quint32(Workbook::max_cell_characters))
            return refuse(OpenError::malformed);
        const std::size_t frame_size = cell_frame_head + std::size_t(length) * 2;
        if (left < frame_size)
            return true;
        QString text(qsizetype(length), Qt::Uninitialized);
        QChar* chars = text.data();
        for (quint32 i = 0; i < length; ++i) {
            const char* unit = frame + cell_frame_head + 2 * i;
            chars[i] = QChar(char16_t(quint8(unit[0]) | (quint8(unit[1]) << 8)));
        }
        used_ += frame_size;
        if (!sink_(int(row), int(column), std::move(text), frame[0] == 'K'))
            return refuse(OpenError::too_large);
    }
    return true;
}

OpenError FrameDecoder::finish() const
{
    if (error_ != OpenError::none)
        return error_;
    return ended_ && used_ == pending_.size() ? result_ : OpenError::malformed;
}

int run_workbook_reader(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const QString path = QFile::decodeName(argv[1]);
    const int columns = std::clamp(std::atoi(argv[2]), 1, Workbook::max_columns);
    std::string out;
    append_header(out);
    const auto flush = [&out] {
        const bool written = std::fwrite(out.data(), 1, out.size(), stdout) == out.size();
        out.clear();
        return written;
    };
    qint64 cells = 0;
    bool write_failed = false;
    const OpenError error =
        read_workbook_file(path, columns, [&](int row, int column, QString text) {
            if (row < 1 || row > Workbook::max_rows || column < 1 ||
                column > Workbook::max_columns || ++cells > Workbook::max_cells)
                return false;  // beyond what a sheet holds
            if (column > columns)
                return true;  // never read: not worth the pipe
            const bool cut = text.size() > Workbook::max_cell_characters;
            if (cut)
                text.truncate(Workbook::max_cell_characters);
            append_cell(out, row, column, text, cut);
            if (out.size() >= 65536 && !flush()) {
                write_failed = true;
                return false;
            }
            return true;
        });
    if (write_failed)
        return 1;
    append_end(out, error);
    return flush() && std::fflush(stdout) == 0 ? 0 : 1;
}

OpenError read_in_child(const QString& path, int columns, const FrameDecoder::Sink& sink)
{
    const WorkbookReaderLimits limits = workbook_reader_limits();
    QProcess child;
    child.setProgram(workbook_reader_program());
    child.setArguments({path, QString::number(columns)});
    child.setStandardInputFile(QProcess::nullDevice());
    child.setStandardErrorFile(QProcess::nullDevice());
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
        qWarning("The workbook reader %s could not be started.",
                 qPrintable(workbook_reader_program()));
        return OpenError::malformed;
    }
    FrameDecoder decoder(sink);
    const auto stop = [&child](OpenError error) {
        child.kill();
        child.waitForFinished(5000);
        return error;
    };
    for (;;) {
        const QByteArray chunk = child.readAllStandardOutput();
        if (!decoder.feed(chunk.constData(), chunk.size()))
            return stop(decoder.error());
        if (child.state() == QProcess::NotRunning && child.bytesAvailable() == 0)
            break;
        if (deadline.hasExpired())
            return stop(OpenError::malformed);
        child.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 0)));
    }
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return OpenError::malformed;
    return decoder.finish();
}

}  // namespace workbook_detail

}  // namespace platform
