#include "SqlConnection.h"

#include "Exception.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <exception>
#include <thread>

namespace vrn {

namespace {

// An answer larger than this is refused rather than allocated.
constexpr qint64 maxAnswerBytes = qint64(2) << 30;
constexpr qsizetype answerReadAhead = 64;
constexpr long defaultConnectTimeoutSeconds = 10;
// How long a call may go without a byte moving, whether the server still
// works on the answer or the network stalls; a whole download may take
// longer.
constexpr long defaultReadTimeoutSeconds = 120;
// Fewer, larger reads for downloads of many megabytes.
constexpr long receiveBufferBytes = 128 * 1024;
// The longest wait for the network between two looks at the deadline; an
// abort or a cancel wakes the wait at once.
constexpr std::chrono::milliseconds pollStep{1000};

// A 503 with Retry-After is the server's refusal before any work on the
// call (busy, over a budget or a limit): the call goes out again after
// these waits, sooner than the header says, since the refusals clear as
// soon as a call ahead is done.
constexpr std::chrono::milliseconds busyWaits[] = {std::chrono::milliseconds(100), std::chrono::milliseconds(200),
                                                   std::chrono::milliseconds(400)};
// A wait is cut into steps this long to notice an abort.
constexpr std::chrono::milliseconds busyWaitStep{50};

const QString tlsKey = QStringLiteral("TLS");
const QString caFileKey = QStringLiteral("CAFile");
const QString connectTimeoutKey = QStringLiteral("ConnectTimeout");
const QString readTimeoutKey = QStringLiteral("ReadTimeout");

void initCurl()
{
    // A static local is set once, even with several threads arriving together; a failed start is
    // remembered, and every later call throws again.
    static const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (result != CURLE_OK)
        throw Exception(QStringLiteral("Connection failed: the network library does not start: %1")
                            .arg(QString::fromUtf8(curl_easy_strerror(result))));
}

// Prefers the text member "error" of a JSON answer. A body that is no JSON parses to an empty
// document, which leads to the fallback with the status and the first 200 bytes.
QString serverErrorText(int status, const QByteArray &body)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    const QJsonValue error = doc.object().value(QLatin1String("error"));
    if (error.isString())
        return error.toString();
    return QStringLiteral("Server error %1: %2").arg(status).arg(QString::fromUtf8(body.left(200)));
}

bool equalsNoCase(QByteArrayView a, const char *b)
{
    return a.compare(QByteArrayView(b), Qt::CaseInsensitive) == 0;
}

// An absent or blank parameter takes the default, while a wrong one raises instead of being
// replaced: "30" gives 30, "0" and "5s" throw.
long secondsParam(const NameValueList &params, const QString &name, long defaultValue)
{
    const QString text = params.value(name).trimmed();
    if (text.isEmpty())
        return defaultValue;
    bool ok = false;
    const long seconds = text.toLong(&ok);
    if (!ok || seconds <= 0)
        throw Exception(QStringLiteral("Connection failed: %1 must be a number of seconds, not \"%2\"")
                            .arg(name, text));
    return seconds;
}

struct Response
{
    long status = 0;
    QByteArray contentType;
    QByteArray sessionToken;
    QByteArray signature;
    // Retry-After came: nothing was done (with 503).
    bool retryAfter = false;
    QByteArray body;
    qint64 contentLength = 0;
    // The body went to the call's reader as it arrived.
    bool streamed = false;
    bool bodyStarted = false;
};

long statusOf(QByteArrayView statusLine)
{
    const qsizetype space = statusLine.indexOf(' ');
    return space < 0 ? 0 : statusLine.sliced(space + 1).first(std::min<qsizetype>(3, statusLine.size() - space - 1)).toLong();
}

} // namespace

// One easy handle, so the connection (and a TLS session) is kept alive from
// call to call and opened again by the library when the server dropped it.
struct SqlConnection::Transport
{
    Transport(const QString &host, int port, bool tls, const QString &caFile, long connectTimeout,
              long readTimeout);
    ~Transport()
    {
        curl_multi_cleanup(multi);
        curl_easy_cleanup(handle);
        curl_slist_free_all(headers);
    }

    Transport(const Transport &) = delete;
    Transport &operator=(const Transport &) = delete;

