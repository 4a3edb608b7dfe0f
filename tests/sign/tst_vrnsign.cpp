#include "Exception.h"
#include "SignedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include <sys/stat.h>

using vrn::TrustedKeys;

namespace {

struct Run
{
    int status = -1;
    QString errors;
};

Run runSign(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(VRN_SIGN), arguments);
    Run run;
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.status = process.exitCode();
    run.errors = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The reason of a refusal, or an empty string when the signature passes.
QString refusal(const TrustedKeys &keys, const QString &path, const std::optional<QString> &version = std::nullopt)
{
    try {
        keys.verify(QFileInfo(path).fileName(), readFile(path), readFile(path + QStringLiteral(".sig")), version);
        return QString();
    } catch (const vrn::Exception &e) {
        return e.message();
    }
}

} // namespace

class TestVrnSign : public QObject
{
    Q_OBJECT

private slots:
    void keygenSignVerify();
    void keygenKeepsExistingKeys_data();
    void keygenKeepsExistingKeys();
    void versionedSigning();
    void signFailures_data();
    void signFailures();
    void buildSignatures_data();
    void buildSignatures();
};

void TestVrnSign::keygenSignVerify()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString privateKey = dir.filePath(QStringLiteral("publisher.pem"));
    const QString publicKey = dir.filePath(QStringLiteral("publisher.keys"));
    const Run keygen = runSign({QStringLiteral("keygen"), privateKey, publicKey});
    QCOMPARE(keygen.status, 0);

    QVERIFY(readFile(privateKey).startsWith("-----BEGIN PRIVATE KEY-----\n"));
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QCOMPARE(QFile::permissions(privateKey) & others, QFileDevice::Permissions());

    const TrustedKeys keys = TrustedKeys::load(publicKey);
    QVERIFY(!keys.isEmpty());
    QByteArray rawPublicKey;
    for (const QByteArray &line : readFile(publicKey).split('\n')) {
        if (!line.isEmpty() && !line.startsWith('#'))
            rawPublicKey = QByteArray::fromBase64(line);
    }

    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("store")));
    const QString module = dir.filePath(QStringLiteral("store/SY01010.dll"));
    const QString exe = dir.filePath(QStringLiteral("store/VRN_POS.exe"));
    QVERIFY(writeFile(module, QByteArray("module bytes\0\1", 14)));
    QVERIFY(writeFile(exe, QByteArray("program bytes")));
    const Run sign = runSign({QStringLiteral("sign"), privateKey, module, exe});
    QCOMPARE(sign.status, 0);
    QCOMPARE(refusal(keys, module), QString());
    QCOMPARE(refusal(keys, exe), QString());
    QVERIFY(readFile(module + QStringLiteral(".sig")).startsWith(vrn::publicKeyId(rawPublicKey) + ' '));
    QVERIFY(readFile(module + QStringLiteral(".sig")).endsWith('\n'));

    // A changed file fails until it is signed again; then it passes.
    QVERIFY(writeFile(module, QByteArray("module bytes, rebuilt")));
    QCOMPARE(refusal(keys, module), QStringLiteral("signature does not match"));
    QCOMPARE(runSign({QStringLiteral("sign"), privateKey, module}).status, 0);
    QCOMPARE(refusal(keys, module), QString());

    // The signature names the file: the same bytes under another name fail.
    const QString renamed = dir.filePath(QStringLiteral("store/SY01110.dll"));
    QVERIFY(QFile::copy(module, renamed));
    QVERIFY(QFile::copy(module + QStringLiteral(".sig"), renamed + QStringLiteral(".sig")));
    QCOMPARE(refusal(keys, renamed), QStringLiteral("signature does not match"));
}

void TestVrnSign::keygenKeepsExistingKeys_data()
{
    QTest::addColumn<bool>("privateExists");
    QTest::addColumn<bool>("publicExists");

    QTest::newRow("private key exists") << true << false;
    QTest::newRow("public key exists") << false << true;
    QTest::newRow("both exist") << true << true;
}

