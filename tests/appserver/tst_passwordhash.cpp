/*
 * Checks PasswordHash from outside: create() turns a password into a text of four parts separated
 * by $, and verify() takes an attempt and such a text. Besides right and wrong passwords, damaged
 * stored values are tried, which must be answered with false even for the right password.
 */
#include "PasswordHash.h"

#include <QTest>

using vrn::appserver::PasswordHash;

class TestPasswordHash : public QObject
{
    Q_OBJECT

private slots:
    void verify_data();
    void verify();
    void saltDiffers();
    void malformedStoredValue_data();
    void malformedStoredValue();
    void storedForm();
};

void TestPasswordHash::verify_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("attempt");
    QTest::addColumn<bool>("matches");

    QTest::newRow("same") << "1234" << "1234" << true;
    QTest::newRow("different") << "1234" << "1235" << false;
    QTest::newRow("case matters") << "admin" << "ADMIN" << false;
    // The attempt is the beginning of the password, so a comparison over the shorter length would
    // wrongly accept it.
    QTest::newRow("prefix") << "12345" << "1234" << false;
    QTest::newRow("empty attempt") << "1234" << "" << false;
    QTest::newRow("korean") << "비밀번호1" << "비밀번호1" << true;
    QTest::newRow("korean differs") << "비밀번호1" << "비밀번호2" << false;
    // The $ separates the parts of the stored text, so one in the password must not disturb it.
    QTest::newRow("dollar inside") << "a$b$c" << "a$b$c" << true;
}

void TestPasswordHash::verify()
{
    QFETCH(QString, password);
    QFETCH(QString, attempt);
    QFETCH(bool, matches);
    const QString stored = PasswordHash::create(password, 1000);
    QCOMPARE(PasswordHash::verify(attempt, stored), matches);
}

// The same password gives two different texts, and both still verify, because the salt is read
// back from the stored text.
void TestPasswordHash::saltDiffers()
{
    const QString a = PasswordHash::create(QStringLiteral("1234"), 1000);
    const QString b = PasswordHash::create(QStringLiteral("1234"), 1000);
    QVERIFY(a != b);
    QVERIFY(PasswordHash::verify(QStringLiteral("1234"), a));
    QVERIFY(PasswordHash::verify(QStringLiteral("1234"), b));
}

// Most rows change one part of a good value for 1234: parts[0] is the scheme, parts[1] the
// iterations, parts[2] the salt and parts[3] the hash.
void TestPasswordHash::malformedStoredValue_data()
{
    QTest::addColumn<QString>("stored");

    const QString good = PasswordHash::create(QStringLiteral("1234"), 1000);
    const QStringList parts = good.split(u'$');
    QTest::newRow("clear text") << "1234";
    QTest::newRow("empty") << "";
    QTest::newRow("other scheme") << QStringLiteral("md5$%1$%2$%3").arg(parts[1], parts[2], parts[3]);
    QTest::newRow("zero iterations") << QStringLiteral("%1$0$%2$%3").arg(parts[0], parts[2], parts[3]);
    // The number still fits into a signed 32-bit integer, so converting it does not fail by
    // itself.
    QTest::newRow("huge iterations") << QStringLiteral("%1$2000000000$%2$%3").arg(parts[0], parts[2], parts[3]);
    QTest::newRow("no salt") << QStringLiteral("%1$%2$$%3").arg(parts[0], parts[1], parts[3]);
    // Keeps the first 32 of the 64 characters, so a hash that merely begins correctly is refused.
    QTest::newRow("short hash") << QStringLiteral("%1$%2$%3$%4").arg(parts[0], parts[1], parts[2], parts[3].left(32));
    QTest::newRow("hash of another salt") << QStringLiteral("%1$%2$%3$%4").arg(parts[0], parts[1], QString(32, u'0'), parts[3]);
    // The hash was made with 1000 iterations, and 999 lead to another one.
    QTest::newRow("fewer iterations") << QStringLiteral("%1$999$%2$%3").arg(parts[0], parts[2], parts[3]);
    QTest::newRow("extra part") << good + QStringLiteral("$00");
}

void TestPasswordHash::malformedStoredValue()
{
    QFETCH(QString, stored);
    QVERIFY(!PasswordHash::verify(QStringLiteral("1234"), stored));
}

// Uses the default number of iterations, unlike the other tests. The 64 characters of the last
// part fit the 32 bytes of SHA-256 in hexadecimal.
void TestPasswordHash::storedForm()
{
    const QString stored = PasswordHash::create(QStringLiteral("1234"));
    const QStringList parts = stored.split(u'$');
    QCOMPARE(parts.size(), 4);
    QCOMPARE(parts[0], QStringLiteral("pbkdf2-sha256"));
    QCOMPARE(parts[1].toInt(), PasswordHash::defaultIterations);
    QCOMPARE(parts[2].size(), 32);
    QCOMPARE(parts[3].size(), 64);
    QVERIFY(!stored.contains(QStringLiteral("1234")));
    QVERIFY(PasswordHash::verify(QStringLiteral("1234"), stored));
}

QTEST_GUILESS_MAIN(TestPasswordHash)
#include "tst_passwordhash.moc"