    Response exchange(const QByteArray &path, const QByteArray &json, const QByteArray &token,
                      const QString &call, bool mayResend, BodyReader *reader);
    CURLcode perform();
    bool givenUp() const { return (aborted && *aborted) || (cancelled && *cancelled); }

    [[noreturn]] void fail(CURLcode code) const;
    void setHeaders(const QByteArray &token);

    static size_t onHeader(char *data, size_t size, size_t count, void *self);
    static size_t onBody(char *data, size_t size, size_t count, void *self);
    static int onRequestStart(void *self, char *, char *, int, int);
    static int onProgress(void *self, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent);

    CURL *handle = nullptr;
    // The transfer runs on a multi handle, so that an abort or a cancel from
    // another thread wakes its wait for the network at once; the handle
    // also keeps the connection alive from call to call.
    CURLM *multi = nullptr;
    std::chrono::seconds readTimeout;
    QByteArray origin;
    QString where;
    curl_slist *headers = nullptr;
    QByteArray headersToken;
    // libcurl writes here during a call, through a pointer set in the constructor, and the
    // callbacks get this as their data, so the object must stay at its address.
    char errorText[CURL_ERROR_SIZE] = {};

    // The state of the call under way.
    Response response;
    QString call;
    bool mayResend = true;
    bool resendRefused = false;
    bool tooLarge = false;
    bool requestStarted = false;
    bool stalled = false;
    curl_off_t lastReceived = 0;
    curl_off_t lastSent = 0;
    std::chrono::steady_clock::time_point lastProgress;
    // The owner's bound on the call and its abort, looked at while the
    // call runs; cut tells that either ended it.
    QDeadlineTimer deadline{QDeadlineTimer::Forever};
    const std::atomic<bool> *aborted = nullptr;
    const std::atomic<bool> *cancelled = nullptr;
    bool cut = false;
    BodyReader *reader = nullptr;
    // What the reader raised; the call ends with it.
    std::exception_ptr readError;
};

