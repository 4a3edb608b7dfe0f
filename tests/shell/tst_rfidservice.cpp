#include "AppPaths.h"
#include "NameValueList.h"
#include "ProcessList.h"
#include "UMain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/file.h>
#include <unistd.h>

// The RFID reader service program beside the main window: the window's
// teardown at a POS counter with the reader stops the service's reading and
// ends it.
class TestRfidService : public QObject
{
    Q_OBJECT

private:
    TAppPaths m_paths;
    QTemporaryDir m_dir;
    // Held while the process runs; the system lets it go at the end.
    QFile m_lock;

    bool startService(QProcess &service)
    {
        service.setProgram(qEnvironmentVariable("VRN_BIN_DIR") + QStringLiteral("/ID900_DService.exe"));
        service.setWorkingDirectory(m_dir.path());
        service.start();
        if (!service.waitForStarted())
            return false;
        while (!service.canReadLine()) {
            if (!service.waitForReadyRead(20000))
                return false;
        }
        return service.readLine() == "window ready\n";
    }

    // Closes a main window signed in with those parameters, as the user
    // closes it.
    void closeMainWindow(const QString &pgmgb, const QString &rfidyn)
    {
        auto *window = new TFMain(m_paths, QStringLiteral("VRN_POS"));
        const QPointer<TFMain> alive = window;
        window->SysParamList->setValue(QStringLiteral("PGMGB"), pgmgb);
        window->SysParamList->setValue(QStringLiteral("RFIDYN"), rfidyn);
        window->SysParamList->setValue(QStringLiteral("APPPATH"), m_dir.path() + u'/');
        QVERIFY(window->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!alive);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_paths = TAppPaths::ForApplication(QStringLiteral("VRN_POS"));
        // The service is one a user, found and ended by its program name
        // among the user's processes: another run of this test at the same
        // time would end this one's, so the runs take their turns.
        m_lock.setFileName(QDir::tempPath() + QStringLiteral("/vrn-tst_rfidservice-%1.lock").arg(::getuid()));
        QVERIFY(m_lock.open(QIODevice::WriteOnly));
        QVERIFY(::flock(m_lock.handle(), LOCK_EX) == 0);
    }

    void teardownStopsTheService_data()
    {
        QTest::addColumn<QString>("pgmgb");
        QTest::addColumn<QString>("rfidyn");
        QTest::addColumn<bool>("stopped");
        QTest::newRow("POS counter with the reader") << "P" << "Y" << true;
        QTest::newRow("POS counter without the reader") << "P" << "N" << false;
        QTest::newRow("office with the reader flag") << "E" << "Y" << false;
    }

    void teardownStopsTheService()
    {
        QFETCH(QString, pgmgb);
        QFETCH(QString, rfidyn);
        QFETCH(bool, stopped);
        QProcess service;
        QVERIFY(startService(service));
        closeMainWindow(pgmgb, rfidyn);
        if (stopped) {
            // The button was pressed before the service was ended.
            QVERIFY(service.waitForFinished(20000));
            QCOMPARE(service.readAllStandardOutput(), QByteArray("reading stopped\n"));
            QVERIFY(vrn::findOwnProcesses(QStringLiteral("ID900_DService.exe")).isEmpty());
            return;
        }
        QCOMPARE(service.state(), QProcess::Running);
        service.kill();
        QVERIFY(service.waitForFinished(20000));
        QCOMPARE(service.readAllStandardOutput(), QByteArray());
    }

    void teardownWithoutTheService()
    {
        QVERIFY(vrn::findOwnProcesses(QStringLiteral("ID900_DService.exe")).isEmpty());
        closeMainWindow(QStringLiteral("P"), QStringLiteral("Y"));
    }
};

QTEST_MAIN(TestRfidService)
#include "tst_rfidservice.moc"
