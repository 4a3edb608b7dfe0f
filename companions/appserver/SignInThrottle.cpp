/*
 * Counts wrong passwords in two database rows per attempt, one for the user and one for the
 * address. A caller asks standing() before it checks a password and then reports the outcome with
 * failed() or succeeded(). Old rows are cleared out in passing by failed(), so no separate job is
 * needed.
 */
#include "SignInThrottle.h"

#include "Database.h"

#include <QCryptographicHash>
#include <QSqlQuery>

namespace vrn::appserver {

namespace {

qint64 millisecondsOf(std::chrono::system_clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

// Ten minutes are 600000 ms, the unit of FIRSTFAIL.
constexpr qint64 windowMs = std::chrono::milliseconds(SignInThrottle::window).count();

// A key of fixed size whatever the request sends; each part goes in with its
// length, so that a user and an address never share one.
QString hashed(const QString &kind, const QString &a, const QString &b = QString())
{
    // Without the lengths, company "AB" with user "C" would hash like company "A" with user "BC".
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString &part : {kind, a, b}) {
        const QByteArray bytes = part.toUtf8();
        const quint32 size = quint32(bytes.size());
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(&size), sizeof size));
        hash.addData(bytes);
    }
    return QString::fromLatin1(hash.result().toHex());
}

QString userKey(const SignInThrottle::Key &key)
{
    // Only the user ID is folded to upper case; the company code counts as sent.
    return hashed(QStringLiteral("user"), key.compCd, key.userId.toUpper());
}

QString addressKey(const SignInThrottle::Key &key)
{
    return hashed(QStringLiteral("address"), key.address);
}

} // namespace

SignInThrottle::SignInThrottle(Database &database, Clock clock)
    : m_database(database)
    , m_clock(clock ? std::move(clock) : Clock(&std::chrono::system_clock::now))
{
}

SignInThrottle::Standing SignInThrottle::standing(const Key &key)
{
    const qint64 windowStart = millisecondsOf(m_clock()) - windowMs;
    const StatementScope q = m_database.query(QStringLiteral(
        "SELECT FAILCNT, FIRSTFAIL FROM VRN_SIGNINFAIL WHERE FAILKEY IN (?, ?)"), {userKey(key), addressKey(key)});
    Standing s;
    while (q->next()) {
        // Set for a row whose window has passed as well, since a success can still delete it.
        s.counted = true;
        if (q->value(0).toLongLong() >= maxFailures && q->value(1).toLongLong() > windowStart)
            s.locked = true;
    }
    return s;
}

void SignInThrottle::failed(const Key &key)
{
    const qint64 now = millisecondsOf(m_clock());
    const qint64 windowStart = now - windowMs;
    sweepNowAndThen(now);
    // A count whose window has passed starts again with this failure.
    for (const QString &k : {userKey(key), addressKey(key)}) {
        // A failure at minute 0 inserts a count of 1, one at minute 4 makes it 2 and keeps
        // FIRSTFAIL, and one at minute 11 starts again at 1. Both CASE expressions see the row as
        // it was before the update. Counting inside one statement keeps failures that other
        // processes record at the same time.
        m_database.query(QStringLiteral(
            "INSERT INTO VRN_SIGNINFAIL (FAILKEY, FAILCNT, FIRSTFAIL) VALUES (?, 1, ?)"
            " ON CONFLICT (FAILKEY) DO UPDATE SET"
            " FAILCNT = CASE WHEN VRN_SIGNINFAIL.FIRSTFAIL > ? THEN VRN_SIGNINFAIL.FAILCNT + 1 ELSE 1 END,"
            " FIRSTFAIL = CASE WHEN VRN_SIGNINFAIL.FIRSTFAIL > ? THEN VRN_SIGNINFAIL.FIRSTFAIL ELSE ? END"),
            {k, now, windowStart, windowStart, now});
    }
}

void SignInThrottle::succeeded(const Key &key)
{
    m_database.query(QStringLiteral("DELETE FROM VRN_SIGNINFAIL WHERE FAILKEY IN (?, ?)"),
                     {userKey(key), addressKey(key)});
}

void SignInThrottle::sweepNowAndThen(qint64 now)
{
    qint64 last = m_lastSweep.load();
    // The second test lets a sweep run after the clock was set back; otherwise sweeping would stop
    // until the clock caught up.
    if (now - last < windowMs && now >= last)
        return;
    // One thread of the process sweeps; the others go on.
    if (!m_lastSweep.compare_exchange_strong(last, now))
        return;
    // The exact counterpart of the "FIRSTFAIL > ?" in failed(): a row that goes here would have
    // started again at 1 anyway.
    m_database.query(QStringLiteral("DELETE FROM VRN_SIGNINFAIL WHERE FIRSTFAIL <= ?"), {now - windowMs});
}

} // namespace vrn::appserver
