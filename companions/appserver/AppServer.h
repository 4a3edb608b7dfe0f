#pragma once

#include <QString>

#include <cstddef>
#include <memory>

namespace vrn::appserver {

class Database;
class ServerMethods;

// The HTTP side of the server: POST /datasnap/rest/TServerMethods/<method>
// with a worker thread per connection, keep-alive, TCP_NODELAY, bounded
// heads and bodies, and DownloadFile answered with the file's bytes as the
// raw body.
class AppServer
{
public:
    static constexpr std::size_t maxBodyBytes = 16 * 1024 * 1024;
    static constexpr std::size_t maxHeadBytes = 64 * 1024;
    // An idle keep-alive connection holds a worker, so it is let go soon;
    // clients reconnect on their own.
    static constexpr int keepAliveMs = 2000;

    // Each worker thread gives back its connection of the database when it
    // ends.
    AppServer(ServerMethods &methods, Database &database, int threadCount);
    ~AppServer();

    AppServer(const AppServer &) = delete;
    AppServer &operator=(const AppServer &) = delete;

    // Binds host:port, port 0 taking any free port; returns the bound port.
    // Throws vrn::Exception when the address cannot be bound.
    int bind(const QString &host, int port);
    // Serves until stop(); returns once the calls in progress are answered.
    void run();
    // Stops accepting; safe from any thread.
    void stop();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace vrn::appserver
