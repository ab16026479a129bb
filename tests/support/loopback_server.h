#pragma once
#include <httplib.h>

#include <QString>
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
        while (!server.is_running())
            std::this_thread::yield();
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

}  // namespace fixtally::test
