// The server's growth under simultaneous large answers: N calls of the
// generated sales table of R rows at once, the server's peak resident
// memory before and after, and how many were answered and refused.
//
//   bench_answerbudget [CALLS [ROWS [METHOD [server arguments...]]]]
//
// Defaults: 4 calls of 1000000 rows by OpenData. Prints figures, asserts nothing.
#include "AppServerProcess.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <httplib.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

const char *const methodPath = "/datasnap/rest/TServerMethods/";

std::string body(const QJsonArray &params)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("_parameters"), params}}).toJson(QJsonDocument::Compact).toStdString();
}

// A figure of /proc/<pid>/status in KiB: VmHWM (peak) or VmRSS.
qint64 statusKiB(qint64 pid, const char *field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field) + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int calls = args.size() > 1 ? args.at(1).toInt() : 4;
    const int rows = args.size() > 2 ? args.at(2).toInt() : 1000000;
    const std::string method = args.size() > 3 ? args.at(3).toStdString() : "OpenData";
    const QStringList serverArgs = args.mid(4);

    vrn::test::AppServerProcess server;
    if (!server.start(serverArgs)) {
        std::fprintf(stderr, "bench_answerbudget: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    httplib::Client client("127.0.0.1", server.port());
    client.set_read_timeout(300, 0);
    const QString date = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const auto signIn = client.Post((std::string(methodPath) + "OpenData").c_str(),
                                    body({"10", "1", "CASHIER1", "PKG_FMAIN.PROC_OPEN_POSUSER",
                                          QStringLiteral("P_COMPCD=10,P_USERID=CASHIER1,P_PASSWD=1234,P_USERGB=P,P_LOGINDT=%1").arg(date)}),
                                    "application/json");
    if (!signIn || signIn->get_header_value("X-VRN-Session").empty()) {
        std::fprintf(stderr, "bench_answerbudget: the sign-in failed\n");
        return 1;
    }
    const std::string token = signIn->get_header_value("X-VRN-Session");

    const qint64 before = statusKiB(server.processId(), "VmHWM:");
    std::mutex mutex;
    std::map<int, int> statuses;
    std::vector<std::thread> threads;
    for (int i = 0; i < calls; ++i) {
        threads.emplace_back([&] {
            httplib::Client c("127.0.0.1", server.port());
            c.set_read_timeout(300, 0);
            const auto r = c.Post((std::string(methodPath) + method).c_str(), {{"X-VRN-Session", token}},
                                  body({"10", "1", "CASHIER1", "PKG_FPS05165.PROC_OPEN_BIGSALE",
                                        QStringLiteral("P_COMPCD=10,P_ROWS=%1").arg(rows)}),
                                  "application/json");
            const std::lock_guard lock(mutex);
            ++statuses[r ? r->status : -1];
        });
    }
    for (std::thread &t : threads)
        t.join();
    const qint64 after = statusKiB(server.processId(), "VmHWM:");

    std::printf("%d %s calls of %d rows at once\n", calls, method.c_str(), rows);
    for (const auto &[status, count] : statuses)
        std::printf("  answered %d: %d\n", status, count);
    std::printf("server peak resident: %.1f MiB before, %.1f MiB after, growth %.1f MiB\n", before / 1024.0, after / 1024.0,
                (after - before) / 1024.0);
    server.stop();
    return 0;
}
