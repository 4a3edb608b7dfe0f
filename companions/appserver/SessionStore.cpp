#include "SessionStore.h"

#include "Database.h"

#include <Exception.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QSqlQuery>

#include <openssl/rand.h>

namespace vrn::appserver {

namespace {

constexpr int tokenBytes = 32;

qint64 millisecondsOf(std::chrono::system_clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

// Only a token of the form that issue() makes is looked up.
bool hasTokenForm(const QString &token)
{
    if (token.size() != 2 * tokenBytes)
        return false;
    for (QChar c : token) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    }
    return true;
}

QString tokenHash(const QString &token)
{
    return QString::fromLatin1(QCryptographicHash::hash(token.toLatin1(), QCryptographicHash::Sha256).toHex());
}

} // namespace

SessionStore::SessionStore(Database &database, std::chrono::seconds idleLimit, Clock clock, int maxPerUser)
    : m_database(database)
    , m_idleLimitMs(std::chrono::duration_cast<std::chrono::milliseconds>(idleLimit).count())
    , m_maxPerUser(maxPerUser)
    , m_clock(clock ? std::move(clock) : Clock(&std::chrono::system_clock::now))
{
}

QString SessionStore::issue(const QString &compCd, const QString &userId)
{
    QByteArray raw(tokenBytes, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(raw.data()), int(raw.size())) != 1)
        throw Exception(QStringLiteral("No random bytes for a session token"));
    const QString token = QString::fromLatin1(raw.toHex());
    const qint64 now = millisecondsOf(m_clock());
    sweepNowAndThen(now);
    m_database.query(QStringLiteral(
        "INSERT INTO VRN_SESSION (TOKENHASH, COMPCD, USERID, CREATEDAT, LASTUSE) VALUES (?, ?, ?, ?, ?)"),
        {tokenHash(token), compCd, userId, now, now});
    // The user's expired sessions go as well: they are not among the live
    // ones kept.
    static const QString dropBeyondLimit = QStringLiteral(
        "DELETE FROM VRN_SESSION WHERE COMPCD = ? AND USERID = ? AND TOKENHASH NOT IN"
        " (SELECT TOKENHASH FROM VRN_SESSION WHERE COMPCD = ? AND USERID = ? AND LASTUSE >= ?"
        " ORDER BY CREATEDAT DESC, TOKENHASH DESC LIMIT ?)");
    m_database.query(dropBeyondLimit, {compCd, userId, compCd, userId, now - m_idleLimitMs, m_maxPerUser});
    return token;
}

std::optional<SessionStore::Session> SessionStore::touch(const QString &token)
{
    if (!hasTokenForm(token))
        return std::nullopt;
    const QString hash = tokenHash(token);
    Session session;
    qint64 lastUse = 0;
    {
        const StatementScope q = m_database.query(QStringLiteral(
            "SELECT COMPCD, USERID, LASTUSE FROM VRN_SESSION WHERE TOKENHASH = ?"), {hash});
        if (!q->next())
            return std::nullopt;
        session.compCd = q->value(0).toString();
        session.userId = q->value(1).toString();
        lastUse = q->value(2).toLongLong();
    }
    const qint64 now = millisecondsOf(m_clock());
    if (now - lastUse > m_idleLimitMs) {
        end(token);
        return std::nullopt;
    }
    if (now - lastUse >= std::chrono::milliseconds(useRecordInterval).count())
        m_database.query(QStringLiteral("UPDATE VRN_SESSION SET LASTUSE = ? WHERE TOKENHASH = ?"), {now, hash});
    return session;
}

void SessionStore::end(const QString &token)
{
    if (!hasTokenForm(token))
        return;
    m_database.query(QStringLiteral("DELETE FROM VRN_SESSION WHERE TOKENHASH = ?"), {tokenHash(token)});
}

void SessionStore::sweepNowAndThen(qint64 now)
{
    qint64 last = m_lastSweep.load();
    if (now - last < std::chrono::milliseconds(sweepInterval).count() && now >= last)
        return;
    // One thread of the process sweeps; the others go on.
    if (!m_lastSweep.compare_exchange_strong(last, now))
        return;
    m_database.query(QStringLiteral("DELETE FROM VRN_SESSION WHERE LASTUSE < ?"), {now - m_idleLimitMs});
}

} // namespace vrn::appserver
