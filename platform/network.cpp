#include "platform/network.h"

#include "platform/private_file.h"
#include "platform/shared_library.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <type_traits>
#include <utility>

namespace platform {

namespace {

constexpr long block_size = 10240;
constexpr const char* curl_library_name = "libcurl.so.4";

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
    return load_functions<CurlLibrary>(curl_library_name, fill_curl_library);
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

// The download leaves at least this much free on its disk: the system and the ledgers need
// room to write as well, and a host that streams without end must not fill the disk.
constexpr qint64 reserved_free_bytes = qint64(256) * 1024 * 1024;

struct Transfer {
    const DownloadRequest* request = nullptr;
    Curl* curl = nullptr;
    QString path;
    int fd = -1;
    qint64 position = 0;
    qint64 total = 0;
    bool started = false;
    DownloadResult refusal = DownloadResult::complete;

    ~Transfer()
    {
        if (fd >= 0)
            ::close(fd);
    }
    // Whether `more` bytes still leave the reserve free; a disk that cannot be asked is tried.
    bool leaves_reserve(qint64 more) const
    {
        const qint64 free = free_bytes(QFileInfo(path).absolutePath());
        return free < 0 || free - more >= reserved_free_bytes;
    }
    // Ends the transfer with `result`: false, which is also the 0 bytes taken that tells curl.
    bool refuse(DownloadResult result)
    {
        refusal = result;
        return false;
    }
};

// Writes all of `bytes`; false with errno set when the file refused some.
bool write_fully(int fd, const char* bytes, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= size_t(written);
    }
    return true;
}

DownloadResult write_failure(int error)
{
    return error == ENOSPC || error == EDQUOT ? DownloadResult::no_space
                                               : DownloadResult::write_error;
}

// The status is known before the first byte of the body: an error page or a whole file where
// a range was asked for ends the transfer before anything is written.
bool begin_body(Transfer& transfer)
{
    const long status = transfer.curl->status();
    const bool resuming = transfer.request->offset > 0;
    // 416: nothing lies past the offset, so the file we have is whole or not this package's.
    if (resuming && status == 416)
        return transfer.refuse(DownloadResult::restart_needed);
    if (status / 100 != 2)
        return transfer.refuse(DownloadResult::http_error);
    if (resuming && status != 206)
        return transfer.refuse(DownloadResult::restart_needed);
    curl_off_t length = -1;
    transfer.curl->get(CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    transfer.total = length > 0 ? qint64(length) : 0;
    if (transfer.total > transfer.request->max_bytes - transfer.request->offset)
        return transfer.refuse(DownloadResult::too_large);
    // Before the file is touched (a fresh start would clear it).
    if (!transfer.leaves_reserve(transfer.total))
        return transfer.refuse(DownloadResult::no_space);
    const int mode = resuming ? O_APPEND : O_TRUNC;
    transfer.fd = ::open(QFile::encodeName(transfer.path).constData(),
                         O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | mode, 0666);
    if (transfer.fd < 0)
        return transfer.refuse(write_failure(errno));
    transfer.started = true;
    return true;
}

size_t write_block(char* data, size_t size, size_t count, void* target)
{
    auto& transfer = *static_cast<Transfer*>(target);
    const size_t bytes = size * count;
    if (stop_set(transfer.request->stop))
        return transfer.refuse(DownloadResult::stopped);
    if (!transfer.started && !begin_body(transfer))
        return 0;
    // Without a declared length (or with a false one) the cap and the reserve hold block by
    // block.
    if (transfer.position + qint64(bytes) > transfer.request->max_bytes)
        return transfer.refuse(DownloadResult::too_large);
    if (!transfer.leaves_reserve(qint64(bytes)))
        return transfer.refuse(DownloadResult::no_space);
    if (!write_fully(transfer.fd, data, bytes))
        return transfer.refuse(write_failure(errno));
    transfer.position += qint64(bytes);
    if (transfer.request->progress)
        transfer.request->progress(transfer.total, transfer.position);
    return bytes;
}

}  // namespace

DownloadResult download_to_file(const DownloadRequest& request, const QString& file_path)
{
    Curl curl(request.url);
    if (!curl.handle) {
        const std::string reason = shared_library_failure(curl_library_name);
        qWarning("A download cannot start: %s",
                 reason.empty() ? "libcurl gives no transfer handle" : reason.c_str());
        return DownloadResult::no_session;
    }
    Transfer transfer;
    transfer.request = &request;
    transfer.curl = &curl;
    transfer.path = file_path;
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
    // A network share may refuse the last blocks only when the file is closed.
    if (::close(std::exchange(transfer.fd, -1)) != 0)
        return write_failure(errno);
    return DownloadResult::complete;
}

}  // namespace platform
