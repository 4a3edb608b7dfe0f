// Test helper. "child": starts a long sleep that ends with this process,
// prints its process id and waits to be killed. "cleanup FOLDER": removes the
// folder when a termination signal arrives, prints "ready" and waits.
#include "Process.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QProcess sleeper;
    if (argc == 2 && std::strcmp(argv[1], "child") == 0) {
        vrn::endWithParent(sleeper);
        sleeper.start(QStringLiteral("sleep"), {QStringLiteral("600")});
        if (!sleeper.waitForStarted())
            return 1;
        std::printf("%lld\n", sleeper.processId());
    } else if (argc == 3 && std::strcmp(argv[1], "cleanup") == 0) {
        const QString folder = QString::fromLocal8Bit(argv[2]);
        vrn::onTerminationSignal([folder] { QDir(folder).removeRecursively(); });
        std::printf("ready\n");
    } else {
        return 2;
    }
    std::fflush(stdout);
    for (;;)
        ::pause();
}
