/*
 * Runs the server calls of Common.dll against a live application server and checks the rows,
 * output parameters, errors and files that come back. The suite starts the server once, signs a
 * cashier in on m_conn and makes two signing key pairs; the tests then share that session, the
 * system parameters and one temporary folder. Before each test the parameters are set anew and the
 * connection is closed, so a test begins from the same state whatever ran before it. The fetch
 * tests first publish files into the server's store and read the progress messages from a recorder
 * registered as the main window.
 */
#include "AppServerProcess.h"
#include "CommonLibrary.h"
#include "UServerMethodsClient.h"

#include <UICommon.h>
#include <UShellMessages.h>

#include <ClientDataSet.h>
#include <DataSet.h>
#include <Exception.h>
#include <NameValueList.h>
#include <ProviderConnection.h>
#include <SqlConnection.h>
#include <WindowMessages.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using vrn::test::AppServerProcess;

namespace {

// Gives the message of a vrn::Exception as a plain string, so that two calls can be compared by
// their errors. A call that raises nothing gives "(no error)" rather than an empty string; other
// exception types pass through.
QString errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const vrn::Exception &e) {
        return e.message();
    }
    return QStringLiteral("(no error)");
}

// Walks the dataset from its first row to the end, which leaves its cursor there. A row becomes
// one string in the order of the columns asked for, such as "CODE=1|CODENM=한국어".
QStringList rowsOf(vrn::DataSet &data, const QStringList &columns)
{
    QStringList rows;
    for (data.first(); !data.eof(); data.next()) {
        QStringList cells;
        for (const QString &c : columns)
            cells.append(c + u'=' + data.text(c));
        rows.append(cells.join(u'|'));
    }
    return rows;
}

// A file that cannot be opened gives a marker text, so a missing file never compares equal to an
// empty one.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// Replaces the content of an existing file. It creates no folders, so the parent folder must
// exist.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The environment variable VRN_BIN_DIR must name the folder of vrn-sign, as making the keys and
// signing the files both run it.
QString signTool()
{
    return QDir(qEnvironmentVariable("VRN_BIN_DIR")).filePath(QStringLiteral("vrn-sign"));
}

// Stands for the main window: records the messages that it is sent.
class MessageRecorder : public QObject, public vrn::WindowMessageHandler
{
public:
    // The message number is written in hex and both parameters in decimal: message 0x8001 with 3
    // and 100 is recorded as "8001:3:100".
    vrn::LResult handleWindowMessage(quint32 message, vrn::WParam wParam, vrn::LParam lParam) override
    {
        seen.append(QStringLiteral("%1:%2:%3").arg(message, 0, 16).arg(wParam).arg(lParam));
        return 0;
    }

    QStringList seen;
};

} // namespace

// The server calls of the real Common.dll against the real reference
// server, on the connection of a signed-in cashier.
class TestCommonServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void openProcToDataSet_data();
    void openProcToDataSet();
    void connectionLeftAsFound_data();
    void connectionLeftAsFound();
    void runProc();
    void serverErrorUnchanged_data();
    void serverErrorUnchanged();
    void fetchFile();
    void fetchFileFailureKeepsFile_data();
    void fetchFileFailureKeepsFile();

private:
    // Writes the file into the server's store, signed by the named key of
    // the test ("publisher" is trusted) or unsigned for none.
    bool publish(const QString &name, const QByteArray &bytes, const char *signer = "publisher");

    AppServerProcess m_server;
    vrn::SqlConnection m_conn;
    // Holds the address of m_conn and so has to be declared after it.
    vrn::ProviderConnection m_dspConn{&m_conn};
    vrn::NameValueList m_sysParams;
    // Members are destroyed in reverse order, so the library goes before the parameters and the
    // connections whose addresses it was given.
    vrn::test::CommonLibrary m_library;
    ICommon *m_common = nullptr;
    QTemporaryDir m_folder;
};

