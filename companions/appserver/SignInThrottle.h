#pragma once

#include <QString>

#include <atomic>
#include <chrono>
#include <functional>

namespace vrn::appserver {

class Database;

// Attempts at a password (user checks, password changes) counted per company
// and user ID and per client address in the database (VRN_SIGNINFAIL), so
// that every server process on it sees them. Once a key has had maxFailures
// failed attempts in a window that starts with its first one, its further
// attempts are refused until the window has passed; a success clears the
// counts of its user and its address. An attempt is counted when it starts,
// so that parallel guesses cannot pass the limit together. Thread-safe.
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

    explicit SignInThrottle(Database &database, Clock clock = {});

    // Counts the attempt as failed until told otherwise; false when the user
    // or the address has no attempt left, and then the password must not be
    // checked.
    bool begin(const Key &key);
    // The password was right: the counts of the user and the address go.
    void succeeded(const Key &key);
    // The attempt ended before the password was checked: it does not count.
    void withdrawn(const Key &key);

private:
    void sweepNowAndThen(qint64 now);

    Database &m_database;
    Clock m_clock;
    std::atomic<qint64> m_lastSweep{0};
};

} // namespace vrn::appserver
