/*
 * Tests platform's HTTP helpers against a LoopbackServer whose routes each test registers before
 * start(). http_get returns a body only for a successful reply within its time, size and stop
 * limits. download_to_file writes into a target file and reports each outcome as a DownloadResult:
 * complete, stopped, restart_needed, http_error, no_connection, too_large, no_space or
 * write_error. A Disk object swaps in a fake free-space query for its lifetime, and the
 * NetworkTest fixture gives each test a fresh temporary folder for the target.
 */
#include "platform/network.h"
#include "platform/private_file.h"
#include "support/file_bytes.h"
#include "support/loopback_server.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using fixtally::test::file_bytes;
using fixtally::test::LoopbackServer;
using platform::DownloadRequest;
using platform::DownloadResult;

namespace {

// 30000 bytes of one letter: enough for several progress blocks and for resuming in the middle at
// 12345.
const std::string package(30000, 'p');

// Serves the package at /pkg. The server library answers a Range header by itself; a server
// without range support is made by dropping the parsed ranges before it sees them.
void serve_package(LoopbackServer& http, bool ranges)
{
    http.server.Get("/pkg", [ranges](const httplib::Request& request, httplib::Response& response) {
        // Clearing the parsed ranges makes a ranged request get the whole body. The const_cast is
        // needed because the handler receives the request as const.
        if (!ranges)
            const_cast<httplib::Request&>(request).ranges.clear();
        response.set_content(package, "application/octet-stream");
    });
}

// The body comes from send_body with the test's total, block, pause_ms and declared settings.
void serve_stream(LoopbackServer& http, const char* path, const fixtally::test::StreamedBody& body)
{
    http.server.Get(path, [body](const httplib::Request&, httplib::Response& response) {
        fixtally::test::send_body(response, body);
    });
}

class NetworkTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Every test uses the same file name, inside its own temporary folder.
    QString target() const { return dir.filePath(QStringLiteral("pkg.tmp")); }
    void write_target(const QByteArray& bytes) const
    {
        QFile file(target());
        // An ASSERT in a void helper returns only from the helper, not from the test, though the
        // test is still marked failed.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
};

TEST_F(NetworkTest, HttpGetGivesBodyOnlyForSuccess)
{
    LoopbackServer http;
    http.server.Get("/down.txt", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("[down]\ndownfile=a\n", "text/plain");
    });
    http.server.Get("/missing", [](const httplib::Request&, httplib::Response& response) {
        response.status = 404;
        response.set_content("not here", "text/plain");
    });
    http.start();
    EXPECT_EQ(platform::http_get(http.url(QStringLiteral("/down.txt"))), "[down]\ndownfile=a\n");
    EXPECT_TRUE(platform::http_get(http.url(QStringLiteral("/missing"))).isEmpty());
    // A 10-byte cap is below the 18-byte body, so the whole result is dropped rather than cut
    // short.
    EXPECT_TRUE(
        platform::http_get(http.url(QStringLiteral("/down.txt")), {.max_bytes = 10}).isEmpty());
    // The URL is kept so the same address can be asked for again after stop(), when nothing
    // answers.
    const QString closed = http.url(QStringLiteral("/down.txt"));
    http.stop();
    EXPECT_TRUE(platform::http_get(closed).isEmpty());
    // A non-HTTP scheme also gives an empty result, so http_get does not read local files.
    EXPECT_TRUE(platform::http_get(QStringLiteral("file:///etc/passwd")).isEmpty());
}

TEST_F(NetworkTest, FreshDownloadClearsFileAndReportsProgressInBlocks)
{
    LoopbackServer http;
    serve_package(http, true);
    http.start();
    // Without an offset the old contents must be replaced, not appended to.
    write_target("old bytes");
    std::vector<std::pair<qint64, qint64>> seen;
    const DownloadRequest request{
        .url = http.url(QStringLiteral("/pkg")),
        .progress = [&](qint64 total, qint64 position) { seen.emplace_back(total, position); }};
    EXPECT_EQ(platform::download_to_file(request, target()), DownloadResult::complete);
    EXPECT_EQ(file_bytes(target()), QByteArray::fromStdString(package));
    ASSERT_GE(seen.size(), 3u);  // 30000 bytes in blocks of at most 10240
    EXPECT_EQ(seen.back(), std::make_pair(qint64(30000), qint64(30000)));
}

