// The server's growth under large answers: one call of the generated sales
// table of R rows, then N calls at once, the server's peak resident memory
// before and after each, and how many were answered and refused; then the
// time to the answer's first byte and to its end, over a few calls one
// after another, on a raw socket.
//
//   bench_answerbudget [CALLS [ROWS [METHOD [server arguments...]]]]
//
// Defaults: 4 calls of 1000000 rows by OpenData. Prints figures, asserts nothing.
#include "AppServerProcess.h"
#include "ProcessStatus.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The method name is appended to this prefix, for the sign-in as well as for the measured calls.
const char *const methodPath = "/datasnap/rest/TServerMethods/";

// Wraps the positional parameters in one object under "_parameters". Their order carries the
// meaning, with the procedure name fourth and its parameter string fifth.
std::string body(const QJsonArray &params)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("_parameters"), params}}).toJson(QJsonDocument::Compact).toStdString();
}

// Times are in seconds, and -1 marks a point that was not reached. A call that breaks off midway
// has firstByte and bytes set but whole still -1, so whole is the field that tells success.
struct Timing
{
    double firstByte = -1;
    double whole = -1;
    qint64 bytes = 0;
};

// One call with Connection: close, read until the server closes: seconds
// from the request's send to the answer's first byte and to its end.
Timing timedCall(int port, const std::string &path, const std::string &token, const std::string &requestBody)
{
    using Clock = std::chrono::steady_clock;
    Timing t;
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(quint16(port));
    if (::connect(s, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        ::close(s);
        return t;
    }
    // "Connection: close" lets the end of the stream mark the end of the answer, so the reading
    // loop needs no HTTP parsing. Content-Length counts the bytes of the UTF-8 body.
    const std::string request = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nX-VRN-Session: " + token
        + "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(requestBody.size()) + "\r\n\r\n" + requestBody;
    const auto start = Clock::now();
    // The clock starts before the send, so the times include handing over the request but not
    // connecting. A short or failed send skips the reading and leaves both times at -1.
    if (::send(s, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size())) {
        std::vector<char> chunk(256 * 1024);
        ssize_t n;
        while ((n = ::recv(s, chunk.data(), chunk.size(), 0)) > 0) {
            // The count is still 0 only for the first chunk, so firstByte is set once. The bytes
            // include the answer's head.
            if (t.bytes == 0)
                t.firstByte = std::chrono::duration<double>(Clock::now() - start).count();
            t.bytes += n;
        }
        // Zero means the server closed the stream in order; a negative result is an error and
        // leaves whole at -1.
        if (n == 0)
            t.whole = std::chrono::duration<double>(Clock::now() - start).count();
    }
    ::close(s);
    return t;
}

// Sorts its own copy, so the caller's list keeps its order. Seven values give index 3, the fourth
// smallest; an even count gives the upper of the middle two, and an empty list gives -1.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

// The machine's load average over the last minute.
double loadAverage()
{
    // Stays -1 where the file cannot be opened or read; the first number in it is the one-minute
    // average.
    double load = -1;
    if (FILE *f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1)
            load = -1;
        std::fclose(f);
    }
    return load;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int calls = args.size() > 1 ? args.at(1).toInt() : 4;
    const int rows = args.size() > 2 ? args.at(2).toInt() : 1000000;
    const std::string method = args.size() > 3 ? args.at(3).toStdString() : "OpenData";
    // Everything from the fourth argument on goes to the server unchanged; with fewer arguments
    // the list is empty.
    const QStringList serverArgs = args.mid(4);

    vrn::test::AppServerProcess server;
    if (!server.start(serverArgs)) {
        std::fprintf(stderr, "bench_answerbudget: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    httplib::Client client("127.0.0.1", server.port());
    // In seconds, as a large answer may keep the client waiting long.
    client.set_read_timeout(300, 0);
    const QString date = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const auto signIn = client.Post((std::string(methodPath) + "OpenData").c_str(),
                                    body({"10", "1", "CASHIER1", "PKG_FMAIN.PROC_OPEN_POSUSER",
                                          QStringLiteral("P_COMPCD=10,P_USERID=CASHIER1,P_PASSWD=1234,P_USERGB=P,P_LOGINDT=%1").arg(date)}),
                                    "application/json");
    // The first test catches a call without any HTTP answer, the second an answer that carries no
    // session token.
    if (!signIn || signIn->get_header_value("X-VRN-Session").empty()) {
        std::fprintf(stderr, "bench_answerbudget: the sign-in failed\n");
        return 1;
    }
    const std::string token = signIn->get_header_value("X-VRN-Session");

    const std::string path = std::string(methodPath) + method;
    const std::string bigSale = body({"10", "1", "CASHIER1", "PKG_FPS05165.PROC_OPEN_BIGSALE",
                                      QStringLiteral("P_COMPCD=10,P_ROWS=%1").arg(rows)});
    // VmHWM is a high-water mark that does not fall when memory is released, so it must be read
    // before the first large call.
    const qint64 start = vrn::test::processStatusKiB(server.processId(), "VmHWM:");
    const auto one = client.Post(path.c_str(), {{"X-VRN-Session", token}}, bigSale, "application/json");
    const qint64 afterOne = vrn::test::processStatusKiB(server.processId(), "VmHWM:");
    std::printf("1 %s call of %d rows: answered %d, %zu bytes; server peak resident %.1f MiB before, %.1f MiB after, growth %.1f MiB\n",
                method.c_str(), rows, one ? one->status : -1, one ? one->body.size() : std::size_t(0), start / 1024.0,
                afterOne / 1024.0, (afterOne - start) / 1024.0);

    std::mutex mutex;
    std::map<int, int> statuses;
    std::vector<std::thread> threads;
    for (int i = 0; i < calls; ++i) {
        // Each thread has its own client, so that the calls overlap instead of queuing on one
        // connection. The captured references stay valid because the threads are joined below.
        threads.emplace_back([&] {
            httplib::Client c("127.0.0.1", server.port());
            c.set_read_timeout(300, 0);
            const auto r = c.Post(path.c_str(), {{"X-VRN-Session", token}}, bigSale, "application/json");
            // Taken only after the answer is in, so the lock guards the map without serialising
            // the calls.
            const std::lock_guard lock(mutex);
            // -1 counts calls that got no HTTP answer, as opposed to a refusal with a status.
            ++statuses[r ? r->status : -1];
        });
    }
    // Both the peak and the map are read only after all calls have ended.
    for (std::thread &t : threads)
        t.join();
    const qint64 after = vrn::test::processStatusKiB(server.processId(), "VmHWM:");

    std::printf("%d %s calls of %d rows at once\n", calls, method.c_str(), rows);
    for (const auto &[status, count] : statuses)
        std::printf("  answered %d: %d\n", status, count);
    // Growth is counted from before the single call: peaks of 50, 80 and 140 MiB would print 30
    // above and 90 here.
    std::printf("server peak resident: %.1f MiB before, %.1f MiB after, growth %.1f MiB\n", start / 1024.0, after / 1024.0,
                (after - start) / 1024.0);

    constexpr int timedCalls = 7;
    std::vector<double> firstBytes;
    std::vector<double> wholes;
    qint64 bytes = 0;
    const double loadBefore = loadAverage();
    for (int i = 0; i < timedCalls; ++i) {
        const Timing t = timedCall(server.port(), path, token, bigSale);
        // A failed call is left out of both lists, which keeps them equally long; the count
        // printed below is that of the finished calls.
        if (t.whole < 0) {
            std::printf("a timed call failed\n");
            continue;
        }
        firstBytes.push_back(t.firstByte);
        wholes.push_back(t.whole);
        bytes = t.bytes;
    }
    // The minimum and maximum are dereferenced below, which needs at least one finished call.
    if (!wholes.empty()) {
        std::printf("%d calls one after another, %lld bytes each (load %.1f before, %.1f after, %u cores):\n",
                    int(wholes.size()), (long long)bytes, loadBefore, loadAverage(), std::thread::hardware_concurrency());
        std::printf("  first byte: median %.3f s, %.3f-%.3f s\n", median(firstBytes),
                    *std::min_element(firstBytes.begin(), firstBytes.end()), *std::max_element(firstBytes.begin(), firstBytes.end()));
        std::printf("  whole call: median %.3f s, %.3f-%.3f s\n", median(wholes), *std::min_element(wholes.begin(), wholes.end()),
                    *std::max_element(wholes.begin(), wholes.end()));
    }
    server.stop();
    return 0;
}
