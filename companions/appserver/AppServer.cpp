/*
 * Turns an HTTP request into a call of ServerMethods and the reply into an HTTP answer. HttpServer
 * hands a request to Private::handle, which checks the path and verb, then the media type, runs
 * the method, and passes on either the built body or an opened file. The constructor ties
 * HttpServer to that handler, to the refusal texts and to CallRoute, which tells short calls from
 * long ones. The remaining methods forward to HttpServer.
 */
#include "AppServer.h"

#include "CallRoute.h"

#include "Database.h"
#include "HttpServer.h"
#include "OraError.h"
#include "RequestReader.h"
#include "ServerMethods.h"
#include "ServerOptions.h"

#include <Exception.h>

#include <QByteArray>
#include <QFile>
#include <QSqlDatabase>

#include <algorithm>
#include <string_view>
#include <thread>

namespace vrn::appserver {

namespace {

const char *const octetType = "application/octet-stream";
constexpr std::string_view methodPrefix = "/datasnap/rest/TServerMethods/";

// The server method named by the path, empty when the path is none.
std::string_view methodOf(std::string_view path)
{
    // The test is <=, so the bare prefix with no name after it counts as no method.
    if (path.size() <= methodPrefix.size() || path.substr(0, methodPrefix.size()) != methodPrefix)
        return {};
    const std::string_view name = path.substr(methodPrefix.size());
    // Only ASCII letters pass: a name followed by a slash, a digit or a percent escape is no
    // method, so DownloadFile/x gives an empty result.
    for (const char c : name) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return {};
    }
    return name;
}

// Also handed to HttpServer, so that its own refusals have the same error format as those of
// handle.
QByteArray refusalBody(int status)
{
    QString key = QStringLiteral("MSG_HTTP");
    QString text;
    switch (status) {
    case 400:
        text = QStringLiteral("The request is not valid HTTP");
        break;
    case 404:
        text = QStringLiteral("No such server method");
        break;
    case 411:
        text = QStringLiteral("The request body needs a Content-Length");
        break;
    case 413:
        text = QStringLiteral("The request body is larger than %1 bytes").arg(AppServer::maxBodyBytes);
        break;
    case 415:
        text = QStringLiteral("The request body must be sent as application/json");
        break;
    case 431:
        text = QStringLiteral("The request head is larger than %1 bytes").arg(AppServer::maxHeadBytes);
        break;
    case 503:
        text = QStringLiteral("The server is busy; try again");
        break;
    // The one status with its own key, MSG_DBERR instead of MSG_HTTP.
    case 500:
        key = QStringLiteral("MSG_DBERR");
        text = QStringLiteral("Internal server error");
        break;
    default:
        text = QStringLiteral("HTTP status %1").arg(status);
        break;
    }
    return ServerMethods::errorBody(OraError::text(QStringLiteral("TServerMethods"), key, text));
}

} // namespace

// An aggregate: the constructor's braces fill methods and http by position, so the order of the
// members matters; route is left to its default.
struct AppServer::Private
{
    ServerMethods &methods;
    HttpServer http;
    CallRoute route;

    void handle(const HttpRequestHead &head, QByteArrayView body, HttpAnswer &answer);
};

