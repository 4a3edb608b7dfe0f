#include "ServerOptions.h"

#include <Exception.h>

namespace vrn::appserver {

namespace {

constexpr int maxThreads = 256;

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
                          "  --port      port on 127.0.0.1 (default 23591, 0 for any free port)\n"
                          "  --data      folder of the SQLite database and the file store\n"
                          "  --database  postgres://user:password@host:port/database, or\n"
                          "              QPSQL:host=...;port=...;dbname=...;user=...;password=...\n"
                          "  --threads   worker threads (default: twice the processors, at least 16)");
}

ServerOptions ServerOptions::parse(const QStringList &arguments)
{
    ServerOptions o;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        const bool hasValue = i + 1 < arguments.size();
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h"))
            throw Exception(usage());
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
        else
            throw Exception(QStringLiteral("Unknown argument %1\n%2").arg(arg, usage()));
    }
    if (o.dataDir.isEmpty())
        throw Exception(QStringLiteral("--data is required\n%1").arg(usage()));
    return o;
}

} // namespace vrn::appserver
