/*
 * Runs vrn-appserver as a child process and finds its port by reading the first line of its
 * standard output. launch() starts the process with port 0, and waitForListening() then parses the
 * line and fills m_port, so port() is 0 until both have succeeded. A failure leaves its reason in
 * m_error, while m_stderr gathers the server's error output across calls. stop() and kill() block
 * until the process has ended or their wait runs out.
 */
#include "AppServerProcess.h"

#include <Process.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QRegularExpression>


namespace vrn::test {

AppServerProcess::AppServerProcess(const QString &dataDir)
    : m_dataDir(dataDir)
{
    if (m_dataDir.isEmpty()) {
        m_tempDir = std::make_unique<QTemporaryDir>();
        m_dataDir = m_tempDir->path();
    }
}

AppServerProcess::~AppServerProcess()
{
    // Runs before the members are destroyed, so the server is asked to end while its temporary
    // folder still exists.
    stop();
}

QString AppServerProcess::executablePath()
{
    return QDir(qEnvironmentVariable("VRN_BIN_DIR")).filePath(QStringLiteral("vrn-appserver"));
}

QString AppServerProcess::fileStoreDir() const
{
    return QDir(m_dataDir).filePath(QStringLiteral("files"));
}

bool AppServerProcess::start(const QStringList &extraArguments, int timeoutMs)
{
    // Both steps get the full timeoutMs, so with 30000 a start can take close to 60 seconds.
    return launch(extraArguments, timeoutMs) && waitForListening(timeoutMs);
}

bool AppServerProcess::launch(const QStringList &extraArguments, int timeoutMs)
{
    m_error.clear();
    m_port = 0;
    if (isRunning()) {
        m_error = QStringLiteral("already running");
        return false;
    }
    if (qEnvironmentVariableIsEmpty("VRN_BIN_DIR")) {
        m_error = QStringLiteral("VRN_BIN_DIR is not set");
        return false;
    }
    // Port 0 lets the system pick a free port, so parallel servers do not collide.
    QStringList arguments{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"),
                          m_dataDir};
    arguments += extraArguments;
    // Keeps error output off standard output, where the first line must be the listening line.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    // A test or tool killed outright leaves no server behind.
    vrn::endWithParent(m_process);
    m_process.start(executablePath(), arguments);
    if (!m_process.waitForStarted(timeoutMs)) {
        m_error = QStringLiteral("cannot start %1: %2").arg(executablePath(), m_process.errorString());
        return false;
    }
    return true;
}

bool AppServerProcess::waitForListening(int timeoutMs)
{
    static const QRegularExpression listening(
        QStringLiteral("^vrn-appserver listening on 127\\.0\\.0\\.1:(\\d+)\\s*$"));
    const QDeadlineTimer deadline(timeoutMs);
    while (!m_process.canReadLine()) {
        // Waits for the time left rather than the full timeout, so output arriving in pieces
        // cannot extend the total.
        if (m_process.state() != QProcess::Running || deadline.hasExpired()
            || !m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) {
            // A complete line may already be buffered although the process ended or time ran out;
            // it is still parsed.
            if (m_process.canReadLine())
                break;
            m_error = QStringLiteral("vrn-appserver did not report listening: %1")
                          .arg(QString::fromUtf8(standardError()));
            stop();
            return false;
        }
    }
    const QString line = QString::fromUtf8(m_process.readLine());
    const QRegularExpressionMatch match = listening.match(line);
    if (!match.hasMatch()) {
        m_error = QStringLiteral("unexpected first line: %1").arg(line);
        stop();
        return false;
    }
    m_port = match.captured(1).toInt();
    return true;
}

int AppServerProcess::stop(int timeoutMs)
{
    // With nothing running, this reports how the last run ended, so stop() after a kill() gives
    // -1.
    if (m_process.state() == QProcess::NotRunning)
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    m_process.terminate();
    if (!m_process.waitForFinished(timeoutMs)) {
        m_process.kill();
        m_process.waitForFinished(timeoutMs);
    }
    standardError();
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

void AppServerProcess::kill()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(10000);
}

bool AppServerProcess::isRunning() const
{
    return m_process.state() != QProcess::NotRunning;
}

qint64 AppServerProcess::processId() const
{
    return m_process.processId();
}

QByteArray AppServerProcess::standardError()
{
    m_stderr += m_process.readAllStandardError();
    return m_stderr;
}

} // namespace vrn::test
