#pragma once

#include <QByteArray>

namespace vrn::test {

// An HTTP client on a raw socket, so that a test's bytes fall across sends
// exactly as it wants them, from any loopback source address, and so that
// it can stall, trickle or stop reading as an attacker would.
class RawHttpClient
{
public:
    struct Answer
    {
        // 0 when the connection ended or timed out first, or was reset
        // before a body sent up to the close had ended.
        int status = 0;
        QByteArray head;
        // Of a chunked body, the chunks' data; what arrived of it when the
        // answer was cut.
        QByteArray body;
    };

    // sourceAddress: the local address to bind (e.g. "127.0.0.2"), null for
    // the system's choice. receiveBuffer > 0 shrinks the socket's receive
    // buffer, so that a client that stops reading stops the sender soon.
    explicit RawHttpClient(int port, const char *sourceAddress = nullptr, int receiveTimeoutMs = 10000,
                           int receiveBuffer = 0);
    ~RawHttpClient();

    RawHttpClient(const RawHttpClient &) = delete;
    RawHttpClient &operator=(const RawHttpClient &) = delete;

    bool connected() const { return m_connected; }
    int descriptor() const { return m_socket; }
    void setReceiveTimeout(int ms);
    bool send(const QByteArray &bytes);
    // The next answer.
    Answer read();
    // True when the server ends the connection (end of stream or reset)
    // before the receive timeout, with no bytes in between.
    bool closedByServer();
    // Reads until the connection ends; false when the receive timeout
    // comes first. Counts the bytes read.
    bool readToEnd(qint64 *count);
    // Without reading: whether the server has not ended the connection, and
    // waiting until it does (false when the time passes first).
    bool heldOpen();
    bool waitForHangUp(int timeoutMs);

private:
    bool fill();

    int m_socket = -1;
    bool m_connected = false;
    // The last receive failed with a reset.
    bool m_reset = false;
    QByteArray m_pending;
};

} // namespace vrn::test
