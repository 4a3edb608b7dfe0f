// The background notice check against its baselines, measured in the same
// run against the real server and a shop user's demo notices.
//
// 1. One check of TChkMsgThread (connect, the three fetches, counting,
//    the hand-over under the lock, the post, disconnect) against the same
//    three requests sent by a bare client on a fresh TCP connection that it
//    closes after the last answer. The two take turns, their order swapped
//    every round.
// 2. The user-interface thread's longest stall while the thread checks
//    without a pause: a 1 ms timer on the main thread that reads the slots
//    under the lock as the notice display does, and a handler of 0x419 that
//    reads and clears them; against the same loop without the thread.
#include "AppServerProcess.h"
#include "Median.h"
#include "NoticeRules.h"
#include "UChkMsgThread.h"
#include "UServerMethodsClient.h"
#include "UShellMessages.h"

#include <DataSet.h>
#include <SqlConnection.h>
#include <WindowMessages.h>

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

// Each of the 40 samples is the mean of 20 checks, so every action is timed over 800 checks and
// the median is taken over the means.
constexpr int kRounds = 40;
constexpr int kChecksPerRound = 20;
// Length of one stall measurement. It is used twice, without and with the thread, so this part
// takes about six seconds.
constexpr int kStallMillis = 3000;

// The sign-in text in run() spells out the same company and user, so a change here must be made
// there as well.
const QString kCompCD = QStringLiteral("10");
const QString kUserID = QStringLiteral("TESTER");
const QString kShopCD = QStringLiteral("S001");

// The main window's side of the slots.
class TSlotsOwner : public QObject, public vrn::WindowMessageHandler
{
public:
    // The handle is what the checking thread posts to. It is taken back in the destructor, so a
    // thread that uses it must have ended by then.
    TSlotsOwner() { Handle = vrn::registerWindow(this, this); }
    ~TSlotsOwner() override { vrn::unregisterWindow(Handle); }

    // Takes over what a check has left in the slots. The lock is held for the whole pass, since
    // the checking thread writes the same arrays. The data is cleared but the counts stay, so Seen
    // grows by the current counts at every notice. Seen is never reported and only gives the reads
    // a use.
    vrn::LResult handleWindowMessage(quint32 message, vrn::WParam, vrn::LParam) override
    {
        if (message != ShellMessage::Notice)
            return 0;
        QMutexLocker locker(&Lock);
        for (int kind = 0; kind < 3; ++kind) {
            Seen += NewTrdCnt[kind] + UnreadCnt[kind];
            ThreadData[kind] = QVariant();
        }
        ++Notices;
        return 0;
    }

    // Hands out pointers to the members, not copies, so this object must outlive every thread that
    // was given them. In run() it is declared before both threads and so destroyed after them.
    TNoticeSlots Slots() { return {&Lock, &UnreadCnt, &NewTrdCnt, &ThreadData}; }

    vrn::WindowHandle Handle = 0;
    QMutex Lock;
    int UnreadCnt[3] = {0, 0, 0};
    int NewTrdCnt[3] = {0, 0, 0};
    QVariant ThreadData[3];
    long long Seen = 0;
    int Notices = 0;
};

// Three requests on a connection of its own, each answer read whole.
class TBareClient
{
public:
    TBareClient(int port, QList<QByteArray> requests)
        : FPort(port)
        , FRequests(std::move(requests))
    {
    }

