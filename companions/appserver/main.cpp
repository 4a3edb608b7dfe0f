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
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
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

int run(const ServerOptions &options, const sigset_t &handledSignals)
{
    if (!QDir().mkpath(options.dataDir))
        throw Exception(QStringLiteral("Cannot create the data folder %1").arg(options.dataDir));
    const QString dataDir = QDir(options.dataDir).absolutePath();
    const FileStore files(dataDir + QStringLiteral("/files"));
    const FileStore thumbnails(dataDir + QStringLiteral("/thumbs"));
    Database database(options.database.isEmpty()
                          ? DatabaseSettings::sqliteFile(dataDir + QStringLiteral("/appserver.db"))
                          : DatabaseSettings::fromText(options.database));
    if (options.demoData)
        DemoData::prepare(database, files);
    else
        DemoData::createSchema(database);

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

    // SIGTERM, SIGINT and SIGHUP are blocked in every thread and taken here,
    // so that the stop and the reload happen outside a signal handler.
    std::mutex runMutex;
    std::condition_variable runEnded;
    bool ended = false;
    std::thread signalWaiter([&] {
        int signal = 0;
        while (sigwait(&handledSignals, &signal) == 0 && signal == SIGHUP) {
            try {
                server.reloadTls();
                if (!options.tlsCert.isEmpty())
                    std::fprintf(stderr, "vrn-appserver: TLS certificate and key read again\n");
            } catch (const Exception &e) {
                std::fprintf(stderr, "vrn-appserver: %s; the certificate before stays in use\n",
                             qUtf8Printable(e.message()));
            }
        }
        server.stop();
        // Calls still in flight at the deadline are given up: a service
        // manager waits only so long before it kills the server anyway.
        std::unique_lock lock(runMutex);
        if (!runEnded.wait_for(lock, std::chrono::seconds(options.stopDeadlineSeconds), [&ended] { return ended; })) {
            std::fprintf(stderr, "vrn-appserver: calls still in flight after %d s; ending without them\n",
                         options.stopDeadlineSeconds);
            std::fflush(stderr);
            std::_Exit(1);
        }
    });

    std::printf("vrn-appserver listening on 127.0.0.1:%d\n", port);
    std::fflush(stdout);
    server.run();
    {
        std::lock_guard lock(runMutex);
        ended = true;
    }
    runEnded.notify_all();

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
    sigset_t handledSignals;
    sigemptyset(&handledSignals);
    sigaddset(&handledSignals, SIGTERM);
    sigaddset(&handledSignals, SIGINT);
    sigaddset(&handledSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &handledSignals, nullptr);
    // A client that goes away mid-answer must not end the server.
    std::signal(SIGPIPE, SIG_IGN);
    raiseDescriptorLimit();

    QCoreApplication app(argc, argv);
    try {
        const ServerOptions options = ServerOptions::parse(app.arguments());
        return options.notice ? notify(options) : run(options, handledSignals);
    } catch (const Exception &e) {
        std::fprintf(stderr, "vrn-appserver: %s\n", qUtf8Printable(e.message()));
        return 1;
    }
}
