#pragma once

#include <QString>

#include <atomic>
#include <chrono>
#include <functional>

namespace vrn::appserver {

class Database;

// Failed attempts at a password (user checks, password changes) counted per
// company and user ID and per client address in the database
// (VRN_SIGNINFAIL), so that every server process on it sees them. Once a key
// has failed maxFailures times in a window that starts with its first
// failure, its attempts are refused until the window has passed; a success
// clears the counts of its user and its address. Attempts that run at the
// same moment are each checked against the failures recorded before them.
// Thread-safe.
class SignInThrottle
{
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    static constexpr int maxFailures = 5;
    static constexpr std::chrono::minutes window{10};

    // Whose attempt it is; the user ID is compared without regard to case.
    struct Key
    {
        QString compCd;
        QString userId;
        QString address;
    };

    // What the counts say about an attempt about to start.
    struct Standing
    {
        // The password must not be checked.
        bool locked = false;
        // The user or the address has counts that a success clears.
        bool counted = false;
    };

    explicit SignInThrottle(Database &database, Clock clock = {});

    Standing standing(const Key &key);
    // The password was wrong or the user unknown.
    void failed(const Key &key);
    // The password was right.
    void succeeded(const Key &key);

private:
    void sweepNowAndThen(qint64 now);

    Database &m_database;
    Clock m_clock;
    std::atomic<qint64> m_lastSweep{0};
};

} // namespace vrn::appserver
