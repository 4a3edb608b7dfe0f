#include "HttpServer.h"

#include "RequestReader.h"
#include "TlsContext.h"
#include "TransferPace.h"
#include "WorkerPool.h"

#include <Exception.h>

#include <QFile>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/stream_traits.hpp>
#include <boost/beast/http/status.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace vrn::appserver {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using boost::system::error_code;

namespace {

constexpr std::size_t headReadChunk = 16 * 1024;
constexpr std::size_t bodyReadChunk = 256 * 1024;
constexpr std::size_t fileChunk = 256 * 1024;
// An idle connection keeps no larger buffer than this.
constexpr std::size_t keptBuffer = 64 * 1024;
// Over TLS an answer body up to this size goes in the head's record.
constexpr std::size_t coalescedBody = 64 * 1024;
constexpr std::chrono::milliseconds acceptPause{50};
const char continueAnswer[] = "HTTP/1.1 100 Continue\r\n\r\n";

std::chrono::milliseconds ms(int value)
{
    return std::chrono::milliseconds(value);
}

void appendNumber(std::string &out, unsigned long long value)
{
    char digits[24];
    const int n = std::snprintf(digits, sizeof digits, "%llu", value);
    out.append(digits, std::size_t(n));
}

// How an answer's body ends: at its length, at its last chunk, or at the
// connection's close.
enum class Framing { Length, Chunked, Close };

// The head of an answer; keepAliveSeconds 0 closes the connection.
std::string answerHead(int status, const char *contentType, Framing framing, unsigned long long length,
                       const QByteArray &sessionToken, const QByteArray &signature, int retryAfterSeconds, int minorVersion,
                       int keepAliveSeconds)
{
    std::string h;
    h.reserve(160);
    h += "HTTP/1.1 ";
    appendNumber(h, unsigned(status));
    h += ' ';
    const auto reason = http::obsolete_reason(http::int_to_status(unsigned(status)));
    h.append(reason.data(), reason.size());
    h += "\r\nContent-Type: ";
    h += contentType;
    if (framing == Framing::Length) {
        h += "\r\nContent-Length: ";
        appendNumber(h, length);
    } else if (framing == Framing::Chunked) {
        h += "\r\nTransfer-Encoding: chunked";
    }
    if (!sessionToken.isEmpty()) {
        h += "\r\nX-VRN-Session: ";
        h.append(sessionToken.constData(), std::size_t(sessionToken.size()));
    }
    if (!signature.isEmpty()) {
        h += "\r\nX-VRN-Signature: ";
        h.append(signature.constData(), std::size_t(signature.size()));
    }
    if (retryAfterSeconds > 0) {
        h += "\r\nRetry-After: ";
        appendNumber(h, unsigned(retryAfterSeconds));
    }
    if (keepAliveSeconds <= 0) {
        h += "\r\nConnection: close";
    } else {
        if (minorVersion == 0)
            h += "\r\nConnection: keep-alive";
        h += "\r\nKeep-Alive: timeout=";
        appendNumber(h, unsigned(keepAliveSeconds));
    }
    h += "\r\n\r\n";
    return h;
}

std::string addressText(const tcp::endpoint &endpoint)
{
    asio::ip::address a = endpoint.address();
    if (a.is_v6() && a.to_v6().is_v4_mapped())
        a = asio::ip::make_address_v4(asio::ip::v4_mapped, a.to_v6());
    return a.to_string();
}

// A piece of a body made as it is sent, as it goes on the wire: a chunk of
// its own, the last one followed by the end of the chunks.
QByteArray framedPiece(QByteArray piece, bool chunked, bool last)
{
    if (!chunked)
        return piece;
    QByteArray framed;
    framed.reserve(piece.size() + 24);
    if (!piece.isEmpty()) {
        framed += QByteArray::number(piece.size(), 16);
        framed += "\r\n";
        framed += piece;
        framed += "\r\n";
    }
    if (last)
        framed += "0\r\n\r\n";
    return framed;
}

// A refusal of the server's own before any work on the request: the
// client may send it again (Retry-After, seconds).
constexpr int busyRetryAfterSeconds = 1;

Clock::rep headClock()
{
    return Clock::now().time_since_epoch().count();
}

} // namespace

class ConnectionBase
{
public:
    virtual ~ConnectionBase() = default;
    // From any thread: closes the connection unless it owes an answer.
    virtual void stopSoon() = 0;
    // From any thread: closes the connection when it is still in its head;
    // false when it has moved on.
    virtual bool closeInHead() = 0;
    virtual const std::string &address() const = 0;

    // Since when (Clock ticks) the connection has been in its head, that is
    // in its TLS handshake, waiting for a request or reading a request's
    // head; 0 while a request's body is read, the request is worked on, its
    // answer is written, or after that. When the server is full the
    // connection longest in its head makes room for a new one.
    std::atomic<Clock::rep> headSince{0};
};

