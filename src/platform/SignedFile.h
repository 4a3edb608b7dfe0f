#pragma once

#include "vrnplatform_export.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace vrn {

// What a file's detached signature covers: the fixed header line, the
// file's base name and the lower-case hex SHA-256 of its bytes, each ending
// with "\n". The name is part of it so that a signed file served under
// another program's name fails.
VRNPLATFORM_EXPORT QByteArray signedFileMessage(const QString &baseName, const QByteArray &bytes);

// The key id that may precede a signature: the first 16 hex digits of the
// SHA-256 of the raw 32-byte public key.
VRNPLATFORM_EXPORT QByteArray publicKeyId(const QByteArray &rawPublicKey);

// The keys file installed with the shell in its application folder
// (appPath ends with "/").
VRNPLATFORM_EXPORT QString trustedKeysFile(const QString &appPath);

// The publishers' Ed25519 public keys that the shell trusts, one base64 key
// a line, "#" comments and blank lines ignored. A text with any other line
// trusts nothing: every verify is refused and names the bad line.
class VRNPLATFORM_EXPORT TrustedKeys
{
public:
    // A missing file holds no keys; an unreadable one trusts nothing.
    static TrustedKeys load(const QString &path);
    static TrustedKeys fromText(const QString &text);

    bool isEmpty() const { return m_keys.isEmpty(); }

    // Passes when signatureLine ("[<key id> ]<base64 signature>") is a valid
    // signature of baseName and bytes by one of the keys. Otherwise throws
    // vrn::Exception whose message is the reason: "no trusted keys
    // installed", "no signature", "malformed signature", "signed by an
    // unknown key" or "signature does not match".
    void verify(const QString &baseName, const QByteArray &bytes, const QByteArray &signatureLine) const;

private:
    QList<QByteArray> m_keys;
    QString m_problem;
};

} // namespace vrn
