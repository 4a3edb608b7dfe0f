#include "AppServerProcess.h"
#include "CommonLibrary.h"
#include "FakeMainWindow.h"
#include "LoadedModule.h"
#include "UServerMethodsClient.h"

#include <UICommon.h>

#include <ClientDataSet.h>
#include <DataSet.h>
#include <Exception.h>
#include <NameValueList.h>
#include <ProviderConnection.h>
#include <SqlConnection.h>

#include <QDate>
#include <QDateEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>

#include <memory>

using vrn::test::AppServerProcess;

namespace {

const QString DateFormat = QStringLiteral("yyyy-MM-dd");

QString day(int offset)
{
    return QDate::currentDate().addDays(offset).toString(DateFormat);
}

} // namespace

// The notice programs as the shell runs them: each real <PGMID>.dll with
// the real Common.dll on the connection of a signed-in cashier of the real
// reference server, whose demo notices it lists and marks read. The main
// window is a stand-in that keeps the blink requests.
class TestNoticePrograms : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void openReadAndMarkAll_data();
    void openReadAndMarkAll();
    void readerOpensTheNewestUnread();
    void rangeFromTheCaller_data();
    void rangeFromTheCaller();
    void markFailureLeavesTheNoticeUnread();

private:
    void start(const QString &programId);
    vrn::ClientDataSet *list() const
    {
        return dynamic_cast<vrn::ClientDataSet *>(m_module->form()->findChild<QObject *>(QStringLiteral("CDSMain")));
    }
    // The view of the list grid, the grid itself or the one inside it.
    QTableView *view() const;
    QString shown(const char *name) const;
    int unreadCount() const;
    int firstUnread() const;
    // The notice's read mark as the server has it now.
    QString readMarkOnServer(const QString &programId, const QString &noticeNo);

    std::unique_ptr<AppServerProcess> m_server;
    std::unique_ptr<vrn::SqlConnection> m_conn;
    std::unique_ptr<vrn::ProviderConnection> m_dspConn;
    vrn::NameValueList m_sysParams;
    std::unique_ptr<vrn::test::CommonLibrary> m_library;
    ICommon *m_common = nullptr;
    std::unique_ptr<FakeMainWindow> m_main;
    std::unique_ptr<LoadedModule> m_module;
};

// Every test marks notices read, so each has a server of its own.
void TestNoticePrograms::init()
{
    m_server = std::make_unique<AppServerProcess>();
    QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
    m_conn = std::make_unique<vrn::SqlConnection>();
    m_conn->params().setValue(QStringLiteral("HostName"), AppServerProcess::host());
    m_conn->params().setValue(QStringLiteral("Port"), QString::number(m_server->port()));
    m_dspConn = std::make_unique<vrn::ProviderConnection>(m_conn.get());

    TServerMethodsClient client(m_conn.get());
    vrn::NameValueList signIn;
    signIn.setValue(QStringLiteral("P_COMPCD"), QStringLiteral("10"));
    signIn.setValue(QStringLiteral("P_USERID"), QStringLiteral("CASHIER1"));
    signIn.setValue(QStringLiteral("P_PASSWD"), QStringLiteral("1234"));
    signIn.setValue(QStringLiteral("P_USERGB"), QStringLiteral("P"));
    signIn.setValue(QStringLiteral("P_LOGINDT"), day(0));
    QString param = signIn.commaText();
    vrn::DataSet *user = client.OpenData("10", "1", "CASHIER1", "PKG_FMAIN.PROC_OPEN_POSUSER", param);
    QVERIFY(user && user->recordCount() == 1);

    m_sysParams.setText(QStringLiteral("COMPCD=10\nLANGCD=1\nUSERID=CASHIER1\nUSERIP=127.0.0.1\nSHOPCD=S001\nLOGINDT=")
                        + day(0));
    m_library = std::make_unique<vrn::test::CommonLibrary>();
    m_common = m_library->create(&m_sysParams, m_dspConn.get());
    m_main = std::make_unique<FakeMainWindow>();
}

void TestNoticePrograms::cleanup()
{
    m_module.reset();
    m_main.reset();
    m_library.reset();
    m_common = nullptr;
    m_dspConn.reset();
    m_conn.reset();
    if (m_server)
        QCOMPARE(m_server->stop(), 0);
    m_server.reset();
}

