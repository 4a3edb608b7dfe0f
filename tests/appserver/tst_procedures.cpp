/*
 * Runs registered procedures by name with comma-text parameters and compares the result tables,
 * return values, out parameters and error texts with fixed expectations. Before each data row
 * init() builds a database, a file store and a registry, and cleanup() takes them down again, so a
 * test may change data freely. Tests go through run(), or through errorOf() where a refusal is
 * expected, and look into the tables with plain SQL where the answer alone doesn't show the
 * effect. Two tests leave that path: one calls the closing-time arithmetic directly, the other
 * drives the registry from several threads. The expectations lean on the demo users, shops and
 * tasks, so a change to the demo data has to be carried over here.
 */
#include "Database.h"
#include "DemoData.h"
#include "FileStore.h"
#include "PasswordProcedures.h"
#include "ProcedureRegistry.h"
#include "SignInProcedures.h"
#include "StartUpProcedures.h"
#include "TestDatabase.h"

#include <Exception.h>
#include <NameValueList.h>

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

using namespace vrn::appserver;

namespace {

// The company a parameter string names, as a session of that company sends it.
QString companyOf(const QString &params)
{
    // Parsed with the same setCommaText() that run() uses, so the company found here is the one
    // the procedure will read. "P_COMPCD=11,P_SHOPCD=S101" gives 11.
    vrn::NameValueList list;
    list.setCommaText(params);
    return list.value(QStringLiteral("P_COMPCD"));
}

} // namespace

// The procedures against a fresh demo database for every test, without HTTP.
class TestProcedures : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test knows these two names: init() runs before and cleanup() after every test function,
    // and for a data-driven test around every single row. When init() fails, the test body is
    // skipped.
    void init();
    void cleanup();

    void companyList();
    // A slot ending in _data fills the table for the slot of the same name without the ending,
    // which then runs once per row. Renaming one of a pair without the other breaks the link.
    void userCheck_data();
    void userCheck();
    void userCheckColumns();
    void missingParameter_data();
    void missingParameter();
    void unknownProcedure();
    void companyEnvironment_data();
    void companyEnvironment();
    void downloadList_data();
    void downloadList();
    void downloadListFromStore();
    void languageList_data();
    void languageList();
    void passwordChangeRefused_data();
    void passwordChangeRefused();
    void passwordChange();
    void passwordsAreHashed();
    void connectionLog();
    void connectionLogRefused_data();
    void connectionLogRefused();
    void taskControl_data();
    void taskControl();
    void otherShopOrCompanyRefused_data();
    void otherShopOrCompanyRefused();
    void saleTime_data();
    void saleTime();
    void saleTimeBadDate_data();
    void saleTimeBadDate();
    void saleSecondsLeft_data();
    void saleSecondsLeft();
    void secondStartKeepsData();
    void threadsHaveOwnConnections();

private:
    // Without a userId the call carries no user, which suits procedures that work before sign-in.
    // The company defaults to 10, so a test that names another company in its parameters has to
    // pass compCd as well, unless the mismatch is what it tests.
    ProcedureResult run(const QString &proc, const QString &params, const QString &userId = QString(),
                        const QString &compCd = QStringLiteral("10"));
    // Takes the same arguments and defaults as run(), so a test can switch between the two without
    // changing the call.
    QString errorOf(const QString &proc, const QString &params, const QString &userId = QString(),
                    const QString &compCd = QStringLiteral("10"));
    int conLogRows();
    static QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

    // Members are destroyed in reverse order of declaration. The database object therefore goes
    // before the test database it connects to, and the directory goes last, after the store whose
    // path lies inside it. Keep this order when adding a member.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestDatabase> m_testDatabase;
    std::unique_ptr<FileStore> m_files;
    std::unique_ptr<Database> m_database;
    ProcedureRegistry m_registry;
};

// Builds from the bottom up: directory, test database, file store, connection object, and then the
// demo data, which needs the last two. One object of this class serves all tests, so whatever is
// not renewed here would carry over into the next one.
void TestProcedures::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_testDatabase = TestDatabase::demoCopy();
    // The store's root is a subdirectory of the temporary directory, so the files a test writes
    // disappear together with it.
    m_files = std::make_unique<FileStore>(m_dir->filePath(QStringLiteral("files")));
    m_database = std::make_unique<Database>(m_testDatabase->settings());
    DemoData::prepare(*m_database, *m_files);
    // Starts from an empty registry, because the one from the previous test is still in the member
    // and the three registerAll() calls would otherwise add to it.
    m_registry = ProcedureRegistry();
    SignInProcedures::registerAll(m_registry);
    PasswordProcedures::registerAll(m_registry);
    StartUpProcedures::registerAll(m_registry);
}

void TestProcedures::cleanup()
{
    // Released in the reverse order of init(): first the user of the database and the store, then
    // these, and the directory last.
    m_database.reset();
    m_files.reset();
    m_testDatabase.reset();
    m_dir.reset();
}

// Builds the call as a session would. call.userId and call.compCd stand for the session, while
// P_USERID and P_COMPCD inside params are what the client claims; the access tests rely on the two
// being able to differ. A refusal leaves as a vrn::Exception, so tests that expect one go through
// errorOf().
ProcedureResult TestProcedures::run(const QString &proc, const QString &params, const QString &userId, const QString &compCd)
{
    ProcedureCall call;
    call.compCd = compCd;
    // Fixed, because the language tests choose their language through P_LANGCD in the parameters.
    call.langCd = QStringLiteral("1");
    call.userId = userId;
    call.procName = proc;
    call.params.setCommaText(params);
    return m_registry.run(call, *m_database);
}