// What the connections share: the handler, the limits and the counts.
struct HttpServerCore
{
    using Handler = HttpServer::Handler;
    using RefusalBody = HttpServer::RefusalBody;
    using Limits = HttpServer::Limits;

    HttpServerCore(Handler handler, RefusalBody refusalBody, Limits limits, int workerThreads,
                   std::function<void()> onWorkerExit)
        : handler(std::move(handler))
        , refusalBody(std::move(refusalBody))
        , limits(limits)
        , workerThreads(workerThreads)
        , onWorkerExit(std::move(onWorkerExit))
        , contexts(makeContexts(limits.ioThreads))
        , acceptor(*contexts.front())
        , acceptPauseTimer(*contexts.front())
    {
        for (const auto &c : contexts)
            keepRunning.push_back(asio::make_work_guard(*c));
        const QByteArray busy = this->refusalBody(503);
        busyAnswer = answerHead(503, "application/json", Framing::Length, (unsigned long long)(busy.size()), {}, {},
                                busyRetryAfterSeconds, 1, 0);
        busyAnswer.append(busy.constData(), std::size_t(busy.size()));
    }

    void accept();
    void accepted(const error_code &ec, tcp::socket socket);
    // Counts a new connection from the address, or false when it is one too many.
    bool admit(const std::string &address);
    // Over the limits: closes the connection longest in its head, from the
    // address when that is over its own limit, and counts the new one in its
    // place (until the closed one is released, one over). False when every
    // connection that would make room is busy with a request.
    bool makeRoom(const std::string &address);
    void enlist(ConnectionBase *connection, std::weak_ptr<ConnectionBase> handle);
    void release(const std::string &address, ConnectionBase *connection);
    // Counts a body against the budget, or false when it would overdraw it.
    bool reserveBody(std::size_t bytes);
    void releaseBody(std::size_t bytes) { bodyBytes -= bytes; }

    Handler handler;
    RefusalBody refusalBody;
    Limits limits;
    HttpServer::ShortCalls shortCalls;
    int workerThreads;
    std::function<void()> onWorkerExit;
    std::unique_ptr<TlsContext> tls;
    std::atomic<bool> stopping{false};
    std::atomic<std::size_t> bodyBytes{0};
    // The answer to a connection over the limits, sent as it is accepted.
    std::string busyAnswer;

    std::mutex mutex;
    int connectionCount = 0;
    std::unordered_map<std::string, int> perAddress;
    std::unordered_map<ConnectionBase *, std::weak_ptr<ConnectionBase>> connections;

    // One context a thread, each with the connections it was given: no two
    // threads share a context's queue, and a connection's steps need no
    // strand. After what the connections use, so that a connection still
    // held by a handler goes first.
    static std::vector<std::unique_ptr<asio::io_context>> makeContexts(int count);
    std::vector<std::unique_ptr<asio::io_context>> contexts;
    // Until stop(): a context without connections does not end its thread.
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> keepRunning;
    std::size_t nextContext = 0;
    tcp::acceptor acceptor;
    asio::steady_timer acceptPauseTimer;
    std::unique_ptr<WorkerPool> pool;
};

namespace {

// One accepted connection, plain TCP or TLS. Its steps run on the thread of
// its I/O context; the handler runs on a worker, which also starts writing
// the answer, while the connection waits for it without reading further.
template<typename Stream>
class Connection final : public ConnectionBase, public std::enable_shared_from_this<Connection<Stream>>
{
public:
    static constexpr bool isTls = !std::is_same_v<Stream, tcp::socket>;

    template<typename... StreamArgs>
    Connection(HttpServerCore &server, std::string address, StreamArgs &&...streamArgs)
        : m_server(server)
        , m_stream(std::forward<StreamArgs>(streamArgs)...)
        , m_timer(m_stream.get_executor())
        , m_address(std::move(address))
        , m_reader({server.limits.maxHeadBytes, server.limits.maxBodyBytes})
        , m_pace(server.limits.minBytesPerSecond, ms(server.limits.rateWindowMs))
    {
    }

    ~Connection() override
    {
        releaseBody();
        m_server.release(m_address, this);
    }

    auto executor() { return m_stream.get_executor(); }
    void startGuarded()
    {
        const std::lock_guard lock(m_lock);
        start();
    }
    void stopSoon() override;
    bool closeInHead() override;
    const std::string &address() const override { return m_address; }

private:
    enum class Phase {
        Handshake,
        Idle, // waiting for the first byte of a request
        Reading,
        Working, // the request is with a worker
        Writing,
        Lingering, // the answer closed the connection; the client's bytes are dropped
        Closed,
    };