void AppServer::Private::handle(const HttpRequestHead &head, QByteArrayView body, HttpAnswer &answer)
{
    const std::string_view method = methodOf(head.path);
    // A wrong verb on an existing method is answered 404 too, not 405.
    if (method.empty() || head.method != "POST") {
        answer.status = 404;
        answer.body = refusalBody(404);
        return;
    }
    // A page in a browser may post text/plain or a form to any address
    // without asking first, but not application/json.
    if (!isJsonMediaType(head.contentType)) {
        answer.status = 415;
        answer.body = refusalBody(415);
        return;
    }
    // fromRawData wraps the body without copying it, so the bytes are valid only as long as the
    // request's buffer; a method that keeps them must make its own copy.
    MethodReply reply = methods.call(
        QString::fromLatin1(method.data(), qsizetype(method.size())),
        QByteArray::fromRawData(body.data(), body.size()),
        QString::fromLatin1(head.sessionToken.data(), qsizetype(head.sessionToken.size())),
        QString::fromLatin1(head.clientAddress.data(), qsizetype(head.clientAddress.size())));
    // Set before the branches below, so that a file answer and a failed open carry the new token
    // as well.
    if (!reply.sessionToken.isEmpty())
        answer.sessionToken = reply.sessionToken.toLatin1();
    // With a file path, the reply's status, body and retry time are not used: the file's bytes are
    // the answer.
    if (reply.filePath.isEmpty()) {
        answer.status = reply.status;
        answer.body = std::move(reply.body);
        answer.more = std::move(reply.more);
        answer.held = std::move(reply.held);
        answer.retryAfterSeconds = reply.retryAfterSeconds;
        return;
    }
    auto file = std::make_unique<QFile>(reply.filePath);
    // Opened before the answer is handed back, so that a file that cannot be read can still become
    // a 404 with an error body.
    if (file->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        answer.contentType = octetType;
        answer.file = std::move(file);
        answer.signature = reply.signature;
        return;
    }
    answer.status = 404;
    answer.body = ServerMethods::errorBody(OraError::text(QStringLiteral("TServerMethods.DownloadFile"),
                                                          QStringLiteral("MSG_NOFILE"),
                                                          QStringLiteral("The file cannot be read")));
}

namespace {

HttpServer::Limits limits(const ServerOptions &options)
{
    HttpServer::Limits l;
    l.maxHeadBytes = AppServer::maxHeadBytes;
    l.maxBodyBytes = AppServer::maxBodyBytes;
    l.ioThreads = ServerOptions::ioThreadsFor(options.ioThreads, int(std::thread::hardware_concurrency()));
    l.maxWaitingRequests = options.queue;
    l.maxConnections = options.maxConnections;
    l.maxConnectionsPerAddress = options.maxPerAddress;
    return l;
}

int workerThreads(const ServerOptions &options)
{
    // With threads at 0, 4 cores give max(16, 8) = 16 workers and 12 cores give 24;
    // hardware_concurrency may return 0 when it cannot tell, which gives 16.
    return options.threads > 0 ? options.threads : std::max(16, 2 * int(std::thread::hardware_concurrency()));
}

} // namespace

AppServer::AppServer(ServerMethods &methods, Database &database, const ServerOptions &options)
    : d(new Private{
          methods,
          HttpServer(
              [this](const HttpRequestHead &head, QByteArrayView body, HttpAnswer &answer) {
                  // d is still empty while HttpServer is being built, so it is read through this
                  // at the time of the call; no request may arrive before the constructor has set
                  // it.
                  d->handle(head, body, answer);
              },
              refusalBody, limits(options), workerThreads(options), [&database] { database.releaseThreadConnection(); })})
{
    if (!options.tlsCert.isEmpty())
        d->http.useTls(options.tlsCert, options.tlsKey);
    // The first callback asks route whether a call is short, the second lets route learn from a
    // long call's body, and the third calls connection() for its effect alone, dropping the
    // result.
    d->http.answerShortCallsInline(
        {[this](const HttpRequestHead &head, QByteArrayView body) { return d->route.isShort(head.path, body); },
         [this](const HttpRequestHead &, QByteArrayView body) { d->route.learnLong(body); },
         [&database] { database.connection(); }});
}

AppServer::~AppServer() = default;

int AppServer::bind(const QString &host, int port)
{
    return d->http.bind(host, port);
}

void AppServer::run()
{
    d->http.run();
}

void AppServer::stop()
{
    d->http.stop();
}

void AppServer::reloadTls()
{
    d->http.reloadTls();
}

} // namespace vrn::appserver
