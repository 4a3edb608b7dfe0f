// Server access against its baselines on loopback, measured in the same run.
//
// 1. One OpenData call of the company environment sent to vrn-appserver and
//    to baseline_server (bench/baseline_server.c: the same query on a copy of
//    the server's database, the same answer, with no framework around it):
//    the server process's CPU time per call (utime+stime of all its threads,
//    read from the kernel's per-process CPU clock at nanoseconds rather than
//    from /proc/<pid>/stat in ticks), the time per call of 200 calls
//    pipelined on one connection, both stable under load, and beside them
//    the round trip, which follows the load of the machine.
// 2. The shell's round trip of that call through TServerMethodsClient
//    against the same request bytes sent by a bare client to the same
//    server: what the client's layers cost.
// 3. A 64 MiB DownloadFile through TServerMethodsClient against a raw TCP
//    transfer of the same bytes from a peer process.
//
// Every bare client sends the request in one send and reads the whole
// answer on a kept-alive connection. The request is the shell's own, taken
// from the wire, with its session header (the baseline ignores it). The
// measured actions take turns in rounds, their order swapped every round,
// so that a change of load falls on all of them alike. Nothing is pinned to
// a CPU.
#include "AppServerProcess.h"
#include "Median.h"
#include "UServerMethodsClient.h"

#include <DataSet.h>
#include <Exception.h>
#include <SqlConnection.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <strings.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <string>
#include <stdexcept>
#include <thread>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

constexpr int callRounds = 50;
constexpr int callsPerRound = 200;
constexpr int pipelineRounds = 20;
constexpr int batchesPerRound = 5;
constexpr int downloadRounds = 12;
constexpr qsizetype downloadBytes = qsizetype(64) << 20;