// Turns the outcome into a string that can be compared. A call that succeeds gives "<no error>",
// which can't be mistaken for a message beginning with "ORA-". Only vrn::Exception is caught; its
// message is returned unchanged, line break included.
QString TestProcedures::errorOf(const QString &proc, const QString &params, const QString &userId, const QString &compCd)
{
    try {
        run(proc, params, userId, compCd);
    } catch (const vrn::Exception &e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

int TestProcedures::conLogRows()
{
    QSqlDatabase db = m_database->connection();
    QSqlQuery q = Database::exec(db, QStringLiteral("SELECT COUNT(*) FROM VRN_CONLOG"));
    // -1 matches no expected count, so a query without a row fails the comparison instead of
    // passing for an empty log.
    return q.next() ? q.value(0).toInt() : -1;
}

void TestProcedures::companyList()
{
    // Called without parameters or user, as the list is needed before anyone has signed in. Both
    // companies come back although the call itself says company 10.
    const ProcedureResult r = run(QStringLiteral("PKG_FSY02020.PROC_HELP_COMPCD"), QString());
    QVERIFY(r.table);
    QCOMPARE(r.table->rowCount(), 2);
    QCOMPARE(r.table->value(0, QStringLiteral("COMPCD")).toString(), QStringLiteral("10"));
    QCOMPARE(r.table->value(0, QStringLiteral("COMPNM")).toString(), QStringLiteral("(주)V&R"));
    QCOMPARE(r.table->value(1, QStringLiteral("COMPCD")).toString(), QStringLiteral("11"));
    // Only a user check may set signedInUser; a plain list must not look like a sign-in.
    QVERIFY(!r.signedInUser);
}

// The rows add up to one rule: signedIn is true only if a record is found, CHGPASSYN is N and, for
// the POS procedure, LOGINYN is Y. A wrong password or unknown user is no error but a table
// without rows.
void TestProcedures::userCheck_data()
{
    QTest::addColumn<QString>("proc");
    QTest::addColumn<QString>("params");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("chgPassYn");
    QTest::addColumn<QString>("loginYn");
    QTest::addColumn<bool>("signedIn");

    const QString pos = QStringLiteral("PKG_FMAIN.PROC_OPEN_POSUSER");
    const QString erp = QStringLiteral("PKG_FMAIN.PROC_OPEN_ERPUSER");
    const QString t = today();
    // Both dates have the yyyy-MM-dd form, so the yesterday row differs from the good sign-in in
    // the day alone.
    const QString yesterday = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));

    QTest::newRow("pos cashier today") << pos << "P_COMPCD=10,P_USERID=CASHIER1,P_PASSWD=1234,P_USERGB=P,P_LOGINDT=" + t
                                       << 1 << "N" << "Y" << true;
    QTest::newRow("mixed-case procedure name") << "pkg_FMain.Proc_Open_PosUser"
                                               << "P_COMPCD=10,P_USERID=CASHIER1,P_PASSWD=1234,P_USERGB=P,P_LOGINDT=" + t
                                               << 1 << "N" << "Y" << true;
    // The user id is matched without regard to case, unlike the password: see the upper-case ADMIN
    // row below.
    QTest::newRow("user id in lower case") << pos << "P_COMPCD=10,P_USERID=cashier1,P_PASSWD=1234,P_USERGB=P,P_LOGINDT=" + t
                                           << 1 << "N" << "Y" << true;
    // The record is still returned, but LOGINYN is N and nobody is signed in. The same happens for
    // a date in another form and for a missing date, so P_LOGINDT is optional here.
    QTest::newRow("pos other date") << pos << "P_COMPCD=10,P_USERID=CASHIER1,P_PASSWD=1234,P_USERGB=P,P_LOGINDT=" + yesterday
                                    << 1 << "N" << "N" << false;
    QTest::newRow("pos date of another form") << pos << "P_COMPCD=10,P_USERID=CASHIER1,P_PASSWD=1234,P_USERGB=P,P_LOGINDT="
            + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) << 1 << "N" << "N" << false;
    QTest::newRow("pos without date") << pos << "P_COMPCD=10,P_USERID=CASHIER1,P_PASSWD=1234,P_USERGB=P" << 1 << "N" << "N"
                                      << false;
    QTest::newRow("wrong password") << pos << "P_COMPCD=10,P_USERID=CASHIER1,P_PASSWD=4321,P_USERGB=P,P_LOGINDT=" + t << 0
                                    << "" << "" << false;
    QTest::newRow("unknown user") << pos << "P_COMPCD=10,P_USERID=NOBODY,P_PASSWD=1234,P_USERGB=P,P_LOGINDT=" + t << 0 << ""
                                  << "" << false;
    QTest::newRow("unknown company") << pos << "P_COMPCD=99,P_USERID=CASHIER1,P_PASSWD=1234,P_USERGB=P,P_LOGINDT=" + t << 0
                                     << "" << "" << false;
    // The call's own company stays 10 while the parameters say 11, and the sign-in still succeeds:
    // the user check goes by P_COMPCD, as there is no session yet to compare it with.
    QTest::newRow("second company") << pos << "P_COMPCD=11,P_USERID=CASHIER1,P_PASSWD=1234,P_USERGB=P,P_LOGINDT=" + t << 1
                                    << "N" << "Y" << true;
    // The date is right, so LOGINYN is Y, but a password due for change keeps signedInUser empty
    // until it has been changed.
    QTest::newRow("old password") << pos << "P_COMPCD=10,P_USERID=OLDPASS,P_PASSWD=1234,P_USERGB=P,P_LOGINDT=" + t << 1 << "Y"
                                  << "Y" << false;
    // The password is correct; P_USERGB=P alone rules the ERP user out. The row "pos user on erp"
    // is the same case the other way round.
    QTest::newRow("erp user on pos") << pos << "P_COMPCD=10,P_USERID=ADMIN,P_PASSWD=admin,P_USERGB=P,P_LOGINDT=" + t << 0 << ""
                                     << "" << false;
    QTest::newRow("erp admin") << erp << "P_COMPCD=10,P_USERID=ADMIN,P_PASSWD=admin,P_USERGB=E" << 1 << "N" << "" << true;
    QTest::newRow("erp admin upper-case password") << erp << "P_COMPCD=10,P_USERID=ADMIN,P_PASSWD=ADMIN,P_USERGB=E" << 0 << ""
                                                   << "" << false;
    QTest::newRow("pos user on erp") << erp << "P_COMPCD=10,P_USERID=CASHIER1,P_PASSWD=1234,P_USERGB=E" << 0 << "" << ""
                                     << false;
    // The kind filters only when it is sent. Without P_USERGB the same cashier that P_USERGB=E
    // shuts out is found and signed in through the ERP procedure.
    QTest::newRow("local variant without kind") << erp << "P_COMPCD=10,P_USERID=CASHIER1,P_PASSWD=1234" << 1 << "N" << ""
                                                << true;
    QTest::newRow("erp old password") << erp << "P_COMPCD=10,P_USERID=OLDPASS,P_PASSWD=1234" << 1 << "Y" << "" << false;
    // The quotes keep the comma inside the entry, so the password sent is a,b. That is not ADMIN's
    // password, hence no row, but also no complaint about a missing parameter. It also shows that
    // the order of the entries doesn't matter.
    QTest::newRow("quoted password entry") << erp << "\"P_PASSWD=a,b\",P_COMPCD=10,P_USERID=ADMIN" << 0 << "" << "" << false;
}

void TestProcedures::userCheck()
{
    QFETCH(QString, proc);
    QFETCH(QString, params);
    QFETCH(int, rows);
    QFETCH(QString, chgPassYn);
    QFETCH(QString, loginYn);
    QFETCH(bool, signedIn);

    const ProcedureResult r = run(proc, params);
    QVERIFY(r.table);
    QCOMPARE(r.table->rowCount(), rows);
    // Checked before the early return, so the rows without a record also prove that nobody was
    // signed in.
    QCOMPARE(r.signedInUser.has_value(), signedIn);
    if (rows == 0)
        return;
    // Reads row 0, which exists only because the tests with rows == 0 have returned by now.
    QCOMPARE(r.table->value(0, QStringLiteral("CHGPASSYN")).toString(), chgPassYn);
    // Only the POS answer has a LOGINYN column; for the ERP procedure the column itself must be
    // absent, not merely empty. The comparison ignores case because one row spells the procedure
    // name in mixed case.
    if (proc.contains(QStringLiteral("POSUSER"), Qt::CaseInsensitive))
        QCOMPARE(r.table->value(0, QStringLiteral("LOGINYN")).toString(), loginYn);
    else
        QCOMPARE(r.table->columnIndex(QStringLiteral("LOGINYN")), -1);
    if (signedIn) {
        // The user and company must be those of the record, not the text as sent: for "cashier1"
        // the session user becomes CASHIER1, and for the second company signedInCompCd becomes 11.
        QCOMPARE(*r.signedInUser, r.table->value(0, QStringLiteral("USERID")).toString());
        QCOMPARE(r.signedInCompCd, r.table->value(0, QStringLiteral("COMPCD")).toString());
    }
}

