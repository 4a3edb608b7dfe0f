#include "Database.h"
#include "DemoData.h"
#include "SessionStore.h"
#include "TestDatabase.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <memory>

using vrn::appserver::Database;
using vrn::appserver::DatabaseSettings;
using vrn::appserver::SessionStore;
using namespace std::chrono_literals;

// Sessions in a database of their own, emptied before each test, on a clock
// that the tests move.
class TestSessionStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void tokenForm();
    void unknownTokens_data();
    void unknownTokens();
    void idleExpiry_data();
    void idleExpiry();
    void useKeepsSessionAlive();
    void useRecordedAtMostOncePerMinute_data();
    void useRecordedAtMostOncePerMinute();
    void oldestEndsBeyondLimit_data();
    void oldestEndsBeyondLimit();
    void endOnlyThatToken();
    void anotherConnectionHonoursTokens();
    void expiredRowsSweptNowAndThen();
    void checkedInMemory();
    void endedElsewhereForgottenWithinDelay_data();
    void endedElsewhereForgottenWithinDelay();
    void laterUseElsewhereKeepsSession();
    void longSilenceForgetsEverything();

private:
    SessionStore::Clock clock() { return [this] { return m_now; }; }
    qint64 scalar(const QString &sql, const QVariantList &values = {});

    std::unique_ptr<TestDatabase> m_testDatabase;
    std::unique_ptr<Database> m_database;
    std::chrono::system_clock::time_point m_now;
};

void TestSessionStore::initTestCase()
{
    m_testDatabase = std::make_unique<TestDatabase>();
    m_database = std::make_unique<Database>(m_testDatabase->settings());
    vrn::appserver::DemoData::createSchema(*m_database);
}

void TestSessionStore::init()
{
    QSqlDatabase db = m_database->connection();
    Database::exec(db, QStringLiteral("DELETE FROM VRN_SESSION"));
    Database::exec(db, QStringLiteral("DELETE FROM VRN_SESSIONEND"));
    m_now = std::chrono::system_clock::time_point(std::chrono::milliseconds(1'700'000'000'000));
}

void TestSessionStore::cleanupTestCase()
{
    m_database.reset();
}

qint64 TestSessionStore::scalar(const QString &sql, const QVariantList &values)
{
    QSqlDatabase db = m_database->connection();
    QSqlQuery q = Database::exec(db, sql, values);
    return q.next() ? q.value(0).toLongLong() : -1;
}

void TestSessionStore::tokenForm()
{
    SessionStore store(*m_database, 1h);
    const QString a = store.issue(QStringLiteral("10"), QStringLiteral("CASHIER1"));
    const QString b = store.issue(QStringLiteral("10"), QStringLiteral("CASHIER1"));
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(a).hasMatch());
    QVERIFY(a != b);
    const auto s = store.touch(a);
    QVERIFY(s.has_value());
    QCOMPARE(s->userId, QStringLiteral("CASHIER1"));
    QCOMPARE(s->compCd, QStringLiteral("10"));
    QVERIFY(store.touch(b).has_value());

    // The table holds the token's hash, never the token.
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(a.toLatin1(), QCryptographicHash::Sha256).toHex());
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM VRN_SESSION WHERE TOKENHASH = ?"), {hash}), 1);
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM VRN_SESSION WHERE TOKENHASH = ? OR TOKENHASH = ?"), {a, b}), 0);
}

void TestSessionStore::unknownTokens_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<bool>("fromReal");  // token is made from the real one below
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("made up") << QString(64, u'a') << false;
    QTest::newRow("upper case of a real one") << "upper" << true;
    QTest::newRow("prefix of a real one") << "prefix" << true;
    QTest::newRow("real one with a blank") << "blank" << true;
    QTest::newRow("the hash of a real one") << "hash" << true;
}

void TestSessionStore::unknownTokens()
{
    QFETCH(QString, token);
    QFETCH(bool, fromReal);
    SessionStore store(*m_database, 1h);
    const QString real = store.issue(QStringLiteral("10"), QStringLiteral("ADMIN"));
    if (fromReal) {
        if (token == QLatin1String("upper"))
            token = real.toUpper();
        else if (token == QLatin1String("prefix"))
            token = real.left(63);
        else if (token == QLatin1String("hash"))
            token = QString::fromLatin1(QCryptographicHash::hash(real.toLatin1(), QCryptographicHash::Sha256).toHex());
        else
            token = real + u' ';
    }
    QVERIFY(!store.touch(token).has_value());
    QVERIFY(store.touch(real).has_value());
}

void TestSessionStore::idleExpiry_data()
{
    QTest::addColumn<int>("idleSeconds");
    QTest::addColumn<bool>("alive");
    QTest::newRow("just within") << 600 << true;
    QTest::newRow("just past") << 601 << false;
    QTest::newRow("long past") << 100000 << false;
}