TEST_F(NetworkTest, ResumeAppendsWhenServerHonoursRange)
{
    LoopbackServer http;
    serve_package(http, true);
    http.start();
    // The first 12345 bytes are already on disk, so only the remaining 17655 come over the wire
    // and are appended.
    write_target(QByteArray::fromStdString(package.substr(0, 12345)));
    qint64 last_total = -1, last_position = -1;
    const DownloadRequest request{.url = http.url(QStringLiteral("/pkg")),
                                  .offset = 12345,
                                  .progress = [&](qint64 total, qint64 position) {
                                      last_total = total;
                                      last_position = position;
                                  }};
    EXPECT_EQ(platform::download_to_file(request, target()), DownloadResult::complete);
    EXPECT_EQ(file_bytes(target()), QByteArray::fromStdString(package));
    // The total is the remaining part; the position counts from the offset.
    EXPECT_EQ(last_total, 30000 - 12345);
    EXPECT_EQ(last_position, 30000);
}

TEST_F(NetworkTest, RefusedTransfersWriteNothing)
{
    LoopbackServer http;
    serve_package(http, false);
    http.server.Get("/gone", [](const httplib::Request&, httplib::Response& response) {
        response.status = 404;
        response.set_content("<html>404</html>", "text/html");
    });
    http.start();

    // A server that ignores the range would send the whole file after the part we have.
    write_target("part");
    const DownloadRequest resume{.url = http.url(QStringLiteral("/pkg")), .offset = 4};
    // Asking from offset 4 while the server sends the full body is reported as restart_needed. The
    // 4 bytes on disk stay untouched rather than having 30000 more appended.
    EXPECT_EQ(platform::download_to_file(resume, target()), DownloadResult::restart_needed);
    EXPECT_EQ(file_bytes(target()), "part");

    const DownloadRequest missing{.url = http.url(QStringLiteral("/gone"))};
    // A 404 carrying an HTML page is an http_error, and the page is not written over the partial
    // file.
    EXPECT_EQ(platform::download_to_file(missing, target()), DownloadResult::http_error);
    EXPECT_EQ(file_bytes(target()), "part");

    http.stop();
    // With the server stopped, the same request cannot connect at all, which gets its own result.
    EXPECT_EQ(platform::download_to_file(missing, target()), DownloadResult::no_connection);
}

TEST_F(NetworkTest, NoContentLengthGivesTotalZero)
{
    LoopbackServer http;
    http.server.Get("/chunked", [](const httplib::Request&, httplib::Response& response) {
        // The provider is called with the running offset. It writes 10000 bytes at offsets 0 and
        // 10000, then ends at 20000, giving a chunked body with no Content-Length.
        response.set_chunked_content_provider("application/octet-stream",
                                              [](size_t offset, httplib::DataSink& sink) {
                                                  if (offset < 20000)
                                                      sink.write(package.data(), 10000);
                                                  else
                                                      sink.done();
                                                  return true;
                                              });
    });
    http.start();
    qint64 last_total = -1;
    const DownloadRequest request{.url = http.url(QStringLiteral("/chunked")),
                                  .progress = [&](qint64 total, qint64) { last_total = total; }};
    EXPECT_EQ(platform::download_to_file(request, target()), DownloadResult::complete);
    // With no declared length the reported total is 0, yet all 20000 bytes still arrive.
    EXPECT_EQ(last_total, 0);
    EXPECT_EQ(file_bytes(target()).size(), 20000);
}

TEST_F(NetworkTest, StopFlagEndsTransferBetweenBlocks)
{
    LoopbackServer http;
    serve_package(http, true);
    http.start();
    std::atomic_bool stop = false;
    // The first progress report sets stop, so the transfer ends before reading every block and
    // fewer than 30000 bytes are written.
    const DownloadRequest request{.url = http.url(QStringLiteral("/pkg")),
                                  .progress = [&](qint64, qint64) { stop = true; },
                                  .stop = &stop};
    EXPECT_EQ(platform::download_to_file(request, target()), DownloadResult::stopped);
    EXPECT_LT(file_bytes(target()).size(), 30000);
}