// The id is sent in lower case on purpose, so that USERID shows the stored spelling comes back.
void TestProcedures::userCheckColumns()
{
    const ProcedureResult r = run(QStringLiteral("PKG_FMAIN.PROC_OPEN_POSUSER"),
                                  "P_COMPCD=10,P_USERID=cashier1,P_PASSWD=1234,P_USERGB=P,P_LOGINDT=" + today());
    QVERIFY(r.table);
    QCOMPARE(r.table->rowCount(), 1);
    const auto v = [&](const char *c) { return r.table->value(0, QLatin1String(c)).toString(); };
    QCOMPARE(v("USERID"), QStringLiteral("CASHIER1"));
    QCOMPARE(v("USERNM"), QStringLiteral("김민수"));
    QCOMPARE(v("ORGANNM"), QStringLiteral("강남점"));
    QCOMPARE(v("USERGB"), QStringLiteral("P"));
    QCOMPARE(v("SHOPCD"), QStringLiteral("S001"));
    QCOMPARE(v("RFIDYN"), QStringLiteral("N"));
    QCOMPARE(v("COMPNM"), QStringLiteral("(주)V&R"));
    QCOMPARE(v("LOGINDT"), today());
    // Of the columns with PASS in their name only the flag CHGPASSYN may be in the answer. A
    // failure prints the name of the offending column.
    for (const auto &c : r.table->columns())
        QVERIFY2(!c.name.contains(QStringLiteral("PASS")) || c.name == QLatin1String("CHGPASSYN"), qPrintable(c.name));
}

// Each row leaves out one required parameter and names it in the last column. The calls carry no
// user.
void TestProcedures::missingParameter_data()
{
    QTest::addColumn<QString>("proc");
    QTest::addColumn<QString>("params");
    QTest::addColumn<QString>("missing");

    QTest::newRow("pos without password") << "PKG_FMAIN.PROC_OPEN_POSUSER" << "P_COMPCD=10,P_USERID=CASHIER1" << "P_PASSWD";
    QTest::newRow("erp without user") << "PKG_FMAIN.PROC_OPEN_ERPUSER" << "P_COMPCD=10,P_PASSWD=x" << "P_USERID";
    QTest::newRow("environment without company") << "PKG_FMAIN.PROC_OPEN_COMPENV" << "P_LANGCD=1" << "P_COMPCD";
    QTest::newRow("common codes without group") << "PROC_HELP_COMMINFO" << "P_COMPCD=10,P_LANGCD=1" << "P_CODEGB";
    QTest::newRow("password change without confirmation")
        << "PKG_FSY03120.PROC_SAVE" << "P_COMPCD=10,P_USERID=OLDPASS,P_CURRPWD=1234,P_NEWPWD=5678" << "P_NEWPWDCFM";
    // With no user in the call this would also be refused as MSG_ACCESS, as connectionLogRefused()
    // shows, so the row proves that missing parameters are reported before access is checked.
    QTest::newRow("connection log without user") << "PKG_FMain.PROC_SAVE_CONLOG" << "P_COMPCD=10,P_PGMGB=P" << "P_USERID";
    QTest::newRow("task control without company") << "PKG_FMAIN.PROC_OPEN_CHKTASKCONTROL" << "P_SHOPCD=S002" << "P_COMPCD";
    QTest::newRow("sale time without date") << "PKG_FMain.PROC_CHKSALEDATETIME" << "P_COMPCD=10,P_SHOPCD=S003" << "P_LOGINDT";
}

void TestProcedures::missingParameter()
{
    QFETCH(QString, proc);
    QFETCH(QString, params);
    QFETCH(QString, missing);
    // The error names the procedure in the database's upper case, however the call spelt it.
    QCOMPARE(errorOf(proc, params),
             QStringLiteral("ORA-20001: [MSG_PARAM] Parameter %1 is missing\nORA-06512: at \"%2\", line 1")
                 .arg(missing, proc.toUpper()));
}

void TestProcedures::unknownProcedure()
{
    // The message repeats the name as the call spelt it, while the position after ORA-06512 has it
    // in upper case. Both spellings are part of the expected text.
    QCOMPARE(errorOf(QStringLiteral("pkg_x.proc_y"), QString()),
             QStringLiteral("ORA-20001: [MSG_NOPROC] Unknown procedure pkg_x.proc_y\nORA-06512: at \"PKG_X.PROC_Y\", line 1"));
}

void TestProcedures::companyEnvironment_data()
{
    QTest::addColumn<QString>("compCd");
    QTest::addColumn<int>("rows");
    QTest::newRow("10") << "10" << 3;
    QTest::newRow("11") << "11" << 3;
    // An unknown company gives an empty table, not an error.
    QTest::newRow("unknown") << "12" << 0;
}

void TestProcedures::companyEnvironment()
{
    QFETCH(QString, compCd);
    QFETCH(int, rows);
    // The company goes in twice, as parameter and as the call's company. If they differed, the
    // answer would be MSG_ACCESS.
    const ProcedureResult r = run(QStringLiteral("PKG_FMAIN.PROC_OPEN_COMPENV"), "P_COMPCD=" + compCd + ",P_LANGCD=1", QString(), compCd);
    QVERIFY(r.table);
    QCOMPARE(r.table->rowCount(), rows);
    // The settings come as rows of name and value, so they are gathered by CODENM and can be
    // checked whatever their order.
    QHash<QString, QString> env;
    for (int i = 0; i < r.table->rowCount(); ++i)
        env.insert(r.table->value(i, QStringLiteral("CODENM")).toString(), r.table->value(i, QStringLiteral("CONTENTS")).toString());
    if (rows > 0) {
        // The value ends in a slash because file names are appended to it directly: "pos/" and
        // "readme.txt" give "pos/readme.txt" below.
        QCOMPARE(env.value(QStringLiteral("DOWNURL")), QStringLiteral("pos/"));
        QCOMPARE(env.value(QStringLiteral("RFIDYN")), QStringLiteral("N"));
        QVERIFY(!env.value(QStringLiteral("REMOTEURL")).isEmpty());
        // The file that DOWNURL and the download list name is in the store.
        QVERIFY(!m_files->existingFile(env.value(QStringLiteral("DOWNURL")) + QStringLiteral("readme.txt")).isEmpty());
    }
}

void TestProcedures::downloadList_data()
{
    QTest::addColumn<QString>("params");
    QTest::addColumn<int>("rows");
    // One row serves every kind, one POS only.
    QTest::newRow("pos") << "P_COMPCD=10,P_LANGCD=1,P_PGMGB=P" << 2;
    // Of the two rows that downloadList() inserts, '*' serves ERP too and 'P' does not, which
    // leaves 1.
    QTest::newRow("erp") << "P_COMPCD=10,P_LANGCD=1,P_PGMGB=E" << 1;
    // No kind means no filter, so both rows come back.
    QTest::newRow("local without kind") << "P_COMPCD=10,P_LANGCD=1" << 2;
    QTest::newRow("unknown company") << "P_COMPCD=12,P_PGMGB=P" << 0;
}