// A check that fails in here keeps QtTest from running the test functions, which could do nothing
// without the server, the session and the keys.
void TestCommonServer::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    m_conn.params().setValue(QStringLiteral("HostName"), AppServerProcess::host());
    m_conn.params().setValue(QStringLiteral("Port"), QString::number(m_server.port()));

    TServerMethodsClient client(&m_conn);
    vrn::NameValueList signIn;
    signIn.setValue(QStringLiteral("P_COMPCD"), QStringLiteral("10"));
    signIn.setValue(QStringLiteral("P_USERID"), QStringLiteral("CASHIER2"));
    signIn.setValue(QStringLiteral("P_PASSWD"), QStringLiteral("1234"));
    signIn.setValue(QStringLiteral("P_USERGB"), QStringLiteral("P"));
    signIn.setValue(QStringLiteral("P_LOGINDT"), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    QString param = signIn.commaText();
    vrn::DataSet *user = client.OpenData("10", "1", "CASHIER2", "PKG_FMAIN.PROC_OPEN_POSUSER", param);
    QVERIFY(user && user->recordCount() == 1);
    // The sign-in is done this once. init() closes the connection before each test, so the later
    // calls rely on the session outliving the close.
    QVERIFY(!m_conn.sessionToken().isEmpty());

    // The library is given addresses, so a later change of m_sysParams reaches its calls;
    // runProc() depends on this when it changes USERID.
    m_common = m_library.create(&m_sysParams, &m_dspConn);
    QVERIFY(m_folder.isValid());

    // The publisher's key, trusted by the shell of this test, and another.
    for (const char *name : {"publisher", "stranger"}) {
        const QString base = m_folder.filePath(QString::fromLatin1(name));
        // keygen is given a .pem and a .keys path for each name; publish() signs with the .pem.
        QCOMPARE(QProcess::execute(signTool(), {QStringLiteral("keygen"), base + ".pem", base + ".keys"}), 0);
    }
    QVERIFY(QDir().mkpath(m_folder.filePath(QStringLiteral("app"))));
    // Only the publisher's .keys file is put into the folder that APPPATH names, which makes the
    // stranger's signature one of an unknown key.
    QVERIFY(QFile::copy(m_folder.filePath(QStringLiteral("publisher.keys")),
                        m_folder.filePath(QStringLiteral("app/VRN_POS.keys"))));
}

bool TestCommonServer::publish(const QString &name, const QByteArray &bytes, const char *signer)
{
    const QString path = QDir(m_server.fileStoreDir()).filePath(name);
    // An old signature goes first: a file published unsigned under a name used before would
    // otherwise still have one beside it.
    QFile::remove(path + QStringLiteral(".sig"));
    if (!writeFile(path, bytes))
        return false;
    if (!signer)
        return true;
    const QString key = m_folder.filePath(QString::fromLatin1(signer) + QStringLiteral(".pem"));
    return QProcess::execute(signTool(), {QStringLiteral("sign"), key, path}) == 0;
}

void TestCommonServer::cleanupTestCase()
{
    QCOMPARE(m_server.stop(), 0);
}

// Runs before each test function and each data row. Clearing the parameters undoes changes such as
// the ADMIN user of runProc(), and closing the connection gives connectionLeftAsFound() its closed
// starting point.
void TestCommonServer::init()
{
    m_sysParams.clear();
    m_sysParams.setValue(QStringLiteral("COMPCD"), QStringLiteral("10"));
    m_sysParams.setValue(QStringLiteral("LANGCD"), QStringLiteral("1"));
    m_sysParams.setValue(QStringLiteral("APPPATH"), m_folder.filePath(QStringLiteral("app/")));
    m_sysParams.setValue(QStringLiteral("USERID"), QStringLiteral("CASHIER2"));
    m_conn.close();
}