void setNoDelay(int socket)
{
    const int on = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

int connectTo(int port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    setNoDelay(s);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(quint16(port));
    if (::connect(s, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        ::close(s);
        throw std::runtime_error("cannot connect to port " + std::to_string(port));
    }
    return s;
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

// The size of the HTTP message at the start of data when its head is
// complete there, 0 while it is not.
size_t messageSize(const char *data, size_t size)
{
    const char *end = static_cast<const char *>(::memmem(data, size, "\r\n\r\n", 4));
    if (!end)
        return 0;
    static constexpr char field[] = "\r\ncontent-length:";
    constexpr size_t fieldSize = sizeof field - 1;
    for (const char *at = data; at + fieldSize <= end; ++at) {
        if (::strncasecmp(at, field, fieldSize) == 0)
            return size_t(end - data) + 4 + std::strtoull(at + fieldSize, nullptr, 10);
    }
    throw std::runtime_error("a message without Content-Length");
}

// One HTTP message read from the socket into buffer, bytes after it kept
// there for the next; its size.
size_t receiveMessage(int socket, std::vector<char> &buffer, size_t &filled)
{
    size_t total = 0;
    for (;;) {
        if (total == 0 && (total = messageSize(buffer.data(), filled)) > buffer.size())
            buffer.resize(total);
        if (total > 0 && filled >= total)
            return total;
        if (filled == buffer.size())
            buffer.resize(buffer.size() * 2);
        const ssize_t n = ::recv(socket, buffer.data() + filled, buffer.size() - filled, 0);
        if (n <= 0)
            throw std::runtime_error("the peer closed the connection");
        filled += size_t(n);
    }
}

// A bare client on one kept-alive connection: the request in one send, the
// whole answer read back.
class BareClient
{
public:
    explicit BareClient(int port)
        : m_socket(connectTo(port))
        , m_buffer(64 * 1024)
    {
    }
    ~BareClient() { ::close(m_socket); }

    BareClient(const BareClient &) = delete;
    BareClient &operator=(const BareClient &) = delete;

    // The answer, head and body.
    QByteArray call(const QByteArray &request)
    {
        sendAll(m_socket, request.constData(), size_t(request.size()));
        const size_t size = receiveMessage(m_socket, m_buffer, m_filled);
        QByteArray answer(m_buffer.data(), qsizetype(size));
        std::memmove(m_buffer.data(), m_buffer.data() + size, m_filled - size);
        m_filled -= size;
        return answer;
    }

    // As call(), without copying the answer out.
    void callOnly(const QByteArray &request)
    {
        sendAll(m_socket, request.constData(), size_t(request.size()));
        const size_t size = receiveMessage(m_socket, m_buffer, m_filled);
        std::memmove(m_buffer.data(), m_buffer.data() + size, m_filled - size);
        m_filled -= size;
    }

    // The requests of count calls written back to back by a thread of their
    // own while their answers are read here: the time of a call without the
    // wait for each answer before the next request.
    void pipeline(const QByteArray &requests, int count)
    {
        std::exception_ptr writeFailure;
        std::thread writer([this, &requests, &writeFailure] {
            try {
                sendAll(m_socket, requests.constData(), size_t(requests.size()));
            } catch (...) {
                writeFailure = std::current_exception();
            }
        });
        {
            const auto join = qScopeGuard([&writer] { writer.join(); });
            for (int i = 0; i < count; ++i) {
                const size_t size = receiveMessage(m_socket, m_buffer, m_filled);
                std::memmove(m_buffer.data(), m_buffer.data() + size, m_filled - size);
                m_filled -= size;
            }
        }
        if (writeFailure)
            std::rethrow_exception(writeFailure);
    }

private:
    int m_socket;
    std::vector<char> m_buffer;
    size_t m_filled = 0;
};

QByteArray bodyOf(const QByteArray &message)
{
    return message.mid(message.indexOf("\r\n\r\n") + 4);
}

// The bytes of one call as they travel.
struct WireBytes
{
    QByteArray request;
    QByteArray answer;
};

// The request that the shell's client writes for the call, and the server's
// answer: a one-connection proxy in front of the server records both.
WireBytes captureShellCall(int serverPort, const std::function<void(int proxyPort)> &call)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    if (::bind(listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(listener, 1) != 0
        || ::getsockname(listener, reinterpret_cast<sockaddr *>(&addr), &length) != 0) {
        ::close(listener);
        throw std::runtime_error("the proxy cannot listen");
    }
    WireBytes bytes;
    std::string failure;
    std::thread proxy([&] {
        const int client = ::accept(listener, nullptr, nullptr);
        try {
            std::vector<char> buffer(64 * 1024);
            size_t filled = 0;
            const size_t size = receiveMessage(client, buffer, filled);
            bytes.request = QByteArray(buffer.data(), qsizetype(size));
            BareClient server(serverPort);
            bytes.answer = server.call(bytes.request);
            sendAll(client, bytes.answer.constData(), size_t(bytes.answer.size()));
        } catch (const std::exception &e) {
            failure = e.what();
        }
        ::close(client);
    });
    try {
        call(int(ntohs(addr.sin_port)));
    } catch (...) {
        ::shutdown(listener, SHUT_RDWR);
        proxy.join();
        ::close(listener);
        throw;
    }
    proxy.join();
    ::close(listener);
    if (!failure.empty())
        throw std::runtime_error("the proxy failed: " + failure);
    return bytes;
}

// A consistent copy of the server's database, made with SQLite's backup.
void copyDatabase(const QString &from, const QString &to)
{
    sqlite3 *source = nullptr;
    sqlite3 *target = nullptr;
    const auto closeBoth = qScopeGuard([&] {
        sqlite3_close(target);
        sqlite3_close(source);
    });
    if (sqlite3_open_v2(QFile::encodeName(from).constData(), &source, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK
        || sqlite3_open(QFile::encodeName(to).constData(), &target) != SQLITE_OK)
        throw std::runtime_error("cannot open the databases to copy");
    sqlite3_backup *backup = sqlite3_backup_init(target, "main", source, "main");
    if (!backup)
        throw std::runtime_error(std::string("cannot copy the database: ") + sqlite3_errmsg(target));
    const int step = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    if (step != SQLITE_DONE)
        throw std::runtime_error(std::string("cannot copy the database: ") + sqlite3_errstr(step));
}

// The baseline server as a process of its own, as vrn-appserver is.
class BaselineServer
{
public:
    explicit BaselineServer(const QString &databasePath)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("baseline_server")),
                        {databasePath});
        if (!m_process.waitForStarted())
            throw std::runtime_error("the baseline server did not start");
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(30000))
                throw std::runtime_error("the baseline server did not report its port");
        }
        const QByteArray line = m_process.readLine().trimmed();
        m_port = line.mid(line.lastIndexOf(':') + 1).toInt();
    }

    ~BaselineServer()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
    }

    int port() const { return m_port; }
    qint64 processId() const { return m_process.processId(); }