void TestProcedures::downloadList()
{
    QFETCH(QString, params);
    QFETCH(int, rows);
    // Inserts the rows itself, since the demo data starts with an empty download list. Both belong
    // to company 10, which is why company 12 gets none.
    QSqlDatabase db = m_database->connection();
    Database::exec(db, QStringLiteral("INSERT INTO VRN_DOWNLOAD (COMPCD, PGMGB, PGMID, VERSION, PGMPATH, SORTNO)"
                                      " VALUES ('10', '*', 'readme.txt', '1', '', 1)"));
    Database::exec(db, QStringLiteral("INSERT INTO VRN_DOWNLOAD (COMPCD, PGMGB, PGMID, VERSION, PGMPATH, SORTNO)"
                                      " VALUES ('10', 'P', 'posonly.txt', '2', 'doc', 0)"));
    const ProcedureResult r = run(QStringLiteral("PKG_FMAIN.PROC_OPEN_DOWNLOAD"), params, QString(), companyOf(params));
    QVERIFY(r.table);
    QCOMPARE(r.table->rowCount(), rows);
    // Here the positions count, not just the names: PGMID, VERSION and PGMPATH must be columns 0,
    // 1 and 2, even when the table has no rows.
    QCOMPARE(r.table->columnIndex(QStringLiteral("PGMID")), 0);
    QCOMPARE(r.table->columnIndex(QStringLiteral("VERSION")), 1);
    QCOMPARE(r.table->columnIndex(QStringLiteral("PGMPATH")), 2);
}

// The store's list replaces the download list of every company at each
// start, in its order; without one the list stays as it is.
void TestProcedures::downloadListFromStore()
{
    // Opening with WriteOnly empties the file first, so each call replaces the whole list. The
    // QFile closes at the end of the lambda, which gets the text to disk before
    // DemoData::prepare() reads it.
    const auto writeList = [this](const QByteArray &text) {
        QFile list(m_files->root() + QStringLiteral("/download-list.tsv"));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write(text);
    };
    // Gives each row as PGMID|VERSION|PGMPATH in the order returned, so one comparison covers
    // content and order. An empty path shows as a trailing bar, as in "Common.dll|2.0|".
    const auto listed = [this](const QString &compCd, const QString &pgmGb = QStringLiteral("P")) {
        const ProcedureResult r = run(QStringLiteral("PKG_FMAIN.PROC_OPEN_DOWNLOAD"),
                                      QStringLiteral("P_COMPCD=%1,P_LANGCD=1,P_PGMGB=%2").arg(compCd, pgmGb), QString(), compCd);
        QStringList rows;
        for (int i = 0; i < r.table->rowCount(); ++i) {
            rows << QStringLiteral("%1|%2|%3").arg(r.table->value(i, QStringLiteral("PGMID")).toString(),
                                                  r.table->value(i, QStringLiteral("VERSION")).toString(),
                                                  r.table->value(i, QStringLiteral("PGMPATH")).toString());
        }
        return rows;
    };
    QCOMPARE(listed(QStringLiteral("10")), QStringList());

    // Mixes what the reader has to cope with: a heading starting with #, a blank line, and both
    // kinds of line end. The path of VRN_POS.exe is followed by \r\n and must come out empty, not
    // as a carriage return.
    writeList("# PGMID\tVERSION\tPGMPATH\r\nVRN_POS.exe\t1.1\t\r\n\nCommon.dll\t2.0\t\nskin.dat\t1\tSkin\n");
    DemoData::prepare(*m_database, *m_files);
    // The same list is expected for both companies, although the file names none.
    const QStringList expected{"VRN_POS.exe|1.1|", "Common.dll|2.0|", "skin.dat|1|Skin"};
    QCOMPARE(listed(QStringLiteral("10")), expected);
    QCOMPARE(listed(QStringLiteral("11")), expected);

    // Each kind gets the executable of the program that runs as it; the
    // local variant, which sends no kind, gets every row.
    writeList("VRN_POS.exe\t1.2\t\tP\nVRN_ERP.exe\t1.3\t\tE\nCommon.dll\t2.0\t\t*\nskin.dat\t1\tSkin\t\n");
    DemoData::prepare(*m_database, *m_files);
    // The fourth column decides: P and E go to their own kind, while * and an empty field go to
    // both. So P gets three of the four rows, and E gets three with the other executable.
    QCOMPARE(listed(QStringLiteral("10")), (QStringList{"VRN_POS.exe|1.2|", "Common.dll|2.0|", "skin.dat|1|Skin"}));
    QCOMPARE(listed(QStringLiteral("11"), QStringLiteral("E")),
             (QStringList{"VRN_ERP.exe|1.3|", "Common.dll|2.0|", "skin.dat|1|Skin"}));
    // Here the entry is sent with an empty value, "P_PGMGB=", whereas downloadList() leaves it out
    // altogether. Both mean no filter.
    QCOMPARE(listed(QStringLiteral("10"), QString()).size(), 4);

    // One line where there were four: the old rows must go, not be merged with the new one.
    writeList("Common.dll\t2.1\t\n");
    DemoData::prepare(*m_database, *m_files);
    QCOMPARE(listed(QStringLiteral("10")), QStringList{"Common.dll|2.1|"});

    // A bad line stops the start and names itself; the list stays.
    for (const QByteArray &badLine : {QByteArray("no tabs here\n"), QByteArray("VRN_POS.exe\t1\t\tPOS\n")}) {
        writeList("Common.dll\t2.2\t\n" + badLine);
        QString error;
        try {
            DemoData::prepare(*m_database, *m_files);
        } catch (const vrn::Exception &e) {
            error = e.message();
        }
        QVERIFY2(error.contains(QStringLiteral("line 2")), qPrintable(error));
        QCOMPARE(listed(QStringLiteral("10")), QStringList{"Common.dll|2.1|"});
    }

    // With the file gone, a further start must leave the rows of the last good list in place.
    QFile::remove(m_files->root() + QStringLiteral("/download-list.tsv"));
    DemoData::prepare(*m_database, *m_files);
    QCOMPARE(listed(QStringLiteral("10")), QStringList{"Common.dll|2.1|"});
}

// All rows but the last ask for the same group, so the differences come from the language and the
// use flag.
void TestProcedures::languageList_data()
{
    QTest::addColumn<QString>("params");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("korean") << "P_COMPCD=10,P_LANGCD=1,P_CODEGB=SY0060,P_USEYN=Y"
                            << QStringList{"한국어", "영어", "중국어", "일본어"};
    // The names follow P_LANGCD in the parameters: run() still sets the call's langCd to 1, yet
    // English names are expected.
    QTest::newRow("english") << "P_COMPCD=10,P_LANGCD=2,P_CODEGB=SY0060,P_USEYN=Y"
                             << QStringList{"Korean", "English", "Chinese", "Japanese"};
    QTest::newRow("without use flag") << "P_COMPCD=10,P_LANGCD=1,P_CODEGB=SY0060"
                                      << QStringList{"한국어", "영어", "중국어", "일본어"};
    // All four languages are in use, so asking for the unused ones gives an empty table. Leaving
    // the flag out gives the same list as Y.
    QTest::newRow("unused only") << "P_COMPCD=10,P_LANGCD=1,P_CODEGB=SY0060,P_USEYN=N" << QStringList{};
    QTest::newRow("other group") << "P_COMPCD=10,P_LANGCD=1,P_CODEGB=SY9999" << QStringList{};
}