void TestCommonServer::openProcToDataSet_data()
{
    QTest::addColumn<QString>("procName");
    QTest::addColumn<QString>("paramValue");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QStringList>("rows");
    // Each entry is NAME=value for one output parameter; outputs that are not listed go unchecked.
    QTest::addColumn<QStringList>("output");

    QTest::newRow("language list")
        << "PROC_HELP_COMMINFO" << "P_COMPCD=10,P_LANGCD=1,P_CODEGB=SY0060,P_USEYN=Y" << QStringList{"CODE", "CODENM"}
        << QStringList{"CODE=1|CODENM=한국어", "CODE=2|CODENM=영어", "CODE=3|CODENM=중국어", "CODE=4|CODENM=일본어"}
        << QStringList{"P_CODEGB=SY0060"};
    // The cell of PGMID holds two program ids with a line break between them, and the value of
    // P_EXPGMID has a comma of its own, so both show that separators inside a value survive the
    // way back.
    QTest::newRow("task control with a pending task")
        << "PKG_FMAIN.PROC_OPEN_CHKTASKCONTROL" << "P_COMPCD=10,P_SHOPCD=S002"
        << QStringList{"TASKCNT", "PGMID", "TASKNM"} << QStringList{"TASKCNT=1|PGMID=PS05190\r\nSY03030|TASKNM=재고 실사"}
        << QStringList{"P_SHOPCD=S002", "P_EXPGMID=SY01010,SY03030"};
    // No rows are not an error: the dataset must still be open and the outputs still be returned.
    QTest::newRow("code group without codes")
        << "PROC_HELP_COMMINFO" << "P_COMPCD=10,P_LANGCD=1,P_CODEGB=NOSUCH" << QStringList{"CODE", "CODENM"}
        << QStringList{} << QStringList{"P_CODEGB=NOSUCH"};
}

void TestCommonServer::openProcToDataSet()
{
    QFETCH(QString, procName);
    QFETCH(QString, paramValue);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, output);

    vrn::ClientDataSet data;
    const QString outText = m_common->OpenProcToDataSet(&data, procName, paramValue);
    QVERIFY(data.active());
    QCOMPARE(rowsOf(data, columns), rows);

    vrn::NameValueList out;
    out.setCommaText(outText);
    for (const QString &entry : output) {
        // Splits at the first equals sign: in "P_SHOPCD=S002" it is at 8, so the name is the first
        // 8 characters and the value starts at 9.
        const qsizetype eq = entry.indexOf(u'=');
        QCOMPARE(out.value(entry.left(eq)), entry.mid(eq + 1));
    }
}

void TestCommonServer::connectionLeftAsFound_data()
{
    QTest::addColumn<bool>("openBefore");
    QTest::newRow("closed: opened for the call and closed again") << false;
    QTest::newRow("open: stays open") << true;
}

// Checks the connection after a call with rows, a call without and a call that fails, since each
// has to put it back as it was.
void TestCommonServer::connectionLeftAsFound()
{
    QFETCH(bool, openBefore);
    if (openBefore)
        m_conn.open();
    vrn::ClientDataSet data;
    m_common->OpenProcToDataSet(&data, QStringLiteral("PKG_FSY02020.PROC_HELP_COMPCD"), QString());
    QCOMPARE(data.recordCount(), 2);
    QCOMPARE(m_conn.connected(), openBefore);

    m_common->RunProc(QStringLiteral("PKG_FMAIN.PROC_SAVE_CONLOG"),
                      QStringLiteral("P_COMPCD=10,P_PGMGB=P,P_USERID=CASHIER2,P_USERIP=127.0.0.1"));
    QCOMPARE(m_conn.connected(), openBefore);

    // The error text is dropped here; what counts is that the failure did not leave the connection
    // in another state.
    errorOf([&] { m_common->RunProc(QStringLiteral("PKG_FMAIN.PROC_OPEN_NOTHING"), QString()); });
    QCOMPARE(m_conn.connected(), openBefore);
}

