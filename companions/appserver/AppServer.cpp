#include "AppServer.h"

#include "Database.h"
#include "OraError.h"
#include "ServerMethods.h"
#include "WorkerPool.h"

#include <Exception.h>

#include <QByteArray>
#include <QFile>

#include <httplib.h>

namespace vrn::appserver {

namespace {

const char *const jsonType = "application/json";
const char *const octetType = "application/octet-stream";
const char *const sessionHeader = "X-VRN-Session";
constexpr time_t keepAliveSeconds = 2;

class PoolQueue : public httplib::TaskQueue
{
public:
    PoolQueue(int threads, std::function<void()> onThreadExit)
        : m_pool(threads, std::move(onThreadExit))
    {
    }
    void enqueue(std::function<void()> fn) override { m_pool.enqueue(std::move(fn)); }
    void shutdown() override { m_pool.shutdown(); }

private:
    WorkerPool m_pool;
};

// Given through a provider of known length, which the library never
// compresses: a client asking for br or gzip would otherwise wait for the
// compressor on every answer.
void setJson(httplib::Response &res, int status, QByteArray body)
{
    res.status = status;
    auto data = std::make_shared<QByteArray>(std::move(body));
    res.set_content_provider(
        std::size_t(data->size()), jsonType,
        [data](std::size_t offset, std::size_t length, httplib::DataSink &sink) {
            return sink.write(data->constData() + offset, length);
        });
}

// The file is mapped, not read: the bytes go from the page cache to the
// socket, and a file that is replaced meanwhile (by rename) stays intact.
bool sendFile(httplib::Response &res, const QString &path)
{
    auto file = std::make_shared<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file->size();
    if (size == 0) {
        res.set_content(std::string(), octetType);
        return true;
    }
    const uchar *data = file->map(0, size);
    if (!data)
        return false;
    res.set_content_provider(
        std::size_t(size), octetType,
        [file, data](std::size_t offset, std::size_t length, httplib::DataSink &sink) {
            return sink.write(reinterpret_cast<const char *>(data) + offset, length);
        },
        [file](bool) { file->close(); });
    return true;
}

} // namespace

struct AppServer::Private
{
    ServerMethods &methods;
    httplib::Server server;
};

AppServer::AppServer(ServerMethods &methods, Database &database, int threadCount)
    : d(new Private{methods, {}})
{
    httplib::Server &svr = d->server;
    svr.new_task_queue = [&database, threadCount] {
        return new PoolQueue(threadCount, [&database] { database.releaseThreadConnection(); });
    };
    // Without it every keep-alive call waits for the peer's delayed ACK. The
    // library sets it on the listening socket; accepted sockets inherit it.
    svr.set_tcp_nodelay(true);
    svr.set_keep_alive_max_count(100000);
    // An idle keep-alive connection holds a worker and is only let go after
    // this time, also when the server stops; clients reconnect on their own.
    svr.set_keep_alive_timeout(keepAliveSeconds);
    // The library's default adds SO_REUSEPORT, which would let a second
    // server take the same port and share its calls.
    svr.set_socket_options([](socket_t sock) {
        const int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    svr.set_payload_max_length(maxBodyBytes);

    svr.Post(R"(/datasnap/rest/TServerMethods/([A-Za-z]+))",
             [this](const httplib::Request &req, httplib::Response &res) {
                 const QString method = QString::fromStdString(req.matches[1].str());
                 const QString token = QString::fromStdString(req.get_header_value(sessionHeader));
                 const MethodReply reply = d->methods.call(
                     method, QByteArray::fromRawData(req.body.data(), qsizetype(req.body.size())), token);
                 if (!reply.sessionToken.isEmpty())
                     res.set_header(sessionHeader, reply.sessionToken.toStdString());
                 if (!reply.filePath.isEmpty()) {
                     if (sendFile(res, reply.filePath)) {
                         res.status = 200;
                         return;
                     }
                     setJson(res, 404, ServerMethods::errorBody(OraError::text(
                         QStringLiteral("TServerMethods.DownloadFile"), QStringLiteral("MSG_NOFILE"),
                         QStringLiteral("The file cannot be read"))));
                     return;
                 }
                 setJson(res, reply.status, reply.body);
             });

    // Also called for the methods' own error answers, which already carry
    // their text; only the library's bare refusals get one here.
    svr.set_error_handler([](const httplib::Request &, httplib::Response &res) {
        if (!res.body.empty() || res.content_provider_)
            return;
        QString text;
        switch (res.status) {
        case 413:
            text = QStringLiteral("The request body is larger than %1 bytes").arg(maxBodyBytes);
            break;
        case 404:
            text = QStringLiteral("No such server method");
            break;
        default:
            text = QStringLiteral("HTTP status %1").arg(res.status);
            break;
        }
        const QByteArray body = ServerMethods::errorBody(
            OraError::text(QStringLiteral("TServerMethods"), QStringLiteral("MSG_HTTP"), text));
        res.set_content(body.constData(), std::size_t(body.size()), jsonType);
    });

    svr.set_exception_handler([](const httplib::Request &, httplib::Response &res, std::exception_ptr ep) {
        const QString text = QStringLiteral("Internal server error");
        try {
            std::rethrow_exception(ep);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "vrn-appserver: request failed: %s\n", e.what());
        } catch (...) {
        }
        setJson(res, 500, ServerMethods::errorBody(
            OraError::text(QStringLiteral("TServerMethods"), QStringLiteral("MSG_DBERR"), text)));
    });
}

AppServer::~AppServer() = default;

int AppServer::bind(const QString &host, int port)
{
    const std::string h = host.toStdString();
    if (port == 0) {
        const int bound = d->server.bind_to_any_port(h);
        if (bound <= 0)
            throw Exception(QStringLiteral("Cannot listen on %1").arg(host));
        return bound;
    }
    if (!d->server.bind_to_port(h, port))
        throw Exception(QStringLiteral("Cannot listen on %1:%2").arg(host).arg(port));
    return port;
}

void AppServer::run()
{
    d->server.listen_after_bind();
}

void AppServer::stop()
{
    d->server.stop();
}

} // namespace vrn::appserver
