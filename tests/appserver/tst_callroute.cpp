/*
 * Runs CallRoute against hand-made request bodies and paths, without a server or a database. The
 * data-driven tests cover how the procedure name is found in the body and how isShort decides from
 * path and body. The last two tests feed bodies to learnLong and ask isShort again on the same
 * object, because what was learnt lives in that CallRoute. Tests that need a clean start therefore
 * make their own.
 */
#include "CallRoute.h"

#include <QTest>

using vrn::appserver::CallRoute;

namespace {

QByteArray call(const char *procedure)
{
    // The procedure is the fourth parameter: call("P") gives the list "10", "1", "CASHIER1", "P",
    // "P_COMPCD=10". The name is pasted in unescaped, so it must hold no quote or backslash.
    return QByteArray(R"({"_parameters": ["10", "1", "CASHIER1", ")") + procedure + R"(", "P_COMPCD=10"]})";
}

std::string path(const char *method)
{
    return std::string("/datasnap/rest/TServerMethods/") + method;
}

} // namespace

// Which calls are answered on their I/O thread: reads of small requests
// only, and no procedure that went long once.
class TestCallRoute : public QObject
{
    Q_OBJECT

private slots:
    void procedureOf_data();
    void procedureOf();
    void route_data();
    void route();
    void learntLong();
    void learntStaysWithinCapacity();
};

void TestCallRoute::procedureOf_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("procedure");
    QTest::newRow("compact") << QByteArray(R"({"_parameters":["10","1","A","PKG_X.PROC_OPEN","P=1"]})") << QByteArray("PKG_X.PROC_OPEN");
    QTest::newRow("blanks") << QByteArray(" {\n \"_parameters\" : [ \"10\" ,\"1\", \"A\" ,\t\"P\" ] }") << QByteArray("P");
    // From here on an empty result stands for "no name found". The escape row has a plain fourth
    // parameter, yet the escape before it is enough to give up. The cut row shows that a name
    // without its closing quote is not returned in part.
    QTest::newRow("three parameters") << QByteArray(R"({"_parameters":["10","1","A"]})") << QByteArray();
    QTest::newRow("escape in a parameter") << QByteArray(R"({"_parameters":["1\"0","1","A","P"]})") << QByteArray();
    QTest::newRow("a number first") << QByteArray(R"({"_parameters":[10,"1","A","P"]})") << QByteArray();
    QTest::newRow("another key") << QByteArray(R"({"params":["10","1","A","P"]})") << QByteArray();
    QTest::newRow("cut short") << QByteArray(R"({"_parameters":["10","1","A","PKG)") << QByteArray();
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TestCallRoute::procedureOf()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, procedure);
    const std::string_view found = CallRoute::procedureOf(body);
    // The length is passed along because a string_view need not end in a zero byte.
    QCOMPARE(QByteArray(found.data(), qsizetype(found.size())), procedure);
}

void TestCallRoute::route_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("isShort");
    QTest::newRow("a read") << QByteArray("OpenData") << call("PKG_FMAIN.PROC_OPEN_COMPENV") << true;
    QTest::newRow("a read by OpenProc") << QByteArray("OpenProc") << call("PKG_FMAIN.PROC_OPEN_MENULIST") << true;
    // The method does not settle the answer: ExecProc is short for this check and long for the
    // save below, while OpenProc is short for a menu list and long for a save.
    QTest::newRow("a check by ExecProc") << QByteArray("ExecProc") << call("PKG_FMAIN.PROC_CHKSALEDATETIME") << true;
    QTest::newRow("a save") << QByteArray("ExecProc") << call("PKG_FMAIN.PROC_SAVE_RECENTPGM") << false;
    QTest::newRow("a save in lower case") << QByteArray("OpenProc") << call("pkg_fps02010.proc_save") << false;
    QTest::newRow("a delete") << QByteArray("ExecProc") << call("PKG_FPS02010.PROC_DELETE") << false;
    QTest::newRow("the sign-out") << QByteArray("ExecProc") << call("PKG_FMAIN.PROC_DELETE_SESSION") << false;
    // These two are named like reads but must still not count as short.
    QTest::newRow("a user check") << QByteArray("OpenData") << call("PKG_FMAIN.PROC_OPEN_POSUSER") << false;
    QTest::newRow("the other user check") << QByteArray("OpenData") << call("PKG_FMAIN.PROC_OPEN_ERPUSER") << false;
    QTest::newRow("the big sales table") << QByteArray("OpenDataToStream") << call("PKG_FPS05165.PROC_OPEN_BIGSALE") << false;
    QTest::newRow("an upload") << QByteArray("UploadFile") << QByteArray(R"({"_parameters":["10","A","f","x",false]})") << false;
    QTest::newRow("a download") << QByteArray("DownloadFile") << QByteArray(R"({"_parameters":["10","A","f",false]})") << false;
    QTest::newRow("no procedure to be seen") << QByteArray("OpenData") << QByteArray("{}") << false;
    QByteArray large = call("PKG_FMAIN.PROC_OPEN_COMPENV");
    // The filler goes into the fifth parameter, so the procedure stays readable and is the one the
    // first row accepts. The body is now longer than maxShortBody by the length of the original,
    // which leaves size as the reason for the refusal.
    large.insert(large.indexOf("P_COMPCD"), QByteArray(CallRoute::maxShortBody, 'x'));
    QTest::newRow("a large body") << QByteArray("OpenData") << large << false;
}

void TestCallRoute::route()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, body);
    // A fresh object has learnt nothing, so the answer rests on path and body alone.
    const CallRoute route;
    QTEST(route.isShort(path(method.constData()), body), "isShort");
    // Any other path is refused at once.
    QVERIFY(route.isShort("/other", body));
}

void TestCallRoute::learntLong()
{
    CallRoute route;
    const QByteArray menus = call("PKG_FMAIN.PROC_OPEN_MENULIST");
    const QByteArray environment = call("PKG_FMAIN.PROC_OPEN_COMPENV");
    route.learnLong(menus);
    QVERIFY(!route.isShort(path("OpenData"), menus));
    // What was learnt is matched without regard to case, and the next line shows that another
    // procedure of the same package is unaffected.
    QVERIFY(!route.isShort(path("OpenData"), call("pkg_fmain.proc_open_menulist")));
    QVERIFY(route.isShort(path("OpenData"), environment));
    // Learning the same name again must not undo it, and it holds for OpenProc as well as for
    // OpenData.
    route.learnLong(menus);
    QVERIFY(!route.isShort(path("OpenProc"), menus));
}

void TestCallRoute::learntStaysWithinCapacity()
{
    CallRoute route;
    // Three times the capacity, so two thirds of the names find no place. Unlearnt, they would all
    // count as short, which lets the loop below count the learnt ones by their refusals.
    const int names = int(CallRoute::learntCapacity) * 3;
    for (int i = 0; i < names; ++i)
        route.learnLong(call(qPrintable(QStringLiteral("PKG_T.PROC_OPEN_%1").arg(i))));
    int learnt = 0;
    for (int i = 0; i < names; ++i)
        learnt += route.isShort(path("OpenData"), call(qPrintable(QStringLiteral("PKG_T.PROC_OPEN_%1").arg(i)))) ? 0 : 1;
    QCOMPARE(learnt, int(CallRoute::learntCapacity));
    // The first name is still held after the overflow: it was not dropped to make room for later
    // ones.
    QVERIFY(!route.isShort(path("OpenData"), call("PKG_T.PROC_OPEN_0")));
}

QTEST_GUILESS_MAIN(TestCallRoute)
#include "tst_callroute.moc"