void TestVrnSign::keygenKeepsExistingKeys()
{
    QFETCH(bool, privateExists);
    QFETCH(bool, publicExists);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString privateKey = dir.filePath(QStringLiteral("publisher.pem"));
    const QString publicKey = dir.filePath(QStringLiteral("publisher.keys"));
    const QByteArray kept("the publisher's key\n");
    if (privateExists)
        QVERIFY(writeFile(privateKey, kept));
    if (publicExists)
        QVERIFY(writeFile(publicKey, kept));

    const Run run = runSign({QStringLiteral("keygen"), privateKey, publicKey});
    QCOMPARE(run.status, 1);
    QVERIFY2(run.errors.contains(QLatin1String("never overwritten")), qPrintable(run.errors));
    QCOMPARE(QFileInfo::exists(privateKey), privateExists);
    QCOMPARE(QFileInfo::exists(publicKey), publicExists);
    if (privateExists)
        QCOMPARE(readFile(privateKey), kept);
    if (publicExists)
        QCOMPARE(readFile(publicKey), kept);
}

// A key made for versions is marked so in its keys file, which only its
// owner may write whatever the umask; a signature for a version passes for
// that version only, and the same key's signatures without one fail.
void TestVrnSign::versionedSigning()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString privateKey = dir.filePath(QStringLiteral("publisher.pem"));
    const QString publicKey = dir.filePath(QStringLiteral("publisher.keys"));
    const mode_t umask = ::umask(0002);
    const Run keygen = runSign({QStringLiteral("keygen"), QStringLiteral("--versioned"), privateKey, publicKey});
    ::umask(umask);
    QCOMPARE(keygen.status, 0);
    QCOMPARE(QFile::permissions(publicKey), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                                | QFileDevice::WriteUser | QFileDevice::ReadGroup
                                                | QFileDevice::ReadOther);
    QVERIFY2(readFile(publicKey).endsWith(" versioned\n"), readFile(publicKey).constData());
    const TrustedKeys keys = TrustedKeys::load(publicKey);

    const QString module = dir.filePath(QStringLiteral("SY03070.dll"));
    QVERIFY(writeFile(module, QByteArray("module bytes")));
    QCOMPARE(runSign({QStringLiteral("sign"), QStringLiteral("--version"), QStringLiteral("1.0.2"), privateKey, module})
                 .status,
             0);
    QVERIFY(readFile(module + QStringLiteral(".sig")).startsWith("v2 "));
    QCOMPARE(refusal(keys, module, QStringLiteral("1.0.2")), QString());
    QCOMPARE(refusal(keys, module, QStringLiteral("1.0.3")), QStringLiteral("signed for version 1.0.2, not 1.0.3"));

    QCOMPARE(runSign({QStringLiteral("sign"), privateKey, module}).status, 0);
    QCOMPARE(refusal(keys, module, QStringLiteral("1.0.2")), QStringLiteral("signed without a version"));
}

void TestVrnSign::signFailures_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("signedFiles");

    // "KEY" is a fresh private key, "KEYS" its public keys file, "FILE" a
    // file to sign and "MISSING" a file that does not exist.
    QTest::newRow("missing file") << QStringList{"sign", "KEY", "MISSING"} << 1 << QStringList();
    QTest::newRow("missing file among others") << QStringList{"sign", "KEY", "MISSING", "FILE"} << 1
                                               << QStringList{"FILE"};
    QTest::newRow("public keys file as key") << QStringList{"sign", "KEYS", "FILE"} << 1 << QStringList();
    QTest::newRow("missing key") << QStringList{"sign", "MISSING", "FILE"} << 1 << QStringList();
    QTest::newRow("no files") << QStringList{"sign", "KEY"} << 2 << QStringList();
    QTest::newRow("version without files") << QStringList{"sign", "--version", "1.0", "KEY"} << 2 << QStringList();
    QTest::newRow("no version after the option") << QStringList{"sign", "--version"} << 2 << QStringList();
    QTest::newRow("version with a blank") << QStringList{"sign", "--version", "1 0", "KEY", "FILE"} << 2
                                          << QStringList();
    QTest::newRow("empty version") << QStringList{"sign", "--version", "", "KEY", "FILE"} << 2 << QStringList();
    QTest::newRow("keygen marked, one path") << QStringList{"keygen", "--versioned", "MISSING"} << 2
                                             << QStringList();
    QTest::newRow("keygen with one path") << QStringList{"keygen", "MISSING"} << 2 << QStringList();
    QTest::newRow("unknown command") << QStringList{"verify", "KEY", "FILE"} << 2 << QStringList();
    QTest::newRow("nothing") << QStringList() << 2 << QStringList();
}