void TestProcedures::languageList()
{
    QFETCH(QString, params);
    QFETCH(QStringList, names);
    const ProcedureResult r = run(QStringLiteral("PROC_HELP_COMMINFO"), params);
    QVERIFY(r.table);
    QCOMPARE(r.table->rowCount(), names.size());
    for (int i = 0; i < names.size(); ++i) {
        // The codes count from 1 in display order, so row 0 has CODE "1" and row 3 has "4". This
        // pins the order as well as the names.
        QCOMPARE(r.table->value(i, QStringLiteral("CODE")).toString(), QString::number(i + 1));
        QCOMPARE(r.table->value(i, QStringLiteral("CODENM")).toString(), names.at(i));
    }
}

// Each row breaks one rule and keeps the others, so the key shows which check refused the change.
void TestProcedures::passwordChangeRefused_data()
{
    QTest::addColumn<QString>("params");
    QTest::addColumn<QString>("key");

    QTest::newRow("wrong current") << "P_COMPCD=10,P_USERID=OLDPASS,P_CURRPWD=9999,P_NEWPWD=5678,P_NEWPWDCFM=5678"
                                   << "MSG_CURRPWD";
    // An unknown user gets the same key as a wrong current password, and so does the right user id
    // under the wrong company: the account is found by company and user id together.
    QTest::newRow("unknown user") << "P_COMPCD=10,P_USERID=NOBODY,P_CURRPWD=1234,P_NEWPWD=5678,P_NEWPWDCFM=5678"
                                  << "MSG_CURRPWD";
    QTest::newRow("other company") << "P_COMPCD=11,P_USERID=OLDPASS,P_CURRPWD=1234,P_NEWPWD=5678,P_NEWPWDCFM=5678"
                                   << "MSG_CURRPWD";
    QTest::newRow("confirmation differs") << "P_COMPCD=10,P_USERID=OLDPASS,P_CURRPWD=1234,P_NEWPWD=5678,P_NEWPWDCFM=5679"
                                          << "MSG_PWDCFM";
    // New password and confirmation agree and the length is allowed, so only the sameness is left
    // to refuse.
    QTest::newRow("same as current") << "P_COMPCD=10,P_USERID=OLDPASS,P_CURRPWD=1234,P_NEWPWD=1234,P_NEWPWDCFM=1234"
                                     << "MSG_PWDSAME";
    // Three characters are too few; the four of "5678" are accepted in secondStartKeepsData(). The
    // confirmation matches, so the length check is the one that answers.
    QTest::newRow("too short") << "P_COMPCD=10,P_USERID=OLDPASS,P_CURRPWD=1234,P_NEWPWD=567,P_NEWPWDCFM=567"
                               << "MSG_PWDRULE";
}

void TestProcedures::passwordChangeRefused()
{
    QFETCH(QString, params);
    QFETCH(QString, key);
    // The call has no user. Someone with an old password isn't signed in, so the change has to
    // work without a session user.
    const QString error = errorOf(QStringLiteral("PKG_FSY03120.PROC_SAVE"), params);
    // Only the key and the position of the error are fixed. The readable text between them may
    // change without breaking this test.
    QVERIFY2(error.startsWith(QStringLiteral("ORA-20001: [%1] ").arg(key)), qPrintable(error));
    QVERIFY(error.endsWith(QStringLiteral("\nORA-06512: at \"PKG_FSY03120.PROC_SAVE\", line 1")));
    // Nothing changed: the old password still opens the record, still to be changed.
    const ProcedureResult r = run(QStringLiteral("PKG_FMAIN.PROC_OPEN_ERPUSER"), QStringLiteral("P_COMPCD=10,P_USERID=OLDPASS,P_PASSWD=1234"));
    QCOMPARE(r.table->rowCount(), 1);
    QCOMPARE(r.table->value(0, QStringLiteral("CHGPASSYN")).toString(), QStringLiteral("Y"));
}

