/*
 * Checks how TrustedKeys accepts or refuses signed files, and how the mode and owner of a keys
 * file or folder decide whether it is trusted. Three Ed25519 key pairs are generated once in
 * initTestCase, and the data functions, which run later, build their keys text and signature lines
 * from them. Each test turns the thrown message into a string, with an empty string for
 * acceptance, and compares it with the row's reason. Reading keys text or a keys file gives a key
 * set even when the input is bad; the reason then comes out of the verify call.
 */
#include "Exception.h"
#include "SignedFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <openssl/evp.h>

#include <memory>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

using vrn::TrustedKeys;

namespace {

// Lets unique_ptr release the key through OpenSSL, which allocated it and counts its references; a
// plain delete would be wrong for this opaque type.
struct PkeyFree
{
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

// The test's own signer builds the signed message from its written form,
// so a change of the format on the verifying side shows as a failure.
struct Signer
{
    // Owns the private half. The unique_ptr makes Signer movable but not copyable, so a key has
    // one owner.
    Pkey key;
    // The raw public key, 32 bytes for Ed25519. It stays empty when generation fails.
    QByteArray publicKey;

    // Reports no error of its own: a failed step leaves raw null and publicKey empty, and the size
    // checks in initTestCase then stop the run.
    static Signer generate()
    {
        Signer signer;
        EVP_PKEY *raw = nullptr;
        EVP_PKEY_CTX *ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        if (ctx && EVP_PKEY_keygen_init(ctx) == 1)
            EVP_PKEY_keygen(ctx, &raw);
        // Freed on success and failure alike; OpenSSL accepts null here, so a context that was not
        // created needs no branch.
        EVP_PKEY_CTX_free(ctx);
        signer.key.reset(raw);
        unsigned char bytes[32];
        // Goes in as the room in the buffer and comes back as the number of bytes written.
        size_t size = sizeof bytes;
        if (raw && EVP_PKEY_get_raw_public_key(raw, bytes, &size) == 1)
            signer.publicKey = QByteArray(reinterpret_cast<const char *>(bytes), int(size));
        return signer;
    }

    // The first 16 hex digits of the SHA-256 of the raw key, which is its first 8 bytes in lower
    // case. initTestCase compares this with vrn::publicKeyId, so both sides must derive it alike.
    QByteArray keyId() const
    {
        return QCryptographicHash::hash(publicKey, QCryptographicHash::Sha256).toHex().left(16);
    }

    // Signs a short text instead of the file: a format header, the file name and the hex SHA-256
    // of the bytes, each ended by a newline. Because the name is signed too, a signature made for
    // SY01010.dll does not pass for SY01110.dll even when the bytes are equal.
    QByteArray signature(const QString &name, const QByteArray &bytes) const
    {
        return sign("VRN-SIGNED-FILE-1\n" + name.toUtf8() + "\n"
                    + QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() + "\n");
    }

    // The first format as it is served: 16 hex digits of key id, one space, then the 64 signature
    // bytes as 88 base64 characters.
    QByteArray line(const QString &name, const QByteArray &bytes) const
    {
        return keyId() + ' ' + signature(name, bytes).toBase64();
    }

    // The second format: the version signed between name and hash.
    QByteArray versionedLine(const QString &name, const QString &version, const QByteArray &bytes) const
    {
        // The header differs from the first format's, so a signature made in one format cannot be
        // read as one of the other.
        const QByteArray signature = sign("VRN-SIGNED-FILE-2\n" + name.toUtf8() + "\n" + version.toUtf8() + "\n"
                                          + QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() + "\n");
        // Four fields: the marker, the key id, the version in clear and the signature. The version
        // is readable before any check, yet changing it here alone breaks the signature, as the
        // signed text holds it too.
        return "v2 " + keyId() + ' ' + version.toUtf8() + ' ' + signature.toBase64();
    }

