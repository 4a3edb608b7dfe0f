#include "SessionStore.h"

#include <QRegularExpression>
#include <QTest>

using vrn::appserver::SessionStore;
using namespace std::chrono_literals;

class TestSessionStore : public QObject
{
    Q_OBJECT

private slots:
    void tokenForm();
    void unknownTokens_data();
    void unknownTokens();
    void idleExpiry_data();
    void idleExpiry();
    void useKeepsSessionAlive();
    void laterIssueDropsExpired();

private:
    std::chrono::steady_clock::time_point m_now{};
    SessionStore::Clock clock() { return [this] { return m_now; }; }
};

void TestSessionStore::tokenForm()
{
    SessionStore store(1h);
    const QString a = store.issue(QStringLiteral("10"), QStringLiteral("CASHIER1"));
    const QString b = store.issue(QStringLiteral("10"), QStringLiteral("CASHIER1"));
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(a).hasMatch());
    QVERIFY(a != b);
    const auto s = store.touch(a);
    QVERIFY(s.has_value());
    QCOMPARE(s->userId, QStringLiteral("CASHIER1"));
    QCOMPARE(s->compCd, QStringLiteral("10"));
    QVERIFY(store.touch(b).has_value());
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
}

void TestSessionStore::unknownTokens()
{
    QFETCH(QString, token);
    QFETCH(bool, fromReal);
    SessionStore store(1h);
    const QString real = store.issue(QStringLiteral("10"), QStringLiteral("ADMIN"));
    if (fromReal) {
        if (token == QLatin1String("upper"))
            token = real.toUpper();
        else if (token == QLatin1String("prefix"))
            token = real.left(63);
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
    SessionStore store(600s, clock());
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
    SessionStore store(600s, clock());
    const QString token = store.issue(QStringLiteral("10"), QStringLiteral("CASHIER1"));
    for (int i = 0; i < 5; ++i) {
        m_now += 500s;
        QVERIFY2(store.touch(token).has_value(), qPrintable(QString::number(i)));
    }
    m_now += 601s;
    QVERIFY(!store.touch(token).has_value());
}

void TestSessionStore::laterIssueDropsExpired()
{
    SessionStore store(600s, clock());
    const QString old = store.issue(QStringLiteral("10"), QStringLiteral("A"));
    m_now += 700s;
    const QString fresh = store.issue(QStringLiteral("10"), QStringLiteral("B"));
    QVERIFY(!store.touch(old).has_value());
    QCOMPARE(store.touch(fresh)->userId, QStringLiteral("B"));
}

QTEST_GUILESS_MAIN(TestSessionStore)
#include "tst_sessionstore.moc"