void TestSessionStore::idleExpiry()
{
    QFETCH(int, idleSeconds);
    QFETCH(bool, alive);
    SessionStore store(*m_database, 600s, clock());
    const QString token = store.issue(QStringLiteral("10"), QStringLiteral("CASHIER1"));
    m_now += std::chrono::seconds(idleSeconds);
    QCOMPARE(store.touch(token).has_value(), alive);
    // Once expired, always expired.
    if (!alive) {
        m_now -= std::chrono::seconds(idleSeconds);
        QVERIFY(!store.touch(token).has_value());
    }
}

void TestSessionStore::useKeepsSessionAlive()
{
    SessionStore store(*m_database, 600s, clock());
    const QString token = store.issue(QStringLiteral("10"), QStringLiteral("CASHIER1"));
    for (int i = 0; i < 5; ++i) {
        m_now += 500s;
        QVERIFY2(store.touch(token).has_value(), qPrintable(QString::number(i)));
    }
    m_now += 601s;
    QVERIFY(!store.touch(token).has_value());
}

void TestSessionStore::useRecordedAtMostOncePerMinute_data()
{
    QTest::addColumn<int>("afterSeconds");
    QTest::addColumn<bool>("recorded");
    QTest::newRow("at once") << 0 << false;
    QTest::newRow("within the minute") << 59 << false;
    QTest::newRow("a minute on") << 60 << true;
    QTest::newRow("an hour on") << 3600 << true;
}

void TestSessionStore::useRecordedAtMostOncePerMinute()
{
    QFETCH(int, afterSeconds);
    QFETCH(bool, recorded);
    SessionStore store(*m_database, 12h, clock());
    const QString token = store.issue(QStringLiteral("10"), QStringLiteral("CASHIER1"));
    const qint64 issuedAt = scalar(QStringLiteral("SELECT LASTUSE FROM VRN_SESSION"));
    m_now += std::chrono::seconds(afterSeconds);
    QVERIFY(store.touch(token).has_value());
    const qint64 lastUse = scalar(QStringLiteral("SELECT LASTUSE FROM VRN_SESSION"));
    QCOMPARE(lastUse, recorded ? issuedAt + afterSeconds * 1000 : issuedAt);
}

void TestSessionStore::oldestEndsBeyondLimit_data()
{
    QTest::addColumn<int>("limit");
    QTest::newRow("one a user") << 1;
    QTest::newRow("three a user") << 3;
    QTest::newRow("the default") << SessionStore::defaultMaxPerUser;
}

void TestSessionStore::oldestEndsBeyondLimit()
{
    QFETCH(int, limit);
    SessionStore store(*m_database, 1h, clock(), limit);
    const QString other = store.issue(QStringLiteral("11"), QStringLiteral("CASHIER1"));
    const QString admin = store.issue(QStringLiteral("10"), QStringLiteral("ADMIN"));
    QStringList tokens;
    for (int i = 0; i < limit + 2; ++i) {
        m_now += 1s;
        tokens.append(store.issue(QStringLiteral("10"), QStringLiteral("CASHIER1")));
        // The oldest is used last: the order of issue counts, not of use.
        QVERIFY(store.touch(tokens.first()).has_value() == (i < limit));
    }
    for (int i = 0; i < tokens.size(); ++i)
        QVERIFY2(store.touch(tokens.at(i)).has_value() == (i >= 2), qPrintable(QString::number(i)));
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM VRN_SESSION WHERE COMPCD = '10' AND USERID = 'CASHIER1'")), qint64(limit));
    // The same user ID of another company and other users keep theirs.
    QVERIFY(store.touch(other).has_value());
    QVERIFY(store.touch(admin).has_value());
}

void TestSessionStore::endOnlyThatToken()
{
    SessionStore store(*m_database, 1h, clock());
    const QString a = store.issue(QStringLiteral("10"), QStringLiteral("CASHIER1"));
    const QString b = store.issue(QStringLiteral("10"), QStringLiteral("CASHIER1"));
    store.end(QString(64, u'f'));
    store.end(QString());
    QVERIFY(store.touch(a).has_value());
    store.end(a);
    QVERIFY(!store.touch(a).has_value());
    QVERIFY(store.touch(b).has_value());
    store.end(a);
    QVERIFY(store.touch(b).has_value());
}

void TestSessionStore::anotherConnectionHonoursTokens()
{
    // Two stores on two connections to one database, as two server
    // processes have them.
    Database second(m_database->settings());
    SessionStore here(*m_database, 1h, clock());
    SessionStore there(second, 1h, clock());
    const QString token = here.issue(QStringLiteral("10"), QStringLiteral("ADMIN"));
    const auto session = there.touch(token);
    QVERIFY(session.has_value());
    QCOMPARE(session->userId, QStringLiteral("ADMIN"));
    there.end(token);
    QVERIFY(!here.touch(token).has_value());
}