void TestNoticePrograms::start(const QString &programId)
{
    m_module = std::make_unique<LoadedModule>(programId);
    QVERIFY(m_module->createChild(m_common));
    QCOMPARE(m_module->form()->objectName(), QStringLiteral("F") + programId);
    m_module->executeParam(0, QStringLiteral("Init"));
    QVERIFY(list());
    QVERIFY(view());
}

QTableView *TestNoticePrograms::view() const
{
    auto *grid = m_module->form()->findChild<QWidget *>(QStringLiteral("GridMain"));
    if (!grid)
        return nullptr;
    if (auto *table = qobject_cast<QTableView *>(grid))
        return table;
    return grid->findChild<QTableView *>();
}

QString TestNoticePrograms::shown(const char *name) const
{
    QWidget *widget = m_module->form()->findChild<QWidget *>(QLatin1String(name));
    if (auto *label = qobject_cast<QLabel *>(widget))
        return label->text();
    if (auto *edit = qobject_cast<QPlainTextEdit *>(widget))
        return edit->toPlainText();
    return QStringLiteral("(no %1)").arg(QLatin1String(name));
}

int TestNoticePrograms::unreadCount() const
{
    int unread = 0;
    for (int record = 0; record < list()->recordCount(); ++record)
        unread += list()->rows().at(record).at(list()->fieldIndex(QStringLiteral("READCNT"))).toInt() == 0 ? 1 : 0;
    return unread;
}

int TestNoticePrograms::firstUnread() const
{
    const int readCnt = list()->fieldIndex(QStringLiteral("READCNT"));
    for (int record = 0; record < list()->recordCount(); ++record) {
        if (list()->rows().at(record).at(readCnt).toInt() == 0)
            return record;
    }
    return -1;
}

QString TestNoticePrograms::readMarkOnServer(const QString &programId, const QString &noticeNo)
{
    vrn::ClientDataSet rows;
    m_common->OpenProcToDataSet(&rows, QStringLiteral("PKG_F%1.PROC_OPEN").arg(programId),
                                QStringLiteral("P_COMPCD=10,P_USERID=CASHIER1,P_FROMDT=%1").arg(day(-7)));
    for (rows.first(); !rows.eof(); rows.next()) {
        if (rows.text(QStringLiteral("NOTICENO")) == noticeNo)
            return rows.text(QStringLiteral("READCNT"));
    }
    return QStringLiteral("(not listed)");
}

void TestNoticePrograms::openReadAndMarkAll_data()
{
    QTest::addColumn<QString>("programId");
    QTest::addColumn<int>("button");

    QTest::newRow("messages") << "SY03070" << 2;
    QTest::newRow("alarms") << "SY03080" << 3;
    QTest::newRow("board") << "SY03030" << 1;
}