    std::shared_ptr<Connection> self() { return this->shared_from_this(); }
    // A completion handler that runs the step under the connection's lock.
    template<typename Step>
    auto guarded(Step step)
    {
        return [self = self(), step = std::move(step)](auto &&...args) mutable {
            const std::lock_guard lock(self->m_lock);
            step(*self, std::forward<decltype(args)>(args)...);
        };
    }
    tcp::socket &socket() { return beast::get_lowest_layer(m_stream); }

    void start();
    void nextRequest();
    void read();
    void received(const error_code &ec, std::size_t n);
    void takeBytes();
    void dispatch();
    // onIoThread: a short call, answered where it was read.
    void work(const HttpRequestHead &head, bool onIoThread);
    void toWorker(const HttpRequestHead &head);
    void refuse(int status, bool keepAlive);
    void writeAnswer();
    // On the worker, after writeAnswer(): the pieces of a body made as it
    // is sent, each handed over once the connection has taken the last.
    void sendRest(const std::function<bool(QByteArray &)> &more, bool chunked);
    // False when the connection has closed meanwhile.
    bool handOver(QByteArray piece, bool last);
    void writeMore();
    void wrote(const error_code &ec, std::size_t n);
    void answered();
    void linger();
    void drain();
    void close();
    // Whether the request's body fits the server's budget; it counts until
    // releaseBody().
    bool budgetBody();
    void releaseBody();

    // Watches one deadline at a time; Clock::time_point::max() watches none.
    void setDeadline(Clock::time_point deadline);
    void timerFired(const error_code &ec);

    HttpServerCore &m_server;
    // Held by every step: they run on the connection's I/O thread, but an
    // answer is written from the worker that made it.
    std::mutex m_lock;
    Stream m_stream;
    asio::steady_timer m_timer;
    bool m_timerArmed = false;
    Clock::time_point m_deadline = Clock::time_point::max();
    Clock::time_point m_headDeadline;
    Clock::time_point m_requestDeadline;
    std::string m_address;
    Phase m_phase = Phase::Idle;
    RequestReader m_reader;
    beast::flat_buffer m_buffer;
    TransferPace m_pace;
    bool m_continueSent = false;
    std::size_t m_budgeted = 0;

    // The answer: set by the worker, then written here.
    HttpAnswer m_answer;
    bool m_keepAlive = false;
    int m_minorVersion = 1;
    std::string m_head;
    std::string_view m_headLeft;
    const char *m_bodyData = nullptr;
    std::size_t m_bodyLeft = 0;
    bool m_firstWrite = false;
    qint64 m_fileLeft = 0;
    std::vector<char> m_chunk;

