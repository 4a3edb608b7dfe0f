#pragma once

#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace vrn::appserver {

class Database;
class SessionCache;

// The signed-in sessions, kept in the database (VRN_SESSION) so that every
// server process on it honours every token: a random token per successful
// user check, stored only as its SHA-256. A session ends after a time
// without calls, at sign-out, or when its user opens more than the limit
// per user (the oldest goes). Thread-safe: each thread works on its own
// database connection.
class SessionStore
{
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    // Tills that share one account each hold a session of it.
    static constexpr int defaultMaxPerUser = 32;
    // The last use is recorded at most this often, so that a call costs no
    // write; the idle time counts from the recorded use.
    static constexpr std::chrono::seconds useRecordInterval{60};
    // Expired rows are removed at most this often by each process.
    static constexpr std::chrono::minutes sweepInterval{10};
    // No call trusts what it remembers of a session longer than this after
    // the last read of the ended sessions began; a read is started earlier,
    // by one call while the others go on.
    static constexpr std::chrono::milliseconds revocationDelay{1000};
    static constexpr std::chrono::milliseconds revocationReadAhead{800};
    // Each read takes the ends from this long before the last one began:
    // the ends committed late, or stamped by a process whose clock is
    // behind, are still seen.
    static constexpr std::chrono::seconds revocationOverlap{60};
    // Ends are kept this long; a process that has not read them for half of
    // it forgets every session instead.
    static constexpr std::chrono::minutes revocationKept{10};
    static constexpr std::size_t cachedSessions = 256 * 1024;

    struct Session
    {
        QString compCd;
        QString userId;
    };

    SessionStore(Database &database, std::chrono::seconds idleLimit, Clock clock = {},
                 int maxPerUser = defaultMaxPerUser);
    ~SessionStore();

    // A new token (32 random bytes, hexadecimal) for the user; ends the
    // user's oldest sessions beyond the limit per user.
    QString issue(const QString &compCd, const QString &userId);
    // The session of a live token; nothing for an unknown or expired token.
    std::optional<Session> touch(const QString &token);
    // Ends the token's session; nothing happens for an unknown token.
    void end(const QString &token);

private:
    void sweepNowAndThen(qint64 now);
    // Reads the sessions ended since the last read when it is due.
    void followEnds(qint64 now);
    void readEnds(qint64 now);
    std::optional<Session> readSession(const std::string &hash, const QString &hexHash, qint64 now,
                                       const QString &token);

    Database &m_database;
    qint64 m_idleLimitMs;
    int m_maxPerUser;
    Clock m_clock;
    std::atomic<qint64> m_lastSweep{0};
    std::unique_ptr<SessionCache> m_cache;
    // When the last read of the ends began; 0 before the first.
    std::atomic<qint64> m_lastEndsRead{0};
    std::mutex m_endsReading;
};

} // namespace vrn::appserver
