#pragma once

#include "AnswerBudget.h"
#include "DiskReserve.h"
#include "SessionStore.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace vrn::appserver {

// The command line: vrn-appserver [--config FILE] --port PORT --data DIR [--database URL]
// [--threads N] [--io-threads N] [--queue N] [--max-connections N]
// [--max-per-address N] [--sessions-per-user N] [--answer-budget MIB] [--disk-reserve MIB]
// [--tls-cert FILE --tls-key FILE] [--demo-data yes|no] [--stop-deadline SECONDS]; or
// vrn-appserver --notify COMPCD USERID KIND TEXT --data DIR [--database URL],
// which writes one notice into the server's database and ends. A --config
// file holds the same options as "name = value" lines; the command line's
// win over it.
struct ServerOptions
{
    static constexpr int defaultPort = 23591;
    // --io-threads by default: one a processor, within these bounds.
    static constexpr int minDefaultIoThreads = 2;
    static constexpr int maxDefaultIoThreads = 16;
    static constexpr int defaultQueue = 256;
    static constexpr int defaultMaxConnections = 2048;
    // A shop's tills behind one address (NAT) with a few connections each.
    static constexpr int defaultMaxPerAddress = 256;
    static constexpr int defaultStopDeadlineSeconds = 30;

    int port = defaultPort;
    QString dataDir;
    // Empty: the SQLite file in dataDir.
    QString database;
    // 0: twice the processors, at least 16.
    int threads = 0;
    // 0: one a processor, 2 to 16.
    int ioThreads = 0;
    // Complete requests that may wait for a worker.
    int queue = defaultQueue;
    int maxConnections = defaultMaxConnections;
    int maxPerAddress = defaultMaxPerAddress;
    // Live sessions of one user; a new one beyond ends the oldest.
    int sessionsPerUser = SessionStore::defaultMaxPerUser;
    // Memory that answers built whole may hold at once; beyond it a call is
    // answered 503 before it is built.
    qint64 answerBudgetBytes = AnswerBudget::defaultBytes;
    // Kept free on the data folder's disk; 0: none.
    qint64 diskReserveBytes = DiskReserve::defaultBytes;
    // Both set: HTTPS instead of HTTP.
    QString tlsCert;
    QString tlsKey;
    // Off: the schema only, without the demo companies, users and data.
    bool demoData = true;
    // After SIGTERM, calls in flight may take this long to be answered.
    int stopDeadlineSeconds = defaultStopDeadlineSeconds;

    // --notify: KIND 0 message, 1 alarm, 2 announcement.
    struct Notice
    {
        QString compCd;
        QString userId;
        int kind = 0;
        QString text;
    };
    std::optional<Notice> notice;

    // Throws vrn::Exception with a usage text for a bad command line, or
    // naming the line of the --config file that is wrong.
    static ServerOptions parse(const QStringList &arguments);
    static QString usage();
    // The I/O threads to run for the option's value on that many processors.
    static int ioThreadsFor(int option, int processors);
};

} // namespace vrn::appserver
