#include "SqlConnection.h"

#include "Exception.h"

#include <httplib.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <charconv>
#include <cstring>

namespace vrn {

namespace {

// An answer larger than this is refused rather than allocated.
constexpr quint64 maxAnswerBytes = quint64(2) << 30;

constexpr time_t connectTimeoutSeconds = 10;
constexpr time_t readWriteTimeoutSeconds = 120;

const char sessionHeader[] = "X-VRN-Session";

QString networkErrorText(httplib::Error error, const QString &where)
{
    switch (error) {
    case httplib::Error::Connection:
    case httplib::Error::BindIPAddress:
    case httplib::Error::SSLConnection:
        return QStringLiteral("Connection failed: cannot connect to %1").arg(where);
    case httplib::Error::ConnectionTimeout:
        return QStringLiteral("Connection timed out: %1").arg(where);
    case httplib::Error::Read:
        return QStringLiteral("Socket error: the connection to %1 closed or timed out before the answer was read")
            .arg(where);
    case httplib::Error::Write:
        return QStringLiteral("Socket error: sending to %1 failed").arg(where);
    case httplib::Error::Canceled:
        return QStringLiteral("Socket error: the answer of %1 exceeds the size limit").arg(where);
    default:
        return QStringLiteral("Connection error: %1 (%2)")
            .arg(QString::fromStdString(httplib::to_string(error)), where);
    }
}

QString serverErrorText(int status, const QByteArray &body)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    const QJsonValue error = doc.object().value(QLatin1String("error"));
    if (error.isString())
        return error.toString();
    return QStringLiteral("Server error %1: %2").arg(status).arg(QString::fromUtf8(body.left(200)));
}

} // namespace

struct SqlConnection::Transport
{
    Transport(const std::string &host, int port)
        : client(host, port)
    {
    }

    httplib::ClientImpl client;
    std::string pathPrefix;
    QString where;
};

SqlConnection::SqlConnection()
    : m_connectionName(QStringLiteral("DataSnapCONNECTION"))
{
    m_params.setValue(QStringLiteral("DriverName"), QStringLiteral("DataSnap"));
    m_params.setValue(QStringLiteral("DriverUnit"), QStringLiteral("Data.DBXDataSnap"));
    m_params.setValue(QStringLiteral("CommunicationProtocol"), QStringLiteral("tcp/ip"));
    m_params.setValue(QStringLiteral("DatasnapContext"), QStringLiteral("datasnap/"));
    m_params.setValue(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
    m_params.setValue(QStringLiteral("Port"), QStringLiteral("23591"));
    m_params.setValue(QStringLiteral("Filters"), QStringLiteral("{}"));
}

SqlConnection::~SqlConnection() = default;

void SqlConnection::open()
{
    if (m_transport)
        return;
    const QString host = m_params.value(QStringLiteral("HostName")).trimmed();
    const QString portText = m_params.value(QStringLiteral("Port")).trimmed();
    bool portOk = false;
    const int port = portText.toInt(&portOk);
    if (host.isEmpty() || !portOk || port <= 0 || port > 65535)
        throw Exception(QStringLiteral("Connection failed: no valid HostName and Port (\"%1\", \"%2\")")
                            .arg(host, portText));

    auto transport = std::make_unique<Transport>(host.toStdString(), port);
    httplib::ClientImpl &client = transport->client;
    client.set_keep_alive(true);
    // Without it every kept-alive call waits for the peer's delayed ACK.
    client.set_tcp_nodelay(true);
    client.set_connection_timeout(connectTimeoutSeconds);
    client.set_read_timeout(readWriteTimeoutSeconds);
    client.set_write_timeout(readWriteTimeoutSeconds);

    QString context = m_params.value(QStringLiteral("DatasnapContext"));
    if (!context.endsWith(u'/'))
        context += u'/';
    if (!context.startsWith(u'/'))
        context.prepend(u'/');
    transport->pathPrefix = (context + QStringLiteral("rest/")).toStdString();
    transport->where = QStringLiteral("%1:%2").arg(host).arg(port);
    m_transport = std::move(transport);
}

void SqlConnection::close()
{
    m_transport.reset();
}

SqlConnection::Answer SqlConnection::post(const QString &serverClass, const QString &method,
                                          const QByteArray &json)
{
    open();
    Transport &t = *m_transport;

    httplib::Request req;
    req.method = "POST";
    req.path = t.pathPrefix + serverClass.toStdString() + '/' + method.toStdString();
    req.headers.emplace("Content-Type", "application/json");
    // The library would otherwise offer compression, which costs more than
    // it saves on the small answers of a shop's network.
    req.headers.emplace("Accept-Encoding", "identity");
    if (!m_sessionToken.isEmpty())
        req.headers.emplace(sessionHeader, m_sessionToken.toStdString());
    req.body.assign(json.constData(), size_t(json.size()));

    Answer answer;
    bool sized = false;
    req.response_handler = [&](const httplib::Response &res) {
        const std::string length = res.get_header_value("Content-Length");
        quint64 n = 0;
        if (!length.empty()) {
            const auto [end, ec] = std::from_chars(length.data(), length.data() + length.size(), n);
            if (ec != std::errc() || n > maxAnswerBytes)
                return false;
            // Sized once, so the body lands in its final place in one pass.
            answer.body.resize(qsizetype(n));
            sized = true;
        }
        return true;
    };
    req.content_receiver = [&](const char *data, size_t n, uint64_t offset, uint64_t) {
        if (sized) {
            if (offset + n > quint64(answer.body.size()))
                return false;
            std::memcpy(answer.body.data() + offset, data, n);
            return true;
        }
        if (quint64(answer.body.size()) + n > maxAnswerBytes)
            return false;
        answer.body.append(data, qsizetype(n));
        return true;
    };

    httplib::Response res;
    httplib::Error error = httplib::Error::Success;
    if (!t.client.send(req, res, error))
        throw Exception(networkErrorText(error, t.where));

    if (res.status != 200)
        throw Exception(serverErrorText(res.status, answer.body));

    const std::string token = res.get_header_value(sessionHeader);
    if (!token.empty())
        m_sessionToken = QString::fromStdString(token);
    answer.binary = res.get_header_value("Content-Type").rfind("application/octet-stream", 0) == 0;
    return answer;
}

} // namespace vrn
