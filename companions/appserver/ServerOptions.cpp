#include "ServerOptions.h"

#include <Exception.h>

#include <QFile>

#include <algorithm>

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
constexpr int maxStopDeadlineSeconds = 3600;

int number(const QString &option, const QString &text, int min, int max)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < min || n > max)
        throw Exception(QStringLiteral("%1 takes a number from %2 to %3\n%4").arg(option).arg(min).arg(max).arg(ServerOptions::usage()));
    return n;
}

bool yesOrNo(const QString &option, const QString &text)
{
    if (text == QLatin1String("yes"))
        return true;
    if (text == QLatin1String("no"))
        return false;
    throw Exception(QStringLiteral("%1 takes yes or no\n%2").arg(option, ServerOptions::usage()));
}

// The options that a --config file may set, each with one value.
const QStringList &fileOptions()
{
    static const QStringList names{
        QStringLiteral("port"),          QStringLiteral("data"),          QStringLiteral("database"),
        QStringLiteral("threads"),       QStringLiteral("io-threads"),    QStringLiteral("queue"),
        QStringLiteral("max-connections"), QStringLiteral("max-per-address"), QStringLiteral("sessions-per-user"),
        QStringLiteral("answer-budget"), QStringLiteral("disk-reserve"),  QStringLiteral("tls-cert"),
        QStringLiteral("tls-key"),       QStringLiteral("demo-data"),     QStringLiteral("stop-deadline")};
    return names;
}

// The lines "name = value" of the file as command-line arguments; blank
// lines and lines starting with # are skipped. The first = ends the name, so
// a value may hold more of them (a database's connection text does).
QStringList configArguments(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw Exception(QStringLiteral("Cannot read the configuration file %1: %2").arg(path, file.errorString()));
    QStringList arguments;
    int number = 0;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        ++number;
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const qsizetype equals = line.indexOf(u'=');
        const QString name = line.left(equals).trimmed();
        if (equals < 0 || name.isEmpty())
            throw Exception(QStringLiteral("%1:%2: not a line \"name = value\"").arg(path).arg(number));
        if (!fileOptions().contains(name))
            throw Exception(QStringLiteral("%1:%2: no option %3").arg(path).arg(number).arg(name.left(64)));
        arguments << QStringLiteral("--") + name << line.mid(equals + 1).trimmed();
    }
    if (file.error() != QFileDevice::NoError)
        throw Exception(QStringLiteral("Cannot read the configuration file %1: %2").arg(path, file.errorString()));
    return arguments;
}

// The arguments with a --config FILE replaced by the file's options in
// front of the others, so that the later command line wins.
QStringList withConfigFile(const QStringList &arguments)
{
    QStringList fromFile;
    QStringList rest;
    bool seen = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        if (arg != QLatin1String("--config")) {
            // An option goes with its values, so that the text of a notice
            // or a value is never taken for --config.
            const qsizetype values = arg == QLatin1String("--notify") ? 4
                                     : arg == QLatin1String("--help") || arg == QLatin1String("-h") ? 0
                                                                                                      : 1;
            const qsizetype end = std::min(arguments.size(), i + 1 + values);
            rest += arguments.mid(i, end - i);
            i = end - 1;
            continue;
        }
        if (seen)
            throw Exception(QStringLiteral("--config is given twice\n%1").arg(ServerOptions::usage()));
        if (i + 1 >= arguments.size())
            throw Exception(QStringLiteral("--config without a file\n%1").arg(ServerOptions::usage()));
        seen = true;
        fromFile = configArguments(arguments.at(++i));
    }
    return QStringList{arguments.value(0)} + fromFile + rest;
}

} // namespace

QString ServerOptions::usage()
{
    return QStringLiteral("usage: vrn-appserver [--config FILE] --port PORT --data DIR [--database URL] [--threads N]\n"
                          "       [--io-threads N] [--queue N] [--max-connections N] [--max-per-address N]\n"
                          "       [--sessions-per-user N] [--answer-budget MIB] [--disk-reserve MIB]\n"
                          "       [--tls-cert FILE --tls-key FILE] [--demo-data yes|no] [--stop-deadline SECONDS]\n"
                          "       vrn-appserver --notify COMPCD USERID KIND TEXT --data DIR [--database URL]\n"
                          "  --config           file of \"name = value\" lines, one option each, named without\n"
                          "                     \"--\"; options on the command line win over it\n"
                          "  --port             port on 127.0.0.1 (default 23591, 0 for any free port)\n"
                          "  --data             folder of the SQLite database and the file store\n"
                          "  --database         postgres://user:password@host:port/database, or\n"
                          "                     QPSQL:host=...;port=...;dbname=...;user=...;password=...\n"
                          "  --threads          worker threads (default: twice the processors, at least 16)\n"
                          "  --io-threads       threads that serve the connections and answer the short calls\n"
                          "                     (default 0: one a processor, 2 to 16)\n"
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
                          "  --tls-key          PEM private key of the certificate; SIGHUP reads both files\n"
                          "                     again for new connections\n"
                          "  --demo-data        yes: an empty database gets the demo companies, users and data\n"
                          "                     (default); no: the tables only\n"
                          "  --stop-deadline    seconds that calls in flight have after SIGTERM before the server\n"
                          "                     ends without them (default %4)\n"
                          "  --notify           writes one unread notice for the user and ends; KIND 0 message,\n"
                          "                     1 alarm, 2 announcement for the user's shop")
        .arg(SessionStore::defaultMaxPerUser)
        .arg(AnswerBudget::defaultBytes / mebibyte)
        .arg(DiskReserve::defaultBytes / mebibyte)
        .arg(defaultStopDeadlineSeconds);
}

int ServerOptions::ioThreadsFor(int option, int processors)
{
    return option > 0 ? option : std::clamp(processors, minDefaultIoThreads, maxDefaultIoThreads);
}

ServerOptions ServerOptions::parse(const QStringList &commandLine)
{
    const QStringList arguments = withConfigFile(commandLine);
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
            o.ioThreads = number(arg, value, 0, maxIoThreads);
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
        else if (arg == QLatin1String("--demo-data"))
            o.demoData = yesOrNo(arg, value);
        else if (arg == QLatin1String("--stop-deadline"))
            o.stopDeadlineSeconds = number(arg, value, 1, maxStopDeadlineSeconds);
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
