#include "platform/network.h"

#include "platform/shared_library.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netdb.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <cstring>
#include <type_traits>

namespace platform {

namespace {

constexpr long block_size = 10240;

// libcurl, with its TLS, Kerberos and LDAP libraries, is loaded on the first transfer: only the
// banner and the update use it, and those run on workers after the login window shows.
struct CurlLibrary {
    CURLcode (*global_init)(long flags) = nullptr;
    CURL* (*easy_init)() = nullptr;
    CURLcode (*easy_setopt)(CURL* handle, CURLoption option, ...) = nullptr;
    CURLcode (*easy_getinfo)(CURL* handle, CURLINFO info, ...) = nullptr;
    CURLcode (*easy_perform)(CURL* handle) = nullptr;
    void (*easy_cleanup)(CURL* handle) = nullptr;
};

bool fill_curl_library(const SharedLibrary& library, CurlLibrary& curl)
{
    return library.resolve("curl_global_init", curl.global_init) &&
           library.resolve("curl_easy_init", curl.easy_init) &&
           library.resolve("curl_easy_setopt", curl.easy_setopt) &&
           library.resolve("curl_easy_getinfo", curl.easy_getinfo) &&
           library.resolve("curl_easy_perform", curl.easy_perform) &&
           library.resolve("curl_easy_cleanup", curl.easy_cleanup) &&
           curl.global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
}

// The loaded library, initialised once; null when it cannot be loaded (no transfer can start).
const CurlLibrary* curl_library()
{
    return load_functions<CurlLibrary>("libcurl.so.4", fill_curl_library);
}

// One easy handle, cleaned up when it goes out of scope.
struct Curl {
    const CurlLibrary* library = curl_library();
    CURL* handle = nullptr;
    explicit Curl(const QString& url)
    {
        handle = library ? library->easy_init() : nullptr;
        if (!handle)
            return;
        set(CURLOPT_URL, url.toUtf8().constData());
        set(CURLOPT_NOSIGNAL, 1L);
        set(CURLOPT_FOLLOWLOCATION, 1L);
        set(CURLOPT_MAXREDIRS, 5L);
        set(CURLOPT_PROTOCOLS_STR, "http,https");
        set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        set(CURLOPT_CONNECTTIMEOUT, 10L);
        // A transfer that stalls below 1 byte/s for 30 s counts as broken off.
        set(CURLOPT_LOW_SPEED_LIMIT, 1L);
        set(CURLOPT_LOW_SPEED_TIME, 30L);
        set(CURLOPT_BUFFERSIZE, block_size);
    }
    ~Curl()
    {
        if (handle)
            library->easy_cleanup(handle);
    }
    Curl(const Curl&) = delete;
    Curl& operator=(const Curl&) = delete;

    template <typename Value>
    void set(CURLoption option, Value value)
    {
        static_assert(!std::is_same_v<Value, int>, "curl reads its number options as long");
        library->easy_setopt(handle, option, value);
    }
    template <typename Value>
    void get(CURLINFO info, Value* value) const
    {
        library->easy_getinfo(handle, info, value);
    }
    CURLcode perform() { return library->easy_perform(handle); }

    long status() const
    {
        long code = 0;
        get(CURLINFO_RESPONSE_CODE, &code);
        return code;
    }
};

bool stop_set(const std::atomic_bool* stop)
{
    return stop && stop->load();
}

// Called by curl while waiting as well as between blocks: a non-zero answer ends the transfer.
int check_stop(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return stop_set(static_cast<const std::atomic_bool*>(stop)) ? 1 : 0;
}

void watch_stop(Curl& curl, const std::atomic_bool* stop)
{
    curl.set(CURLOPT_NOPROGRESS, 0L);
    curl.set(CURLOPT_XFERINFOFUNCTION, &check_stop);
    curl.set(CURLOPT_XFERINFODATA, static_cast<const void*>(stop));
}

struct Body {
    QByteArray bytes;
    qint64 max_bytes = 0;
};

size_t append_to_body(char* data, size_t size, size_t count, void* target)
{
    auto& body = *static_cast<Body*>(target);
    if (body.bytes.size() + qint64(size * count) > body.max_bytes)
        return 0;  // too large: the transfer fails
    body.bytes.append(data, qsizetype(size * count));
    return size * count;
}

quint16 icmp_checksum(const unsigned char* data, size_t length)
{
    quint32 sum = 0;
    for (size_t i = 0; i + 1 < length; i += 2) sum += quint32(data[i] << 8 | data[i + 1]);
    if (length % 2)
        sum += quint32(data[length - 1] << 8);
    while (sum >> 16) sum = (sum & 0xffff) + (sum >> 16);
    return quint16(~sum);
}

// A datagram ICMP socket needs no privilege where the system allows it; a raw one needs
// CAP_NET_RAW. Either will do.
int open_icmp_socket(bool& raw)
{
    raw = false;
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd >= 0)
        return fd;
    raw = true;
    return socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
}

}  // namespace