void TestProcedures::passwordChange()
{
    // Success is reported through value, which is 1, not through a table. The quotes hold the
    // entries with a space together; signing in with the same quoted password below proves that
    // the space was kept.
    const ProcedureResult saved = run(QStringLiteral("pkg_fsy03120.proc_save"),
                                      QStringLiteral("P_COMPCD=10,P_USERID=OLDPASS,P_CURRPWD=1234,\"P_NEWPWD=new pass\","
                                                     "\"P_NEWPWDCFM=new pass\",P_UPDATEID=OLDPASS,P_UPDATEIP=10.0.0.7"));
    QCOMPARE(saved.value.toInt(), 1);

    const QString pos = QStringLiteral("PKG_FMAIN.PROC_OPEN_POSUSER");
    const ProcedureResult oldOne = run(pos, "P_COMPCD=10,P_USERID=OLDPASS,P_PASSWD=1234,P_USERGB=P,P_LOGINDT=" + today());
    // The old password must stop working at once; the POS check then finds no record.
    QCOMPARE(oldOne.table->rowCount(), 0);
    const ProcedureResult newOne = run(pos, "P_COMPCD=10,P_USERID=OLDPASS,\"P_PASSWD=new pass\",P_USERGB=P,P_LOGINDT=" + today());
    QCOMPARE(newOne.table->rowCount(), 1);
    QCOMPARE(newOne.table->value(0, QStringLiteral("CHGPASSYN")).toString(), QStringLiteral("N"));
    // Before the change this user got a record but no session, as the "old password" row of
    // userCheck_data() shows. With CHGPASSYN now N the sign-in goes through.
    QVERIFY(newOne.signedInUser.has_value());

    QSqlDatabase db = m_database->connection();
    // UPDATEID and UPDATEIP are not part of any answer, so the table is read directly to see that
    // the values sent were stored.
    QSqlQuery q = Database::exec(db, QStringLiteral("SELECT UPDATEID, UPDATEIP FROM VRN_USER WHERE COMPCD = '10' AND USERID = 'OLDPASS'"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("OLDPASS"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("10.0.0.7"));
}

void TestProcedures::passwordsAreHashed()
{
    QSqlDatabase db = m_database->connection();
    QSqlQuery q = Database::exec(db, QStringLiteral("SELECT USERID, PWHASH FROM VRN_USER"));
    QStringList hashes;
    while (q.next()) {
        const QString hash = q.value(1).toString();
        // scheme$iterations$salt$key, salt and key in hexadecimal: a password
        // kept as it was would stand as a part of its own. (Digits such as
        // "1234" may well stand inside the hexadecimal by chance.)
        const QStringList parts = hash.split(u'$');
        // On failure the user id is printed, not the stored hash.
        QVERIFY2(parts.size() == 4 && parts.at(0) == QLatin1String("pbkdf2-sha256"), qPrintable(q.value(0).toString()));
        static const QRegularExpression hex(QStringLiteral("^[0-9a-f]+$"));
        // Two hexadecimal digits make a byte: 32 digits are a salt of 16 bytes, 64 digits a key of
        // 32 bytes, the length of a SHA-256 result.
        QCOMPARE(parts.at(2).size(), 32);
        QCOMPARE(parts.at(3).size(), 64);
        QVERIFY(hex.match(parts.at(2)).hasMatch() && hex.match(parts.at(3)).hasMatch());
        QVERIFY(!parts.contains(QStringLiteral("1234")) && !parts.contains(QStringLiteral("admin")));
        hashes.append(hash);
    }
    // The number of demo users over all companies. Adding a user to the demo data changes this
    // count and the one below.
    QCOMPARE(hashes.size(), 9);
    hashes.removeDuplicates();
    // Several users share the password 1234, among them CASHIER1 in both companies and OLDPASS.
    // Their hashes can only differ if each has its own salt, so a duplicate would mean a salt was
    // reused.
    QCOMPARE(hashes.size(), 9);
}

void TestProcedures::connectionLog()
{
    // CONNDT holds whole seconds. A call at 12:00:00.700 is stored as 12:00:00, which would lie
    // before a start taken at 12:00:00.600; the second taken off allows for that.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const ProcedureResult r = run(QStringLiteral("PKG_FMain.PROC_SAVE_CONLOG"),
                                  QStringLiteral("P_COMPCD=10,P_PGMGB=P,P_USERID=cashier2,P_USERIP=192.168.0.17"),
                                  QStringLiteral("CASHIER2"));
    // A procedure that only saves answers with value and leaves table unset.
    QCOMPARE(r.value.toInt(), 1);
    QVERIFY(!r.table);

    QSqlDatabase db = m_database->connection();
    QSqlQuery q = Database::exec(db, QStringLiteral("SELECT COMPCD, PGMGB, USERID, USERIP, CONNDT FROM VRN_CONLOG"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("10"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("P"));
    // Sent as "cashier2" and accepted for the session user CASHIER2, so the comparison ignores
    // case and the log keeps the upper-case id.
    QCOMPARE(q.value(2).toString(), QStringLiteral("CASHIER2"));
    QCOMPARE(q.value(3).toString(), QStringLiteral("192.168.0.17"));
    const QDateTime at = QDateTime::fromString(q.value(4).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QVERIFY2(at.isValid(), qPrintable(q.value(4).toString()));
    QVERIFY(at >= before && at <= QDateTime::currentDateTime().addSecs(1));
    // Exactly one row, as the log was empty before the call.
    QVERIFY(!q.next());

    // Every start is a row of its own.
    run(QStringLiteral("PKG_FMAIN.PROC_SAVE_CONLOG"), QStringLiteral("P_COMPCD=10,P_PGMGB=P,P_USERID=CASHIER2"),
        QStringLiteral("CASHIER2"));
    // The second call also leaves out P_USERIP, so the address is optional and its absence doesn't
    // stop the row from being written.
    QCOMPARE(conLogRows(), 2);
}

void TestProcedures::connectionLogRefused_data()
{
    QTest::addColumn<QString>("params");
    QTest::addColumn<QString>("callUser");

    // ADMIN is a real user, so the refusal comes from the difference to the call's user and not
    // from an unknown id.
    QTest::newRow("another user than the call's") << "P_COMPCD=10,P_PGMGB=P,P_USERID=ADMIN" << "CASHIER1";
    QTest::newRow("call without user") << "P_COMPCD=10,P_PGMGB=P,P_USERID=CASHIER1" << "";
    // The user matches. The call's company stays at the default 10, so only the company differs.
    QTest::newRow("another company than the call's") << "P_COMPCD=11,P_PGMGB=P,P_USERID=CASHIER1" << "CASHIER1";
}

void TestProcedures::connectionLogRefused()
{
    QFETCH(QString, params);
    QFETCH(QString, callUser);
    const QString error = errorOf(QStringLiteral("PKG_FMain.PROC_SAVE_CONLOG"), params, callUser);
    QVERIFY2(error.startsWith(QStringLiteral("ORA-20001: [MSG_ACCESS] ")), qPrintable(error));
    // A refusal must come before the insert; an error that still left a row would be caught here.
    QCOMPARE(conLogRows(), 0);
}

// The setup column holds one SQL statement that bends the demo data for that row; empty means the
// data is used as it stands. Shop S002 of company 10 has the one pending demo task.
void TestProcedures::taskControl_data()
{
    QTest::addColumn<QString>("params");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("taskCnt");
    QTest::addColumn<QString>("pgmId");
    QTest::addColumn<QString>("taskNm");
    QTest::addColumn<QString>("exPgmId");

    // The programs open to everyone come as a comma-separated out parameter, while the programs of
    // a task come in the PGMID column, separated by line breaks.
    const QString always = QStringLiteral("SY01010,SY03030");
    QTest::newRow("shop without task") << "P_COMPCD=10,P_SHOPCD=S001" << "" << 0 << "" << "" << always;
    QTest::newRow("shop with a pending task") << "P_COMPCD=10,P_SHOPCD=S002" << "" << 1 << "PS05190\r\nSY03030"
                                              << "재고 실사" << always;
    // An ended task no longer counts, and its programs and name come back empty.
    QTest::newRow("task ended") << "P_COMPCD=10,P_SHOPCD=S002" << "UPDATE VRN_TASK SET ENDYN = 'Y'" << 0 << "" << ""
                                << always;
    // The count covers both tasks, but PGMID and TASKNM describe only the one that was there
    // first, not a mixture.
    QTest::newRow("two pending tasks: the first is described")
        << "P_COMPCD=10,P_SHOPCD=S002"
        << "INSERT INTO VRN_TASK (COMPCD, SHOPCD, TASKCD, TASKNM) VALUES ('10', 'S002', 'INV02', '반품 정리')" << 2
        << "PS05190\r\nSY03030" << "재고 실사" << always;
    // Shop codes are unique only within a company: the task of S002 in company 10 must not show up
    // for S002 in company 11.
    QTest::newRow("same shop code in another company") << "P_COMPCD=11,P_SHOPCD=S002" << "" << 0 << "" << "" << always;
    QTest::newRow("no shop") << "P_COMPCD=10" << "" << 0 << "" << "" << always;
    // Removes the programs of company 11 only. The out parameter is then expected to be missing,
    // not to be sent empty.
    QTest::newRow("company without always-allowed programs")
        << "P_COMPCD=11,P_SHOPCD=S101" << "DELETE FROM VRN_TASKEXPGM WHERE COMPCD = '11'" << 0 << "" << "" << "";
}

void TestProcedures::taskControl()
{
    QFETCH(QString, params);
    QFETCH(QString, setup);
    QFETCH(int, taskCnt);
    QFETCH(QString, pgmId);
    QFETCH(QString, taskNm);
    QFETCH(QString, exPgmId);
    if (!setup.isEmpty()) {
        QSqlDatabase db = m_database->connection();
        Database::exec(db, setup);
    }

    // A user of the head office, who may ask for any shop of the company.
    const ProcedureResult r = run(QStringLiteral("PKG_FMAIN.PROC_OPEN_CHKTASKCONTROL"), params, QStringLiteral("ADMIN"), companyOf(params));
    QVERIFY(r.table);
    // There is one row even when no task is pending; TASKCNT is then 0.
    QCOMPARE(r.table->rowCount(), 1);
    // TASKCNT has to be the first column and typed as an integer, so both position and type are
    // checked apart from the value.
    QCOMPARE(r.table->columns().at(0).name, QStringLiteral("TASKCNT"));
    QCOMPARE(r.table->columns().at(0).type, QStringLiteral("integer"));
    QCOMPARE(r.table->value(0, QStringLiteral("TASKCNT")).toInt(), taskCnt);
    QCOMPARE(r.table->value(0, QStringLiteral("PGMID")).toString(), pgmId);
    QCOMPARE(r.table->value(0, QStringLiteral("TASKNM")).toString(), taskNm);
    QCOMPARE(r.outParams.value(QStringLiteral("P_EXPGMID")), exPgmId);
    // Reading a missing entry gives an empty string, so the line above can't tell missing from
    // empty. This one does.
    QCOMPARE(r.outParams.contains(QStringLiteral("P_EXPGMID")), !exPgmId.isEmpty());
}

// The procedures answer for the session's company and, for a shop's user,
// for that shop only; a user of the head office may name any shop.
void TestProcedures::otherShopOrCompanyRefused_data()
{
    QTest::addColumn<QString>("proc");
    QTest::addColumn<QString>("params");
    QTest::addColumn<QString>("compCd");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<bool>("refused");

    // The dates are valid throughout, so a refusal of the sale time can't come from P_LOGINDT.
    const QString date = today();
    const QString task = QStringLiteral("PKG_FMAIN.PROC_OPEN_CHKTASKCONTROL");
    const QString sale = QStringLiteral("PKG_FMAIN.PROC_CHKSALEDATETIME");
    // CASHIER1 belongs to shop S001 and CASHIER2 to S002. The same parameters are refused for the
    // first and answered for the second.
    QTest::newRow("task control of another shop") << task << "P_COMPCD=10,P_SHOPCD=S002" << "10" << "CASHIER1" << true;
    QTest::newRow("task control of the own shop") << task << "P_COMPCD=10,P_SHOPCD=S002" << "10" << "CASHIER2" << false;
    // A shop's user must name the own shop; leaving it out counts as asking beyond it. A head
    // office user may leave it out, as the row "no shop" in taskControl_data() shows.
    QTest::newRow("task control without the own shop") << task << "P_COMPCD=10" << "10" << "CASHIER1" << true;
    // The freedom of the head office ends at the company: ADMIN may ask for any shop of company 10
    // but not for one of company 11.
    QTest::newRow("task control of another company") << task << "P_COMPCD=11,P_SHOPCD=S101" << "10" << "ADMIN" << true;
    QTest::newRow("task control, head office, any shop") << task << "P_COMPCD=10,P_SHOPCD=S002" << "10" << "ADMIN" << false;
    // A user without a record is refused and not taken for head office.
    QTest::newRow("task control of an unknown user") << task << "P_COMPCD=10,P_SHOPCD=S002" << "10" << "NOBODY" << true;
    QTest::newRow("sale time of another company's shop") << sale << "P_COMPCD=11,P_SHOPCD=S102,P_LOGINDT=" + date << "10"
                                                         << "CASHIER1" << true;
    QTest::newRow("sale time of another shop") << sale << "P_COMPCD=10,P_SHOPCD=S003,P_LOGINDT=" + date << "10" << "CASHIER1"
                                               << true;
    QTest::newRow("sale time of the own shop") << sale << "P_COMPCD=10,P_SHOPCD=S003,P_LOGINDT=" + date << "10" << "CASHIER3"
                                               << false;
    QTest::newRow("environment of another company") << "PKG_FMAIN.PROC_OPEN_COMPENV" << "P_COMPCD=11,P_LANGCD=1" << "10"
                                                    << "CASHIER1" << true;
    QTest::newRow("download list of another company") << "PKG_FMAIN.PROC_OPEN_DOWNLOAD" << "P_COMPCD=11,P_PGMGB=P" << "10"
                                                      << "CASHIER1" << true;
    // The counterpart to the row above: same user and session, only the company in the parameters
    // is now the session's own.
    QTest::newRow("download list of the own company") << "PKG_FMAIN.PROC_OPEN_DOWNLOAD" << "P_COMPCD=10,P_PGMGB=P" << "10"
                                                      << "CASHIER1" << false;
}

void TestProcedures::otherShopOrCompanyRefused()
{
    QFETCH(QString, proc);
    QFETCH(QString, params);
    QFETCH(QString, compCd);
    QFETCH(QString, userId);
    QFETCH(bool, refused);
    // Passes compCd as given, not through companyOf(), because the rows need a session and
    // parameters that can disagree.
    const QString error = errorOf(proc, params, userId, compCd);
    if (refused)
        QVERIFY2(error.startsWith(QStringLiteral("ORA-20001: [MSG_ACCESS] ")), qPrintable(error));
    else
        QCOMPARE(error, QStringLiteral("<no error>"));
}

// Each row gives a range of seconds, since the answer depends on the time of day. S003 of company
// 10 closes at 22:00, so today at most 22 hours are left, counted from midnight. Until 22:00
// tomorrow it is 46 hours from the start of today and 22 from its end, which the extra hour on
// either side widens to 47 and 21.
void TestProcedures::saleTime_data()
{
    QTest::addColumn<QString>("params");
    QTest::addColumn<qint64>("atLeast");
    QTest::addColumn<qint64>("atMost");

    const QDate now = QDate::currentDate();
    const QString yesterday = now.addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    const QString tomorrow = now.addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    constexpr qint64 hour = 3600;
    const qint64 grace = StartUpProcedures::closedGraceSeconds;
    // Zero stands for no limit. A shop with a limit must therefore never answer 0, not even after
    // closing.
    QTest::newRow("shop without limit") << "P_COMPCD=10,P_SHOPCD=S001,P_LOGINDT=" + today() << qint64(0) << qint64(0);
    QTest::newRow("other company's shop") << "P_COMPCD=11,P_SHOPCD=S101,P_LOGINDT=" + today() << qint64(0) << qint64(0);
    // The limit belongs to company and shop together, so S003 in company 11 has none.
    QTest::newRow("limited shop code in another company") << "P_COMPCD=11,P_SHOPCD=S003,P_LOGINDT=" + today() << qint64(0)
                                                          << qint64(0);
    // 22:00 today: still ahead, or passed and the grace.
    QTest::newRow("limited shop today") << "P_COMPCD=10,P_SHOPCD=S003,P_LOGINDT=" + today() << qint64(1) << 22 * hour;
    // 22:00 yesterday has passed at any time of day, so the grace is expected exactly and both
    // bounds are equal.
    QTest::newRow("limited shop, sale date passed") << "P_COMPCD=10,P_SHOPCD=S003,P_LOGINDT=" + yesterday << grace << grace;
    // The closing time of this shop is reckoned from the moment of the check, so the answer is 360
    // seconds whatever the clock says.
    QTest::newRow("six minutes from the check") << "P_COMPCD=11,P_SHOPCD=S102,P_LOGINDT=" + today() << 6 * 60LL
                                                << 6 * 60LL;
    // An hour either side for a change of summer time.
    QTest::newRow("limited shop, sale date tomorrow") << "P_COMPCD=10,P_SHOPCD=S003,P_LOGINDT=" + tomorrow << 21 * hour
                                                      << 47 * hour;
}

void TestProcedures::saleTime()
{
    QFETCH(QString, params);
    QFETCH(qint64, atLeast);
    QFETCH(qint64, atMost);
    // ADMIN may ask for any shop, and companyOf() makes the session's company fit the parameters,
    // so no row fails on access.
    const ProcedureResult r = run(QStringLiteral("PKG_FMain.PROC_CHKSALEDATETIME"), params, QStringLiteral("ADMIN"), companyOf(params));
    QVERIFY(r.table);
    QCOMPARE(r.table->rowCount(), 1);
    QCOMPARE(r.table->columns().at(0).type, QStringLiteral("integer"));
    // Takes the name from column 0, so the test depends on the position and not on what the column
    // is called.
    const qint64 seconds = r.table->value(0, r.table->columns().at(0).name).toLongLong();
    QVERIFY2(seconds >= atLeast && seconds <= atMost, qPrintable(QString::number(seconds)));
}

void TestProcedures::saleTimeBadDate_data()
{
    QTest::addColumn<QString>("loginDt");
    // The POS user check answers the same form with LOGINYN = N; the sale time treats it as an
    // error.
    QTest::newRow("without separators") << QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    // The form is right but month 13 doesn't exist, so matching the pattern is not enough.
    QTest::newRow("no such month") << "2024-13-01";
    QTest::newRow("not a date") << "today";
}

void TestProcedures::saleTimeBadDate()
{
    QFETCH(QString, loginDt);
    // CASHIER1 asks for the own shop, which rules out MSG_ACCESS. S001 has no closing limit, so
    // the date is checked even where it wouldn't affect the answer.
    const QString error = errorOf(QStringLiteral("PKG_FMAIN.PROC_CHKSALEDATETIME"), "P_COMPCD=10,P_SHOPCD=S001,P_LOGINDT=" + loginDt,
                                  QStringLiteral("CASHIER1"));
    QVERIFY2(error.startsWith(QStringLiteral("ORA-20001: [MSG_PARAM] Parameter P_LOGINDT is not a date")), qPrintable(error));
}

void TestProcedures::saleSecondsLeft_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDateTime>("closing");
    QTest::addColumn<quint32>("seconds");

    // A fixed moment in UTC: no running clock and no summer time, so the results can be exact.
    const QDateTime noon(QDate(2024, 3, 9), QTime(12, 0), Qt::UTC);
    QTest::newRow("an hour ahead") << noon << noon.addSecs(3600) << quint32(3600);
    QTest::newRow("one second ahead") << noon << noon.addSecs(1) << quint32(1);
    // 400 milliseconds round up to 1. Rounding down would give 0, which elsewhere means a shop
    // without a limit.
    QTest::newRow("under a second ahead") << noon << noon.addMSecs(400) << quint32(1);
    // Closing exactly now already counts as passed and gives the grace, as two hours ago does.
    QTest::newRow("just now") << noon << noon << StartUpProcedures::closedGraceSeconds;
    QTest::newRow("passed") << noon << noon.addSecs(-7200) << StartUpProcedures::closedGraceSeconds;
    // 200 years are about 6.3 billion seconds, more than the 4,294,967,295 a quint32 can hold. The
    // result must stop at that maximum and not wrap round to a small number.
    QTest::newRow("beyond 32 bits") << noon << noon.addYears(200) << std::numeric_limits<quint32>::max();
}

void TestProcedures::saleSecondsLeft()
{
    QFETCH(QDateTime, now);
    QFETCH(QDateTime, closing);
    QFETCH(quint32, seconds);
    // The moment is passed in rather than read from the clock, which is what allows exact values
    // where saleTime() needs ranges.
    QCOMPARE(StartUpProcedures::saleSecondsLeft(now, closing), seconds);
}

void TestProcedures::secondStartKeepsData()
{
    // The change marks the data: had the second start written the demo users afresh, OLDPASS would
    // be back to 1234. A refused change would throw here.
    run(QStringLiteral("PKG_FSY03120.PROC_SAVE"),
        QStringLiteral("P_COMPCD=10,P_USERID=OLDPASS,P_CURRPWD=1234,P_NEWPWD=5678,P_NEWPWDCFM=5678"));
    // A new Database on the same settings stands for a restarted server. The new object is built
    // before the old one is released.
    m_database = std::make_unique<Database>(m_testDatabase->settings());
    DemoData::prepare(*m_database, *m_files);

    // Still two companies, so the demo rows were not added a second time.
    QCOMPARE(run(QStringLiteral("PKG_FSY02020.PROC_HELP_COMPCD"), QString()).table->rowCount(), 2);
    const ProcedureResult r = run(QStringLiteral("PKG_FMAIN.PROC_OPEN_ERPUSER"), QStringLiteral("P_COMPCD=10,P_USERID=OLDPASS,P_PASSWD=5678"));
    QCOMPARE(r.table->rowCount(), 1);
    QCOMPARE(r.table->value(0, QStringLiteral("CHGPASSYN")).toString(), QStringLiteral("N"));
}

// Runs 6 threads with 10 calls each over one registry and one Database, and expects all 60 to
// return rows. The workers only count; the comparisons wait until the threads have ended, because
// the check macros leave just the function they stand in.
void TestProcedures::threadsHaveOwnConnections()
{
    constexpr int threads = 6;
    constexpr int callsEach = 10;
    // Atomic because all workers raise the same two counters without a lock.
    std::atomic<int> good{0};
    std::atomic<int> failed{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // t is captured by value, since the loop changes it while earlier threads are still
        // reading it. The counters, the registry and the database are shared and outlive the
        // threads thanks to the joins below.
        workers.emplace_back([&, t] {
            for (int i = 0; i < callsEach; ++i) {
                try {
                    ProcedureCall call;
                    call.compCd = QStringLiteral("10");
                    // Odd threads read the common codes and even ones the environment, so
                    // different procedures overlap.
                    call.procName = (t % 2) ? QStringLiteral("PROC_HELP_COMMINFO") : QStringLiteral("PKG_FMAIN.PROC_OPEN_COMPENV");
                    // One set of parameters serves both procedures: P_CODEGB is needed for the
                    // common codes only.
                    call.params.setCommaText(QStringLiteral("P_COMPCD=10,P_LANGCD=1,P_CODEGB=SY0060"));
                    const ProcedureResult r = m_registry.run(call, *m_database);
                    if (r.table && r.table->rowCount() > 0)
                        ++good;
                    else
                        ++failed;
                } catch (const vrn::Exception &) {
                    // An exception leaving a thread's function would end the whole program, so it
                    // is counted here instead.
                    ++failed;
                }
            }
            // Has to run in the worker itself: a Qt SQL connection may only be used from the
            // thread that created it, so no other thread could close it later.
            m_database->releaseThreadConnection();
        });
    }
    // Every thread must be joined before the vector goes, as destroying a running std::thread ends
    // the program. It also makes the counters final and keeps cleanup() from releasing the
    // database under a worker.
    for (std::thread &w : workers)
        w.join();
    // Compared first, so that a failure shows how many calls went wrong.
    QCOMPARE(failed.load(), 0);
    QCOMPARE(good.load(), threads * callsEach);
}

QTEST_GUILESS_MAIN(TestProcedures)
#include "tst_procedures.moc"
