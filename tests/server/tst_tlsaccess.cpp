/*
 * Runs client calls over https against a server process that is started once for all tests and
 * stopped at the end. The certificates are written to a temporary directory first, since the
 * server gets their paths on its command line. Each test then builds its own connection, which
 * pointAt aims at the running server, so a session token passes from one connection to another
 * only where a test hands it over.
 */
#include "AppServerProcess.h"
#include "TestCertificate.h"
#include "UServerMethodsClient.h"

#include <DataSet.h>
#include <Exception.h>
#include <NameValueList.h>
#include <SqlConnection.h>

#include <QDate>
#include <QTemporaryDir>
#include <QTest>

using vrn::test::AppServerProcess;

namespace {

// Takes names and values in turn and joins them into the comma text the calls send. A last name
// without a value is dropped: of "P_COMPCD", "10", "P_LANGCD" only the first pair is kept.
QString params(const QStringList &namesAndValues)
{
    vrn::NameValueList list;
    for (qsizetype i = 0; i + 1 < namesAndValues.size(); i += 2)
        list.setValue(namesAndValues.at(i), namesAndValues.at(i + 1));
    return list.commaText();
}

// Catches vrn::Exception only; any other exception goes on to the test. The text for a call that
// succeeds matches none of the expected errors, so an unexpected success fails the check and shows
// in its output.
QString errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const vrn::Exception &e) {
        return e.message();
    }
    return QStringLiteral("(no error)");
}

} // namespace

// The shell's connection against the reference server serving https with a
// certificate of the test's own authority.
class TestTlsAccess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void signInAndOut();
    void refusedSettings_data();
    void refusedSettings();

private:
    void pointAt(vrn::SqlConnection &conn);

    // Declared before m_server, so it is destroyed after it and the certificate files outlast the
    // server process.
    QTemporaryDir m_certDir;
    vrn::test::TestCertificates m_certs;
    AppServerProcess m_server;
};

void TestTlsAccess::initTestCase()
{
    QVERIFY(m_certDir.isValid());
    m_certs = vrn::test::makeTestCertificates(m_certDir.path());
    QVERIFY2(m_server.start({QStringLiteral("--tls-cert"), m_certs.serverCert, QStringLiteral("--tls-key"),
                             m_certs.serverKey}),
             qPrintable(m_server.errorString()));
}

void TestTlsAccess::cleanupTestCase()
{
    QCOMPARE(m_server.stop(), 0);
}

// Needs the started server for its port and the made certificates for the CA path. A test that
// wants other settings overwrites them after this call.
void TestTlsAccess::pointAt(vrn::SqlConnection &conn)
{
    conn.params().setValue(QStringLiteral("HostName"), QStringLiteral("localhost"));
    conn.params().setValue(QStringLiteral("Port"), QString::number(m_server.port()));
    conn.params().setValue(QStringLiteral("TLS"), QStringLiteral("1"));
    conn.params().setValue(QStringLiteral("CAFile"), m_certs.caCert);
}

// Sign-in, a call in the session and the sign-out the main window makes;
// the token is worth nothing afterwards, also on a fresh connection.
void TestTlsAccess::signInAndOut()
{
    vrn::SqlConnection conn;
    pointAt(conn);
    TServerMethodsClient client(&conn);
    QString param = params({"P_COMPCD", "10", "P_USERID", "CASHIER1", "P_PASSWD", "1234", "P_USERGB", "P",
                            "P_LOGINDT", QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))});
    vrn::DataSet *user = client.OpenData("10", "1", "CASHIER1", "PKG_FMAIN.PROC_OPEN_POSUSER", param);
    QVERIFY(user);
    QCOMPARE(user->recordCount(), 1);
    // Kept before the sign-out, because the second connection below has to present this very
    // token.
    const QString token = conn.sessionToken();
    QVERIFY(!token.isEmpty());

    QString env = params({"P_COMPCD", "10", "P_LANGCD", "1"});
    QVERIFY(client.OpenData("10", "1", "CASHIER1", "PKG_FMAIN.PROC_OPEN_COMPENV", env));

    QCOMPARE(client.ExecProc("10", "1", "CASHIER1", "PKG_FMAIN.PROC_DELETE_SESSION",
                             params({"P_COMPCD", "10", "P_USERID", "CASHIER1"}))
                 .toBool(),
             true);

    vrn::SqlConnection later;
    pointAt(later);
    // No sign-in here: the old token is all this connection has to show for a session.
    later.setSessionToken(token);
    TServerMethodsClient laterClient(&later);
    env = params({"P_COMPCD", "10", "P_LANGCD", "1"});
    const QString error = errorOf([&] { laterClient.OpenData("10", "1", "CASHIER1", "PKG_FMAIN.PROC_OPEN_COMPENV", env); });
    QVERIFY2(error.startsWith(QStringLiteral("ORA-20001: [MSG_SESSION]")), qPrintable(error));
}

void TestTlsAccess::refusedSettings_data()
{
    // The caFile column holds a word, not a path; refusedSettings turns "untrusted" into the path
    // of the other certificate and anything else into a null string.
    QTest::addColumn<QString>("tls");
    QTest::addColumn<QString>("caFile");
    QTest::addColumn<QString>("expected");

    QTest::newRow("authority not trusted") << "1" << "" << "unable to get local issuer certificate";
    QTest::newRow("another authority") << "1" << "untrusted" << "unable to get local issuer certificate";
    QTest::newRow("plain HTTP to the https port") << "0" << "" << "Socket error";
}

void TestTlsAccess::refusedSettings()
{
    QFETCH(QString, tls);
    QFETCH(QString, caFile);
    QFETCH(QString, expected);

    vrn::SqlConnection conn;
    pointAt(conn);
    conn.params().setValue(QStringLiteral("TLS"), tls);
    conn.params().setValue(QStringLiteral("CAFile"), caFile == "untrusted" ? m_certs.untrustedCert : QString());
    TServerMethodsClient client(&conn);
    QString param = params({"P_COMPCD", "10", "P_USERID", "CASHIER1", "P_PASSWD", "1234", "P_USERGB", "P",
                            "P_LOGINDT", QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))});
    const QString error =
        errorOf([&] { client.OpenData("10", "1", "CASHIER1", "PKG_FMAIN.PROC_OPEN_POSUSER", param); });
    QVERIFY2(error.contains(expected), qPrintable(error));
    // The message must also say that the connection failed, not just carry the certificate text.
    QVERIFY2(error.contains(QStringLiteral("Connection")) || error.contains(QStringLiteral("Socket")),
             qPrintable(error));
    // A refused connection must not leave a session token behind.
    QVERIFY(conn.sessionToken().isEmpty());
}

QTEST_GUILESS_MAIN(TestTlsAccess)
#include "tst_tlsaccess.moc"
