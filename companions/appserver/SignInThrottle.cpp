#include "SignInThrottle.h"

#include "Database.h"

#include <QCryptographicHash>

#include <algorithm>

namespace vrn::appserver {

namespace {

qint64 millisecondsOf(std::chrono::system_clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

constexpr qint64 windowMs = std::chrono::milliseconds(SignInThrottle::window).count();
constexpr qint64 knownForMs = std::chrono::milliseconds(SignInThrottle::knownFor).count();

// A key of fixed size whatever the request sends; each part goes in with its
// length, so that a user and an address never share one.
QString hashed(const QString &kind, const QString &a, const QString &b = QString(), const QString &c = QString())
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString &part : {kind, a, b, c}) {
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

QString userAtAddressKey(const SignInThrottle::Key &key)
{
    return hashed(QStringLiteral("user at"), key.compCd, key.userId.toUpper(), key.address);
}

// The wait between two checks of a user's password once spacedAfter
// failures have been counted: doubled with every further failure.
qint64 spacingMs(int failures)
{
    const int doublings = std::min(failures - SignInThrottle::spacedAfter, 16);
    const qint64 ms = std::chrono::milliseconds(SignInThrottle::firstSpacing).count() << std::max(doublings, 0);
    return std::min(ms, qint64(std::chrono::milliseconds(SignInThrottle::maxSpacing).count()));
}

} // namespace

SignInThrottle::SignInThrottle(Database &database, Clock clock)
    : m_database(database)
    , m_clock(clock ? std::move(clock) : Clock(&std::chrono::system_clock::now))
{
}

qint64 SignInThrottle::now() const
{
    return millisecondsOf(m_clock());
}

int SignInThrottle::reserve(const QString &failKey, qint64 now)
{
    // One statement counts and answers, so that no two attempts read the
    // same count; a count whose window has passed starts again.
    const StatementScope q = m_database.query(QStringLiteral(
        "INSERT INTO VRN_SIGNINFAIL (FAILKEY, FAILCNT, FIRSTFAIL) VALUES (?, 1, ?)"
        " ON CONFLICT (FAILKEY) DO UPDATE SET"
        " FAILCNT = CASE WHEN VRN_SIGNINFAIL.FIRSTFAIL > ? THEN VRN_SIGNINFAIL.FAILCNT + 1 ELSE 1 END,"
        " FIRSTFAIL = CASE WHEN VRN_SIGNINFAIL.FIRSTFAIL > ? THEN VRN_SIGNINFAIL.FIRSTFAIL ELSE ? END"
        " RETURNING FAILCNT"),
        {failKey, now, now - windowMs, now - windowMs, now});
    return q->next() ? q->value(0).toInt() : 1;
}

void SignInThrottle::release(const QString &failKey)
{
    m_database.query(QStringLiteral("UPDATE VRN_SIGNINFAIL SET FAILCNT = FAILCNT - 1 WHERE FAILKEY = ? AND FAILCNT > 0"),
                     {failKey});
}

SignInThrottle::Attempt SignInThrottle::begin(const Key &key)
{
    const qint64 t = now();
    sweepNowAndThen(t);
    Attempt attempt;
    const int atAddress = reserve(userAtAddressKey(key), t);
    const int fromAddress = reserve(addressKey(key), t);
    const int ofUser = reserve(userKey(key), t);
    if (atAddress > maxFailures || fromAddress > maxAddressFailures) {
        // Refused unchecked, it is no guess at the user's password; it stays
        // counted where it came from.
        release(userKey(key));
        attempt.refused = true;
        return attempt;
    }
    if (ofUser <= spacedAfter)
        return attempt;
    {
        const StatementScope known = m_database.query(
            QStringLiteral("SELECT 1 FROM VRN_SIGNINKNOWN WHERE KNOWNKEY = ? AND LASTOK > ?"),
            {userAtAddressKey(key), t - knownForMs});
        if (known->next())
            return attempt;
    }
    // One check at a time: the attempt takes the user's next turn only when
    // it has come.
    const qint64 spacing = spacingMs(ofUser - 1);
    qint64 nextTurn = 0;
    {
        const StatementScope turn = m_database.query(QStringLiteral(
            "INSERT INTO VRN_SIGNINTURN (USERKEY, NEXTTURN) VALUES (?, ?)"
            " ON CONFLICT (USERKEY) DO UPDATE SET NEXTTURN = ? WHERE VRN_SIGNINTURN.NEXTTURN <= ?"
            " RETURNING NEXTTURN"),
            {userKey(key), t + spacing, t + spacing, t});
        if (turn->next())
            return attempt;
    }
    {
        const StatementScope q = m_database.query(QStringLiteral("SELECT NEXTTURN FROM VRN_SIGNINTURN WHERE USERKEY = ?"),
                                                  {userKey(key)});
        nextTurn = q->next() ? q->value(0).toLongLong() : t;
    }
    // Waiting for a turn is no guess: none of the counts keeps it.
    for (const QString &k : {userAtAddressKey(key), addressKey(key), userKey(key)})
        release(k);
    attempt.refused = true;
    attempt.retryAfter = std::chrono::milliseconds(std::max<qint64>(nextTurn - t, 1));
    return attempt;
}

void SignInThrottle::succeeded(const Key &key)
{
    m_database.query(QStringLiteral("DELETE FROM VRN_SIGNINFAIL WHERE FAILKEY = ?"), {userAtAddressKey(key)});
    release(addressKey(key));
    release(userKey(key));
    m_database.query(QStringLiteral(
        "INSERT INTO VRN_SIGNINKNOWN (KNOWNKEY, LASTOK) VALUES (?, ?)"
        " ON CONFLICT (KNOWNKEY) DO UPDATE SET LASTOK = ?"),
        {userAtAddressKey(key), now(), now()});
}

void SignInThrottle::abandoned(const Key &key)
{
    for (const QString &k : {userAtAddressKey(key), addressKey(key), userKey(key)})
        release(k);
}

void SignInThrottle::sweepNowAndThen(qint64 now)
{
    qint64 last = m_lastSweep.load();
    if (now - last < windowMs && now >= last)
        return;
    // One thread of the process sweeps; the others go on.
    if (!m_lastSweep.compare_exchange_strong(last, now))
        return;
    m_database.query(QStringLiteral("DELETE FROM VRN_SIGNINFAIL WHERE FIRSTFAIL <= ?"), {now - windowMs});
    m_database.query(QStringLiteral("DELETE FROM VRN_SIGNINTURN WHERE NEXTTURN <= ?"), {now - windowMs});
    m_database.query(QStringLiteral("DELETE FROM VRN_SIGNINKNOWN WHERE LASTOK <= ?"), {now - knownForMs});
}

} // namespace vrn::appserver
