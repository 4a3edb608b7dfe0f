// Server access against its baselines on loopback, measured in the same run:
// one OpenData call against a raw TCP request/answer of the same bytes, and a
// 64 MiB DownloadFile against a raw TCP transfer of the same bytes.
//
// The raw baseline is shaped like the deployment: its peer is a separate
// process (this program started again with --raw-peer), with one blocking
// thread per connection that reads the request's bytes and writes the
// answer's bytes, captured from the running server, in one send. Its client
// sends the request in one send and reads the whole answer, as ours does.
// Neither side is pinned to a CPU. The measured actions take turns, so a
// change of load falls on all of them alike.
#include "AppServerProcess.h"
#include "UServerMethodsClient.h"

#include <DataSet.h>
#include <Exception.h>
#include <SqlConnection.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryFile>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

constexpr int callRounds = 40;
constexpr int callsPerRound = 100;
constexpr int downloadRounds = 12;
constexpr qsizetype downloadBytes = qsizetype(64) << 20;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Seconds of each run of the action.
std::vector<double> timeRuns(int runs, const std::function<void()> &action)
{
    std::vector<double> seconds;
    seconds.reserve(size_t(runs));
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        action();
        seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    return seconds;
}

// Runs the actions in turns, a warm-up round first, so that a change of load
// on the machine falls on all of them alike; the seconds of every run, per
// action.
std::vector<std::vector<double>> interleaved(int rounds, int runsPerRound,
                                             const std::vector<std::function<void()>> &actions)
{
    std::vector<std::vector<double>> seconds(actions.size());
    for (const std::function<void()> &action : actions)
        timeRuns(runsPerRound, action);
    for (int r = 0; r < rounds; ++r) {
        for (size_t a = 0; a < actions.size(); ++a) {
            const std::vector<double> runs = timeRuns(runsPerRound, actions[a]);
            seconds[a].insert(seconds[a].end(), runs.begin(), runs.end());
        }
    }
    return seconds;
}

void setNoDelay(int socket)
{
    const int on = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

void sendAll(int socket, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::send(socket, data, size, MSG_NOSIGNAL);
        if (n <= 0)
            throw std::runtime_error("send failed");
        data += n;
        size -= size_t(n);
    }
}

void receiveAll(int socket, char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::recv(socket, data, size, 0);
        if (n <= 0)
            throw std::runtime_error("recv failed");
        data += n;
        size -= size_t(n);
    }
}

// The raw baseline's peer: a process of its own, as vrn-appserver is, with
// one blocking thread per connection that reads a request of a known size
// and writes the precomputed answer in one send, as often as it is asked.
int runRawPeer(size_t requestSize, const QString &answerPath)
{
    QFile answerFile(answerPath);
    if (!answerFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "raw peer: cannot read %s\n", qPrintable(answerPath));
        return 1;
    }
    const QByteArray answer = answerFile.readAll();
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    if (::bind(listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(listener, 16) != 0
        || ::getsockname(listener, reinterpret_cast<sockaddr *>(&addr), &length) != 0) {
        std::fprintf(stderr, "raw peer: cannot listen\n");
        return 1;
    }
    // The parent closes our standard input when the run is over.
    std::thread([] {
        char c;
        while (::read(0, &c, 1) > 0) {
        }
        std::_Exit(0);
    }).detach();
    std::printf("raw peer listening on %d\n", int(ntohs(addr.sin_port)));
    std::fflush(stdout);
    for (;;) {
        const int peer = ::accept(listener, nullptr, nullptr);
        if (peer < 0)
            continue;
        setNoDelay(peer);
        std::thread([peer, requestSize, &answer] {
            std::vector<char> request(requestSize);
            try {
                for (;;) {
                    receiveAll(peer, request.data(), request.size());
                    sendAll(peer, answer.constData(), size_t(answer.size()));
                }
            } catch (const std::runtime_error &) {
                // The client went.
            }
            ::close(peer);
        }).detach();
    }
}

