#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <future>

// What the lock window checks a typed password against: a salted
// PBKDF2-HMAC-SHA256 hash of the sign-in's password, kept in memory only.
// A default one stands for an empty password, which an empty entry unlocks.
class TUnlockSecret
{
public:
    TUnlockSecret();

    // A fresh random salt each time, so two derivations of one password
    // differ. Raises vrn::Exception when the hash cannot be computed.
    static TUnlockSecret Derive(const QString &password);
    // Derive on a thread of its own, so that the caller's thread goes on
    // meanwhile; the future raises what Derive raised. The worker hashes a
    // copy of the password that it wipes when done.
    static std::future<TUnlockSecret> DeriveInBackground(const QString &password);

    // Called on the deriving thread as each derivation starts; returns the
    // previous observer. Install it while no derivation runs.
    using DeriveObserver = std::function<void()>;
    static DeriveObserver SetDeriveObserver(DeriveObserver observer);

    // Compares in constant time.
    bool Matches(const QString &password) const;

    const QByteArray &Salt() const { return FSalt; }

private:
    TUnlockSecret(QByteArray salt, QByteArray hash);

    QByteArray FSalt;
    QByteArray FHash;
};
