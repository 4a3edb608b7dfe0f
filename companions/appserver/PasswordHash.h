#pragma once

#include <QString>

namespace vrn::appserver {

// Salted PBKDF2-HMAC-SHA256 password hashes, stored as
// "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>".
class PasswordHash
{
public:
    static constexpr int defaultIterations = 100000;

    // A new hash with a fresh random salt.
    static QString create(const QString &password, int iterations = defaultIterations);
    // True when the password matches; false for a malformed stored value.
    static bool verify(const QString &password, const QString &stored);
    // Costs what verify() costs, so that an unknown user is not told apart
    // from a wrong password by the answer time.
    static void spendVerifyTime(const QString &password);
};

} // namespace vrn::appserver
