#pragma once

#include <QHash>
#include <QString>

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>

namespace vrn::appserver {

// The signed-in sessions, in memory only: a random token per successful user
// check, forgotten after a time without calls. Thread-safe.
class SessionStore
{
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    struct Session
    {
        QString compCd;
        QString userId;
    };

    explicit SessionStore(std::chrono::seconds idleLimit, Clock clock = {});

    // A new token (32 random bytes, hexadecimal) for the user.
    QString issue(const QString &compCd, const QString &userId);
    // The session of a live token, whose idle time starts again; nothing
    // for an unknown or expired token.
    std::optional<Session> touch(const QString &token);

private:
    struct Entry
    {
        Session session;
        std::chrono::steady_clock::time_point lastUse;
    };

    void dropExpired(std::chrono::steady_clock::time_point now);

    std::chrono::seconds m_idleLimit;
    Clock m_clock;
    std::mutex m_mutex;
    QHash<QString, Entry> m_entries;
};

} // namespace vrn::appserver