void TestVrnSign::signFailures()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QStringList, signedFiles);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString key = dir.filePath(QStringLiteral("publisher.pem"));
    const QString keys = dir.filePath(QStringLiteral("publisher.keys"));
    QCOMPARE(runSign({QStringLiteral("keygen"), key, keys}).status, 0);
    const QString file = dir.filePath(QStringLiteral("Common.dll"));
    QVERIFY(writeFile(file, QByteArray("library bytes")));
    const QString missing = dir.filePath(QStringLiteral("PS02010.dll"));

    QStringList resolved;
    for (const QString &argument : arguments) {
        if (argument == QLatin1String("KEY"))
            resolved << key;
        else if (argument == QLatin1String("KEYS"))
            resolved << keys;
        else if (argument == QLatin1String("FILE"))
            resolved << file;
        else if (argument == QLatin1String("MISSING"))
            resolved << missing;
        else
            resolved << argument;
    }
    const Run run = runSign(resolved);
    QCOMPARE(run.status, status);
    QVERIFY(!run.errors.isEmpty());
    QCOMPARE(QFileInfo::exists(file + QStringLiteral(".sig")), signedFiles.contains(QLatin1String("FILE")));
    QVERIFY(!QFileInfo::exists(missing + QStringLiteral(".sig")));
    if (signedFiles.contains(QLatin1String("FILE")))
        QCOMPARE(refusal(TrustedKeys::load(keys), file), QString());
}

void TestVrnSign::buildSignatures_data()
{
    QTest::addColumn<QString>("path");

    const QDir bin(qEnvironmentVariable("VRN_BIN_DIR"));
    QTest::newRow("VRN_POS.exe") << bin.filePath(QStringLiteral("VRN_POS.exe"));
    QTest::newRow("Common.dll") << bin.filePath(QStringLiteral("Common.dll"));
    QTest::newRow("SY01010.dll") << bin.filePath(QStringLiteral("modules/SY01010.dll"));
    const QDir modules(bin.filePath(QStringLiteral("modules")));
    for (const QString &name : modules.entryList({QStringLiteral("*.dll")}, QDir::Files)) {
        if (name != QLatin1String("SY01010.dll"))
            QTest::newRow(qPrintable(name)) << modules.filePath(name);
    }
}

// The build signs what it builds with its demo key for the project's
// version and trusts that key in bin/VRN_POS.keys, marked for versions, so
// the tests and the demo serve signed files that no older release replays.
void TestVrnSign::buildSignatures()
{
    QFETCH(QString, path);

    const QString keysFile = QDir(qEnvironmentVariable("VRN_BIN_DIR")).filePath(QStringLiteral("VRN_POS.keys"));
    const TrustedKeys keys = TrustedKeys::load(keysFile);
    QVERIFY2(!keys.isEmpty(), qPrintable(keysFile));
    QVERIFY2(QFileInfo::exists(path), qPrintable(path));
    QCOMPARE(refusal(keys, path, QStringLiteral(VRN_VERSION)), QString());
    QCOMPARE(refusal(keys, path, QStringLiteral(VRN_VERSION ".1")),
             QStringLiteral("signed for version %1, not %1.1").arg(QStringLiteral(VRN_VERSION)));
}

QTEST_GUILESS_MAIN(TestVrnSign)
#include "tst_vrnsign.moc"