    // A body made as it is sent: the piece being written, the next one
    // handed over by the worker, and whether more are to come. While the
    // connection waits for the worker the reader is not held to the pace.
    QByteArray m_piece;
    QByteArray m_nextPiece;
    bool m_hasNextPiece = false;
    bool m_moreToCome = false;
    bool m_waitingForPiece = false;
    std::condition_variable m_pieceTaken;
};

template<typename Stream>
void Connection<Stream>::start()
{
    // Enlisted before the stop flag is read: a stop either finds the
    // connection or is seen here.
    headSince = headClock();
    m_server.enlist(this, this->weak_from_this());
    if (m_server.stopping) {
        close();
        return;
    }
    error_code ec;
    socket().set_option(tcp::no_delay(true), ec);
    // Writes outside the I/O thread must never block a worker.
    socket().non_blocking(true, ec);
    if constexpr (isTls) {
        m_phase = Phase::Handshake;
        setDeadline(Clock::now() + ms(m_server.limits.handshakeTimeoutMs));
        m_stream.async_handshake(asio::ssl::stream_base::server, guarded([](Connection &c, const error_code &ec) {
                                     if (ec)
                                         c.close();
                                     else
                                         c.nextRequest();
                                 }));
    } else {
        nextRequest();
    }
}

template<typename Stream>
void Connection<Stream>::stopSoon()
{
    asio::post(m_stream.get_executor(), guarded([](Connection &c) {
                   if (c.m_phase != Phase::Working && c.m_phase != Phase::Writing)
                       c.close();
               }));
}

template<typename Stream>
bool Connection<Stream>::closeInHead()
{
    const std::lock_guard lock(m_lock);
    if (headSince == 0)
        return false;
    close();
    return true;
}

template<typename Stream>
void Connection<Stream>::nextRequest()
{
    releaseBody();
    m_reader.reset();
    m_continueSent = false;
    if (m_server.stopping) {
        close();
        return;
    }
    m_phase = Phase::Idle;
    // After a handshake the wait goes on from its start.
    if (headSince == 0)
        headSince = headClock();
    setDeadline(Clock::now() + ms(m_server.limits.idleTimeoutMs));
    if (m_buffer.size() > 0) {
        takeBytes();
        return;
    }
    if (m_buffer.capacity() > keptBuffer)
        m_buffer.shrink_to_fit();
    if constexpr (isTls) {
        read();
    } else {
        // An idle connection holds no buffer until its client sends.
        m_stream.async_wait(tcp::socket::wait_read, guarded([](Connection &c, const error_code &ec) {
                                if (ec)
                                    c.close();
                                else
                                    c.read();
                            }));
    }
}

template<typename Stream>
void Connection<Stream>::read()
{
    const RequestReader::State state = m_reader.state();
    const std::size_t size = state == RequestReader::State::Body || state == RequestReader::State::Discard
        ? std::clamp(m_reader.bodyRemaining(), headReadChunk, bodyReadChunk)
        : headReadChunk;
    m_stream.async_read_some(m_buffer.prepare(size), guarded([](Connection &c, const error_code &ec, std::size_t n) {
                                 c.received(ec, n);
                             }));
}

template<typename Stream>
void Connection<Stream>::received(const error_code &ec, std::size_t n)
{
    if (ec || m_phase == Phase::Closed) {
        close();
        return;
    }
    m_buffer.commit(n);
    takeBytes();
}

template<typename Stream>
void Connection<Stream>::takeBytes()
{
    using State = RequestReader::State;
    const auto now = Clock::now();
    if (m_phase == Phase::Idle) {
        m_phase = Phase::Reading;
        m_headDeadline = now + ms(m_server.limits.headTimeoutMs);
        m_requestDeadline = now + ms(m_server.limits.requestTimeoutMs);
    }
    const State before = m_reader.state();
    const std::size_t remainingBefore = m_reader.bodyRemaining();
    const auto pending = m_buffer.data();
    m_buffer.consume(m_reader.feed(std::string_view(static_cast<const char *>(pending.data()), pending.size())));
    const State state = m_reader.state();
    if (before == State::Head && (state == State::Body || state == State::Complete) && !budgetBody()) {
        // A body still to come is left unread: the connection cannot go on.
        refuse(503, state == State::Complete && m_reader.head().keepAlive);
        return;
    }

    switch (state) {
    case State::Head:
        setDeadline(std::min(m_headDeadline, m_requestDeadline));
        read();
        return;
    case State::Body:
    case State::Discard:
        headSince = 0;
        if (before == State::Head) {
            m_pace.start(m_reader.head().contentLength, now);
            m_pace.advance(m_reader.head().contentLength - m_reader.bodyRemaining(), now);
        } else {
            m_pace.advance(remainingBefore - m_reader.bodyRemaining(), now);
        }
        setDeadline(std::min(m_requestDeadline, m_pace.deadline()));
        if (m_reader.state() == State::Body && m_reader.head().expectContinue && !m_continueSent) {
            m_continueSent = true;
            asio::async_write(m_stream, asio::buffer(continueAnswer, sizeof continueAnswer - 1),
                              guarded([](Connection &c, const error_code &ec, std::size_t) {
                                  if (ec)
                                      c.close();
                                  else
                                      c.read();
                              }));
            return;
        }
        read();
        return;
    case State::Complete:
        dispatch();
        return;
    case State::Refused:
        refuse(m_reader.refusalStatus(), m_reader.keepAfterRefusal());
        return;
    }
}

template<typename Stream>
bool Connection<Stream>::budgetBody()
{
    const std::size_t length = m_reader.head().contentLength;
    if (length <= m_server.limits.budgetedBodyBytes)
        return true;
    if (!m_server.reserveBody(length))
        return false;
    m_budgeted = length;
    return true;
}

template<typename Stream>
void Connection<Stream>::releaseBody()
{
    if (m_budgeted > 0)
        m_server.releaseBody(m_budgeted);
    m_budgeted = 0;
}

template<typename Stream>
void Connection<Stream>::dispatch()
{
    m_phase = Phase::Working;
    headSince = 0;
    setDeadline(Clock::time_point::max());
    HttpRequestHead head = m_reader.head();
    head.clientAddress = m_address;
    m_keepAlive = head.keepAlive;
    m_minorVersion = head.minorVersion;
    const std::string_view body = m_reader.body();
    if (m_server.shortCalls.isShort && m_server.shortCalls.isShort(head, QByteArrayView(body.data(), qsizetype(body.size())))) {
        // Next on this thread, outside the connection's lock as on a worker.
        asio::post(m_stream.get_executor(), [self = self(), head] { self->work(head, true); });
        return;
    }
    toWorker(head);
}

template<typename Stream>
void Connection<Stream>::toWorker(const HttpRequestHead &head)
{
    // The pending job keeps run() going until its answer is written.
    auto job = [self = self(), head, work = asio::make_work_guard(m_stream.get_executor())] { self->work(head, false); };
    if (!m_server.pool->tryEnqueue(std::move(job)))
        refuse(503, head.keepAlive);
}

template<typename Stream>
void Connection<Stream>::work(const HttpRequestHead &head, bool onIoThread)
{
    HttpAnswer answer;
    const std::string_view body = m_reader.body();
    const QByteArrayView bodyView(body.data(), qsizetype(body.size()));
    const auto started = Clock::now();
    try {
        m_server.handler(head, bodyView, answer);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "vrn-appserver: request failed: %s\n", e.what());
        answer = HttpAnswer();
        answer.status = 500;
        answer.body = m_server.refusalBody(500);
    }
    if (onIoThread && (answer.more || Clock::now() - started > ms(m_server.limits.slowShortCallMs))) {
        if (m_server.shortCalls.tookLong)
            m_server.shortCalls.tookLong(head, bodyView);
        if (answer.more) {
            // Its pieces would hold this thread, and the statement they
            // read this thread's connection: the call runs on a worker.
            answer = HttpAnswer();
            const std::lock_guard lock(m_lock);
            if (m_phase != Phase::Closed)
                toWorker(head);
            return;
        }
    }
    const std::function<bool(QByteArray &)> more = std::move(answer.more);
    bool chunked = false;
    {
        const std::lock_guard lock(m_lock);
        m_answer = std::move(answer);
        m_moreToCome = bool(more);
        m_hasNextPiece = false;
        m_waitingForPiece = false;
        chunked = m_minorVersion == 1;
        // A plain answer is written from here, so that the I/O thread need
        // not wake for it, only for the next request; TLS keeps to its thread.
        if (isTls && !onIoThread)
            asio::post(m_stream.get_executor(), guarded([](Connection &c) { c.writeAnswer(); }));
        else
            writeAnswer();
    }
    // What the rest of the body holds (a statement of this thread's
    // database connection) goes here too.
    if (more)
        sendRest(more, chunked);
}

