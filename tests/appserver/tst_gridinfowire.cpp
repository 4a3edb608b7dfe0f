/*
 * Starts a server process, signs in two users and takes saved grid layouts from save through list,
 * single read and edit to delete. Requests go through call(), which wraps positional arguments in
 * JSON, and the token that signIn() reads from a response header goes with that user's later
 * requests. The steps of layoutsRoundTrip() build on one another: the rows of the first list are
 * edited in memory, sent back, then cut down for the delete. Process and client live for the whole
 * run, from initTestCase() to cleanupTestCase().
 */
#include "AppServerProcess.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <httplib.h>

using vrn::test::AppServerProcess;

namespace {

const char *const methodPath = "/datasnap/rest/TServerMethods/";
const QString form = QStringLiteral("PS05165.TFPS05165");
const QString grid = QStringLiteral("DBGridView1");

// The values have no names of their own, so their order in the array is part of the call. The
// result has the form {"_parameters":[...]}.
std::string body(const QJsonArray &params)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("_parameters"), params}}).toJson(QJsonDocument::Compact).toStdString();
}

// r must hold a response, since its body is read without a check. A body that is not a JSON object
// gives an empty object, so the caller's comparison is what fails.
QJsonObject json(const httplib::Result &r)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(r->body)).object();
}

// The table is the second element of the result array. With a shorter array, or an error reply
// that has no result, Qt's JSON getters fall through to an empty object without rows.
QJsonObject resultTable(const httplib::Result &r)
{
    return json(r).value(QStringLiteral("result")).toArray().at(1).toObject();
}

// A layout text as the grids make it: base64 of their JSON layout.
QString layoutText(int columns)
{
    // Three columns get widths 80, 81, 82 and visible false, true, true. The text depends on the
    // count alone, so it can be compared with what the server returns.
    QJsonArray list;
    for (int i = 0; i < columns; ++i)
        list.append(QJsonObject{{"name", QStringLiteral("COLUMN%1").arg(i)}, {"width", 80 + i % 40}, {"visible", i % 3 != 0}});
    const QJsonObject layout{{"version", 1}, {"columns", list}};
    return QString::fromLatin1(QJsonDocument(layout).toJson(QJsonDocument::Compact).toBase64());
}

// Base64 has no commas or quotes, so a whole table can stand unquoted as one P_DATA value in the
// parameter text.
QString pData(const QJsonObject &table)
{
    return QString::fromLatin1(QJsonDocument(table).toJson(QJsonDocument::Compact).toBase64());
}

} // namespace

// The saved grid layouts through the real vrn-appserver, as the layout
// windows call them: the list's own answer, edited, goes back as P_DATA.
class TestGridInfoWire : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void layoutsRoundTrip();

private:
    QString signIn(const QString &user);
    httplib::Result call(const char *method, const QString &user, const QString &token, const QString &proc,
                         const QString &params);

    // Declared before m_client, so the client is destroyed first.
    AppServerProcess m_server;
    std::unique_ptr<httplib::Client> m_client;
};

void TestGridInfoWire::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    // The port is asked for only after start() has succeeded.
    m_client = std::make_unique<httplib::Client>("127.0.0.1", m_server.port());
    m_client->set_keep_alive(true);
    m_client->set_read_timeout(30, 0);
}

void TestGridInfoWire::cleanupTestCase()
{
    // Closes the kept-alive connection before the server is told to end; its exit code must then
    // be 0.
    m_client.reset();
    QCOMPARE(m_server.stop(), 0);
}