QString resolve_host(const QString& host)
{
    if (host.isEmpty())
        return {};
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.toUtf8().constData(), nullptr, &hints, &found) != 0 || !found)
        return {};
    char text[INET_ADDRSTRLEN] = {};
    const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    inet_ntop(AF_INET, &address->sin_addr, text, sizeof text);
    freeaddrinfo(found);
    return QString::fromLatin1(text);
}

int ping(const QString& address, int limit_ms)
{
    sockaddr_in target{};
    target.sin_family = AF_INET;
    if (address.isEmpty() ||
        inet_pton(AF_INET, address.toLatin1().constData(), &target.sin_addr) != 1)
        return -1;
    bool raw = false;
    const int fd = open_icmp_socket(raw);
    if (fd < 0)
        return -1;

    unsigned char packet[16] = {};
    packet[0] = ICMP_ECHO;
    const quint16 id = quint16(getpid());
    packet[4] = id >> 8;
    packet[5] = id & 0xff;
    packet[7] = 1;  // sequence 1
    std::memcpy(packet + 8, "Fixtally", 8);
    const quint16 sum = icmp_checksum(packet, sizeof packet);
    packet[2] = sum >> 8;
    packet[3] = sum & 0xff;

    QElapsedTimer clock;
    clock.start();
    int answer = -1;
    if (sendto(fd, packet, sizeof packet, 0, reinterpret_cast<const sockaddr*>(&target),
               sizeof target) == ssize_t(sizeof packet)) {
        while (answer < 0) {
            const qint64 left = limit_ms - clock.elapsed();
            pollfd waiting{fd, POLLIN, 0};
            if (left <= 0 || poll(&waiting, 1, int(left)) <= 0)
                break;
            unsigned char reply[1500];
            sockaddr_in from{};
            socklen_t from_size = sizeof from;
            const ssize_t got = recvfrom(fd, reply, sizeof reply, 0,
                                         reinterpret_cast<sockaddr*>(&from), &from_size);
            // A raw socket hands over the IP header as well.
            const size_t header = raw && got > 0 ? size_t(reply[0] & 0x0f) * 4 : 0;
            if (got >= ssize_t(header + 8) && reply[header] == ICMP_ECHOREPLY &&
                from.sin_addr.s_addr == target.sin_addr.s_addr)
                answer = int(clock.elapsed());
        }
    }
    close(fd);
    return answer;
}

QByteArray http_get(const QString& url, const FetchLimits& limits)
{
    Curl curl(url);
    if (!curl.handle)
        return {};
    Body body{.bytes = {}, .max_bytes = limits.max_bytes};
    curl.set(CURLOPT_WRITEFUNCTION, &append_to_body);
    curl.set(CURLOPT_WRITEDATA, static_cast<void*>(&body));
    // A declared length over the cap is refused before any of the body is read.
    curl.set(CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limits.max_bytes));
    curl.set(CURLOPT_CONNECTTIMEOUT, limits.connect_seconds);
    curl.set(CURLOPT_TIMEOUT, limits.total_seconds);
    watch_stop(curl, limits.stop);
    if (curl.perform() != CURLE_OK || curl.status() / 100 != 2)
        return {};
    return body.bytes;
}