    // Returns the 64-byte signature, or an empty array when OpenSSL fails.
    QByteArray sign(const QByteArray &message) const
    {
        unsigned char sig[64];
        size_t size = sizeof sig;
        EVP_MD_CTX *ctx = EVP_MD_CTX_new();
        // No digest is named, since Ed25519 does its own hashing and OpenSSL takes the message in
        // a single EVP_DigestSign call. A failed init skips the signing.
        const bool ok = EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key.get()) == 1
            && EVP_DigestSign(ctx, sig, &size, reinterpret_cast<const unsigned char *>(message.constData()),
                              size_t(message.size()))
                == 1;
        EVP_MD_CTX_free(ctx);
        return ok ? QByteArray(reinterpret_cast<const char *>(sig), int(size)) : QByteArray();
    }
};

// One line of keys text: 32 bytes become 44 base64 characters, the last of them a single '='.
QString keyLine(const Signer &signer)
{
    return QString::fromLatin1(signer.publicKey.toBase64());
}

// The reason of a refusal, or an empty string when the signature passes.
QString refusal(const TrustedKeys &keys, const QString &name, const QByteArray &bytes, const QByteArray &line,
                const std::optional<QString> &version = std::nullopt)
{
    // Catches vrn::Exception alone; another exception type would leave the function and fail the
    // test instead of passing for a refusal.
    try {
        keys.verify(name, bytes, line, version);
        return QString();
    } catch (const vrn::Exception &e) {
        return e.message();
    }
}

// Works on its own copy, so the shared fileBytes and the caller's signature stay unchanged. The
// index must lie inside the array.
QByteArray flipBit(QByteArray bytes, qsizetype index)
{
    bytes[index] = char(bytes.at(index) ^ 0x01);
    return bytes;
}

// The length of 19 is given because the text holds a NUL, where a plain C string would end. The
// literal is split after \x7f because the E that follows is a hex digit and would join the escape.
// Fifty repeats make 950 bytes.
const QByteArray fileBytes = QByteArray("\x7f" "ELF module body\x00\x01\x02", 19).repeated(50);

} // namespace

// QtTest pairs each slot with the slot of the same name ending in _data and runs it once for every
// row added there.
class TestSignedFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void verify_data();
    void verify();
    void keysText_data();
    void keysText();
    void loadFile_data();
    void loadFile();
    void versionedSignatures_data();
    void versionedSignatures();
    void untrustedKeysFile_data();
    void untrustedKeysFile();
    void trustedLocation_data();
    void trustedLocation();

private:
    // Signs in most rows, and its key is the one usually listed as trusted.
    Signer m_publisher;
    // The other listed key, for rows where the signer does not come first in the keys text.
    Signer m_second;
    // Signs the rows that need an unlisted key. In keysText it is instead the key listed beside or
    // in place of the publisher's.
    Signer m_stranger;
};

// Must succeed before the rows are built, because the data functions sign with these keys. When a
// check fails here, QtTest runs none of the test functions.
void TestSignedFile::initTestCase()
{
    m_publisher = Signer::generate();
    m_second = Signer::generate();
    m_stranger = Signer::generate();
    QCOMPARE(m_publisher.publicKey.size(), 32);
    QCOMPARE(m_second.publicKey.size(), 32);
    QCOMPARE(m_stranger.publicKey.size(), 32);
    QCOMPARE(vrn::publicKeyId(m_publisher.publicKey), m_publisher.keyId());
}