// Returns an empty string both when no response came and when it carries no session header, so
// callers test for that before going on.
QString TestGridInfoWire::signIn(const QString &user)
{
    const QString params = QStringLiteral("P_COMPCD=10,P_USERID=%1,P_PASSWD=1234,P_USERGB=P,P_LOGINDT=%2")
                               .arg(user, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    const auto r = call("OpenData", user, QString(), QStringLiteral("PKG_FMAIN.PROC_OPEN_POSUSER"), params);
    return r ? QString::fromStdString(r->get_header_value("X-VRN-Session")) : QString();
}

// Needs the client made by initTestCase(). An empty token leaves the session header out
// altogether, which is how signIn() can call before it has one. A refusal by the server still
// comes back as a response, with its status; only a transport failure leaves the result without
// one.
httplib::Result TestGridInfoWire::call(const char *method, const QString &user, const QString &token, const QString &proc,
                                       const QString &params)
{
    httplib::Headers headers;
    if (!token.isEmpty())
        headers.emplace("X-VRN-Session", token.toStdString());
    return m_client->Post((std::string(methodPath) + method).c_str(), headers, body({"10", "1", user, proc, params}),
                          "application/json");
}

void TestGridInfoWire::layoutsRoundTrip()
{
    const QString token = signIn("CASHIER1");
    QVERIFY(!token.isEmpty());
    const QString key = QStringLiteral("P_COMPCD=10,P_USERID=CASHIER1,P_PGMID=%1,P_GRIDNM=%2").arg(form, grid);
    const QString writer = QStringLiteral(",P_UPDATEID=CASHIER1,P_UPDATEIP=127.0.0.1");

    // A layout near the largest the server keeps, and a small one.
    const QString big = layoutText(12000);
    // 12000 columns of about 49 JSON bytes make some 587,000 bytes, and base64 adds a third: about
    // 780,000 characters, between the bounds of 524,288 and 1,048,576.
    QVERIFY(big.size() > 512 * 1024 && big.size() <= 1024 * 1024);
    const QString small = layoutText(3);
    for (const auto &[alias, content] : {std::pair{QStringLiteral("월말 정산"), big}, std::pair{QStringLiteral("기본"), small}}) {
        // The first alias contains a space, so the quotes go around the whole name=value pair, not
        // just the value.
        const auto saved = call("ExecProc", "CASHIER1", token, "PKG_FMAIN.PROC_SAVE_GRIDINFO",
                                key + ",\"P_GRIDALIAS=" + alias + "\",P_GRIDCONTENT=" + content + writer);
        QVERIFY(saved);
        QCOMPARE(saved->status, 200);
    }

    const auto list = call("OpenData", "CASHIER1", token, "PKG_FMAIN.PROC_OPEN_GRIDINFO", key);
    QCOMPARE(list->status, 200);
    QJsonObject table = resultTable(list);
    QJsonArray rows = table.value("rows").toArray();
    // Sequence numbers follow the order of saving. The exact comparison also needs a store that
    // held no layouts for this user, form and grid before the run.
    QCOMPARE(rows, (QJsonArray{QJsonArray{"N", 1, "월말 정산", "N", form, grid}, QJsonArray{"N", 2, "기본", "N", form, grid}}));

    // With P_SEQNO added, the same procedure answers with the layout text itself in the first cell
    // instead of the list columns.
    const auto one = call("OpenData", "CASHIER1", token, "PKG_FMAIN.PROC_OPEN_GRIDINFO", key + ",P_SEQNO=1");
    QCOMPARE(one->status, 200);
    QCOMPARE(resultTable(one).value("rows").toArray().at(0).toArray().at(0).toString(), big);

    // The list as the window edited it: the second layout renamed and made default, the first ticked.
    QJsonArray first = rows.at(0).toArray();
    QJsonArray second = rows.at(1).toArray();
    first[0] = "Y";
    // The comma and quotes test that a name survives the trip; inside the base64 table they need
    // no quoting.
    second[2] = "기본, \"새 이름\"";
    second[3] = "Y";
    table["rows"] = QJsonArray{first, second};
    const auto edited = call("ExecProc", "CASHIER1", token, "PKG_FMAIN.PROC_SAVE_EDITINGGRIDINFO",
                             "P_COMPCD=10,P_USERID=CASHIER1,P_DATA=" + pData(table) + writer);
    QCOMPARE(edited->status, 200);

    QJsonArray columns;
    QJsonArray choiceRows;
    const QStringList deleteColumns{"CHOICE", "PGMID", "GRIDNM", "SEQNO"};
    // Columns stay in the order of the server's answer, not of deleteColumns, so the cells picked
    // below must follow that order: 0, 1, 4, 5.
    for (const QJsonValue &c : table.value("columns").toArray()) {
        if (deleteColumns.contains(c.toObject().value("name").toString()))
            columns.append(c);
    }
    for (const QJsonArray &row : {first, second})
        choiceRows.append(QJsonArray{row.at(0), row.at(1), row.at(4), row.at(5)});
    const QJsonObject choices{{"columns", columns}, {"rows", choiceRows}};
    const auto deleted = call("ExecProc", "CASHIER1", token, "PKG_FMAIN.PROC_DELETE_GRIDINFO",
                              "P_COMPCD=10,P_USERID=CASHIER1,P_DATA=" + pData(choices) + writer);
    QCOMPARE(deleted->status, 200);

    // Only the ticked row is gone. The other keeps sequence number 2 and shows the edited name and
    // default mark.
    const auto after = call("OpenData", "CASHIER1", token, "PKG_FMAIN.PROC_OPEN_GRIDINFO", key);
    QCOMPARE(resultTable(after).value("rows").toArray(), (QJsonArray{QJsonArray{"N", 2, "기본, \"새 이름\"", "Y", form, grid}}));

    // Another user of the same shop sees none of them and may not ask for them.
    const QString other = signIn("CASHIER2");
    QVERIFY(!other.isEmpty());
    const QString otherKey = QStringLiteral("P_COMPCD=10,P_USERID=CASHIER2,P_PGMID=%1,P_GRIDNM=%2").arg(form, grid);
    const auto otherList = call("OpenData", "CASHIER2", other, "PKG_FMAIN.PROC_OPEN_GRIDINFO", otherKey);
    QCOMPARE(otherList->status, 200);
    QCOMPARE(resultTable(otherList).value("rows").toArray(), QJsonArray());
    // The key still names CASHIER1 while the session belongs to CASHIER2; the refusal arrives as
    // status 500 with the error text in the JSON body.
    const auto foreign = call("OpenData", "CASHIER2", other, "PKG_FMAIN.PROC_OPEN_GRIDINFO", key + ",P_SEQNO=2");
    QCOMPARE(foreign->status, 500);
    QVERIFY2(json(foreign).value("error").toString().startsWith("ORA-20001: [MSG_ACCESS] "), foreign->body.c_str());

    const auto malformed = call("ExecProc", "CASHIER1", token, "PKG_FMAIN.PROC_DELETE_GRIDINFO",
                                "P_COMPCD=10,P_USERID=CASHIER1,P_DATA=bm90IGEgdGFibGU=" + writer);
    QCOMPARE(malformed->status, 500);
    QVERIFY2(json(malformed).value("error").toString().startsWith("ORA-20001: [MSG_PARAM] "), malformed->body.c_str());
}

QTEST_GUILESS_MAIN(TestGridInfoWire)
#include "tst_gridinfowire.moc"