void TestCommonServer::runProc()
{
    const QString sent = QStringLiteral("P_COMPCD=10,P_PGMGB=P,P_USERID=CASHIER2,P_USERIP=127.0.0.1");
    // The text comes back just as it was sent, and the package name is accepted in mixed case.
    QCOMPARE(m_common->RunProc(QStringLiteral("PKG_FMain.PROC_SAVE_CONLOG"), sent), sent);

    // Holds a text without any parameter, so the checks below pass only if RunProcEx replaced it.
    QString outValue = QStringLiteral("(before)");
    m_common->RunProcEx(0, QStringLiteral("PKG_FMAIN.PROC_OPEN_CHKTASKCONTROL"),
                        QStringLiteral("P_COMPCD=10,P_SHOPCD=S002"), outValue, -1);
    vrn::NameValueList out;
    out.setCommaText(outValue);
    QCOMPARE(out.value(QStringLiteral("P_EXPGMID")), QStringLiteral("SY01010,SY03030"));
    QCOMPARE(out.value(QStringLiteral("P_SHOPCD")), QStringLiteral("S002"));

    // The company, language and user of the call come from the system
    // parameters: another user than the session's is refused.
    m_sysParams.setValue(QStringLiteral("USERID"), QStringLiteral("ADMIN"));
    // The parameter text still names CASHIER2, so the refusal can only come from the changed
    // system parameter.
    const QString refused = errorOf([&] { m_common->RunProc(QStringLiteral("PKG_FMAIN.PROC_SAVE_CONLOG"), sent); });
    QVERIFY2(refused.contains(QStringLiteral("[MSG_ACCESS]")), qPrintable(refused));
}

void TestCommonServer::serverErrorUnchanged_data()
{
    QTest::addColumn<QString>("procName");
    QTest::addColumn<QString>("paramValue");
    QTest::addColumn<QString>("key");
    QTest::newRow("unknown procedure") << "PKG_FMAIN.PROC_OPEN_NOTHING" << "P_COMPCD=10" << "[MSG_NOPROC]";
    QTest::newRow("missing parameter") << "PKG_FMAIN.PROC_OPEN_CHKTASKCONTROL" << "" << "[MSG_PARAM]";
    QTest::newRow("task control of another shop") << "PKG_FMAIN.PROC_OPEN_CHKTASKCONTROL" << "P_COMPCD=10,P_SHOPCD=S001"
                                                  << "[MSG_ACCESS]";
}

void TestCommonServer::serverErrorUnchanged()
{
    QFETCH(QString, procName);
    QFETCH(QString, paramValue);
    QFETCH(QString, key);

    // What the server methods client raises for the same call.
    QString direct = paramValue;
    const QString expected = errorOf([&] {
        TServerMethodsClient client(&m_conn);
        // Company, language and user are the values that init() puts into the system parameters,
        // so both ways ask the server the same thing.
        client.OpenData("10", "1", "CASHIER2", procName, direct);
    });
    // Without this check two calls that both raised nothing would compare as equal.
    QVERIFY2(expected.startsWith(QStringLiteral("ORA-20001: ") + key), qPrintable(expected));
    QVERIFY2(expected.contains(QStringLiteral("\nORA-06512: ")), qPrintable(expected));

    QCOMPARE(errorOf([&] { m_common->RunProc(procName, paramValue); }), expected);
    QString outValue;
    QCOMPARE(errorOf([&] { m_common->RunProcEx(0, procName, paramValue, outValue, -1); }), expected);

    vrn::ClientDataSet data;
    // Fills the dataset first, so that the failed call can be seen to leave its 2 rows alone.
    m_common->OpenProcToDataSet(&data, QStringLiteral("PKG_FSY02020.PROC_HELP_COMPCD"), QString());
    QCOMPARE(errorOf([&] { m_common->OpenProcToDataSet(&data, procName, paramValue); }), expected);
    QCOMPARE(data.recordCount(), 2);
}

