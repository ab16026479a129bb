#pragma once
#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>
#include <limits>

namespace platform {

// A host name's IPv4 address as dotted text; "" when it cannot be resolved.
QString resolve_host(const QString& host);

// Sends one ICMP echo to a dotted address and waits up to `limit_ms` for the answer: the reply
// time in milliseconds, or -1 when none came (also for an empty address, or when this machine
// lets the program send no ICMP at all).
int ping(const QString& address, int limit_ms);

struct FetchLimits {
    qint64 max_bytes = 64 * 1024 * 1024;
    long connect_seconds = 10;
    long total_seconds = 120;  // the whole transfer, however slowly the host trickles
    // Set by another thread to give up the transfer.
    const std::atomic_bool* stop = nullptr;
};

// Fetches `url` into memory. Only a complete 2xx answer within the limits counts: anything else
// (no connection, an error page, a body cut short or too large, too slow, stopped) gives no
// bytes.
QByteArray http_get(const QString& url, const FetchLimits& limits = {});

// Appends the body of `url` to an open file in blocks, reporting after each block.
struct DownloadRequest {
    QString url = {};
    qint64 offset = 0;  // bytes already in the file; asked for with a Range header when > 0
    // (total, position): total is the answer's Content-Length (0 without one), position counts
    // from `offset`.
    std::function<void(qint64 total, qint64 position)> progress = {};
    // Set by another thread to stop the transfer between two blocks.
    const std::atomic_bool* stop = nullptr;
    // The largest the file may grow to (offset included); a larger answer is refused.
    qint64 max_bytes = std::numeric_limits<qint64>::max();
};

enum class DownloadResult {
    complete,        // the whole body was written
    restart_needed,  // a range was asked for but the server sent the whole file, or has no
                     // bytes past the offset (the file is already whole): start again
    no_session,      // the transfer library could not be started
    stopped,         // `stop` was set
    no_connection,   // the host could not be reached
    http_error,      // the server answered with an error status (nothing written)
    read_error,      // the transfer broke off
    write_error,     // the local file refused a block
    too_large,       // the answer would make the file larger than max_bytes
    no_space,        // the disk would keep less than its reserve, or refused a block as full
};

// Downloads into `file_path`: with offset 0 the file is created empty (an old one is
// cleared); with an offset it is appended to. Blocks of at most 10,240 bytes. Before the first
// byte is written the answer's status, its declared length against max_bytes and the free space
// of the file's disk are checked; nothing is written when one fails. Each block is checked
// again against max_bytes and the free space: the disk keeps at least 256 MB (free_bytes()),
// whatever the host sends.
DownloadResult download_to_file(const DownloadRequest& request, const QString& file_path);

}  // namespace platform