template<typename Stream>
void Connection<Stream>::sendRest(const std::function<bool(QByteArray &)> &more, bool chunked)
{
    for (bool last = false; !last;) {
        QByteArray piece;
        try {
            last = !more(piece);
        } catch (const std::exception &e) {
            // The head has gone: a cut is the only way left to tell the
            // client that the answer is not whole.
            std::fprintf(stderr, "vrn-appserver: an answer was cut off: %s\n", e.what());
            const std::lock_guard lock(m_lock);
            error_code ignored;
            socket().set_option(asio::socket_base::linger(true, 0), ignored);
            close();
            return;
        }
        if (piece.isEmpty() && !last)
            continue;
        if (!handOver(framedPiece(std::move(piece), chunked, last), last))
            return;
    }
}

template<typename Stream>
bool Connection<Stream>::handOver(QByteArray piece, bool last)
{
    std::unique_lock lock(m_lock);
    m_pieceTaken.wait(lock, [this] { return m_phase == Phase::Closed || !m_hasNextPiece; });
    if (m_phase == Phase::Closed)
        return false;
    m_nextPiece = std::move(piece);
    m_hasNextPiece = true;
    m_moreToCome = !last;
    if (m_waitingForPiece) {
        // Everything before was taken: the reader's pace starts again.
        m_waitingForPiece = false;
        m_pace.start(std::numeric_limits<std::size_t>::max(), Clock::now());
        setDeadline(m_pace.deadline());
        if constexpr (isTls) {
            asio::post(m_stream.get_executor(), guarded([](Connection &c) { c.writeMore(); }));
        } else {
            m_firstWrite = true;
            writeMore();
        }
    }
    return true;
}

template<typename Stream>
void Connection<Stream>::refuse(int status, bool keepAlive)
{
    m_answer = HttpAnswer();
    m_moreToCome = false;
    m_answer.status = status;
    m_answer.body = m_server.refusalBody(status);
    // The server's own 503s (queue, body budget) come before any work.
    if (status == 503)
        m_answer.retryAfterSeconds = busyRetryAfterSeconds;
    m_keepAlive = keepAlive;
    m_minorVersion = m_reader.head().minorVersion;
    writeAnswer();
}

