#pragma once
#include <httplib.h>

#include <QString>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace fixtally::test {

// An HTTP server on 127.0.0.1 at a free port for the length of a test. Register handlers on
// `server` before start(); stop() (or the destructor) ends it.
class LoopbackServer {
public:
    LoopbackServer() = default;
    ~LoopbackServer() { stop(); }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    void start()
    {
        port_ = server.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::yield();
    }
    void stop()
    {
        if (thread_.joinable()) {
            server.stop();
            thread_.join();
        }
    }
    // "http://127.0.0.1:PORT" + path.
    QString url(const QString& path = QString()) const
    {
        return QStringLiteral("http://127.0.0.1:") + QString::number(port_) + path;
    }
    int port() const { return port_; }

    httplib::Server server;

private:
    int port_ = 0;
    std::thread thread_;
};

// A hostile or slow body: `total` bytes in blocks of `block` bytes, `pause_ms` apart, declared
// with its length or sent in chunks without one. With `sent` below `total` the connection ends
// after `sent` bytes (a transfer broken off). The sender stops as soon as the client goes away,
// so even a body of gigabytes ends with the client.
struct StreamedBody {
    std::size_t total = 0;
    std::size_t block = 64 * 1024;
    int pause_ms = 0;
    bool declared = false;
    std::size_t sent = SIZE_MAX;
};

inline void send_body(httplib::Response& response, const StreamedBody& body)
{
    auto provide = [body](std::size_t offset, httplib::DataSink& sink) {
        const std::size_t end = std::min(body.total, body.sent);
        if (offset >= end) {
            if (end < body.total)
                return false;  // broken off
            sink.done();
            return true;
        }
        if (body.pause_ms > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(body.pause_ms));
        const std::string bytes(std::min(body.block, end - offset), 'b');
        return sink.write(bytes.data(), bytes.size());
    };
    if (body.declared)
        response.set_content_provider(
            body.total, "application/octet-stream",
            [provide](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                return provide(offset, sink);
            });
    else
        response.set_chunked_content_provider("application/octet-stream", provide);
}

// A body without a Content-Length that goes on until the client goes away or the test sets
// `stop`; `sent` counts the bytes handed to the connection. `limit` is only a bound, so that a
// client that goes wrong still ends (and never fills the disk). Lives as long as the server.
struct EndlessBody {
    std::atomic<std::size_t> sent{0};
    std::atomic_bool stop{false};
    std::size_t limit = std::size_t(256) * 1024 * 1024;
};

inline void send_endless_body(httplib::Response& response, EndlessBody& body,
                              std::size_t block = 64 * 1024)
{
    response.set_chunked_content_provider(
        "application/octet-stream", [&body, block](std::size_t, httplib::DataSink& sink) {
            if (body.stop || body.sent >= body.limit) {
                sink.done();
                return true;
            }
            const std::string bytes(block, 'e');
            if (!sink.write(bytes.data(), bytes.size()))
                return false;
            body.sent += bytes.size();
            return true;
        });
}

// Holds a request on the server's thread until the test releases it, or 10 s pass (a bound, so
// that a test that goes wrong still ends).
class HeldAnswer {
public:
    // Called by the handler; false when it was not released in time.
    bool hold()
    {
        std::unique_lock lock(mutex_);
        reached_ = true;
        if (opened_.wait_for(lock, std::chrono::seconds(10), [this] { return released_; }))
            return true;
        timed_out_ = true;
        return false;
    }
    void release()
    {
        std::lock_guard lock(mutex_);
        released_ = true;
        opened_.notify_all();
    }
    bool reached()
    {
        std::lock_guard lock(mutex_);
        return reached_;
    }
    bool timed_out()
    {
        std::lock_guard lock(mutex_);
        return timed_out_;
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool reached_ = false;
    bool released_ = false;
    bool timed_out_ = false;
};

}  // namespace fixtally::test
