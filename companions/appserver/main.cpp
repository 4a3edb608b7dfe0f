#include "AnswerBudget.h"
#include "DiskReserve.h"
#include "AppServer.h"
#include "BigSaleProcedures.h"
#include "BookmarkProcedures.h"
#include "Database.h"
#include "DemoData.h"
#include "FileStore.h"
#include "GridInfoProcedures.h"
#include "MenuProcedures.h"
#include "NoticeProcedures.h"
#include "NoticeProgramProcedures.h"
#include "PasswordProcedures.h"
#include "ProcedureRegistry.h"
#include "ServerMethods.h"
#include "ServerOptions.h"
#include "SessionStore.h"
#include "ShopProcedures.h"
#include "SignInProcedures.h"
#include "SignInThrottle.h"
#include "StartUpProcedures.h"

#include <Exception.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>
#include <thread>

using namespace vrn;
using namespace vrn::appserver;

namespace {

constexpr std::chrono::hours sessionIdleLimit{12};

// Every connection costs a descriptor: take what the system allows, as the
// connection limits, not the descriptors, are to bound them.
void raiseDescriptorLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// Writes into the database that a server of the same folder uses, which
// must exist: SQLite lets the two write one after the other.
int notify(const ServerOptions &options)
{
    const QString dataDir = QDir(options.dataDir).absolutePath();
    const QString file = dataDir + QStringLiteral("/appserver.db");
    if (options.database.isEmpty() && !QFileInfo::exists(file))
        throw Exception(QStringLiteral("No server database in %1").arg(dataDir));
    Database database(options.database.isEmpty() ? DatabaseSettings::sqliteFile(file)
                                                 : DatabaseSettings::fromText(options.database));
    const ServerOptions::Notice &n = *options.notice;
    NoticeProcedures::addNotice(database, n.compCd, n.userId, NoticeProcedures::Kind(n.kind), n.text);
    database.releaseThreadConnection();
    return 0;
}

int run(const ServerOptions &options, const sigset_t &stopSignals)
{
    if (!QDir().mkpath(options.dataDir))
        throw Exception(QStringLiteral("Cannot create the data folder %1").arg(options.dataDir));
    const QString dataDir = QDir(options.dataDir).absolutePath();
    const FileStore files(dataDir + QStringLiteral("/files"));
    const FileStore thumbnails(dataDir + QStringLiteral("/thumbs"));
    Database database(options.database.isEmpty()
                          ? DatabaseSettings::sqliteFile(dataDir + QStringLiteral("/appserver.db"))
                          : DatabaseSettings::fromText(options.database));
    DemoData::prepare(database, files);

    ProcedureRegistry procedures;
    SignInProcedures::registerAll(procedures);
    PasswordProcedures::registerAll(procedures);
    StartUpProcedures::registerAll(procedures);
    MenuProcedures::registerAll(procedures);
    BookmarkProcedures::registerAll(procedures);
    NoticeProcedures::registerAll(procedures);
    NoticeProgramProcedures::registerAll(procedures);
    ShopProcedures::registerAll(procedures);
    GridInfoProcedures::registerAll(procedures);
    BigSaleProcedures::registerAll(procedures);
    SessionStore sessions(database, sessionIdleLimit, {}, options.sessionsPerUser);
    SignInThrottle throttle(database);
    ServerMethods methods(database, procedures, sessions, throttle, files, thumbnails);
    AnswerBudget answerBudget(options.answerBudgetBytes);
    methods.setAnswerBudget(answerBudget);
    const DiskReserve diskReserve(dataDir, options.diskReserveBytes);
    methods.setDiskReserve(&diskReserve);

    AppServer server(methods, database, options);
    const int port = server.bind(QStringLiteral("127.0.0.1"), options.port);

    // SIGTERM and SIGINT are blocked in every thread and taken here, so that
    // the stop happens outside a signal handler.
    std::thread signalWaiter([&server, &stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.stop();
    });

    std::printf("vrn-appserver listening on 127.0.0.1:%d\n", port);
    std::fflush(stdout);
    server.run();

    // A stop not caused by a signal leaves the waiter blocked: wake it. The
    // signal stays blocked, so it is harmless when the waiter is gone.
    kill(getpid(), SIGTERM);
    signalWaiter.join();
    database.releaseThreadConnection();
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A client that goes away mid-answer must not end the server.
    std::signal(SIGPIPE, SIG_IGN);
    raiseDescriptorLimit();

    QCoreApplication app(argc, argv);
    try {
        const ServerOptions options = ServerOptions::parse(app.arguments());
        return options.notice ? notify(options) : run(options, stopSignals);
    } catch (const Exception &e) {
        std::fprintf(stderr, "vrn-appserver: %s\n", qUtf8Printable(e.message()));
        return 1;
    }
}
