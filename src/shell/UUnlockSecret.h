#pragma once

#include <QByteArray>
#include <QString>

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

    // Compares in constant time.
    bool Matches(const QString &password) const;

    const QByteArray &Salt() const { return FSalt; }

private:
    TUnlockSecret(QByteArray salt, QByteArray hash);

    QByteArray FSalt;
    QByteArray FHash;
};