    // Opens a new connection for each call, so the cost of connecting is part of the figure, as it
    // is for the thread's check.
    void Check() const
    {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        // Without this option the kernel may hold back a small send until earlier data is
        // acknowledged, which would add waiting time to the baseline.
        const int on = 1;
        ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(quint16(FPort));
        if (::connect(s, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
            ::close(s);
            throw std::runtime_error("cannot connect");
        }
        for (const QByteArray &request : FRequests) {
            // The request has to go out in one send. A partial one ends the benchmark instead of
            // being continued.
            if (::send(s, request.constData(), size_t(request.size()), 0) != request.size())
                throw std::runtime_error("short send");
            // The next request is sent only after this answer has been read to its end, so
            // ReadAnswer can start with an empty buffer and no bytes of another answer follow.
            ReadAnswer(s);
        }
        ::close(s);
    }

private:
    // Reads until the size announced by the head is reached. The total is -1 until the head is
    // complete. If the blank line starts at offset 120 and the content length is 300, the total
    // becomes 120 + 4 + 300 = 424 bytes.
    static void ReadAnswer(int s)
    {
        QByteArray answer;
        char buffer[65536];
        qsizetype headerEnd = -1;
        qsizetype total = -1;
        while (total < 0 || answer.size() < total) {
            const ssize_t n = ::recv(s, buffer, sizeof buffer, 0);
            // Zero means that the peer closed the connection and a negative value is an error.
            // Either one before the full size is a failure.
            if (n <= 0)
                throw std::runtime_error("connection closed");
            answer.append(buffer, qsizetype(n));
            // The search covers everything received so far, because the blank line may be split
            // between two reads. Once it is found, the head is not parsed again.
            if (headerEnd < 0 && (headerEnd = answer.indexOf("\r\n\r\n")) >= 0) {
                // Lower-casing lets the field name match in whatever case the server writes it.
                // The status line is checked on the unchanged answer.
                const QByteArray head = answer.left(headerEnd).toLower();
                const qsizetype at = head.indexOf("content-length:");
                if (!answer.startsWith("HTTP/1.1 200") || at < 0)
                    throw std::runtime_error("unexpected answer");
                // The head was cut before its blank line, so a content length in the last field
                // has no line end after it. The end is then -1 and the value runs to the end of
                // the head. The 15 skipped below is the length of the field name with its colon.
                const qsizetype end = head.indexOf("\r\n", at);
                total = headerEnd + 4 + head.mid(at + 15, end < 0 ? -1 : end - at - 15).trimmed().toLongLong();
            }
        }
    }

    int FPort;
    QList<QByteArray> FRequests;
};

// Builds the complete HTTP message ahead of time, so the bare client spends no measured time on
// JSON. The content length counts the encoded bytes of the body, not its characters. No Connection
// field is sent, and HTTP/1.1 then keeps the connection open for the next request.
QByteArray Request(int port, const QString &token, const NoticeRules::TNoticeCall &call)
{
    const QByteArray body = QJsonDocument(QJsonObject{{"_parameters", QJsonArray{kCompCD, "1", kUserID, call.ProcName,
                                                                                   call.Params}}})
                                .toJson(QJsonDocument::Compact);
    return "POST /datasnap/rest/TServerMethods/OpenData HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port)
        + "\r\nContent-Type: application/json\r\nX-VRN-Session: " + token.toLatin1()
        + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// The longest gap beyond its interval between two ticks of a 1 ms timer
// that reads the slots under their lock.
double LongestStall(TSlotsOwner &owner, int millis)
{
    QElapsedTimer running;
    running.start();
    qint64 last = running.nsecsElapsed();
    qint64 longest = 0;
    QTimer tick;
    // Qt's default timer type may shift ticks to group wake-ups, and that shift would show up as a
    // stall.
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        {
            QMutexLocker locker(&owner.Lock);
            owner.Seen += owner.UnreadCnt[0];
        }
        const qint64 now = running.nsecsElapsed();
        // The clock is read after the lock is released, so waiting for the checking thread counts
        // as part of the gap. Two ticks 7.2 ms apart give 6.2 ms after the interval of 1,000,000
        // ns is taken off. A tick that comes early gives a negative value and leaves the maximum
        // unchanged.
        longest = std::max(longest, now - last - 1000000);
        last = now;
        // The end is tested inside the tick, so a stall that runs past the limit is still measured
        // before the loop quits.
        if (running.elapsed() >= millis)
            QCoreApplication::quit();
    });
    tick.start(1);
    // The same loop also delivers the notices to the owner, so the time spent in its message
    // handler delays the ticks and is counted.
    QCoreApplication::exec();
    return double(std::max<qint64>(longest, 0)) / 1e6;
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
    {
        TServerMethodsClient client(&conn);
        // The login date is today's, so the text is put together at run time.
        QString signIn = QStringLiteral("P_COMPCD=10,P_USERID=TESTER,P_PASSWD=1234,P_USERGB=P,P_LOGINDT=")
            + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        client.OpenData(kCompCD, QStringLiteral("1"), kUserID, QStringLiteral("PKG_FMAIN.PROC_OPEN_POSUSER"), signIn);
    }
    // The sign-in leaves its session token on the connection, and everything below reuses that
    // token. An empty one means that there is no session to measure with.
    if (conn.sessionToken().isEmpty()) {
        std::fprintf(stderr, "the demo sign-in failed\n");
        return 1;
    }

    TSlotsOwner owner;
    // Makes a thread object that is set up but not started, bound to the owner's slots and window.
    // It takes over the existing session token, so no sign-in of its own is timed.
    const auto newThread = [&] {
        auto thread = std::make_unique<TChkMsgThread>(server.host(), QString::number(server.port()));
        thread->SetCompCD(kCompCD);
        thread->SetLangCD(QStringLiteral("1"));
        thread->SetUserID(kUserID);
        thread->SetUserGB(QStringLiteral("P"));
        thread->SetShopCD(kShopCD);
        thread->SetNoticeSlots(owner.Slots());
        thread->SetNotifyWindow(owner.Handle);
        thread->Connection()->setSessionToken(conn.sessionToken());
        return thread;
    };