private:
    QProcess m_process;
    int m_port = 0;
};

// The CPU time of another process, all its threads together, as the kernel
// counts it for task-clock.
class ProcessCpuClock
{
public:
    explicit ProcessCpuClock(qint64 pid)
    {
        if (clock_getcpuclockid(pid_t(pid), &m_clock) != 0)
            throw std::runtime_error("no CPU clock for process " + std::to_string(pid));
    }

    double seconds() const
    {
        timespec t{};
        if (clock_gettime(m_clock, &t) != 0)
            throw std::runtime_error("the CPU clock of a process cannot be read");
        return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
    }

private:
    clockid_t m_clock{};
};

// One measured action: a call, and optionally the process whose CPU time
// it spends.
struct Action
{
    std::function<void()> call;
    const ProcessCpuClock *cpu = nullptr;
};

struct Figures
{
    // Seconds of every call.
    std::vector<double> roundTrips;
    // CPU seconds per call of the action's process, one figure per round.
    std::vector<double> cpuPerCall;
};

// Runs the actions in rounds of runsPerRound calls each, a warm-up round
// first, the order reversed every other round.
std::vector<Figures> interleaved(int rounds, int runsPerRound, const std::vector<Action> &actions)
{
    std::vector<Figures> figures(actions.size());
    for (const Action &action : actions) {
        for (int i = 0; i < runsPerRound; ++i)
            action.call();
    }
    for (int r = 0; r < rounds; ++r) {
        for (size_t k = 0; k < actions.size(); ++k) {
            const size_t a = r % 2 ? actions.size() - 1 - k : k;
            const Action &action = actions[a];
            const double cpuBefore = action.cpu ? action.cpu->seconds() : 0;
            for (int i = 0; i < runsPerRound; ++i) {
                const auto start = Clock::now();
                action.call();
                figures[a].roundTrips.push_back(std::chrono::duration<double>(Clock::now() - start).count());
            }
            if (action.cpu)
                figures[a].cpuPerCall.push_back((action.cpu->seconds() - cpuBefore) / runsPerRound);
        }
    }
    return figures;
}

void heading(const char *title, const char *ours, const char *theirs)
{
    std::printf("\n%s\n%-44s %14s %14s %8s %9s\n", title, "", ours, theirs, "ratio", "target");
}

void row(const char *what, double ours, double theirs, const char *unit, double ratio, const char *target)
{
    char a[32];
    char b[32];
    std::snprintf(a, sizeof a, "%.1f %s", ours, unit);
    std::snprintf(b, sizeof b, "%.1f %s", theirs, unit);
    std::printf("%-44s %14s %14s %8.2f %9s\n", what, a, b, ratio, target);
}

// The 10th to the 90th percentile of the figures, scaled.
std::string spread(std::vector<double> figures, double scale)
{
    std::sort(figures.begin(), figures.end());
    const auto at = [&figures](double q) { return figures[size_t(q * double(figures.size() - 1) + 0.5)]; };
    char text[64];
    std::snprintf(text, sizeof text, "%.1f-%.1f", at(0.1) * scale, at(0.9) * scale);
    return text;
}

