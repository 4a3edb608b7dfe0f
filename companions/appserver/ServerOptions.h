#pragma once

#include <QString>
#include <QStringList>

namespace vrn::appserver {

// The command line: vrn-appserver --port PORT --data DIR [--database URL]
// [--threads N].
struct ServerOptions
{
    static constexpr int defaultPort = 23591;

    int port = defaultPort;
    QString dataDir;
    // Empty: the SQLite file in dataDir.
    QString database;
    int threads = 0;

    // Throws vrn::Exception with a usage text for a bad command line.
    static ServerOptions parse(const QStringList &arguments);
    static QString usage();
};

} // namespace vrn::appserver