namespace {

struct Transfer {
    const DownloadRequest* request = nullptr;
    Curl* curl = nullptr;
    QFile file;
    qint64 position = 0;
    qint64 total = 0;
    bool started = false;
    DownloadResult refusal = DownloadResult::complete;
};

// The status is known before the first byte of the body: an error page or a whole file where
// a range was asked for ends the transfer before anything is written.
bool begin_body(Transfer& transfer)
{
    const long status = transfer.curl->status();
    const bool resuming = transfer.request->offset > 0;
    // 416: nothing lies past the offset, so the file we have is whole or not this package's.
    if (resuming && status == 416) {
        transfer.refusal = DownloadResult::restart_needed;
        return false;
    }
    if (status / 100 != 2) {
        transfer.refusal = DownloadResult::http_error;
        return false;
    }
    if (resuming && status != 206) {
        transfer.refusal = DownloadResult::restart_needed;
        return false;
    }
    curl_off_t length = -1;
    transfer.curl->get(CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    transfer.total = length > 0 ? qint64(length) : 0;
    if (transfer.total > transfer.request->max_bytes - transfer.request->offset) {
        transfer.refusal = DownloadResult::too_large;
        return false;
    }
    // The folder's free space, before the file is touched (a fresh start would clear it).
    const QStorageInfo disk(QFileInfo(transfer.file.fileName()).absolutePath());
    if (disk.isValid() && transfer.total > disk.bytesAvailable()) {
        transfer.refusal = DownloadResult::no_space;
        return false;
    }
    const QIODevice::OpenMode mode = resuming ? QIODevice::WriteOnly | QIODevice::Append
                                              : QIODevice::WriteOnly | QIODevice::Truncate;
    if (!transfer.file.open(mode)) {
        transfer.refusal = DownloadResult::write_error;
        return false;
    }
    transfer.started = true;
    return true;
}

size_t write_block(char* data, size_t size, size_t count, void* target)
{
    auto& transfer = *static_cast<Transfer*>(target);
    const size_t bytes = size * count;
    if (stop_set(transfer.request->stop)) {
        transfer.refusal = DownloadResult::stopped;
        return 0;
    }
    if (!transfer.started && !begin_body(transfer))
        return 0;
    // Without a declared length (or with a false one) the cap holds block by block.
    if (transfer.position + qint64(bytes) > transfer.request->max_bytes) {
        transfer.refusal = DownloadResult::too_large;
        return 0;
    }
    if (transfer.file.write(data, qint64(bytes)) != qint64(bytes) || !transfer.file.flush()) {
        transfer.refusal = DownloadResult::write_error;
        return 0;
    }
    transfer.position += qint64(bytes);
    if (transfer.request->progress)
        transfer.request->progress(transfer.total, transfer.position);
    return bytes;
}

}  // namespace

DownloadResult download_to_file(const DownloadRequest& request, const QString& file_path)
{
    Curl curl(request.url);
    if (!curl.handle)
        return DownloadResult::no_session;
    Transfer transfer;
    transfer.request = &request;
    transfer.curl = &curl;
    transfer.file.setFileName(file_path);
    transfer.position = request.offset;
    const QByteArray range = QByteArray::number(request.offset) + '-';
    if (request.offset > 0)
        curl.set(CURLOPT_RANGE, range.constData());
    curl.set(CURLOPT_WRITEFUNCTION, &write_block);
    curl.set(CURLOPT_WRITEDATA, static_cast<void*>(&transfer));
    watch_stop(curl, request.stop);

    const CURLcode code = curl.perform();
    if (transfer.refusal != DownloadResult::complete)
        return transfer.refusal;
    if (code == CURLE_ABORTED_BY_CALLBACK)
        return DownloadResult::stopped;
    if (code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_CONNECT)
        return DownloadResult::no_connection;
    if (code != CURLE_OK)
        return DownloadResult::read_error;
    // An empty body still gives the (emptied) file of a fresh start.
    if (!transfer.started && !begin_body(transfer))
        return transfer.refusal;
    return DownloadResult::complete;
}

}  // namespace platform
