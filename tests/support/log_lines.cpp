/*
 * Captures Qt log output for a test. The constructor clears the shared list and installs a handler
 * that appends each message under a mutex, the destructor reinstates the previous handler, and the
 * readers copy the list under the same lock.
 */
#include "support/log_lines.h"

#include <algorithm>
#include <mutex>

namespace fixtally::test {

namespace {

std::mutex lines_mutex;
QStringList kept_lines;

void keep_line(QtMsgType, const QMessageLogContext&, const QString& text)
{
    std::lock_guard lock(lines_mutex);
    kept_lines << text;
}

}  // namespace

LogLines::LogLines()
{
    {
        std::lock_guard lock(lines_mutex);
        // Clearing before the handler goes in keeps lines from an earlier LogLines out of this
        // one.
        kept_lines.clear();
    }
    previous_ = qInstallMessageHandler(keep_line);
}

LogLines::~LogLines()
{
    qInstallMessageHandler(previous_);
}

QStringList LogLines::lines() const
{
    std::lock_guard lock(lines_mutex);
    return kept_lines;
}

bool LogLines::has_line_with(const QStringList& parts) const
{
    // The loop runs on a copy, so the lock is not held during matching. An empty parts list
    // matches any line, so the result is true whenever anything was logged.
    for (const QString& line : lines()) {
        if (std::all_of(parts.begin(), parts.end(),
                        [&](const QString& part) { return line.contains(part); }))
            return true;
    }
    return false;
}

}  // namespace fixtally::test
