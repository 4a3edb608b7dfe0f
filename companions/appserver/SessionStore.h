#pragma once

#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>

namespace vrn::appserver {

class Database;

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

    struct Session
    {
        QString compCd;
        QString userId;
    };

    SessionStore(Database &database, std::chrono::seconds idleLimit, Clock clock = {},
                 int maxPerUser = defaultMaxPerUser);

    // A new token (32 random bytes, hexadecimal) for the user; ends the
    // user's oldest sessions beyond the limit per user.
    QString issue(const QString &compCd, const QString &userId);
    // The session of a live token; nothing for an unknown or expired token.
    std::optional<Session> touch(const QString &token);
    // Ends the token's session; nothing happens for an unknown token.
    void end(const QString &token);

private:
    void sweepNowAndThen(qint64 now);

    Database &m_database;
    qint64 m_idleLimitMs;
    int m_maxPerUser;
    Clock m_clock;
    std::atomic<qint64> m_lastSweep{0};
};

} // namespace vrn::appserver