TEST_F(NetworkTest, HttpGetHoldsItsLimits)
{
    LoopbackServer http;
    // 20 blocks of 50 bytes, 100 ms apart: about 2 s in all, unless the client gives up.
    serve_stream(http, "/trickle", {.total = 1000, .block = 50, .pause_ms = 100});
    // A declared 5 MB is over the 1 MB cap. The /endless body declares no length, so only counting
    // the bytes read can catch it.
    serve_stream(http, "/declared", {.total = 5 * 1024 * 1024, .declared = true});
    serve_stream(http, "/endless", {.total = size_t(1) << 32});
    http.start();
    EXPECT_TRUE(
        platform::http_get(http.url(QStringLiteral("/trickle")), {.total_seconds = 1}).isEmpty());
    EXPECT_TRUE(
        platform::http_get(http.url(QStringLiteral("/declared")), {.max_bytes = 1024 * 1024})
            .isEmpty());
    EXPECT_TRUE(platform::http_get(http.url(QStringLiteral("/endless")), {.max_bytes = 1024 * 1024})
                    .isEmpty());
    // Given up as soon as another thread says so.
    const std::atomic_bool stop = true;
    EXPECT_TRUE(
        platform::http_get(http.url(QStringLiteral("/trickle")), {.stop = &stop}).isEmpty());
    // Within the limits the whole body comes.
    EXPECT_EQ(platform::http_get(http.url(QStringLiteral("/trickle"))).size(), 1000);
}

TEST_F(NetworkTest, DownloadCapAndFreeSpaceAreCheckedBeforeWriting)
{
    LoopbackServer http;
    serve_stream(http, "/declared", {.total = 2 * 1024 * 1024, .declared = true});
    serve_stream(http, "/endless", {.total = size_t(1) << 32});
    serve_stream(http, "/beyond-disk", {.total = size_t(1) << 50, .declared = true});
    http.start();
    write_target("old");
    // The declared 2 MB exceeds the 1 MB cap, so the result is too_large and the old file keeps
    // its bytes.
    const DownloadRequest declared{.url = http.url(QStringLiteral("/declared")),
                                   .max_bytes = 1024 * 1024};
    EXPECT_EQ(platform::download_to_file(declared, target()), DownloadResult::too_large);
    EXPECT_EQ(file_bytes(target()), "old");
    // A declared 2^50 bytes is more than the default free-space query reports, giving no_space
    // with the old file intact.
    const DownloadRequest beyond_disk{.url = http.url(QStringLiteral("/beyond-disk"))};
    EXPECT_EQ(platform::download_to_file(beyond_disk, target()), DownloadResult::no_space);
    EXPECT_EQ(file_bytes(target()), "old");
    // Without a declared length the cap holds block by block.
    const DownloadRequest endless{.url = http.url(QStringLiteral("/endless")),
                                  .max_bytes = 1024 * 1024};
    EXPECT_EQ(platform::download_to_file(endless, target()), DownloadResult::too_large);
    // When the transfer stops, the file may hold up to the cap but never more.
    EXPECT_LE(QFile(target()).size(), 1024 * 1024);
}

// 256 MiB kept free. The tests with small_disk show a download refused, or stopped, where it would
// leave less than this on the disk.
constexpr qint64 reserve = qint64(256) * 1024 * 1024;
constexpr qint64 headroom = 100 * 1024;

// A disk that holds the reserve and 100 KB more, filled by the files of the folder asked about.
qint64 small_disk(const QString& folder)
{
    // The reported free space shrinks as the folder's files grow. With only the 3-byte "old" file
    // it is the reserve plus 102397, so about 100 KB may be written before the reserve is reached.
    qint64 used = 0;
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files)) used += file.size();
    return reserve + headroom - used;
}

qint64 roomy_disk(const QString&)
{
    // 2^40 bytes, so free space never limits the /dev/full case and any failure there comes from
    // the write itself.
    return qint64(1) << 40;
}

// Puts in a disk of the test's own while it lives.
class Disk {
public:
    // Installs call and keeps the one it replaced; the destructor puts that back, so the fake ends
    // with the test even when the test fails. Copying is deleted, so the previous call is restored
    // exactly once.
    explicit Disk(platform::FreeBytesCall call) : previous_(platform::set_free_bytes_call(call)) {}
    ~Disk() { platform::set_free_bytes_call(previous_); }
    Disk(const Disk&) = delete;
    Disk& operator=(const Disk&) = delete;

private:
    platform::FreeBytesCall previous_;
};