// Starts from a valid combination of keys, name, bytes and line and departs from it row by row, so
// that a wrong reason points to the check that changed.
void TestSignedFile::verify_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("reason");

    const QString one = keyLine(m_publisher);
    const QString two = keyLine(m_publisher) + '\n' + keyLine(m_second);
    const QString name = QStringLiteral("SY01010.dll");
    const QByteArray sig = m_publisher.signature(name, fileBytes);
    const QByteArray valid = m_publisher.line(name, fileBytes);
    const QByteArray id = m_publisher.keyId();

    QTest::newRow("valid with key id") << one << name << fileBytes << valid << QString();
    QTest::newRow("valid without key id") << one << name << fileBytes << sig.toBase64() << QString();
    // A line end left over from reading a signature file must not count as part of the base64.
    QTest::newRow("valid with line end") << one << name << fileBytes << valid + "\r\n" << QString();
    // An empty file still has a SHA-256, so it can be signed and must pass like any other.
    QTest::newRow("empty file signed") << one << name << QByteArray() << m_publisher.line(name, QByteArray())
                                       << QString();
    QTest::newRow("second of two keys, with id") << two << name << fileBytes << m_second.line(name, fileBytes)
                                                 << QString();
    // With no id to pick a key, a mismatch with the first key must not end the search.
    QTest::newRow("second of two keys, without id")
        << two << name << fileBytes << m_second.signature(name, fileBytes).toBase64() << QString();

    // Byte 517 is 27 blocks of 19 plus 4, the space after ELF; the flip turns 0x20 into 0x21 and
    // leaves the length at 950.
    QTest::newRow("one bit of the file changed")
        << one << name << flipBit(fileBytes, 517) << valid << QStringLiteral("signature does not match");
    // The added byte is a NUL, so this also shows that the hash covers trailing NULs.
    QTest::newRow("one byte appended") << one << name << fileBytes + '\0' << valid
                                       << QStringLiteral("signature does not match");
    QTest::newRow("served as another program") << one << QStringLiteral("SY01110.dll") << fileBytes << valid
                                               << QStringLiteral("signature does not match");
    // The signed name is compared byte for byte; folding its case before the check would make this
    // row pass.
    QTest::newRow("name in another case") << one << QStringLiteral("sy01010.dll") << fileBytes << valid
                                          << QStringLiteral("signature does not match");
    // The changed signature still has 64 bytes, so it is well formed and has to fail in the
    // cryptographic check.
    QTest::newRow("one bit of the signature changed")
        << one << name << fileBytes << id + ' ' + flipBit(sig, 40).toBase64()
        << QStringLiteral("signature does not match");

    QTest::newRow("unknown key, with its id") << one << name << fileBytes << m_stranger.line(name, fileBytes)
                                              << QStringLiteral("signed by an unknown key");
    // Without an id the signer cannot be told from a damaged signature, hence a different reason
    // than in the row before.
    QTest::newRow("unknown key, without id")
        << two << name << fileBytes << m_stranger.signature(name, fileBytes).toBase64()
        << QStringLiteral("signature does not match");
    // The id merely selects a key. The signature must still match that key, so borrowing a listed
    // id gains nothing.
    QTest::newRow("unknown key behind a trusted id")
        << one << name << fileBytes << id + ' ' + m_stranger.signature(name, fileBytes).toBase64()
        << QStringLiteral("signature does not match");

    QTest::newRow("no signature") << one << name << fileBytes << QByteArray() << QStringLiteral("no signature");
    // White space alone counts as no signature, not as a malformed one.
    QTest::newRow("blank signature") << one << name << fileBytes << QByteArray(" \r\n") << QStringLiteral("no signature");
    QTest::newRow("not base64") << one << name << fileBytes << id + " not*base64*at*all"
                                << QStringLiteral("malformed signature");
    // 63 bytes encode to 84 characters without padding. That is correct base64, so the decoded
    // length has to be checked.
    QTest::newRow("63 bytes") << one << name << fileBytes << id + ' ' + sig.left(63).toBase64()
                              << QStringLiteral("malformed signature");
    // 65 bytes encode to 88 characters, just as 64 do; the length of the text alone would not tell
    // them apart.
    QTest::newRow("65 bytes") << one << name << fileBytes << id + ' ' + (sig + 'x').toBase64()
                              << QStringLiteral("malformed signature");
    QTest::newRow("key id too short") << one << name << fileBytes << id.left(15) + ' ' + sig.toBase64()
                                      << QStringLiteral("malformed signature");
    // The id has the right length of 16 here, so the refusal must come from its characters.
    QTest::newRow("key id not hex") << one << name << fileBytes << QByteArray("zzzzzzzzzzzzzzzz ") + sig.toBase64()
                                    << QStringLiteral("malformed signature");
    // The first two fields would pass by themselves; what follows them must not be ignored.
    QTest::newRow("three fields") << one << name << fileBytes << valid + ' ' + sig.toBase64()
                                  << QStringLiteral("malformed signature");

    QTest::newRow("no keys") << QString() << name << fileBytes << valid << QStringLiteral("no trusted keys installed");
    // Two faults at once: the missing keys are reported before the missing signature.
    QTest::newRow("no keys, no signature") << QString() << name << fileBytes << QByteArray()
                                           << QStringLiteral("no trusted keys installed");
}

void TestSignedFile::verify()
{
    QFETCH(QString, keys);
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, line);
    QFETCH(QString, reason);

    QCOMPARE(refusal(TrustedKeys::fromText(keys), name, bytes, line), reason);
}