void spreadRow(const char *what, const std::vector<double> &ours, const std::vector<double> &theirs, double scale)
{
    std::printf("%-44s %14s %14s\n", what, spread(ours, scale).c_str(), spread(theirs, scale).c_str());
}

// The raw peer of the download: a process of its own that reads a request
// of a known size and writes the file's bytes in one send, as often as it
// is asked.
class RawPeer
{
public:
    RawPeer(size_t requestSize, const QString &answerPath, size_t answerSize)
        : m_answerSize(answerSize)
    {
        m_process.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--raw-peer"), QString::number(requestSize), answerPath});
        if (!m_process.waitForStarted())
            throw std::runtime_error("the raw peer did not start");
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(30000))
                throw std::runtime_error("the raw peer did not report its port");
        }
        const QByteArray line = m_process.readLine().trimmed();
        m_client = connectTo(line.mid(line.lastIndexOf(' ') + 1).toInt());
    }

    ~RawPeer()
    {
        ::close(m_client);
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
    }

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

    // The call of the sign-in that reads the company environment.
    const QString envParams = QStringLiteral("P_COMPCD=10,P_LANGCD=1");
    const auto openData = [&](TServerMethodsClient &through) {
        QString param = envParams;
        vrn::DataSet *data = through.OpenData("10", "1", "CASHIER1", "PKG_FMAIN.PROC_OPEN_COMPENV", param);
        if (!data || data->recordCount() == 0)
            throw vrn::Exception(QStringLiteral("no company environment"));
    };
    const WireBytes wire = captureShellCall(server.port(), [&](int proxyPort) {
        vrn::SqlConnection proxied;
        proxied.params().setValue(QStringLiteral("HostName"), server.host());
        proxied.params().setValue(QStringLiteral("Port"), QString::number(proxyPort));
        proxied.setSessionToken(conn.sessionToken());
        TServerMethodsClient proxiedClient(&proxied);
        openData(proxiedClient);
    });
    if (!wire.answer.startsWith("HTTP/1.1 200 ")) {
        std::fprintf(stderr, "the server refused the call:\n%s\n", wire.answer.constData());
        return 1;
    }

    QTemporaryDir baselineDir;
    const QString baselineDb = baselineDir.filePath(QStringLiteral("baseline.db"));
    copyDatabase(QDir(server.dataDir()).filePath(QStringLiteral("appserver.db")), baselineDb);
    BaselineServer baseline(baselineDb);

    const ProcessCpuClock serverCpu(server.processId());
    const ProcessCpuClock baselineCpu(baseline.processId());
    double serverTrip = 0;
    double baselineTrip = 0;
    double serverCpuPerCall = 0;
    double baselineCpuPerCall = 0;
    std::vector<double> serverTrips, baselineTrips, serverCpus, baselineCpus;
    std::vector<double> serverPipelined, baselinePipelined, serverPipelinedCpus, baselinePipelinedCpus;
    {
        BareClient toServer(server.port());
        BareClient toBaseline(baseline.port());
        const QByteArray baselineAnswer = toBaseline.call(wire.request);
        if (QJsonDocument::fromJson(bodyOf(baselineAnswer)) != QJsonDocument::fromJson(bodyOf(wire.answer))) {
            std::fprintf(stderr, "the baseline's answer differs from the server's:\n%s\n%s\n",
                         bodyOf(baselineAnswer).constData(), bodyOf(wire.answer).constData());
            return 1;
        }
        const std::vector<Figures> f = interleaved(
            callRounds, callsPerRound,
            {{[&] { toServer.callOnly(wire.request); }, &serverCpu},
             {[&] { toBaseline.callOnly(wire.request); }, &baselineCpu}});
        serverTrip = Median(f[0].roundTrips);
        baselineTrip = Median(f[1].roundTrips);
        serverCpuPerCall = Median(f[0].cpuPerCall);
        baselineCpuPerCall = Median(f[1].cpuPerCall);
        serverTrips = f[0].roundTrips;
        baselineTrips = f[1].roundTrips;
        serverCpus = f[0].cpuPerCall;
        baselineCpus = f[1].cpuPerCall;

        // The same calls pipelined: each batch's time and CPU per call.
        QByteArray batch;
        for (int i = 0; i < callsPerRound; ++i)
            batch += wire.request;
        const std::vector<Figures> p = interleaved(
            pipelineRounds, batchesPerRound,
            {{[&] { toServer.pipeline(batch, callsPerRound); }, &serverCpu},
             {[&] { toBaseline.pipeline(batch, callsPerRound); }, &baselineCpu}});
        for (size_t k = 0; k < 2; ++k) {
            std::vector<double> &perCall = k == 0 ? serverPipelined : baselinePipelined;
            for (const double seconds : p[k].roundTrips)
                perCall.push_back(seconds / callsPerRound);
            std::vector<double> &cpu = k == 0 ? serverPipelinedCpus : baselinePipelinedCpus;
            for (const double seconds : p[k].cpuPerCall)
                cpu.push_back(seconds / callsPerRound);
        }
    }
    std::printf("OpenData of PKG_FMAIN.PROC_OPEN_COMPENV: %lld request bytes, %lld answer bytes,\n"
                "%d rounds of %d calls each, interleaved; medians\n",
                qint64(wire.request.size()), qint64(wire.answer.size()), callRounds, callsPerRound);
    heading("Server against the same-work baseline (bare client)", "vrn-appserver", "baseline");
    row("server CPU per call (task-clock)", serverCpuPerCall * 1e6, baselineCpuPerCall * 1e6, "us",
        serverCpuPerCall / baselineCpuPerCall, "<= 1.30");
    spreadRow("  10th-90th percentile of the rounds, us", serverCpus, baselineCpus, 1e6);
    const double serverPipelinedCall = Median(serverPipelined);
    const double baselinePipelinedCall = Median(baselinePipelined);
    row("pipelined time per call", serverPipelinedCall * 1e6, baselinePipelinedCall * 1e6, "us",
        serverPipelinedCall / baselinePipelinedCall, "<= 1.30");
    spreadRow("  10th-90th percentile of the batches, us", serverPipelined, baselinePipelined, 1e6);
    const double serverPipelinedCpu = Median(serverPipelinedCpus);
    const double baselinePipelinedCpu = Median(baselinePipelinedCpus);
    row("server CPU per call, pipelined", serverPipelinedCpu * 1e6, baselinePipelinedCpu * 1e6, "us",
        serverPipelinedCpu / baselinePipelinedCpu, "<= 1.30");
    row("round trip", serverTrip * 1e6, baselineTrip * 1e6, "us", serverTrip / baselineTrip, "<= 1.50");
    spreadRow("  10th-90th percentile of the calls, us", serverTrips, baselineTrips, 1e6);

    double shellTrip = 0;
    double bareTrip = 0;
    {
        BareClient bare(server.port());
        const std::vector<Figures> f = interleaved(
            callRounds, callsPerRound,
            {{[&] { openData(client); }}, {[&] { bare.callOnly(wire.request); }}});
        shellTrip = Median(f[0].roundTrips);
        bareTrip = Median(f[1].roundTrips);
    }
    heading("The shell's client against a bare client, same server", "shell", "bare client");
    row("round trip (TServerMethodsClient::OpenData)", shellTrip * 1e6, bareTrip * 1e6, "us", shellTrip / bareTrip,
        "<= 1.30");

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
    const std::vector<Figures> transfers = interleaved(downloadRounds, 1, {{download}, {rawDownload}});
    const double mib = double(downloadBytes) / double(1 << 20);
    const double downloadRate = mib / Median(transfers[0].roundTrips);
    const double rawRate = mib / Median(transfers[1].roundTrips);
    const QByteArray title = "DownloadFile of 64 MiB against a raw TCP transfer, " + QByteArray::number(downloadRounds)
        + " rounds";
    heading(title.constData(), "shell", "raw TCP");
    row("throughput", downloadRate, rawRate, "MiB/s", downloadRate / rawRate, ">= 0.50");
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
