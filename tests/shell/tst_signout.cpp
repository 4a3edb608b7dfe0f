#include "AppPaths.h"
#include "MessageBox.h"
#include "NameValueList.h"
#include "SqlConnection.h"
#include "UMain.h"

#include <httplib.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Records each call and answers with the status the test chose.
class StandIn
{
public:
    struct Call
    {
        QString method;
        QJsonArray params;
        QString session;
    };

    // holdSeconds: how long it keeps each answer back, as a hung server
    // does, unless the test lets it go first.
    explicit StandIn(int status, int holdSeconds = 0)
    {
        m_server.Post(R"(/datasnap/rest/TServerMethods/(\w+))",
                      [this, status, holdSeconds](const httplib::Request &req, httplib::Response &res) {
                          std::unique_lock lock(m_mutex);
                          m_calls.append({QString::fromStdString(req.matches[1]),
                                          QJsonDocument::fromJson(QByteArray::fromStdString(req.body))
                                              .object()
                                              .value(QLatin1String("_parameters"))
                                              .toArray(),
                                          QString::fromStdString(req.get_header_value("X-VRN-Session"))});
                          m_released.wait_for(lock, std::chrono::seconds(holdSeconds), [this] { return m_release; });
                          m_answered = true;
                          lock.unlock();
                          res.status = status;
                          res.set_content(status == 200 ? R"({"result":[true]})"
                                                        : R"({"error":"ORA-20001: [MSG_SESSION] no session"})",
                                          "application/json");
                      });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // A stop before the listening loop runs would go unnoticed by it.
        while (m_port > 0 && !m_server.is_running())
            std::this_thread::yield();
    }
    ~StandIn()
    {
        {
            std::lock_guard lock(m_mutex);
            m_release = true;
        }
        m_released.notify_all();
        m_server.stop();
        m_thread.join();
    }
    int port() const { return m_port; }
    QList<Call> calls()
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    bool answered()
    {
        std::lock_guard lock(m_mutex);
        return m_answered;
    }

private:
    httplib::Server m_server;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_release = false;
    bool m_answered = false;
    QList<Call> m_calls;
    int m_port = 0;
};

} // namespace

class TestSignOut : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_paths = TAppPaths::ForApplication(QStringLiteral("VRN_POS"));
        QDir(m_paths.AppPath).removeRecursively();
        vrn::setMessageBoxHook([this](const vrn::MessageBoxRequest &request) {
            m_boxes.append(request.text);
            return vrn::MsgResult::Ok;
        });
    }

    void cleanupTestCase()
    {
        vrn::setMessageBoxHook({});
        QDir(m_paths.AppPath).removeRecursively();
    }

    void teardown_data()
    {
        QTest::addColumn<QString>("token");
        // 0: nothing listens.
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("called");

        QTest::newRow("signed in") << "a1b2" << 200 << true;
        QTest::newRow("session refused by the server") << "a1b2" << 401 << true;
        QTest::newRow("server down") << "a1b2" << 0 << false;
        QTest::newRow("never signed in") << "" << 200 << false;
    }

    // The main window's teardown ends the session it holds, before the
    // system parameters go, and forgets the token whatever the server says.
    void teardown()
    {
        QFETCH(QString, token);
        QFETCH(int, status);
        QFETCH(bool, called);

        StandIn server(status == 0 ? 200 : status);
        m_boxes.clear();
        TFMain window(m_paths, QStringLiteral("VRN_POS"));
        vrn::NameValueList &sys = *window.SysParamList;
        sys.setValue(QStringLiteral("COMPCD"), QStringLiteral("10"));
        sys.setValue(QStringLiteral("LANGCD"), QStringLiteral("1"));
        sys.setValue(QStringLiteral("USERID"), QStringLiteral("POS01"));
        sys.setValue(QStringLiteral("PGMGB"), QStringLiteral("P"));
        window.SQLConn->params().setValue(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
        window.SQLConn->params().setValue(QStringLiteral("Port"), QString::number(status == 0 ? 1 : server.port()));
        window.SQLConn->setSessionToken(token);

        QVERIFY(window.close());

        const QList<StandIn::Call> calls = server.calls();
        QCOMPARE(calls.size(), called ? 1 : 0);
        if (called) {
            QCOMPARE(calls[0].method, QStringLiteral("ExecProc"));
            QCOMPARE(calls[0].session, token);
            QCOMPARE(calls[0].params,
                     (QJsonArray{"10", "1", "POS01", "PKG_FMAIN.PROC_DELETE_SESSION", "P_COMPCD=10,P_USERID=POS01"}));
        }
        QVERIFY(window.SQLConn->sessionToken().isEmpty());
        QVERIFY(!window.SQLConn->connected());
        QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join(u'|')));
    }

    // A server that takes the sign-out and never answers: the window gives
    // up on it within a few seconds, long before the server would answer.
    void teardownAgainstAHungServer()
    {
        StandIn server(200, 20);
        TFMain window(m_paths, QStringLiteral("VRN_POS"));
        vrn::NameValueList &sys = *window.SysParamList;
        sys.setValue(QStringLiteral("COMPCD"), QStringLiteral("10"));
        sys.setValue(QStringLiteral("USERID"), QStringLiteral("POS01"));
        window.SQLConn->params().setValue(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
        window.SQLConn->params().setValue(QStringLiteral("Port"), QString::number(server.port()));
        window.SQLConn->setSessionToken(QStringLiteral("a1b2"));

        QVERIFY(window.close());

        QCOMPARE(server.calls().size(), 1);
        QVERIFY(!server.answered());
        QVERIFY(window.SQLConn->sessionToken().isEmpty());
    }

private:
    TAppPaths m_paths;
    QStringList m_boxes;
};

QTEST_MAIN(TestSignOut)
#include "tst_signout.moc"
