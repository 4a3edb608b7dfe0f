#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace vrn::test {

// The reference server vrn-appserver ($VRN_BIN_DIR) as a child process on a
// free loopback port, with its data in a temporary folder unless one is
// given. It is stopped with SIGTERM when the fixture goes, and when the
// process that started it ends in any way.
class AppServerProcess
{
public:
    // dataDir empty: a temporary folder of the fixture's own.
    explicit AppServerProcess(const QString &dataDir = QString());
    ~AppServerProcess();

    AppServerProcess(const AppServerProcess &) = delete;
    AppServerProcess &operator=(const AppServerProcess &) = delete;

    // Starts the server and waits for its "listening" line; false with
    // errorString() set when it does not come up within the time.
    bool start(const QStringList &extraArguments = {}, int timeoutMs = 30000);
    // start() in two steps, so that several servers can start at once.
    bool launch(const QStringList &extraArguments = {}, int timeoutMs = 30000);
    bool waitForListening(int timeoutMs = 30000);
    // SIGTERM, then SIGKILL when it has not ended within the time. Returns
    // the exit code, -1 after a crash or a kill.
    int stop(int timeoutMs = 10000);
    // SIGKILL at once, as a crash would end it.
    void kill();
    bool isRunning() const;

    static QString host() { return QStringLiteral("127.0.0.1"); }
    int port() const { return m_port; }
    qint64 processId() const;
    const QString &dataDir() const { return m_dataDir; }
    // The folder from which DownloadFile serves.
    QString fileStoreDir() const;
    const QString &errorString() const { return m_error; }
    // Everything the server wrote to its standard error so far.
    QByteArray standardError();

    static QString executablePath();

private:
    std::unique_ptr<QTemporaryDir> m_tempDir;
    QString m_dataDir;
    QProcess m_process;
    QByteArray m_stderr;
    QString m_error;
    int m_port = 0;
};

} // namespace vrn::test