template<typename Stream>
void Connection<Stream>::writeAnswer()
{
    if (m_phase == Phase::Closed)
        return;
    m_phase = Phase::Writing;
    headSince = 0;
    // A body made as it is sent ends at its last chunk, or for HTTP/1.0 at
    // the close.
    const bool streamed = m_moreToCome;
    const Framing framing = !streamed ? Framing::Length : m_minorVersion == 1 ? Framing::Chunked : Framing::Close;
    m_keepAlive = m_keepAlive && !m_server.stopping && framing != Framing::Close;
    const int keepAliveSeconds = m_keepAlive ? (m_server.limits.idleTimeoutMs + 999) / 1000 : 0;
    m_fileLeft = m_answer.file ? m_answer.file->size() : 0;
    const unsigned long long length = m_answer.file ? (unsigned long long)(m_fileLeft) : (unsigned long long)(m_answer.body.size());
    m_head = answerHead(m_answer.status, m_answer.contentType, framing, length, m_answer.sessionToken, m_answer.signature,
                        m_answer.retryAfterSeconds, m_minorVersion, keepAliveSeconds);
    m_piece = streamed ? framedPiece(m_answer.body, framing == Framing::Chunked, false) : m_answer.body;
    m_bodyData = m_piece.constData();
    m_bodyLeft = std::size_t(m_piece.size());
    if (isTls && m_bodyLeft <= coalescedBody) {
        // One TLS record for both, as a plain socket takes both in one write.
        m_head.append(m_bodyData, m_bodyLeft);
        m_bodyLeft = 0;
    }
    m_headLeft = m_head;
    m_firstWrite = true;
    if (m_fileLeft > 0)
        m_chunk.resize(std::size_t(std::min<qint64>(m_fileLeft, qint64(fileChunk))));
    m_pace.start(streamed ? std::numeric_limits<std::size_t>::max() : m_head.size() + m_bodyLeft + std::size_t(m_fileLeft),
                 Clock::now());
    setDeadline(m_pace.deadline());
    writeMore();
}

template<typename Stream>
void Connection<Stream>::writeMore()
{
    if (m_bodyLeft == 0 && m_fileLeft > 0) {
        // A file cut short meanwhile cannot fill the announced length; one
        // replaced by rename stays whole as the open file.
        const qint64 n = m_answer.file->read(m_chunk.data(), std::min<qint64>(m_fileLeft, qint64(m_chunk.size())));
        if (n <= 0) {
            close();
            return;
        }
        m_bodyData = m_chunk.data();
        m_bodyLeft = std::size_t(n);
        m_fileLeft -= n;
    }
    if (m_headLeft.empty() && m_bodyLeft == 0 && m_hasNextPiece) {
        m_piece = std::move(m_nextPiece);
        m_nextPiece = QByteArray();
        m_hasNextPiece = false;
        m_bodyData = m_piece.constData();
        m_bodyLeft = std::size_t(m_piece.size());
        m_pieceTaken.notify_one();
    } else if (m_headLeft.empty() && m_bodyLeft == 0 && m_moreToCome) {
        // The worker is still making the next piece: not the reader's delay.
        m_waitingForPiece = true;
        setDeadline(Clock::time_point::max());
        return;
    }
    if (m_headLeft.empty() && m_bodyLeft == 0) {
        answered();
        return;
    }
    const std::array<asio::const_buffer, 2> buffers{asio::buffer(m_headLeft.data(), m_headLeft.size()),
                                                    asio::buffer(m_bodyData, m_bodyLeft)};
    if constexpr (!isTls) {
        // The first write of an answer is tried at once, on whatever thread
        // made it; the rest waits for the socket on the I/O thread.
        if (m_firstWrite) {
            m_firstWrite = false;
            error_code ec;
            const std::size_t n = m_stream.write_some(buffers, ec);
            if (ec != asio::error::would_block) {
                wrote(ec, n);
                return;
            }
        }
    }
    m_stream.async_write_some(buffers, guarded([](Connection &c, const error_code &ec, std::size_t n) { c.wrote(ec, n); }));
}

template<typename Stream>
void Connection<Stream>::wrote(const error_code &ec, std::size_t n)
{
    if (ec || m_phase == Phase::Closed) {
        close();
        return;
    }
    m_pace.advance(n, Clock::now());
    setDeadline(m_pace.deadline());
    const std::size_t fromHead = std::min(n, m_headLeft.size());
    m_headLeft.remove_prefix(fromHead);
    m_bodyData += n - fromHead;
    m_bodyLeft -= n - fromHead;
    writeMore();
}

template<typename Stream>
void Connection<Stream>::answered()
{
    m_answer = HttpAnswer();
    m_piece = QByteArray();
    if (m_keepAlive)
        nextRequest();
    else
        linger();
}

template<typename Stream>
void Connection<Stream>::linger()
{
    m_phase = Phase::Lingering;
    error_code ec;
    socket().shutdown(tcp::socket::shutdown_send, ec);
    if (ec) {
        close();
        return;
    }
    setDeadline(Clock::now() + ms(m_server.limits.lingerMs));
    m_buffer.clear();
    drain();
}

template<typename Stream>
void Connection<Stream>::drain()
{
    // Below TLS: the bytes are dropped unread.
    socket().async_read_some(m_buffer.prepare(headReadChunk), guarded([](Connection &c, const error_code &ec, std::size_t) {
                                 if (ec || c.m_phase == Phase::Closed)
                                     c.close();
                                 else
                                     c.drain();
                             }));
}

template<typename Stream>
void Connection<Stream>::close()
{
    if (m_phase == Phase::Closed)
        return;
    m_phase = Phase::Closed;
    headSince = 0;
    m_deadline = Clock::time_point::max();
    m_timer.cancel();
    error_code ec;
    socket().close(ec);
    // A worker waiting to hand over a piece gives up.
    m_pieceTaken.notify_all();
}

