#pragma once

#include "ServerOptions.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <functional>

namespace vrn::appserver {

class Database;

// Attempts at a password (user checks, password changes), counted in the
// database so that every server process on it sees them:
// - per user at one client address: after maxFailures failures in a window
//   that starts with the first, that user's attempts from that address are
//   refused until the window has passed;
// - per client address, whatever the user: the same after
//   maxAddressFailures;
// - per user across addresses: nobody is locked out, but once the user has
//   spacedAfter failures in the window, attempts from addresses where the
//   user has not signed in lately are checked one at a time, spaced out
//   further with every failure (retry after a while), so that guessing
//   from many addresses slows down while the user's own tills go on.
// Every attempt is counted before its password is checked, in one statement
// a key, so attempts that run at the same moment each see those before them.
// Thread-safe.
class SignInThrottle
{
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    static constexpr int maxFailures = 5;
    // As many as one address may have in flight at once on its connections
    // (the server's default per address), so that the tills behind one
    // address signing in together are never refused for each other.
    static constexpr int maxAddressFailures = ServerOptions::defaultMaxPerAddress;
    static constexpr int spacedAfter = 5;
    static constexpr std::chrono::minutes window{10};
    static constexpr std::chrono::milliseconds firstSpacing{500};
    static constexpr std::chrono::seconds maxSpacing{30};
    // How long an address where the user signed in counts as the user's own.
    static constexpr std::chrono::hours knownFor{24 * 30};

    // Whose attempt it is; the user ID is compared without regard to case.
    struct Key
    {
        QString compCd;
        QString userId;
        QString address;
    };

    struct Attempt
    {
        // The password must not be checked.
        bool refused = false;
        // Refused as spaced out, not locked: the attempt may come again
        // after this long.
        std::chrono::milliseconds retryAfter{0};
    };

    explicit SignInThrottle(Database &database, Clock clock = {});

    // Counts the attempt about to start as a failure, or refuses it. An
    // attempt that is not refused stays a failure (a wrong password, an
    // unknown user) unless it ends with succeeded() or abandoned().
    Attempt begin(const Key &key);
    // The password was right: the user's count at the address is cleared and
    // the address becomes one of the user's own.
    void succeeded(const Key &key);
    // No password was checked after all: the attempt does not count.
    void abandoned(const Key &key);

private:
    qint64 now() const;
    int reserve(const QString &failKey, qint64 now);
    void release(const QString &failKey);
    void sweepNowAndThen(qint64 now);

    Database &m_database;
    Clock m_clock;
    std::atomic<qint64> m_lastSweep{0};
};

} // namespace vrn::appserver
