// Legitimate calls beside a server full of slow heads, on loopback.
//
// vrn-appserver runs with its default limits (2048 connections in all, 256
// from one address). Holders from 127.0.0.10 on, 256 from each address,
// take every connection: each sends the start of a request head and then a
// byte a second, and one that the server closes is opened again at once, so
// that the server stays full. Meanwhile the sign-in's first call
// (PKG_FSY02020.PROC_HELP_COMPCD) goes from 127.0.0.1, each on a fresh
// connection as after an idle pause, and on one kept-alive connection. The
// same calls without holders are the baseline. Printed: the median and the
// slowest round trip of each, their ratio, and how many calls failed.
#include "AppServerProcess.h"
#include "Median.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

constexpr int holderCount = 2048;
constexpr int holdersPerAddress = 256;
constexpr int calls = 40;
const char *const methodPath = "/datasnap/rest/TServerMethods/";

QByteArray companiesRequest(bool close)
{
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("_parameters"),
                                                       QJsonArray{"", "", "", "PKG_FSY02020.PROC_HELP_COMPCD", ""}}})
                                .toJson(QJsonDocument::Compact);
    return "POST " + QByteArray(methodPath) + "OpenData HTTP/1.1\r\nContent-Type: application/json\r\n"
        + (close ? "Connection: close\r\n" : "") + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// A blocking loopback connection from the source address; -1 on failure.
int connectFrom(int port, const char *source)
{
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return -1;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, source, &local.sin_addr);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(quint16(port));
    ::inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
    const int one = 1;
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    timeval timeout{30, 0};
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    if (::bind(s, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0
        || ::connect(s, reinterpret_cast<sockaddr *>(&server), sizeof server) != 0) {
        ::close(s);
        return -1;
    }
    return s;
}

bool sendAll(int s, const QByteArray &bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(s, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

// Reads one answer with a Content-Length; true for a whole 200.
bool readAnswer(int s)
{
    QByteArray in;
    char buffer[16384];
    qsizetype headEnd = -1;
    qsizetype length = -1;
    for (;;) {
        if (headEnd < 0 && (headEnd = in.indexOf("\r\n\r\n")) >= 0) {
            const qsizetype at = in.toLower().indexOf("content-length:");
            if (at < 0 || at > headEnd)
                return false;
            length = in.mid(at + 15, in.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
            headEnd += 4;
        }
        if (headEnd >= 0 && in.size() >= headEnd + length)
            return in.startsWith("HTTP/1.1 200 ");
        const ssize_t n = ::recv(s, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        in.append(buffer, n);
    }
}

struct Figures
{
    std::vector<double> freshMs;
    std::vector<double> keptMs;
    int failures = 0;
};

Figures legitimateCalls(int port)
{
    Figures f;
    const QByteArray fresh = companiesRequest(true);
    const QByteArray kept = companiesRequest(false);
    const int keptSocket = connectFrom(port, "127.0.0.1");
    for (int i = 0; i < calls; ++i) {
        auto start = Clock::now();
        const int s = connectFrom(port, "127.0.0.1");
        const bool ok = s >= 0 && sendAll(s, fresh) && readAnswer(s);
        if (s >= 0)
            ::close(s);
        if (ok)
            f.freshMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        else
            ++f.failures;
        start = Clock::now();
        if (keptSocket >= 0 && sendAll(keptSocket, kept) && readAnswer(keptSocket))
            f.keptMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        else
            ++f.failures;
    }
    if (keptSocket >= 0)
        ::close(keptSocket);
    return f;
}

// The holders: each slot keeps one slow head open, opening it again when
// the server has closed it.
class Holders
{
public:
    explicit Holders(int port)
        : m_port(port)
        , m_sockets(holderCount, -1)
    {
        for (int i = 0; i < holderCount; ++i)
            open(i);
        m_opened = int(std::count_if(m_sockets.begin(), m_sockets.end(), [](int s) { return s >= 0; }));
        m_thread = std::thread([this] { run(); });
    }
    ~Holders()
    {
        m_stop = true;
        m_thread.join();
        for (int s : m_sockets) {
            if (s >= 0)
                ::close(s);
        }
    }
    // Open once all were started.
    int opened() const { return m_opened; }
    int reopened() const { return m_reopened; }

private:
    void open(int i)
    {
        const std::string source = "127.0.0." + std::to_string(10 + i / holdersPerAddress);
        const int s = connectFrom(m_port, source.c_str());
        if (s >= 0 && !sendAll(s, "POST " + QByteArray(methodPath) + "OpenData HTTP/1.1\r\nX-Pad: ")) {
            ::close(s);
            m_sockets[std::size_t(i)] = -1;
            return;
        }
        m_sockets[std::size_t(i)] = s;
    }

    void run()
    {
        auto nextByte = Clock::now() + std::chrono::seconds(1);
        while (!m_stop) {
            std::vector<pollfd> fds;
            for (int s : m_sockets)
                fds.push_back({s, POLLRDHUP, 0});
            ::poll(fds.data(), fds.size(), 20);
            for (std::size_t i = 0; i < fds.size() && !m_stop; ++i) {
                if (m_sockets[i] < 0 || (fds[i].revents & (POLLRDHUP | POLLHUP | POLLERR))) {
                    if (m_sockets[i] >= 0)
                        ::close(m_sockets[i]);
                    open(int(i));
                    ++m_reopened;
                }
            }
            if (Clock::now() >= nextByte) {
                for (int s : m_sockets) {
                    if (s >= 0)
                        [[maybe_unused]] const ssize_t n = ::send(s, "a", 1, MSG_NOSIGNAL);
                }
                nextByte += std::chrono::seconds(1);
            }
        }
    }

    int m_port;
    std::vector<int> m_sockets;
    int m_opened = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_reopened{0};
    std::thread m_thread;
};

void print(const char *what, const std::vector<double> &ms, double baselineMedian)
{
    if (ms.empty()) {
        std::printf("%-34s no call answered\n", what);
        return;
    }
    const double median = Median(ms);
    std::printf("%-34s median %7.2f ms  slowest %7.2f ms  (%zu calls)", what, median, *std::max_element(ms.begin(), ms.end()),
                ms.size());
    if (baselineMedian > 0)
        std::printf("  %.2fx the baseline", median / baselineMedian);
    std::printf("\n");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    vrn::test::AppServerProcess server;
    if (!server.start()) {
        std::fprintf(stderr, "bench_slowheads: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    const Figures baseline = legitimateCalls(server.port());
    Figures held;
    int open = 0;
    int reopened = 0;
    {
        Holders holders(server.port());
        open = holders.opened();
        held = legitimateCalls(server.port());
        reopened = holders.reopened();
    }
    std::printf("%d slow heads held open (of %d), %d opened again after the server closed them\n", open, holderCount,
                reopened);
    print("baseline, fresh connection", baseline.freshMs, 0);
    print("baseline, kept-alive connection", baseline.keptMs, 0);
    print("beside slow heads, fresh", held.freshMs, Median(baseline.freshMs));
    print("beside slow heads, kept-alive", held.keptMs, Median(baseline.keptMs));
    std::printf("failed calls: %d of %d beside the slow heads, %d of %d in the baseline\n", held.failures, 2 * calls,
                baseline.failures, 2 * calls);
    return server.stop() == 0 ? 0 : 1;
}
