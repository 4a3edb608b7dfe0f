#pragma once

#include "vrnplatform_export.h"

#include "NameValueList.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>

namespace vrn {

// The client connection to the application server: the connection
// parameters, a kept-alive HTTP/1.1 connection (plain or TLS) and the
// session token that the server issued at sign-in. Used by one thread at a
// time.
class VRNPLATFORM_EXPORT SqlConnection
{
public:
    SqlConnection();
    ~SqlConnection();

    SqlConnection(const SqlConnection &) = delete;
    SqlConnection &operator=(const SqlConnection &) = delete;

    const QString &connectionName() const { return m_connectionName; }
    void setConnectionName(const QString &name) { m_connectionName = name; }

    // DriverName, DriverUnit, CommunicationProtocol, DatasnapContext,
    // HostName, Port, Filters; TLS "1" for https with the peer's certificate
    // and host name verified against CAFile (a PEM file) or the system's
    // authorities; ConnectTimeout and ReadTimeout in seconds (10 and 120
    // unless set). Changes take effect at the next open.
    NameValueList &params() { return m_params; }
    const NameValueList &params() const { return m_params; }

    // Raises when HostName and Port name no server or a setting is not
    // valid. Connects on demand, so a server that is down shows at the
    // first call.
    void open();
    // Drops the network connection; the session token is kept, so calls
    // after a reopen still carry the sign-in.
    void close();
    bool connected() const { return m_transport != nullptr; }

    // A bound on the whole of every call from now on, however slowly the
    // answer trickles in: a call under way when it passes, or begun after,
    // fails with a time-out. Never expiring unless set.
    void setDeadline(QDeadlineTimer deadline) { m_deadline = deadline; }
    // Gives the connection up, callable from any thread while another one
    // calls: the call under way fails at once, and so does every later one.
    void abort();
    // Cancel of a long call, callable from any thread: while set, the call
    // under way fails at once and later ones fail without going out, with
    // a text that starts "Call cancelled".
    void setCancelled(bool cancelled);

    // Rows of table answers read on this connection, counted as they
    // arrive; read from any thread to show a call's progress.
    std::atomic<qint64> &rowCounter() { return m_rowsReceived; }

    const QString &sessionToken() const { return m_sessionToken; }
    void setSessionToken(const QString &token) { m_sessionToken = token; }

    struct Answer
    {
        QByteArray body;
        // True for an application/octet-stream body: the bytes themselves.
        bool binary = false;
        // The publisher's signature that the server sent beside a file
        // (X-VRN-Signature), empty when none.
        QByteArray signature;
    };

    // Takes a JSON answer's body as it arrives instead of the answer
    // holding it; raises to end the call.
    class BodyReader
    {
    public:
        virtual ~BodyReader() = default;
        virtual void read(const char *data, qsizetype size) = 0;
    };

    // Whether a call may go out again on a new connection when the
    // kept-alive one closed without an answer: a read may; a write may
    // already have been carried out, so it fails instead.
    enum class Resend { Allowed, Refused };

    // Posts a JSON body to <context>rest/<serverClass>/<method>, opening the
    // connection when it is closed. A call that the server refuses before
    // doing anything (503 with Retry-After) goes out again up to three times,
    // after 100, 200 and 400 ms, within the deadline. Raises the server's error text
    // unchanged, or a text naming "Connection" or "Socket" when the
    // network fails or the server's certificate is refused. With a reader,
    // the body of a successful JSON answer goes to it as it arrives, and
    // the answer's body stays empty.
    Answer post(const QString &serverClass, const QString &method, const QByteArray &json,
                Resend resend = Resend::Allowed, BodyReader *reader = nullptr);

private:
    struct Transport;

    // Waits before a call is sent again; false when the deadline would pass
    // first or the connection is given up.
    bool waitBeforeResend(std::chrono::milliseconds wait) const;

    QString m_connectionName;
    NameValueList m_params;
    QString m_sessionToken;
    QByteArray m_pathPrefix;
    QDeadlineTimer m_deadline{QDeadlineTimer::Forever};
    std::atomic<bool> m_aborted = false;
    std::atomic<bool> m_cancelled = false;
    std::atomic<qint64> m_rowsReceived = 0;
    // Guards the transport against its replacement while another thread
    // wakes it for an abort or a cancel.
    std::mutex m_wakeLock;
    std::unique_ptr<Transport> m_transport;
};

} // namespace vrn