// A host that streams without a length never takes the disk under its reserve: the transfer
// stops at the block that would, whatever the size cap allows.
TEST_F(NetworkTest, FreeSpaceReserveHoldsBlockByBlock)
{
    fixtally::test::EndlessBody endless;  // read by the server's thread: outlives the server
    LoopbackServer http;
    http.server.Get("/endless", [&endless](const httplib::Request&, httplib::Response& response) {
        fixtally::test::send_endless_body(response, endless);
    });
    // 2 * headroom is 200 KB declared, more than the 100 KB above the reserve, so it is refused
    // before anything is written.
    serve_stream(http, "/declared", {.total = 2 * headroom, .declared = true});
    http.start();
    Disk disk(small_disk);

    const DownloadRequest declared{.url = http.url(QStringLiteral("/declared"))};
    write_target("old");
    EXPECT_EQ(platform::download_to_file(declared, target()), DownloadResult::no_space);
    EXPECT_EQ(file_bytes(target()), "old");

    const DownloadRequest stream{.url = http.url(QStringLiteral("/endless")),
                                 .max_bytes = 8 * 1024 * 1024};
    // The 8 MB cap alone would allow far more. The transfer ends only because the next block would
    // take the disk under the reserve, with some data already written.
    EXPECT_EQ(platform::download_to_file(stream, target()), DownloadResult::no_space);
    EXPECT_LE(QFile(target()).size(), headroom);
    EXPECT_GT(QFile(target()).size(), 0);
    // The endless body's stop flag is set before the server is stopped.
    endless.stop = true;
    http.stop();
    // The host saw the client go: it sent what fits in the connection's buffers, no more.
    EXPECT_LT(endless.sent.load(), std::size_t(32) * 1024 * 1024);
}

// A disk that refuses a block as full is reported as full, not as a file that cannot be opened.
TEST_F(NetworkTest, FullDiskIsToldApartFromOtherWriteFailures)
{
    LoopbackServer http;
    serve_package(http, true);
    http.start();
    Disk disk(roomy_disk);
    const DownloadRequest request{.url = http.url(QStringLiteral("/pkg"))};
    // /dev/full refuses every write with ENOSPC.
    EXPECT_EQ(platform::download_to_file(request, QStringLiteral("/dev/full")),
              DownloadResult::no_space);
    // A path inside a folder that does not exist cannot be opened, which is write_error rather
    // than no_space.
    EXPECT_EQ(platform::download_to_file(request, dir.filePath(QStringLiteral("no/such/folder"))),
              DownloadResult::write_error);
}

TEST_F(NetworkTest, RangePastTheEndAsksForARestart)
{
    LoopbackServer http;
    http.server.Get("/pkg", [](const httplib::Request& request, httplib::Response& response) {
        const_cast<httplib::Request&>(request).ranges.clear();
        // A 416 says offset 30000 lies past the end of the file. This too asks for a fresh
        // download, and the complete file on disk is left as it was.
        response.status = 416;
    });
    http.start();
    write_target(QByteArray::fromStdString(package));
    const DownloadRequest resume{.url = http.url(QStringLiteral("/pkg")), .offset = 30000};
    EXPECT_EQ(platform::download_to_file(resume, target()), DownloadResult::restart_needed);
    EXPECT_EQ(file_bytes(target()), QByteArray::fromStdString(package));
}

TEST(Network, ResolveAndPing)
{
    // localhost resolves to the IPv4 loopback, while a name under the reserved .invalid domain
    // gives an empty string.
    EXPECT_EQ(platform::resolve_host(QStringLiteral("localhost")), QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(platform::resolve_host(QStringLiteral("no-such-host.invalid")).isEmpty());
    // ping gives -1 for an empty or unparsable address, and at least 0 for the loopback address,
    // each with a timeout of 3000.
    EXPECT_EQ(platform::ping(QString(), 3000), -1);
    EXPECT_EQ(platform::ping(QStringLiteral("not an address"), 3000), -1);
    EXPECT_GE(platform::ping(QStringLiteral("127.0.0.1"), 3000), 0);
}

}  // namespace