template<typename Stream>
void Connection<Stream>::setDeadline(Clock::time_point deadline)
{
    m_deadline = deadline;
    if (deadline == Clock::time_point::max() || (m_timerArmed && m_timer.expiry() <= deadline))
        return;
    m_timerArmed = true;
    m_timer.expires_at(deadline);
    m_timer.async_wait(guarded([](Connection &c, const error_code &ec) { c.timerFired(ec); }));
}

template<typename Stream>
void Connection<Stream>::timerFired(const error_code &ec)
{
    // Aborted: a closer deadline replaced this wait, or the connection closed.
    if (ec == asio::error::operation_aborted)
        return;
    m_timerArmed = false;
    if (m_phase == Phase::Closed || m_deadline == Clock::time_point::max())
        return;
    if (Clock::now() >= m_deadline) {
        // A reader too slow for its answer: reset, or the kernel would keep
        // trying to deliver what is queued for it.
        if (m_phase == Phase::Writing) {
            error_code ignored;
            socket().set_option(asio::socket_base::linger(true, 0), ignored);
        }
        close();
        return;
    }
    setDeadline(m_deadline);
}

} // namespace

std::vector<std::unique_ptr<asio::io_context>> HttpServerCore::makeContexts(int count)
{
    std::vector<std::unique_ptr<asio::io_context>> contexts;
    for (int i = 0; i < std::max(1, count); ++i)
        contexts.push_back(std::make_unique<asio::io_context>(1));
    return contexts;
}

void HttpServerCore::accept()
{
    asio::io_context &context = *contexts[nextContext++ % contexts.size()];
    acceptor.async_accept(context,
                          [this](const error_code &ec, tcp::socket socket) { accepted(ec, std::move(socket)); });
}

void HttpServerCore::accepted(const error_code &ec, tcp::socket socket)
{
    if (!acceptor.is_open() || stopping)
        return;
    if (ec) {
        // Out of descriptors or memory: the connections in progress give
        // some back.
        const int e = ec.value();
        if (e == EMFILE || e == ENFILE || e == ENOBUFS || e == ENOMEM) {
            acceptPauseTimer.expires_after(acceptPause);
            acceptPauseTimer.async_wait([this](const error_code &waited) {
                if (!waited)
                    accept();
            });
        } else {
            accept();
        }
        return;
    }
    error_code peerError;
    const tcp::endpoint peer = socket.remote_endpoint(peerError);
    if (peerError) {
        accept();
        return;
    }
    std::string address = addressText(peer);
    if (!admit(address) && !makeRoom(address)) {
        // Answered at once without reading the request; over TLS a plain
        // answer would mean nothing.
        error_code ignored;
        if (!tls) {
            socket.non_blocking(true, ignored);
            socket.write_some(asio::buffer(busyAnswer), ignored);
            socket.shutdown(tcp::socket::shutdown_send, ignored);
        }
        socket.close(ignored);
        accept();
        return;
    }
    if (tls) {
        auto c = std::make_shared<Connection<asio::ssl::stream<tcp::socket>>>(*this, std::move(address), std::move(socket),
                                                                               tls->context());
        asio::post(c->executor(), [c] { c->startGuarded(); });
    } else {
        auto c = std::make_shared<Connection<tcp::socket>>(*this, std::move(address), std::move(socket));
        asio::post(c->executor(), [c] { c->startGuarded(); });
    }
    accept();
}

bool HttpServerCore::admit(const std::string &address)
{
    std::lock_guard lock(mutex);
    if (connectionCount >= limits.maxConnections)
        return false;
    const auto it = perAddress.try_emplace(address, 0).first;
    if (it->second >= limits.maxConnectionsPerAddress)
        return false;
    ++it->second;
    ++connectionCount;
    return true;
}

bool HttpServerCore::makeRoom(const std::string &address)
{
    for (;;) {
        std::shared_ptr<ConnectionBase> oldest;
        {
            std::lock_guard lock(mutex);
            const auto own = perAddress.find(address);
            const bool addressFull = own != perAddress.end() && own->second >= limits.maxConnectionsPerAddress;
            Clock::rep oldestSince = 0;
            for (const auto &[connection, handle] : connections) {
                const Clock::rep since = connection->headSince;
                if (since == 0 || (oldestSince != 0 && since >= oldestSince)
                    || (addressFull && connection->address() != address))
                    continue;
                if (auto c = handle.lock()) {
                    oldest = std::move(c);
                    oldestSince = since;
                }
            }
        }
        if (!oldest)
            return false;
        // Closed under its own lock, so that it cannot start on a request
        // meanwhile; one that has started is passed over.
        if (oldest->closeInHead()) {
            std::lock_guard lock(mutex);
            ++perAddress[address];
            ++connectionCount;
            return true;
        }
    }
}