SqlConnection::Transport::Transport(const QString &host, int port, bool tls, const QString &caFile,
                                    long connectTimeout, long readTimeout)
    : readTimeout(readTimeout)
    , where(QStringLiteral("%1:%2").arg(host).arg(port))
{
    initCurl();
    handle = curl_easy_init();
    multi = curl_multi_init();
    if (!handle || !multi)
        throw Exception(QStringLiteral("Connection failed: %1: no network handle").arg(where));

    const bool ipv6 = host.contains(u':') && !host.startsWith(u'[');
    origin = (tls ? "https://" : "http://") + (ipv6 ? '[' + host.toUtf8() + ']' : host.toUtf8()) + ':'
        + QByteArray::number(port);

    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
    // Signals would reach other threads of the process; the threaded
    // resolver needs none.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    // The server is addressed directly, whatever proxy the environment names.
    curl_easy_setopt(handle, CURLOPT_PROXY, "");
    curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    // Without it every kept-alive call waits for the peer's delayed ACK.
    curl_easy_setopt(handle, CURLOPT_TCP_NODELAY, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, connectTimeout);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &Transport::onProgress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(handle, CURLOPT_BUFFERSIZE, receiveBufferBytes);
    curl_easy_setopt(handle, CURLOPT_POST, 1L);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &Transport::onHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Transport::onBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(handle, CURLOPT_PREREQFUNCTION, &Transport::onRequestStart);
    curl_easy_setopt(handle, CURLOPT_PREREQDATA, this);
    if (tls) {
        curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(handle, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
        if (!caFile.isEmpty())
            curl_easy_setopt(handle, CURLOPT_CAINFO, caFile.toLocal8Bit().constData());
    }
    setHeaders({});
}

void SqlConnection::Transport::setHeaders(const QByteArray &token)
{
    // The list is rebuilt only for a changed token. The null test lets the constructor's call with
    // an empty token through, as headersToken is empty then too.
    if (headers && token == headersToken)
        return;
    // The handle points to the freed list until CURLOPT_HTTPHEADER is set again below, so no
    // transfer may run in between.
    curl_slist_free_all(headers);
    headers = nullptr;
    // "Expect:" and "Accept:" drop the headers the library would add: a
    // body is sent at once rather than after a 100 Continue, and the server
    // ignores Accept.
    for (const char *line : {"Content-Type: application/json", "Expect:", "Accept:"})
        headers = curl_slist_append(headers, line);
    if (!token.isEmpty())
        headers = curl_slist_append(headers, ("X-VRN-Session: " + token).constData());
    headersToken = token;
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
}

size_t SqlConnection::Transport::onHeader(char *data, size_t size, size_t count, void *self)
{
    auto &t = *static_cast<Transport *>(self);
    const QByteArrayView line = QByteArrayView(data, qsizetype(size * count)).trimmed();
    // A status line starts the headers of another answer (after a 1xx).
    if (line.startsWith("HTTP/")) {
        t.response = Response();
        t.response.status = statusOf(line);
        return size * count;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0)
        return size * count;
    const QByteArrayView name = line.first(colon);
    const QByteArrayView value = line.sliced(colon + 1).trimmed();
    if (equalsNoCase(name, "Content-Length")) {
        bool ok = false;
        const qint64 length = value.toLongLong(&ok);
        if (ok && length > maxAnswerBytes) {
            t.tooLarge = true;
            return 0;
        }
        if (ok && length > 0)
            t.response.contentLength = length;
    } else if (equalsNoCase(name, "Content-Type")) {
        t.response.contentType = value.toByteArray();
    } else if (equalsNoCase(name, "X-VRN-Session")) {
        t.response.sessionToken = value.toByteArray();
    } else if (equalsNoCase(name, "X-VRN-Signature")) {
        t.response.signature = value.toByteArray();
    } else if (equalsNoCase(name, "Retry-After")) {
        t.response.retryAfter = true;
    }
    return size * count;
}

size_t SqlConnection::Transport::onBody(char *data, size_t size, size_t count, void *self)
{
    auto &t = *static_cast<Transport *>(self);
    const qint64 bytes = qint64(size * count);
    if (t.givenUp()) {
        t.cut = true;
        return 0;
    }
    if (!t.response.bodyStarted) {
        t.response.bodyStarted = true;
        t.response.streamed = t.reader && t.response.status == 200
            && !t.response.contentType.startsWith("application/octet-stream");
        // A body held whole is sized once, so the bytes land in their final
        // place in one pass, with room behind them for a reader that reads
        // ahead.
        if (!t.response.streamed && t.response.contentLength > 0)
            t.response.body.reserve(qsizetype(t.response.contentLength) + answerReadAhead);
    }
    if (t.response.streamed) {
        try {
            t.reader->read(data, qsizetype(bytes));
        } catch (...) {
            t.readError = std::current_exception();
            return 0;
        }
        return size * count;
    }
    if (t.response.body.size() + bytes > maxAnswerBytes) {
        t.tooLarge = true;
        return 0;
    }
    t.response.body.append(data, qsizetype(bytes));
    return size * count;
}

int SqlConnection::Transport::onRequestStart(void *self, char *, char *, int, int)
{
    auto &t = *static_cast<Transport *>(self);
    // A second request within one call is the library sending it again on
    // a new connection after the kept-alive one closed without an answer.
    if (t.requestStarted && !t.mayResend) {
        t.resendRefused = true;
        return CURL_PREREQFUNC_ABORT;
    }
    t.requestStarted = true;
    t.lastProgress = std::chrono::steady_clock::now();
    return CURL_PREREQFUNC_OK;
}

// The read time-out counts from the last byte that moved, as a time-out per
// read would; the library's own low-speed check averages over several
// seconds instead. Connecting has its own time-out.
int SqlConnection::Transport::onProgress(void *self, curl_off_t, curl_off_t received, curl_off_t,
                                         curl_off_t sent)
{
    auto &t = *static_cast<Transport *>(self);
    // Called about once a second even while nothing moves, connecting
    // included.
    if (t.givenUp() || t.deadline.hasExpired()) {
        t.cut = true;
        return 1;
    }
    if (!t.requestStarted)
        return 0;
    const auto now = std::chrono::steady_clock::now();
    if (received != t.lastReceived || sent != t.lastSent) {
        t.lastReceived = received;
        t.lastSent = sent;
        t.lastProgress = now;
        return 0;
    }
    if (now - t.lastProgress < t.readTimeout)
        return 0;
    t.stalled = true;
    return 1;
}

void SqlConnection::Transport::fail(CURLcode code) const
{
    if (readError)
        std::rethrow_exception(readError);
    const QString detail = errorText[0] ? QString::fromUtf8(errorText).trimmed()
                                        : QString::fromUtf8(curl_easy_strerror(code));
    if (tooLarge)
        throw Exception(QStringLiteral("Socket error: the answer of %1 exceeds the size limit").arg(where));
    if (stalled)
        throw Exception(QStringLiteral("Socket error: reading from %1 timed out").arg(where));
    if (cut && aborted && *aborted)
        throw Exception(QStringLiteral("Connection aborted: %1").arg(where));
    if (cut && cancelled && *cancelled)
        throw Exception(QStringLiteral("Call cancelled: %1 to %2").arg(call, where));
    if (cut)
        throw Exception(QStringLiteral("Socket error: the call to %1 ran out of its time").arg(where));
    if (resendRefused)
        throw Exception(QStringLiteral("Socket error: connection closed by peer %1 before the answer of %2 came; "
                                       "the call was not sent again, as the server may have carried it out")
                            .arg(where, call));
    long osError = 0;
    curl_easy_getinfo(handle, CURLINFO_OS_ERRNO, &osError);
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        throw Exception(QStringLiteral("Connection failed: cannot resolve %1: %2").arg(where, detail));
    case CURLE_COULDNT_CONNECT:
        if (osError == ECONNREFUSED)
            throw Exception(QStringLiteral("Connection refused: %1").arg(where));
        if (osError == ETIMEDOUT)
            throw Exception(QStringLiteral("Connection timed out: %1").arg(where));
        throw Exception(QStringLiteral("Connection failed: %1: %2").arg(where, detail));
    case CURLE_URL_MALFORMAT:
        throw Exception(QStringLiteral("Connection failed: %1: %2").arg(where, detail));
    case CURLE_OPERATION_TIMEDOUT:
        if (!requestStarted)
            throw Exception(QStringLiteral("Connection timed out: %1").arg(where));
        throw Exception(QStringLiteral("Socket error: reading from %1 timed out").arg(where));
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_USE_SSL_FAILED:
        // The certificate or the handshake is refused: nothing was sent.
        throw Exception(QStringLiteral("Connection failed: TLS with %1: %2").arg(where, detail));
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        throw Exception(
            QStringLiteral("Socket error: connection closed by peer %1 while reading the answer of %2").arg(where, call));
    case CURLE_SEND_ERROR:
        throw Exception(QStringLiteral("Socket error: sending to %1: %2").arg(where, detail));
    case CURLE_RECV_ERROR:
        throw Exception(QStringLiteral("Socket error: reading from %1: %2").arg(where, detail));
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_UNSUPPORTED_PROTOCOL:
        throw Exception(QStringLiteral("Socket error: the answer of %1 is no HTTP").arg(where));
    default:
        throw Exception(QStringLiteral("Socket error: %1: %2").arg(where, detail));
    }
}