void TestCommonServer::fetchFile()
{
    QByteArray bytes(300000, Qt::Uninitialized);
    // A fixed seed gives the same bytes on each run, drawn from the whole range 0 to 255.
    QRandomGenerator random(5);
    for (char &c : bytes)
        c = char(random.bounded(256));
    QVERIFY(publish(QStringLiteral("pos/SY01010.dll"), bytes));

    MessageRecorder mainWindow;
    const vrn::WindowHandle handle = vrn::registerWindow(&mainWindow, &mainWindow);
    vrn::setMainWindowHandle(handle);
    // A failed check returns early. The guard is destroyed before mainWindow, so the window is
    // unregistered while the recorder still exists.
    const auto unregister = qScopeGuard([handle] {
        vrn::setMainWindowHandle(0);
        vrn::unregisterWindow(handle);
    });

    // Into a library folder that does not exist yet.
    const QString target = m_folder.filePath(QStringLiteral("fetch/VRN_POS/Lib/SY01010.dll"));
    // FetchFile returns an empty string for success and the reason for a failure.
    QCOMPARE(m_common->FetchFile(QStringLiteral("pos/SY01010.dll"), target, 0), QString());
    QVERIFY(readFile(target) == bytes);
    const QString progress = QStringLiteral("%1:%2:").arg(ShellMessage::Working, 0, 16).arg(WorkingRequest::DownloadProgress);
    // Exactly two messages are expected for the whole file, 0 at the start and 100 at the end.
    QCOMPARE(mainWindow.seen, (QStringList{progress + u'0', progress + QStringLiteral("100")}));

    // Fetched again over the existing copy, without a main window to tell.
    vrn::setMainWindowHandle(0);
    // Much shorter than the first version, so a tail of the old 300000 bytes would show in the
    // comparison.
    QVERIFY(publish(QStringLiteral("pos/SY01010.dll"), "v2"));
    QCOMPARE(m_common->FetchFile(QStringLiteral("pos/SY01010.dll"), target, 0), QString());
    QCOMPARE(readFile(target), QByteArray("v2"));
    QCOMPARE(mainWindow.seen.size(), 2);
}

void TestCommonServer::fetchFileFailureKeepsFile_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("error");
    QTest::newRow("name not in the store") << "pos/NOTHERE.dll" << "[MSG_NOFILE]";
    QTest::newRow("name outside the store") << "../appserver.db" << "ORA-20001";
    QTest::newRow("unsigned") << "pos/UNSIGNED.dll" << "no signature";
    QTest::newRow("signed by an unknown key") << "pos/STRANGER.dll" << "signed by an unknown key";
}

void TestCommonServer::fetchFileFailureKeepsFile()
{
    QFETCH(QString, url);
    QFETCH(QString, error);
    // A null signer leaves the file without a signature.
    QVERIFY(publish(QStringLiteral("pos/UNSIGNED.dll"), "unsigned code", nullptr));
    QVERIFY(publish(QStringLiteral("pos/STRANGER.dll"), "a stranger's code", "stranger"));

    MessageRecorder mainWindow;
    const vrn::WindowHandle handle = vrn::registerWindow(&mainWindow, &mainWindow);
    vrn::setMainWindowHandle(handle);
    const auto unregister = qScopeGuard([handle] {
        vrn::setMainWindowHandle(0);
        vrn::unregisterWindow(handle);
    });

    const QString folder = m_folder.filePath(QStringLiteral("keep"));
    QVERIFY(QDir().mkpath(folder));
    const QString target = QDir(folder).filePath(QStringLiteral("SY01010.dll"));
    QVERIFY(writeFile(target, "the copy in use"));

    const QString reason = m_common->FetchFile(url, target, 0);
    QVERIFY2(reason.contains(error), qPrintable(reason));
    QCOMPARE(readFile(target), QByteArray("the copy in use"));
    // Hidden files are listed too, so a partial download left beside the target would be noticed.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"SY01010.dll"});
    // The progress strip is taken away again after a failure too.
    QCOMPARE(mainWindow.seen.last(),
             QStringLiteral("%1:%2:100").arg(ShellMessage::Working, 0, 16).arg(WorkingRequest::DownloadProgress));
}

QTEST_MAIN(TestCommonServer)
#include "tst_commonserver.moc"
