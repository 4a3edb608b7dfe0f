#pragma once

#include <QString>

#include <cstddef>
#include <memory>

namespace vrn::appserver {

class Database;
class ServerMethods;
struct ServerOptions;

// The HTTP side of the server: POST /datasnap/rest/TServerMethods/<method>
// on HttpServer, with keep-alive, TCP_NODELAY, bounded heads and bodies,
// and DownloadFile answered with the file's bytes as the raw body.
class AppServer
{
public:
    static constexpr std::size_t maxBodyBytes = 16 * 1024 * 1024;
    static constexpr std::size_t maxHeadBytes = 64 * 1024;

    // Worker threads, connection limits and TLS come from the options; each
    // worker thread gives back its connection of the database when it ends.
    // Throws vrn::Exception when the TLS files cannot be used.
    AppServer(ServerMethods &methods, Database &database, const ServerOptions &options);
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
    // Reads the TLS certificate and key again for new connections, without
    // closing open ones; nothing without TLS. Safe from any thread; throws
    // vrn::Exception when the files cannot be used, keeping the ones before.
    void reloadTls();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace vrn::appserver
