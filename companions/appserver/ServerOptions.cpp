#include "ServerOptions.h"

#include <Exception.h>

namespace vrn::appserver {

namespace {

constexpr int maxThreads = 256;
constexpr int maxIoThreads = 64;
constexpr int maxQueue = 100000;
constexpr int maxConnectionLimit = 1000000;
constexpr int maxSessionsPerUser = 10000;
constexpr int minAnswerBudgetMiB = 16;
constexpr int maxAnswerBudgetMiB = 1024 * 1024;
constexpr qint64 mebibyte = 1024 * 1024;
constexpr int maxDiskReserveMiB = 1024 * 1024;

int number(const QString &option, const QString &text, int min, int max)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < min || n > max)
        throw Exception(QStringLiteral("%1 takes a number from %2 to %3\n%4").arg(option).arg(min).arg(max).arg(ServerOptions::usage()));
    return n;
}

} // namespace

QString ServerOptions::usage()
{
    return QStringLiteral("usage: vrn-appserver --port PORT --data DIR [--database URL] [--threads N]\n"
                          "       [--io-threads N] [--queue N] [--max-connections N] [--max-per-address N]\n"
                          "       [--sessions-per-user N] [--answer-budget MIB] [--disk-reserve MIB]\n"
                          "       [--tls-cert FILE --tls-key FILE]\n"
                          "       vrn-appserver --notify COMPCD USERID KIND TEXT --data DIR [--database URL]\n"
                          "  --port             port on 127.0.0.1 (default 23591, 0 for any free port)\n"
                          "  --data             folder of the SQLite database and the file store\n"
                          "  --database         postgres://user:password@host:port/database, or\n"
                          "                     QPSQL:host=...;port=...;dbname=...;user=...;password=...\n"
                          "  --threads          worker threads (default: twice the processors, at least 16)\n"
                          "  --io-threads       threads that serve the connections (default 2)\n"
                          "  --queue            requests that may wait for a worker; more are answered 503\n"
                          "                     (default 256)\n"
                          "  --max-connections  open connections in all (default 2048)\n"
                          "  --max-per-address  open connections from one client address (default 256)\n"
                          "  --sessions-per-user live sessions of one user (default %1); signing in once more\n"
                          "                     ends the oldest\n"
                          "  --answer-budget    MiB that answers built whole may hold at once; a call beyond\n"
                          "                     is answered 503 (default %2)\n"
                          "  --disk-reserve     MiB kept free on the data folder's disk for deletes and\n"
                          "                     sign-ins: saves and uploads are refused below it (default %3,\n"
                          "                     0 for none)\n"
                          "  --tls-cert         PEM certificate chain: serve HTTPS (with --tls-key)\n"
                          "  --tls-key          PEM private key of the certificate\n"
                          "  --notify           writes one unread notice for the user and ends; KIND 0 message,\n"
                          "                     1 alarm, 2 announcement for the user's shop")
        .arg(SessionStore::defaultMaxPerUser)
        .arg(AnswerBudget::defaultBytes / mebibyte)
        .arg(DiskReserve::defaultBytes / mebibyte);
}

ServerOptions ServerOptions::parse(const QStringList &arguments)
{
    ServerOptions o;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        const bool hasValue = i + 1 < arguments.size();
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h"))
            throw Exception(usage());
        if (arg == QLatin1String("--notify")) {
            if (i + 4 >= arguments.size())
                throw Exception(QStringLiteral("--notify takes COMPCD USERID KIND TEXT\n%1").arg(usage()));
            ServerOptions::Notice n;
            n.compCd = arguments.at(i + 1);
            n.userId = arguments.at(i + 2);
            n.kind = number(arg, arguments.at(i + 3), 0, 2);
            n.text = arguments.at(i + 4);
            o.notice = n;
            i += 4;
            continue;
        }
        if (!hasValue)
            throw Exception(QStringLiteral("%1 without a value, or an unknown argument\n%2").arg(arg, usage()));
        const QString &value = arguments.at(++i);
        if (arg == QLatin1String("--port"))
            o.port = number(arg, value, 0, 65535);
        else if (arg == QLatin1String("--data"))
            o.dataDir = value;
        else if (arg == QLatin1String("--database"))
            o.database = value;
        else if (arg == QLatin1String("--threads"))
            o.threads = number(arg, value, 1, maxThreads);
        else if (arg == QLatin1String("--io-threads"))
            o.ioThreads = number(arg, value, 1, maxIoThreads);
        else if (arg == QLatin1String("--queue"))
            o.queue = number(arg, value, 1, maxQueue);
        else if (arg == QLatin1String("--max-connections"))
            o.maxConnections = number(arg, value, 1, maxConnectionLimit);
        else if (arg == QLatin1String("--max-per-address"))
            o.maxPerAddress = number(arg, value, 1, maxConnectionLimit);
        else if (arg == QLatin1String("--sessions-per-user"))
            o.sessionsPerUser = number(arg, value, 1, maxSessionsPerUser);
        else if (arg == QLatin1String("--disk-reserve"))
            o.diskReserveBytes = number(arg, value, 0, maxDiskReserveMiB) * mebibyte;
        else if (arg == QLatin1String("--answer-budget"))
            o.answerBudgetBytes = number(arg, value, minAnswerBudgetMiB, maxAnswerBudgetMiB) * mebibyte;
        else if (arg == QLatin1String("--tls-cert"))
            o.tlsCert = value;
        else if (arg == QLatin1String("--tls-key"))
            o.tlsKey = value;
        else
            throw Exception(QStringLiteral("Unknown argument %1\n%2").arg(arg, usage()));
    }
    if (o.dataDir.isEmpty())
        throw Exception(QStringLiteral("--data is required\n%1").arg(usage()));
    if (o.tlsCert.isEmpty() != o.tlsKey.isEmpty())
        throw Exception(QStringLiteral("--tls-cert and --tls-key go together\n%1").arg(usage()));
    return o;
}

} // namespace vrn::appserver