CURLcode SqlConnection::Transport::perform()
{
    if (curl_multi_add_handle(multi, handle) != CURLM_OK)
        return CURLE_FAILED_INIT;
    CURLcode code = CURLE_OK;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
            break;
        }
        if (!running) {
            int queued = 0;
            while (const CURLMsg *message = curl_multi_info_read(multi, &queued)) {
                if (message->msg == CURLMSG_DONE && message->easy_handle == handle)
                    code = message->data.result;
            }
            break;
        }
        // Taking the handle off mid-answer closes its connection.
        if (givenUp() || deadline.hasExpired()) {
            cut = true;
            code = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        const auto wait = std::min<std::chrono::milliseconds>(
            pollStep, std::chrono::ceil<std::chrono::milliseconds>(deadline.remainingTimeAsDuration()));
        curl_multi_poll(multi, nullptr, 0, int(wait.count()), nullptr);
    }
    curl_multi_remove_handle(multi, handle);
    return code;
}

Response SqlConnection::Transport::exchange(const QByteArray &path, const QByteArray &json,
                                            const QByteArray &token, const QString &callName, bool resendAllowed,
                                            BodyReader *bodyReader)
{
    response = Response();
    reader = bodyReader;
    readError = nullptr;
    call = callName;
    mayResend = resendAllowed;
    resendRefused = false;
    tooLarge = false;
    cut = false;
    requestStarted = false;
    stalled = false;
    lastReceived = 0;
    lastSent = 0;
    errorText[0] = '\0';

    setHeaders(token);
    curl_easy_setopt(handle, CURLOPT_URL, (origin + path).constData());
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, json.constData());
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(json.size()));
    const CURLcode code = perform();
    // The library keeps only the pointer; the body goes out of scope.
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, nullptr);
    if (code != CURLE_OK)
        fail(code);
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &response.status);
    return std::move(response);
}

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