// The publisher signs in every row, so acceptance depends on whether its key can be read from the
// text.
void TestSignedFile::keysText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reason");

    const QString key = keyLine(m_publisher);
    const QString other = keyLine(m_stranger);
    QTest::newRow("one key") << key << QString();
    QTest::newRow("comments, blank lines, CRLF")
        << "# publisher key\r\n\r\n   \r\n  " + key + "  \r\n# end\r\n" << QString();
    QTest::newRow("after another key") << other + '\n' + key + '\n' << QString();
    QTest::newRow("only another key") << other << QStringLiteral("signed by an unknown key");
    QTest::newRow("empty") << QString() << QStringLiteral("no trusted keys installed");
    QTest::newRow("only comments") << QStringLiteral("# none yet\n\n#\n") << QStringLiteral("no trusted keys installed");
    // The third line holds 31 bytes, which also encode to 44 characters. One bad line empties the
    // whole set, although the lines around it hold good keys, and comment lines count in the
    // reported number.
    QTest::newRow("short key line")
        << "# keys\n" + other + '\n' + QString::fromLatin1(m_publisher.publicKey.left(31).toBase64()) + '\n' + key
        << QStringLiteral("no trusted keys installed (line 3 is not a public key)");
    // A key may be followed by the mark "versioned" and by no other word.
    QTest::newRow("key with a trailing word") << key + QStringLiteral(" publisher")
                                              << QStringLiteral("no trusted keys installed (line 1 is not a public key)");
    // The mark is case-sensitive. Ignoring an unknown spelling would drop the demand for a version
    // without notice, so the line is refused.
    QTest::newRow("key marked in another case") << key + QStringLiteral(" Versioned")
                                                << QStringLiteral("no trusted keys installed (line 1 is not a public key)");
    QTest::newRow("mark and a trailing word") << key + QStringLiteral(" versioned publisher")
                                              << QStringLiteral("no trusted keys installed (line 1 is not a public key)");
    // Cuts the one '=' that a 32-byte key ends with; strict decoding is expected.
    QTest::newRow("key without padding") << key.chopped(1) << QStringLiteral("no trusted keys installed (line 1 is not a public key)");
    // The second line is a good key, yet the header before it already spoils the text.
    QTest::newRow("PEM text") << "-----BEGIN PUBLIC KEY-----\n" + key + "\n-----END PUBLIC KEY-----\n"
                              << QStringLiteral("no trusted keys installed (line 1 is not a public key)");
}

void TestSignedFile::keysText()
{
    QFETCH(QString, text);
    QFETCH(QString, reason);

    const TrustedKeys keys = TrustedKeys::fromText(text);
    // Ties isEmpty to the message: the set is empty exactly when the reason speaks of missing
    // keys, and not when the signer is merely unknown.
    QCOMPARE(keys.isEmpty(), reason.startsWith(QLatin1String("no trusted keys")));
    const QString name = QStringLiteral("Common.dll");
    QCOMPARE(refusal(keys, name, fileBytes, m_publisher.line(name, fileBytes)), reason);
}

void TestSignedFile::loadFile_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("reason");

    // "<missing>" leaves the file out; "<folder>" puts a folder in its place.
    QTest::newRow("missing") << QStringLiteral("<missing>") << QStringLiteral("no trusted keys installed");
    QTest::newRow("a key") << "# shop keys\n" + keyLine(m_publisher) + '\n' << QString();
    QTest::newRow("empty") << QString() << QStringLiteral("no trusted keys installed");
    // %1 stands for the path, known only once the temporary folder exists. The blank first line is
    // counted, so the bad one is the third.
    QTest::newRow("bad line") << "\n" + keyLine(m_publisher) + "\nnot a key\n"
                              << QStringLiteral("no trusted keys installed (%1 line 3 is not a public key)");
    // The text stops before the system's error wording and has no closing bracket, as it is
    // compared as a prefix.
    QTest::newRow("unreadable") << QStringLiteral("<folder>")
                                << QStringLiteral("no trusted keys installed (%1 cannot be read");
}