bool HttpServerCore::reserveBody(std::size_t bytes)
{
    std::size_t held = bodyBytes.load();
    do {
        if (bytes > limits.bodyBudgetBytes - std::min(held, limits.bodyBudgetBytes))
            return false;
    } while (!bodyBytes.compare_exchange_weak(held, held + bytes));
    return true;
}

void HttpServerCore::enlist(ConnectionBase *connection, std::weak_ptr<ConnectionBase> handle)
{
    std::lock_guard lock(mutex);
    connections.emplace(connection, std::move(handle));
}

void HttpServerCore::release(const std::string &address, ConnectionBase *connection)
{
    std::lock_guard lock(mutex);
    connections.erase(connection);
    --connectionCount;
    const auto it = perAddress.find(address);
    if (it != perAddress.end() && --it->second <= 0)
        perAddress.erase(it);
}

HttpServer::HttpServer(Handler handler, RefusalBody refusalBody, Limits limits, int workerThreads,
                       std::function<void()> onWorkerExit)
    : d(std::make_unique<HttpServerCore>(std::move(handler), std::move(refusalBody), limits, workerThreads, std::move(onWorkerExit)))
{
}

HttpServer::~HttpServer() = default;

void HttpServer::useTls(const QString &certificateFile, const QString &keyFile)
{
    d->tls = std::make_unique<TlsContext>(certificateFile, keyFile);
}

void HttpServer::answerShortCallsInline(ShortCalls shortCalls)
{
    d->shortCalls = std::move(shortCalls);
}

void HttpServer::reloadTls()
{
    if (d->tls)
        d->tls->reload();
}

int HttpServer::bind(const QString &host, int port)
{
    const auto fail = [&]() -> Exception {
        if (port == 0)
            return Exception(QStringLiteral("Cannot listen on %1").arg(host));
        return Exception(QStringLiteral("Cannot listen on %1:%2").arg(host).arg(port));
    };
    error_code ec;
    tcp::resolver resolver(*d->contexts.front());
    const auto found = resolver.resolve(host.toStdString(), std::to_string(port), tcp::resolver::passive, ec);
    if (ec)
        throw fail();
    if (d->acceptor.is_open())
        d->acceptor.close(ec);
    for (const auto &entry : found) {
        tcp::acceptor &a = d->acceptor;
        a.open(entry.endpoint().protocol(), ec);
        if (ec)
            continue;
        // Address reuse lets a restart bind while old connections linger;
        // port reuse is left off, so that no second server can share the port.
        a.set_option(tcp::acceptor::reuse_address(true), ec);
        if (!a.bind(entry.endpoint(), ec) && !a.listen(asio::socket_base::max_listen_connections, ec))
            return a.local_endpoint().port();
        a.close(ec);
    }
    throw fail();
}

void HttpServer::run()
{
    if (!d->acceptor.is_open())
        return;
    d->pool = std::make_unique<WorkerPool>(d->workerThreads, std::size_t(std::max(1, d->limits.maxWaitingRequests)),
                                           d->onWorkerExit);
    asio::post(d->acceptor.get_executor(), [p = d.get()] {
        if (!p->stopping)
            p->accept();
    });
    // Short calls use the I/O threads' database connections too.
    const auto serve = [p = d.get()](asio::io_context &c) {
        if (p->shortCalls.onIoThreadStart) {
            try {
                p->shortCalls.onIoThreadStart();
            } catch (const std::exception &e) {
                std::fprintf(stderr, "vrn-appserver: %s\n", e.what());
            }
        }
        c.run();
        if (p->onWorkerExit)
            p->onWorkerExit();
    };
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < d->contexts.size(); ++i)
        threads.emplace_back([serve, c = d->contexts[i].get()] { serve(*c); });
    serve(*d->contexts.front());
    for (std::thread &t : threads)
        t.join();
    d->pool->shutdown();
    d->pool.reset();
}

void HttpServer::stop()
{
    if (d->stopping.exchange(true))
        return;
    asio::post(d->acceptor.get_executor(), [p = d.get()] {
        error_code ec;
        p->acceptor.close(ec);
        p->acceptPauseTimer.cancel();
    });
    // Told outside the lock: the last hold on a connection may be dropped
    // here, and its destructor takes the lock.
    std::vector<std::shared_ptr<ConnectionBase>> open;
    {
        std::lock_guard lock(d->mutex);
        for (const auto &[connection, handle] : d->connections) {
            if (auto c = handle.lock())
                open.push_back(std::move(c));
        }
    }
    for (const auto &c : open)
        c->stopSoon();
    // Each context ends once its connections have.
    for (auto &guard : d->keepRunning)
        guard.reset();
}

} // namespace vrn::appserver