// The client side of the raw baseline: the peer process started from this
// program, one connection to it, one send per request and the whole answer
// read back.
class RawPeer
{
public:
    RawPeer(size_t requestSize, const QString &answerPath, size_t answerSize)
        : m_answerSize(answerSize)
    {
        m_process.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--raw-peer"), QString::number(requestSize), answerPath});
        if (!m_process.waitForStarted() || !m_process.waitForReadyRead(30000))
            throw std::runtime_error("the raw peer did not start");
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(30000))
                throw std::runtime_error("the raw peer did not report its port");
        }
        const QByteArray line = m_process.readLine().trimmed();
        const int port = line.mid(line.lastIndexOf(' ') + 1).toInt();

        m_client = ::socket(AF_INET, SOCK_STREAM, 0);
        setNoDelay(m_client);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(quint16(port));
        if (::connect(m_client, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0)
            throw std::runtime_error("cannot reach the raw peer");
    }

    ~RawPeer()
    {
        ::close(m_client);
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
    }

    // One request out, the whole answer in.
    void call(const QByteArray &request, char *answer)
    {
        sendAll(m_client, request.constData(), size_t(request.size()));
        receiveAll(m_client, answer, m_answerSize);
    }

private:
    size_t m_answerSize;
    QProcess m_process;
    int m_client = -1;
};

// The bytes of one call as they travel: the request as the client writes it
// and the answer as the server writes it, fetched from the running server.
struct WireBytes
{
    QByteArray request;
    QByteArray answer;
};

WireBytes captureCall(int port, const QByteArray &path, const QByteArray &body, const QString &token)
{
    WireBytes bytes;
    bytes.request = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port)
        + "\r\nAccept: */*\r\nAccept-Encoding: identity\r\nContent-Type: application/json\r\n"
          "User-Agent: cpp-httplib/0.11\r\nX-VRN-Session: "
        + token.toLatin1() + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;

    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(quint16(port));
    if (::connect(s, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0)
        throw std::runtime_error("cannot reach the server");
    sendAll(s, bytes.request.constData(), size_t(bytes.request.size()));
    char buffer[65536];
    qsizetype headerEnd = -1;
    qsizetype total = -1;
    while (total < 0 || bytes.answer.size() < total) {
        const ssize_t n = ::recv(s, buffer, sizeof buffer, 0);
        if (n <= 0)
            throw std::runtime_error("the server closed the connection");
        bytes.answer.append(buffer, n);
        if (headerEnd < 0 && (headerEnd = bytes.answer.indexOf("\r\n\r\n")) >= 0) {
            const QByteArray headers = bytes.answer.left(headerEnd).toLower();
            const qsizetype at = headers.indexOf("content-length:");
            const qsizetype end = headers.indexOf("\r\n", at);
            total = headerEnd + 4 + headers.mid(at + 15, end < 0 ? -1 : end - at - 15).trimmed().toLongLong();
        }
    }
    ::close(s);
    return bytes;
}

void report(const char *what, double ours, const char *oursUnit, double raw, double ratio, const char *target)
{
    std::printf("%-34s %10.2f %s   raw TCP %10.2f %s   ratio %5.2f  (target %s)\n", what, ours, oursUnit, raw,
                oursUnit, ratio, target);
}

