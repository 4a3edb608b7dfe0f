/*
 * Issues, checks and ends sign-in tokens, with the database as the shared record and a cache per
 * process in front of it. A check first catches up with the sessions ended elsewhere, then answers
 * from the cache or, for an unknown or idle entry, from the session's row. Ending a session leaves
 * a row in VRN_SESSIONEND, which each process polls to drop the token from its cache.
 */
#include "SessionStore.h"

#include "Database.h"
#include "SessionCache.h"

#include <Exception.h>

#include <QByteArray>
#include <QSqlDatabase>

#include <openssl/rand.h>
#include <openssl/sha.h>

namespace vrn::appserver {

namespace {

constexpr int tokenBytes = 32;

qint64 millisecondsOf(std::chrono::system_clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

template<typename Duration>
constexpr qint64 msOf(Duration d)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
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

// The SHA-256 of a token of the checked form, as raw bytes.
std::string tokenHash(const QString &token)
{
    // The buffer takes exactly 64 characters while the loop follows the token's length, so the
    // form must be certain before the call: touch() and end() test it, issue() produces it. The
    // text is hashed, not the 32 bytes it spells.
    char text[2 * tokenBytes];
    for (int i = 0; i < token.size(); ++i)
        text[i] = char(token.at(i).unicode());
    std::string hash(SHA256_DIGEST_LENGTH, '\0');
    SHA256(reinterpret_cast<const unsigned char *>(text), sizeof text, reinterpret_cast<unsigned char *>(hash.data()));
    return hash;
}

QString hexOf(const std::string &hash)
{
    return QString::fromLatin1(QByteArray::fromRawData(hash.data(), qsizetype(hash.size())).toHex());
}

} // namespace

SessionStore::SessionStore(Database &database, std::chrono::seconds idleLimit, Clock clock, int maxPerUser)
    : m_database(database)
    , m_idleLimitMs(msOf(idleLimit))
    , m_maxPerUser(maxPerUser)
    , m_clock(clock ? std::move(clock) : Clock(&std::chrono::system_clock::now))
    , m_cache(std::make_unique<SessionCache>(cachedSessions))
{
}

SessionStore::~SessionStore() = default;

QString SessionStore::issue(const QString &compCd, const QString &userId)
{
    QByteArray raw(tokenBytes, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(raw.data()), int(raw.size())) != 1)
        throw Exception(QStringLiteral("No random bytes for a session token"));
    const QString token = QString::fromLatin1(raw.toHex());
    const std::string hash = tokenHash(token);
    const qint64 now = millisecondsOf(m_clock());
    sweepNowAndThen(now);
    m_database.query(QStringLiteral(
        "INSERT INTO VRN_SESSION (TOKENHASH, COMPCD, USERID, CREATEDAT, LASTUSE) VALUES (?, ?, ?, ?, ?)"),
        {hexOf(hash), compCd, userId, now, now});
    // The user's expired sessions go as well: they are not among the live
    // ones kept. Each is written to the ends first, and only ended ones are
    // deleted, so that none goes that the other processes are not told of.
    static const QString endBeyondLimit = QStringLiteral(
        "INSERT INTO VRN_SESSIONEND (TOKENHASH, ENDEDAT) SELECT TOKENHASH, ? FROM VRN_SESSION"
        " WHERE COMPCD = ? AND USERID = ? AND TOKENHASH NOT IN"
        " (SELECT TOKENHASH FROM VRN_SESSION WHERE COMPCD = ? AND USERID = ? AND LASTUSE >= ?"
        " ORDER BY CREATEDAT DESC, TOKENHASH DESC LIMIT ?)");
    static const QString dropEnded = QStringLiteral(
        "DELETE FROM VRN_SESSION WHERE COMPCD = ? AND USERID = ? AND TOKENHASH IN"
        " (SELECT TOKENHASH FROM VRN_SESSIONEND WHERE ENDEDAT = ?)");
    Database::inTransaction(m_database.connection(), [&] {
        // The new row is already in the table and counts among those kept: with a limit of 32, a
        // 33rd live session ends the one created first. The same now ties both statements
        // together, as the delete takes only rows whose end bears it. This process's own cache
        // learns of these ends through readEnds().
        m_database.query(endBeyondLimit, {now, compCd, userId, compCd, userId, now - m_idleLimitMs, m_maxPerUser});
        m_database.query(dropEnded, {compCd, userId, now});
    });
    m_cache->put(hash, {compCd, userId, now});
    return token;
}

std::optional<SessionStore::Session> SessionStore::touch(const QString &token)
{
    if (!hasTokenForm(token))
        return std::nullopt;
    const std::string hash = tokenHash(token);
    const qint64 now = millisecondsOf(m_clock());
    // Must come before the lookup, or a session ended by another process could still be answered
    // from the cache.
    followEnds(now);
    // An entry idle too long is not refused here: another process may have recorded a later use,
    // so readSession() looks at the row.
    if (const auto cached = m_cache->find(hash); cached && now - cached->recordedUse <= m_idleLimitMs) {
        if (now - cached->recordedUse >= msOf(useRecordInterval)) {
            // A row that went without an end written (removed by hand, or
            // swept by a process whose clock is ahead) is noticed here.
            const StatementScope q = m_database.query(
                QStringLiteral("UPDATE VRN_SESSION SET LASTUSE = ? WHERE TOKENHASH = ?"), {now, hexOf(hash)});
            if (q->numRowsAffected() == 0) {
                m_cache->erase(hash);
                return std::nullopt;
            }
            m_cache->setRecordedUse(hash, now);
        }
        return Session{cached->compCd, cached->userId};
    }
    return readSession(hash, hexOf(hash), now, token);
}

std::optional<SessionStore::Session> SessionStore::readSession(const std::string &hash, const QString &hexHash,
                                                               qint64 now, const QString &token)
{
    // Taken before the SELECT, so that an end noticed while the row is read keeps the entry out of
    // the cache. The caller still gets the session that was read.
    const quint64 generation = m_cache->generation();
    SessionCache::Entry entry;
    {
        const StatementScope q = m_database.query(QStringLiteral(
            "SELECT COMPCD, USERID, LASTUSE FROM VRN_SESSION WHERE TOKENHASH = ?"), {hexHash});
        if (!q->next()) {
            m_cache->erase(hash);
            return std::nullopt;
        }
        entry.compCd = q->value(0).toString();
        entry.userId = q->value(1).toString();
        entry.recordedUse = q->value(2).toLongLong();
    }
    // A session idle for exactly the limit still lives. An expired one goes through end(), so that
    // the other processes hear of it.
    if (now - entry.recordedUse > m_idleLimitMs) {
        end(token);
        return std::nullopt;
    }
    if (now - entry.recordedUse >= msOf(useRecordInterval)) {
        m_database.query(QStringLiteral("UPDATE VRN_SESSION SET LASTUSE = ? WHERE TOKENHASH = ?"), {now, hexHash});
        entry.recordedUse = now;
    }
    m_cache->putUnlessRevokedSince(hash, entry, generation);
    return Session{entry.compCd, entry.userId};
}

void SessionStore::end(const QString &token)
{
    if (!hasTokenForm(token))
        return;
    const std::string hash = tokenHash(token);
    const QString hexHash = hexOf(hash);
    const qint64 now = millisecondsOf(m_clock());
    Database::inTransaction(m_database.connection(), [&] {
        m_database.query(QStringLiteral("INSERT INTO VRN_SESSIONEND (TOKENHASH, ENDEDAT) VALUES (?, ?)"), {hexHash, now});
        m_database.query(QStringLiteral("DELETE FROM VRN_SESSION WHERE TOKENHASH = ?"), {hexHash});
    });
    // Only after the transaction: a readSession() that saw the row before either stores first and
    // is erased below, or finds the count raised and stores nothing.
    m_cache->revoked();
    m_cache->erase(hash);
}

void SessionStore::followEnds(qint64 now)
{
    // At an age of 500 ms the call returns at once; at 900 ms one call reads and the rest go on;
    // at 1200 ms a call reads or waits for the one reading. A negative age means the clock went
    // back and counts as overdue.
    const qint64 age = now - m_lastEndsRead.load();
    if (age >= 0 && age < msOf(revocationReadAhead))
        return;
    // Past the read-ahead one call reads while the others go on; past the
    // delay no call goes on before a read has begun since.
    const bool overdue = age < 0 || age >= msOf(revocationDelay);
    std::unique_lock reading(m_endsReading, std::try_to_lock);
    if (!reading.owns_lock()) {
        if (!overdue)
            return;
        reading.lock();
    }
    // Looked at again under the lock, since the call waited for may just have read the ends.
    const qint64 since = m_lastEndsRead.load();
    if (now - since >= 0 && now - since < msOf(revocationReadAhead))
        return;
    readEnds(now);
}

// The caller holds m_endsReading. Ends are kept for 10 minutes, so a gap of more than 5 clears the
// whole cache. After a shorter gap, a last read at 100 s takes the ends from 40 s on; those seen
// before are simply erased again.
void SessionStore::readEnds(qint64 now)
{
    const qint64 last = m_lastEndsRead.load();
    if (last == 0 || now < last || now - last > msOf(revocationKept) / 2) {
        // Nothing remembered is trusted past what the kept ends can tell.
        m_cache->clear();
        m_lastEndsRead = now;
        return;
    }
    std::vector<std::string> ended;
    {
        const StatementScope q = m_database.query(
            QStringLiteral("SELECT TOKENHASH FROM VRN_SESSIONEND WHERE ENDEDAT >= ?"), {last - msOf(revocationOverlap)});
        while (q->next())
            ended.push_back(QByteArray::fromHex(q->value(0).toString().toLatin1()).toStdString());
    }
    m_cache->revoked();
    for (const std::string &hash : ended)
        m_cache->erase(hash);
    // Stored last, so that no call takes the ends as read before they have left the cache. The
    // value dates from before the SELECT, which leaves ends committed during it to the next read.
    m_lastEndsRead = now;
}

void SessionStore::sweepNowAndThen(qint64 now)
{
    qint64 last = m_lastSweep.load();
    if (now - last < msOf(sweepInterval) && now >= last)
        return;
    // One thread of the process sweeps; the others go on.
    if (!m_lastSweep.compare_exchange_strong(last, now))
        return;
    m_database.query(QStringLiteral("DELETE FROM VRN_SESSION WHERE LASTUSE < ?"), {now - m_idleLimitMs});
    // readEnds() looks back at most 5 minutes plus the 60 seconds of overlap, so ends older than
    // 10 minutes are no longer asked for.
    m_database.query(QStringLiteral("DELETE FROM VRN_SESSIONEND WHERE ENDEDAT < ?"), {now - msOf(revocationKept)});
}

} // namespace vrn::appserver