void TestSignedFile::loadFile()
{
    QFETCH(QString, content);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("VRN_POS.keys"));
    if (content == QLatin1String("<folder>")) {
        QVERIFY(QDir().mkdir(path));
    } else if (content != QLatin1String("<missing>")) {
        // The file object ends with this branch, which flushes and closes it before load reads the
        // path.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content.toUtf8());
    }

    const QString name = QStringLiteral("VRN_POS.exe");
    const QString seen = refusal(TrustedKeys::load(path), name, fileBytes, m_publisher.line(name, fileBytes));
    // QString::arg warns when the text has no marker to replace, so rows without %1 skip it.
    const QString expected = reason.contains(QLatin1String("%1")) ? reason.arg(path) : reason;
    // The reason of an unreadable file ends with the system's wording.
    if (content == QLatin1String("<folder>"))
        QVERIFY2(seen.startsWith(expected), qPrintable(seen));
    else
        QCOMPARE(seen, expected);
}

// A plain key takes both formats, while a key marked "versioned" takes the second alone. The file
// name used here must equal the one in versionedSignatures.
void TestSignedFile::versionedSignatures_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QByteArray>("line");
    // The version the download list names; a null string names none.
    QTest::addColumn<QString>("listed");
    QTest::addColumn<QString>("reason");

    const QString plain = keyLine(m_publisher);
    const QString marked = keyLine(m_publisher) + QStringLiteral(" versioned");
    const QString name = QStringLiteral("SY03070.dll");
    const QByteArray v2 = m_publisher.versionedLine(name, QStringLiteral("1.0.0"), fileBytes);
    const QByteArray v1 = m_publisher.line(name, fileBytes);
    // A default-constructed QString is null, which differs from an empty one; the test turns it
    // into an absent version.
    const QString none;

    QTest::newRow("marked key, listed version") << marked << v2 << "1.0.0" << QString();
    QTest::newRow("marked key, no version listed") << marked << v2 << none << QString();
    QTest::newRow("plain key, second format") << plain << v2 << "1.0.0" << QString();
    // The first format names no version, so there is nothing to compare with 1.0.2 and a plain key
    // lets it pass.
    QTest::newRow("plain key, first format, listed version") << plain << v1 << "1.0.2" << QString();
    QTest::newRow("marked key among others, tabs before the mark")
        << keyLine(m_second) + '\n' + keyLine(m_publisher) + QStringLiteral("\t versioned\r") << v2 << "1.0.0"
        << QString();

    // The signature itself is genuine. The refusal comes from comparing the signed version with
    // the listed one, which keeps an old release from being offered as a new one.
    QTest::newRow("older release listed as newer") << marked << v2 << "1.0.2"
                                                   << QStringLiteral("signed for version 1.0.0, not 1.0.2");
    // That comparison belongs to the second format and does not depend on the key's mark.
    QTest::newRow("plain key, older release listed as newer")
        << plain << v2 << "1.0.2" << QStringLiteral("signed for version 1.0.0, not 1.0.2");
    // Field and list now agree on 1.0.2, but the signed text still says 1.0.0, so the signature
    // fails.
    QTest::newRow("version field changed") << marked << QByteArray(v2).replace(" 1.0.0 ", " 1.0.2 ") << "1.0.2"
                                           << QStringLiteral("signature does not match");
    QTest::newRow("served as another program")
        << marked << m_publisher.versionedLine(QStringLiteral("SY01010.dll"), QStringLiteral("1.0.0"), fileBytes)
        << "1.0.0" << QStringLiteral("signature does not match");
    // The signature would verify, yet a marked key demands a version even when the list names
    // none.
    QTest::newRow("marked key, first format") << marked << v1 << none << QStringLiteral("signed without a version");
    QTest::newRow("marked key, first format without id")
        << marked << m_publisher.signature(name, fileBytes).toBase64() << none
        << QStringLiteral("signed without a version");
    QTest::newRow("unknown key") << marked << m_stranger.versionedLine(name, QStringLiteral("1.0.0"), fileBytes)
                                 << "1.0.0" << QStringLiteral("signed by an unknown key");
    // Leaves three fields behind the exact spacing of the format: the marker, the id and the
    // signature.
    QTest::newRow("no version field") << marked << QByteArray(v2).replace(" 1.0.0 ", " ") << "1.0.0"
                                      << QStringLiteral("malformed signature");
    QTest::newRow("no key id") << marked << QByteArray(v2).replace(m_publisher.keyId() + ' ', "") << "1.0.0"
                               << QStringLiteral("malformed signature");
}