int run()
{
    if (qEnvironmentVariableIsEmpty("VRN_BIN_DIR"))
        qputenv("VRN_BIN_DIR", QCoreApplication::applicationDirPath().toLocal8Bit());
    vrn::test::AppServerProcess server;
    if (!server.start()) {
        std::fprintf(stderr, "cannot start vrn-appserver: %s\n", qPrintable(server.errorString()));
        return 1;
    }

    vrn::SqlConnection conn;
    conn.params().setValue(QStringLiteral("HostName"), server.host());
    conn.params().setValue(QStringLiteral("Port"), QString::number(server.port()));
    TServerMethodsClient client(&conn);
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    QString signIn = QStringLiteral("P_COMPCD=10,P_USERID=CASHIER1,P_PASSWD=1234,P_USERGB=P,P_LOGINDT=") + today;
    client.OpenData("10", "1", "CASHIER1", "PKG_FMAIN.PROC_OPEN_POSUSER", signIn);
    if (conn.sessionToken().isEmpty()) {
        std::fprintf(stderr, "the demo sign-in failed\n");
        return 1;
    }

    // One OpenData call of the sign-in: the company environment.
    const QString envParams = QStringLiteral("P_COMPCD=10,P_LANGCD=1");
    const auto openData = [&] {
        QString param = envParams;
        vrn::DataSet *data = client.OpenData("10", "1", "CASHIER1", "PKG_FMAIN.PROC_OPEN_COMPENV", param);
        if (!data || data->recordCount() == 0)
            throw vrn::Exception(QStringLiteral("no company environment"));
    };

    const QByteArray body = R"({"_parameters":["10","1","CASHIER1","PKG_FMAIN.PROC_OPEN_COMPENV",")"
        + envParams.toUtf8() + R"("]})";
    const WireBytes wire =
        captureCall(server.port(), "/datasnap/rest/TServerMethods/OpenData", body, conn.sessionToken());
    QTemporaryFile answerFile;
    if (!answerFile.open() || answerFile.write(wire.answer) != wire.answer.size() || !answerFile.flush()) {
        std::fprintf(stderr, "cannot write the answer for the raw peer\n");
        return 1;
    }
    RawPeer callPeer(size_t(wire.request.size()), answerFile.fileName(), size_t(wire.answer.size()));
    std::vector<char> callAnswer(size_t(wire.answer.size()));
    const auto rawCall = [&] { callPeer.call(wire.request, callAnswer.data()); };

    // The same request bytes written straight to the server: what the server
    // itself costs, without the client.
    const int direct = ::socket(AF_INET, SOCK_STREAM, 0);
    setNoDelay(direct);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(quint16(server.port()));
    if (::connect(direct, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0)
        throw std::runtime_error("cannot reach the server");
    const auto serverOnly = [&] {
        sendAll(direct, wire.request.constData(), size_t(wire.request.size()));
        receiveAll(direct, callAnswer.data(), callAnswer.size());
    };

    const std::vector<std::vector<double>> calls =
        interleaved(callRounds, callsPerRound, {openData, rawCall, serverOnly});
    ::close(direct);
    const double callSeconds = median(calls[0]);
    const double rawCallSeconds = median(calls[1]);
    const double serverOnlySeconds = median(calls[2]);
    std::printf("OpenData: %lld request bytes, %lld answer bytes, median of %d calls each, interleaved\n",
                qint64(wire.request.size()), qint64(wire.answer.size()), callRounds * callsPerRound);
    report("OpenData round trip", callSeconds * 1e6, "us", rawCallSeconds * 1e6, callSeconds / rawCallSeconds,
           "<= 2.00");
    report("  of which the server alone", serverOnlySeconds * 1e6, "us", rawCallSeconds * 1e6,
           serverOnlySeconds / rawCallSeconds, "-");

    QByteArray file(downloadBytes, Qt::Uninitialized);
    QRandomGenerator random(64);
    random.fillRange(reinterpret_cast<quint32 *>(file.data()), file.size() / qsizetype(sizeof(quint32)));
    QDir(server.fileStoreDir()).mkpath(QStringLiteral("bench"));
    const QString filePath = QDir(server.fileStoreDir()).filePath(QStringLiteral("bench/64mib.bin"));
    {
        QFile out(filePath);
        if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size()) {
            std::fprintf(stderr, "cannot write the download file\n");
            return 1;
        }
    }
    if (client.DownloadFile("10", "CASHIER1", "bench/64mib.bin", false).toByteArray() != file) {
        std::fprintf(stderr, "the download differs from the file\n");
        return 1;
    }
    const auto download = [&] {
        const QVariant bytes = client.DownloadFile("10", "CASHIER1", "bench/64mib.bin", false);
        if (bytes.toByteArray().size() != downloadBytes)
            throw vrn::Exception(QStringLiteral("short download"));
    };
    RawPeer filePeer(1, filePath, size_t(downloadBytes));
    const QByteArray fileRequest("g");
    const auto rawDownload = [&] {
        // Received into a fresh buffer of the full size, as the client does.
        QByteArray target(downloadBytes, Qt::Uninitialized);
        filePeer.call(fileRequest, target.data());
    };
    const std::vector<std::vector<double>> transfers =
        interleaved(downloadRounds, 1, {download, rawDownload});
    const double downloadSeconds = median(transfers[0]);
    const double rawDownloadSeconds = median(transfers[1]);
    const double mib = double(downloadBytes) / double(1 << 20);
    std::printf("DownloadFile: %.0f MiB, median of %d transfers each, interleaved\n", mib, downloadRounds);
    report("DownloadFile throughput", mib / downloadSeconds, "MiB/s", mib / rawDownloadSeconds,
           rawDownloadSeconds / downloadSeconds, ">= 0.50");
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 4 && std::strcmp(argv[1], "--raw-peer") == 0)
        return runRawPeer(std::strtoull(argv[2], nullptr, 10), QString::fromLocal8Bit(argv[3]));
    QCoreApplication app(argc, argv);
    try {
        return run();
    } catch (const vrn::Exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    return 1;
}
