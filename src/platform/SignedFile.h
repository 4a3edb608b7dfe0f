#pragma once

#include "vrnplatform_export.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace vrn {

// What a file's detached signature of the first format covers: the fixed
// header line, the file's base name and the lower-case hex SHA-256 of its
// bytes, each ending with "\n". The name is part of it so that a signed
// file served under another program's name fails.
VRNPLATFORM_EXPORT QByteArray signedFileMessage(const QString &baseName, const QByteArray &bytes);
// The second format puts the version between name and hash, so that an
// older signed release cannot be passed off as the one the list names.
VRNPLATFORM_EXPORT QByteArray signedFileMessage(const QString &baseName, const QString &version,
                                                const QByteArray &bytes);
// True for a version that a signature line can carry: not empty, no blank
// or control character.
VRNPLATFORM_EXPORT bool isSignableVersion(const QString &version);

// The key id that may precede a signature: the first 16 hex digits of the
// SHA-256 of the raw 32-byte public key.
VRNPLATFORM_EXPORT QByteArray publicKeyId(const QByteArray &rawPublicKey);

// The keys file installed with the shell in its application folder
// (appPath ends with "/").
VRNPLATFORM_EXPORT QString trustedKeysFile(const QString &appPath);

// Throws vrn::Exception naming path when another local user could change
// what lies there: owned by neither this user nor root, writable by its
// group or by others, or missing. Links are followed: what counts is what
// a reader gets.
VRNPLATFORM_EXPORT void requireTrustedLocation(const QString &path);

// The publishers' Ed25519 public keys that the shell trusts, one base64 key
// a line, optionally followed by the word "versioned" (the key signs only
// the second format), "#" comments and blank lines ignored. A text with any
// other line trusts nothing: every verify is refused and names the bad line.
class VRNPLATFORM_EXPORT TrustedKeys
{
public:
    // A missing file holds no keys; one that cannot be read, or that fails
    // requireTrustedLocation, trusts nothing.
    static TrustedKeys load(const QString &path);
    static TrustedKeys fromText(const QString &text);

    bool isEmpty() const { return m_keys.isEmpty(); }

    // Passes when signatureLine is a valid signature of baseName and bytes
    // by one of the keys: "[<key id> ]<base64 signature>" (first format,
    // not by a versioned key) or "v2 <key id> <version> <base64 signature>".
    // With version given, a second-format signature must name that version.
    // Otherwise throws vrn::Exception whose message is the reason: "no
    // trusted keys installed", "no signature", "malformed signature",
    // "signed by an unknown key", "signed without a version",
    // "signature does not match" or "signed for version X, not Y".
    void verify(const QString &baseName, const QByteArray &bytes, const QByteArray &signatureLine,
                const std::optional<QString> &version = std::nullopt) const;

private:
    struct Key
    {
        QByteArray raw;
        bool versioned = false;
    };

    QList<Key> m_keys;
    QString m_problem;
};

} // namespace vrn