void TestSignedFile::versionedSignatures()
{
    QFETCH(QString, keys);
    QFETCH(QByteArray, line);
    QFETCH(QString, listed);
    QFETCH(QString, reason);

    // Tests for null, not for empty, so that an empty listed version would still reach the
    // verifier.
    const std::optional<QString> version = listed.isNull() ? std::nullopt : std::optional<QString>(listed);
    QCOMPARE(refusal(TrustedKeys::fromText(keys), QStringLiteral("SY03070.dll"), fileBytes, line, version), reason);
}

void TestSignedFile::untrustedKeysFile_data()
{
    QTest::addColumn<int>("mode");
    // Another owner than this user; 0 keeps the file this user's.
    QTest::addColumn<uint>("owner");
    QTest::addColumn<QString>("reason");

    QTest::newRow("owner writes") << 0644 << 0u << QString();
    QTest::newRow("owner only") << 0600 << 0u << QString();
    QTest::newRow("read-only") << 0444 << 0u << QString();
    QTest::newRow("group writes") << 0664 << 0u << QStringLiteral("%1 is writable by group or others");
    QTest::newRow("others write") << 0646 << 0u << QStringLiteral("%1 is writable by group or others");
    // The mode is an accepted one, so the owner alone must cause the refusal.
    QTest::newRow("another user's") << 0644 << 4321u << QStringLiteral("%1 is owned by another user");
}

// Another local user who may change the keys file could trust a key of
// their own: such a file trusts nothing, whatever it holds.
void TestSignedFile::untrustedKeysFile()
{
    QFETCH(int, mode);
    QFETCH(uint, owner);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("VRN_POS.keys"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(keyLine(m_publisher).toLatin1() + '\n');
    // Puts the key on disk before load opens the path a second time.
    file.close();
    // Set by chmod and not at creation, where the umask would strip bits: 0664 under a umask of
    // 022 would become 0644 and the row would test nothing.
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
    if (owner != 0) {
        // Changing the owner needs root, so for other users this row is skipped rather than
        // failed.
        if (::geteuid() != 0)
            QSKIP("only root can give a file to another user");
        QCOMPARE(::chown(QFile::encodeName(path).constData(), owner, owner), 0);
    }

    const QString name = QStringLiteral("SY03070.dll");
    // The path goes into the inner reason first, and that goes into the brackets: "no trusted keys
    // installed (<path> is writable by group or others)".
    const QString expected =
        reason.isEmpty() ? QString() : QStringLiteral("no trusted keys installed (%1)").arg(reason.arg(path));
    QCOMPARE(refusal(TrustedKeys::load(path), name, fileBytes, m_publisher.line(name, fileBytes)), expected);
}

void TestSignedFile::trustedLocation_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<uint>("owner");
    QTest::addColumn<QString>("reason");

    QTest::newRow("owner writes") << 0755 << 0u << QString();
    QTest::newRow("owner only") << 0700 << 0u << QString();
    QTest::newRow("group writes") << 0775 << 0u << QStringLiteral("%1 is writable by group or others");
    QTest::newRow("others write") << 0757 << 0u << QStringLiteral("%1 is writable by group or others");
    // The sticky bit keeps users from removing each other's files but not from adding their own,
    // so such a folder is refused as well.
    QTest::newRow("shared like /tmp") << 01777 << 0u << QStringLiteral("%1 is writable by group or others");
    QTest::newRow("another user's") << 0755 << 4321u << QStringLiteral("%1 is owned by another user");
}

// Calls the location check directly, so the reason arrives bare, without the "no trusted keys
// installed" around it.
void TestSignedFile::trustedLocation()
{
    QFETCH(int, mode);
    QFETCH(uint, owner);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("Lib"));
    QVERIFY(QDir().mkdir(folder));
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), mode_t(mode)), 0);
    if (owner != 0) {
        if (::geteuid() != 0)
            QSKIP("only root can give a folder to another user");
        QCOMPARE(::chown(QFile::encodeName(folder).constData(), owner, owner), 0);
    }

    // Stays empty when nothing is thrown, which is what the accepted rows expect.
    QString seen;
    try {
        vrn::requireTrustedLocation(folder);
    } catch (const vrn::Exception &e) {
        seen = e.message();
    }
    QCOMPARE(seen, reason.isEmpty() ? QString() : reason.arg(folder));
}

QTEST_GUILESS_MAIN(TestSignedFile)
#include "tst_signedfile.moc"