// The demo notices of each kind are all of the last three days, so the list
// from then on holds every unread one: two messages, one alarm and three
// announcements for the cashier's shop.
void TestNoticePrograms::openReadAndMarkAll()
{
    QFETCH(QString, programId);
    QFETCH(int, button);

    start(programId);
    m_module->executeParam(1, day(-3));
    const int unread = unreadCount();
    QVERIFY2(unread >= 1, qPrintable(QString::number(unread)));
    QVERIFY(m_main->blinkRequests.isEmpty());

    const int record = firstUnread();
    const QString noticeNo = list()->rows().at(record).at(list()->fieldIndex(QStringLiteral("NOTICENO"))).toString();
    const QString title = list()->rows().at(record).at(list()->fieldIndex(QStringLiteral("TITLE"))).toString();
    view()->selectRow(record);
    QCOMPARE(m_main->blinkRequests, (QList<std::pair<vrn::WParam, vrn::LParam>>{{button, unread - 1}}));
    QCOMPARE(shown("LblTitle"), title);
    QVERIFY2(shown("LblSender").contains(list()->rows().at(record).at(list()->fieldIndex(QStringLiteral("SENDDT"))).toString()),
             qPrintable(shown("LblSender")));
    QVERIFY(!shown("MemContents").isEmpty());
    QCOMPARE(unreadCount(), unread - 1);
    QCOMPARE(view()->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(view()->selectionModel()->selectedRows().first().row(), record);
    QCOMPARE(readMarkOnServer(programId, noticeNo), QStringLiteral("1"));

    // Choosing it again, or another read one, marks nothing.
    view()->clearSelection();
    view()->selectRow(record);
    QCOMPARE(m_main->blinkRequests.size(), 1);

    // The rest at once, with one request for them all when there were any.
    QList<std::pair<vrn::WParam, vrn::LParam>> blinks = m_main->blinkRequests;
    if (unread > 1)
        blinks.append({button, 0});
    QVERIFY(m_module->command("BtnETC1Click"));
    QCOMPARE(m_main->blinkRequests, blinks);
    QCOMPARE(unreadCount(), 0);
    QCOMPARE(shown("LblTitle"), title);
    QVERIFY(m_module->command("BtnRefreshClick"));
    QCOMPARE(unreadCount(), 0);
    QVERIFY(list()->recordCount() >= unread);

    // Nothing left to mark: no request.
    QVERIFY(m_module->command("BtnETC1Click"));
    QCOMPARE(m_main->blinkRequests, blinks);
}

// The popup opens the reader with the business date: the newest unread
// announcement is open at once and read.
void TestNoticePrograms::readerOpensTheNewestUnread()
{
    start(QStringLiteral("SY03010"));
    QCOMPARE(view()->selectionModel()->selectedRows().size(), 0);
    QVERIFY(m_main->blinkRequests.isEmpty());
    const int unread = unreadCount();
    QVERIFY(unread >= 2);
    const int record = firstUnread();
    const QString title = list()->rows().at(record).at(list()->fieldIndex(QStringLiteral("TITLE"))).toString();

    m_module->executeParam(1, day(-3));
    QCOMPARE(m_main->blinkRequests, (QList<std::pair<vrn::WParam, vrn::LParam>>{{1, unread - 1}}));
    QCOMPARE(shown("LblTitle"), title);
    QCOMPARE(view()->selectionModel()->selectedRows().first().row(), record);

    // The board program sees the same mark.
    const QString noticeNo = list()->rows().at(record).at(list()->fieldIndex(QStringLiteral("NOTICENO"))).toString();
    QCOMPARE(readMarkOnServer(QStringLiteral("SY03030"), noticeNo), QStringLiteral("1"));

    // A call of an open reader re-reads and opens the next one.
    m_module->executeParam(1, day(-3));
    QCOMPARE(m_main->blinkRequests.size(), 2);
    QCOMPARE(m_main->blinkRequests.last(), (std::pair<vrn::WParam, vrn::LParam>{1, unread - 2}));

    // One announcement by its number.
    m_module->executeParam(2, noticeNo);
    QCOMPARE(list()->recordCount(), 1);
    QCOMPARE(shown("LblTitle"), title);
    QCOMPARE(m_main->blinkRequests.size(), 2);
}

void TestNoticePrograms::rangeFromTheCaller_data()
{
    QTest::addColumn<QString>("paramStr");
    QTest::addColumn<QString>("fromDt");
    QTest::addColumn<QString>("toDt");
    QTest::addColumn<bool>("listed");

    QTest::newRow("business date") << day(-3) << day(-3) << day(0) << true;
    QTest::newRow("a day to come") << day(2) << day(2) << day(2) << false;
    QTest::newRow("no date: the last days") << "" << day(-30) << day(0) << true;
    QTest::newRow("not a date") << "2024-13-01" << day(-30) << day(0) << true;
}

void TestNoticePrograms::rangeFromTheCaller()
{
    QFETCH(QString, paramStr);
    QFETCH(QString, fromDt);
    QFETCH(QString, toDt);
    QFETCH(bool, listed);

    start(QStringLiteral("SY03070"));
    QVERIFY(list()->recordCount() > 0);
    m_module->executeParam(1, paramStr);
    QCOMPARE(m_module->form()->findChild<QDateEdit *>(QStringLiteral("EdtFromDt"))->date().toString(DateFormat), fromDt);
    QCOMPARE(m_module->form()->findChild<QDateEdit *>(QStringLiteral("EdtToDt"))->date().toString(DateFormat), toDt);
    QCOMPARE(list()->recordCount() > 0, listed);
    QCOMPARE(view()->model()->rowCount(), list()->recordCount());
    QVERIFY(m_main->blinkRequests.isEmpty());
}

// The mark goes to the server first: when it is refused the row stays
// unread and no blink request goes out.
void TestNoticePrograms::markFailureLeavesTheNoticeUnread()
{
    start(QStringLiteral("SY03070"));
    const int unread = unreadCount();
    QVERIFY(unread > 0);
    m_server->stop();
    QVERIFY_THROWS_EXCEPTION(vrn::Exception, view()->selectRow(firstUnread()));
    QCOMPARE(unreadCount(), unread);
    QVERIFY(m_main->blinkRequests.isEmpty());
    m_server.reset();
}

QTEST_MAIN(TestNoticePrograms)
#include "tst_noticeprograms.moc"