void TestSessionStore::expiredRowsSweptNowAndThen()
{
    SessionStore store(*m_database, 60s, clock());
    const QString old = store.issue(QStringLiteral("10"), QStringLiteral("A"));
    const auto rowsOfA = [this] { return scalar(QStringLiteral("SELECT COUNT(*) FROM VRN_SESSION WHERE USERID = 'A'")); };
    // Expired, but the last sweep was just now: an issue does not sweep
    // again at once.
    m_now += 120s;
    store.issue(QStringLiteral("10"), QStringLiteral("B"));
    QCOMPARE(rowsOfA(), 1);
    m_now += SessionStore::sweepInterval;
    const QString fresh = store.issue(QStringLiteral("10"), QStringLiteral("C"));
    QCOMPARE(rowsOfA(), 0);
    QVERIFY(!store.touch(old).has_value());
    QCOMPARE(store.touch(fresh)->userId, QStringLiteral("C"));
}

void TestSessionStore::checkedInMemory()
{
    SessionStore store(*m_database, 1h, clock());
    const QString token = store.issue(QStringLiteral("10"), QStringLiteral("CASHIER1"));
    QVERIFY(store.touch(token).has_value());
    // Removed by hand, without an end: calls go on from memory until the use
    // is next recorded, which finds the row gone.
    QSqlDatabase db = m_database->connection();
    Database::exec(db, QStringLiteral("DELETE FROM VRN_SESSION"));
    m_now += SessionStore::revocationDelay * 5;
    const auto session = store.touch(token);
    QVERIFY(session.has_value());
    QCOMPARE(session->userId, QStringLiteral("CASHIER1"));
    m_now += SessionStore::useRecordInterval;
    QVERIFY(!store.touch(token).has_value());
}

void TestSessionStore::endedElsewhereForgottenWithinDelay_data()
{
    QTest::addColumn<bool>("signOut");  // else a new session beyond the limit per user ends it
    QTest::newRow("signed out") << true;
    QTest::newRow("beyond the limit per user") << false;
}

void TestSessionStore::endedElsewhereForgottenWithinDelay()
{
    QFETCH(bool, signOut);
    Database second(m_database->settings());
    SessionStore here(*m_database, 1h, clock(), 2);
    SessionStore there(second, 1h, clock(), 2);
    const QString token = here.issue(QStringLiteral("10"), QStringLiteral("CASHIER1"));
    m_now += 1ms;
    const QString kept = here.issue(QStringLiteral("10"), QStringLiteral("CASHIER1"));
    QVERIFY(here.touch(token).has_value());
    QVERIFY(here.touch(kept).has_value());
    m_now += SessionStore::revocationDelay / 2;
    if (signOut) {
        there.end(token);
    } else {
        m_now += 1ms;
        QVERIFY(!there.issue(QStringLiteral("10"), QStringLiteral("CASHIER1")).isEmpty());
    }
    QVERIFY(!there.touch(token).has_value());
    m_now += SessionStore::revocationDelay;
    QVERIFY(!here.touch(token).has_value());
    QVERIFY(here.touch(kept).has_value());
}

void TestSessionStore::laterUseElsewhereKeepsSession()
{
    Database second(m_database->settings());
    SessionStore here(*m_database, 200s, clock());
    SessionStore there(second, 200s, clock());
    const QString token = here.issue(QStringLiteral("10"), QStringLiteral("CASHIER1"));
    QVERIFY(here.touch(token).has_value());
    // Only the other process sees the calls for a while; what this one
    // remembers of the last use is older than the database's.
    m_now += 150s;
    QVERIFY(there.touch(token).has_value());
    m_now += 100s;
    const auto session = here.touch(token);
    QVERIFY(session.has_value());
    QCOMPARE(session->userId, QStringLiteral("CASHIER1"));
    m_now += 201s;
    QVERIFY(!here.touch(token).has_value());
    QVERIFY(!there.touch(token).has_value());
}

void TestSessionStore::longSilenceForgetsEverything()
{
    Database second(m_database->settings());
    SessionStore here(*m_database, 12h, clock());
    SessionStore there(second, 12h, clock());
    const QString token = here.issue(QStringLiteral("10"), QStringLiteral("CASHIER1"));
    QVERIFY(here.touch(token).has_value());
    there.end(token);
    // Long after, the end has been swept with the other's next sign-in:
    // this process, silent all the while, cannot learn of it from the ends.
    m_now += SessionStore::revocationKept + SessionStore::sweepInterval;
    there.issue(QStringLiteral("10"), QStringLiteral("ADMIN"));
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM VRN_SESSIONEND")), 0);
    QVERIFY(!here.touch(token).has_value());
}

QTEST_GUILESS_MAIN(TestSessionStore)
#include "tst_sessionstore.moc"