// Defined here, where Transport is complete, as its deletion needs.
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
    // Anything but the two plain values is refused, so a misspelt setting
    // never falls back to an unencrypted connection.
    const QString tls = m_params.value(tlsKey).trimmed();
    if (!tls.isEmpty() && tls != u"0" && tls != u"1")
        throw Exception(QStringLiteral("Connection failed: TLS must be 0 or 1, not \"%1\"").arg(tls));

    auto transport = std::make_unique<Transport>(
        host, port, tls == u"1", m_params.value(caFileKey).trimmed(),
        secondsParam(m_params, connectTimeoutKey, defaultConnectTimeoutSeconds),
        secondsParam(m_params, readTimeoutKey, defaultReadTimeoutSeconds));
    QString context = m_params.value(QStringLiteral("DatasnapContext"));
    if (!context.endsWith(u'/'))
        context += u'/';
    if (!context.startsWith(u'/'))
        context.prepend(u'/');
    m_pathPrefix = (context + QStringLiteral("rest/")).toUtf8();
    transport->aborted = &m_aborted;
    transport->cancelled = &m_cancelled;
    const std::lock_guard lock(m_wakeLock);
    m_transport = std::move(transport);
}

void SqlConnection::close()
{
    std::unique_ptr<Transport> closed;
    const std::lock_guard lock(m_wakeLock);
    closed = std::move(m_transport);
}

void SqlConnection::abort()
{
    m_aborted = true;
    const std::lock_guard lock(m_wakeLock);
    if (m_transport)
        curl_multi_wakeup(m_transport->multi);
}

void SqlConnection::setCancelled(bool cancelled)
{
    m_cancelled = cancelled;
    const std::lock_guard lock(m_wakeLock);
    if (cancelled && m_transport)
        curl_multi_wakeup(m_transport->multi);
}

SqlConnection::Answer SqlConnection::post(const QString &serverClass, const QString &method,
                                          const QByteArray &json, Resend resend, BodyReader *reader)
{
    open();
    if (m_cancelled)
        throw Exception(QStringLiteral("Call cancelled: %1.%2 to %3").arg(serverClass, method, m_transport->where));
    m_transport->deadline = m_deadline;
    const QByteArray path = m_pathPrefix + serverClass.toUtf8() + '/' + method.toUtf8();
    Response res = m_transport->exchange(path, json, m_sessionToken.toLatin1(), serverClass + u'.' + method,
                                         resend == Resend::Allowed, reader);
    // Sent again only when the server says that it did nothing: a write
    // too, as it was not carried out.
    for (const std::chrono::milliseconds wait : busyWaits) {
        if (res.status != 503 || !res.retryAfter || !waitBeforeResend(wait))
            break;
        res = m_transport->exchange(path, json, m_sessionToken.toLatin1(), serverClass + u'.' + method,
                                    resend == Resend::Allowed, reader);
    }
    if (res.status != 200)
        throw Exception(serverErrorText(int(res.status), res.body));
    if (!res.sessionToken.isEmpty())
        m_sessionToken = QString::fromLatin1(res.sessionToken);

    Answer answer;
    answer.binary = res.contentType.startsWith("application/octet-stream");
    answer.signature = std::move(res.signature);
    answer.body = std::move(res.body);
    return answer;
}

bool SqlConnection::waitBeforeResend(std::chrono::milliseconds wait) const
{
    if (m_deadline.remainingTimeAsDuration() < wait)
        return false;
    const QDeadlineTimer until(wait);
    while (!m_aborted && !m_cancelled && !until.hasExpired())
        std::this_thread::sleep_for(std::min<std::chrono::nanoseconds>(busyWaitStep, until.remainingTimeAsDuration()));
    return !m_aborted && !m_cancelled;
}

} // namespace vrn