    QList<QByteArray> requests;
    for (int kind = 0; kind < NoticeRules::KindCount; ++kind)
        requests.append(Request(server.port(), conn.sessionToken(),
                                NoticeRules::NoticeCall(kind, kCompCD, kUserID, kShopCD)));
    const TBareClient bare(server.port(), requests);

    auto checker = newThread();
    // Check is called directly on this thread, here and in the rounds, so the figures contain no
    // thread start or switch. This first run of each action is not recorded.
    checker->Check();
    bare.Check();
    // The shell's transport alone: the same bodies posted on a connection
    // opened and closed around them, nothing parsed.
    vrn::SqlConnection transport;
    transport.params().setValue(QStringLiteral("HostName"), server.host());
    transport.params().setValue(QStringLiteral("Port"), QString::number(server.port()));
    transport.setSessionToken(conn.sessionToken());
    QList<QByteArray> bodies;
    // Only the part after the blank line is kept, since post is given the body alone. The bodies
    // are therefore byte for byte those of the bare client.
    for (const QByteArray &request : requests)
        bodies.append(request.mid(request.indexOf("\r\n\r\n") + 4));
    const auto transportCheck = [&] {
        transport.open();
        for (const QByteArray &body : bodies)
            transport.post(QStringLiteral("TServerMethods"), QStringLiteral("OpenData"), body);
        transport.close();
    };
    transportCheck();
    std::vector<double> shellChecks;
    std::vector<double> bareChecks;
    std::vector<double> transportChecks;
    for (int round = 0; round < kRounds; ++round) {
        const auto timeShell = [&] {
            const auto start = Clock::now();
            for (int i = 0; i < kChecksPerRound; ++i)
                checker->Check();
            shellChecks.push_back(Seconds(Clock::now() - start) / kChecksPerRound);
        };
        const auto timeBare = [&] {
            const auto start = Clock::now();
            for (int i = 0; i < kChecksPerRound; ++i)
                bare.Check();
            bareChecks.push_back(Seconds(Clock::now() - start) / kChecksPerRound);
        };
        const auto timeTransport = [&] {
            const auto start = Clock::now();
            for (int i = 0; i < kChecksPerRound; ++i)
                transportCheck();
            transportChecks.push_back(Seconds(Clock::now() - start) / kChecksPerRound);
        };
        // The shell goes first in even rounds and last in odd ones, with the bare client always in
        // the middle, so a steady drift in load does not favour either end.
        if (round % 2 == 0) {
            timeShell();
            timeBare();
            timeTransport();
        } else {
            timeTransport();
            timeBare();
            timeShell();
        }
        // Delivers the notices that the checks have posted to the owner's window. Doing it between
        // rounds keeps them from piling up and their handling out of the timings.
        QCoreApplication::processEvents();
    }
    const double shell = Median(shellChecks);
    const double bareCheck = Median(bareChecks);
    std::printf("One check of a P user (three OpenData calls on a fresh connection), %d rounds of %d, medians\n",
                kRounds, kChecksPerRound);
    std::printf("  %-44s %10s %10s %8s %8s\n", "", "thread", "bare", "ratio", "target");
    std::printf("  %-44s %8.1fus %8.1fus %8.2f %8s\n", "TChkMsgThread::Check against a bare client", shell * 1e6,
                bareCheck * 1e6, shell / bareCheck, "<= 1.20");
    // Set against the same bare figure, so the difference between the two ratios is what the
    // thread's check costs beyond its connection. Ratios of 1.15 and 1.05 would put that at a
    // tenth of a bare check.
    const double posted = Median(transportChecks);
    std::printf("  %-44s %8.1fus %8.1fus %8.2f %8s\n", "of which the connection's posts alone", posted * 1e6,
                bareCheck * 1e6, posted / bareCheck, "");

    // Measured before the second thread is started, so it shows the stalls that the machine and
    // the event loop cause by themselves.
    const double idleStall = LongestStall(owner, kStallMillis);
    auto running = newThread();
    running->SetInterval(1);
    // Notices from the rounds above are already in the count, so only the difference from here on
    // belongs to the running thread.
    const int noticesBefore = owner.Notices;
    running->start();
    const double busyStall = LongestStall(owner, kStallMillis);
    // The thread is ended before the results are printed and before the owner, whose slots and
    // window it uses, is destroyed.
    running->TerminateThread();
    std::printf("\nUser-interface thread, %d ms each, a 1 ms timer reading the slots under the lock\n", kStallMillis);
    std::printf("  %-44s %9.2fms\n", "longest stall, no thread", idleStall);
    std::printf("  %-44s %9.2fms   (target: none above 5 ms; %d checks handed over)\n",
                "longest stall, thread checking without pause", busyStall, owner.Notices - noticesBefore);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    try {
        return run();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_notices: %s\n", e.what());
        return 1;
    }
}
