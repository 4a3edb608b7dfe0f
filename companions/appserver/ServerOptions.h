#pragma once

#include "AnswerBudget.h"
#include "DiskReserve.h"
#include "SessionStore.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace vrn::appserver {

// The command line: vrn-appserver --port PORT --data DIR [--database URL]
// [--threads N] [--io-threads N] [--queue N] [--max-connections N]
// [--max-per-address N] [--sessions-per-user N] [--answer-budget MIB] [--disk-reserve MIB]
// [--tls-cert FILE --tls-key FILE]; or
// vrn-appserver --notify COMPCD USERID KIND TEXT --data DIR [--database URL],
// which writes one notice into the server's database and ends.
struct ServerOptions
{
    static constexpr int defaultPort = 23591;
    static constexpr int defaultIoThreads = 2;
    static constexpr int defaultQueue = 256;
    static constexpr int defaultMaxConnections = 2048;
    // A shop's tills behind one address (NAT) with a few connections each.
    static constexpr int defaultMaxPerAddress = 256;

    int port = defaultPort;
    QString dataDir;
    // Empty: the SQLite file in dataDir.
    QString database;
    // 0: twice the processors, at least 16.
    int threads = 0;
    int ioThreads = defaultIoThreads;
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

    // --notify: KIND 0 message, 1 alarm, 2 announcement.
    struct Notice
    {
        QString compCd;
        QString userId;
        int kind = 0;
        QString text;
    };
    std::optional<Notice> notice;

    // Throws vrn::Exception with a usage text for a bad command line.
    static ServerOptions parse(const QStringList &arguments);
    static QString usage();
};

} // namespace vrn::appserver
