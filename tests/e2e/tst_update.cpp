#include "AppServerProcess.h"
#include "SignInBench.h"

#include "FontSubstitutions.h"
#include "IniFile.h"
#include "LitePanel.h"
#include "Paths.h"
#include "ProgressBar.h"
#include "SignedFile.h"
#include "SqlConnection.h"
#include "UICommon.h"
#include "ULogin.h"
#include "UMain.h"
#include "UpdateIni.h"

#include <httplib.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

using vrn::test::AppServerProcess;

namespace {

const QString AppError = QStringLiteral("Application Error");

QString DemoStore()
{
    return QDir(qEnvironmentVariable("VRN_BIN_DIR")).filePath(QStringLiteral("../demo-store"));
}

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// The version that the demo store's list names and its signatures carry.
QString DemoVersion()
{
    for (const QByteArray &line : ReadAll(DemoStore() + QStringLiteral("/download-list.tsv")).split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() > 1 && fields.constFirst() == "Common.dll")
            return QString::fromUtf8(fields.at(1));
    }
    qFatal("the demo store lists no Common.dll");
}

mode_t ModeOf(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

QString Sha(const QString &path)
{
    return QString::fromLatin1(QCryptographicHash::hash(ReadAll(path), QCryptographicHash::Sha256).toHex());
}

// One row of the download list.
struct Row
{
    QString pgmId;
    QString version;
    QString pgmPath;
    // The program kind the server lists the row for; every kind when empty.
    QString pgmGb = QString();
};

// A server data folder whose store holds chosen files of the demo store
// and whose download list is given; the server reads the list at start.
class UpdateServer
{
public:
    UpdateServer() : m_server(m_dir.path()) {}

    QString StorePath(const QString &name) const { return m_dir.filePath(QStringLiteral("files/pos/") + name); }

    // Copies the demo store's file, signed with the build's demo key for
    // the version that the list is to name.
    void Publish(const QString &name, const QString &version = QStringLiteral("1.0"))
    {
        PublishAs(name, name, version);
    }

    // Copies the demo store's file and the signature that the build made.
    void PublishAsBuilt(const QString &name)
    {
        PublishUnsigned(name);
        QFile::remove(StorePath(name + ".sig"));
        if (!QFile::copy(DemoStore() + QStringLiteral("/pos/") + name + ".sig", StorePath(name + ".sig")))
            qFatal("cannot publish %s.sig", qPrintable(name));
    }

    void PublishUnsigned(const QString &name)
    {
        QFile::remove(StorePath(name));
        QFile::remove(StorePath(name + ".sig"));
        QDir().mkpath(QFileInfo(StorePath(name)).absolutePath());
        if (!QFile::copy(DemoStore() + QStringLiteral("/pos/") + name, StorePath(name)))
            qFatal("cannot publish %s", qPrintable(name));
    }

    // The bytes of a demo store file under another name, signed for that
    // name, so that only the name can be refused.
    void PublishAs(const QString &demoName, const QString &name, const QString &version = QStringLiteral("1.0"))
    {
        QFile::remove(StorePath(name));
        QDir().mkpath(QFileInfo(StorePath(name)).absolutePath());
        if (!QFile::copy(DemoStore() + QStringLiteral("/pos/") + demoName, StorePath(name)))
            qFatal("cannot publish %s", qPrintable(name));
        Sign(name, {QStringLiteral("--version"), version});
    }

    // Signs the store's file anew with the demo key; options go before the key.
    void Sign(const QString &name, const QStringList &options) const
    {
        if (QProcess::execute(SignTool(), QStringList{QStringLiteral("sign")} + options
                                              + QStringList{DemoKey(), StorePath(name)})
            != 0)
            qFatal("cannot sign %s", qPrintable(name));
    }

    static QString SignTool() { return QDir(qEnvironmentVariable("VRN_BIN_DIR")).filePath(QStringLiteral("vrn-sign")); }
    static QString DemoKey()
    {
        return QDir(qEnvironmentVariable("VRN_BIN_DIR")).filePath(QStringLiteral("../demo-key/demo-private.pem"));
    }

    void SetList(const QList<Row> &rows)
    {
        QByteArray text;
        for (const Row &row : rows)
            text += (row.pgmId + u'\t' + row.version + u'\t' + row.pgmPath
                     + (row.pgmGb.isEmpty() ? QString() : u'\t' + row.pgmGb) + u'\n')
                        .toUtf8();
        WriteAll(m_dir.filePath(QStringLiteral("files/download-list.tsv")), text);
    }

    // (Re)starts the server so that it reads the list again.
    bool Start()
    {
        if (m_server.isRunning())
            m_server.stop();
        if (!m_server.start())
            qWarning("%s", qPrintable(m_server.errorString()));
        return m_server.isRunning();
    }

    const AppServerProcess &Process() const { return m_server; }

private:
    QTemporaryDir m_dir;
    AppServerProcess m_server;
};

// Signs in as CASHIER1, or another user; true when the login window
// accepted.
bool SignIn(TSignInBench &bench, const QString &userId = QStringLiteral("CASHIER1"),
            const QString &password = QStringLiteral("1234"))
{
    bench.Open();
    bench.TypeUserID(userId);
    bench.TypePassword(password);
    bench.ClickLogin();
    return bench.Login()->result() == QDialog::Accepted;
}

QString Recorded(const TSignInBench &bench, const QString &pgmId, const QString &section = QStringLiteral("UPDATE"))
{
    return vrn::IniFile(bench.Paths().AppPath + QStringLiteral("Update.ini")).readString(section, pgmId);
}

// PS02010 first: the main window opens neither it nor SY01110 at start, so
// neither is fetched by the loader behind the update's back.
const QStringList kModules{"PS02010.dll", "SY01110.dll", "SY01010.dll", "PS05190.dll"};

// Every file of the drive C whose name ends with the text.
QStringList FilesNamed(const QString &suffix)
{
    QStringList found;
    QDirIterator it(vrn::driveC(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(suffix))
            found << path;
    }
    return found;
}

} // namespace

class TestUpdate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void firstSignInBringsEverything();
    void versionChange_data();
    void versionChange();
    void windowsAndSystemDirectories();
    void failureStopsTheList();
    void executableOfTheRunningProgram_data();
    void executableOfTheRunningProgram();
    void unsafeNames_data();
    void unsafeNames();
    void namesUpdateIniCannotHold_data();
    void namesUpdateIniCannotHold();
    void refusedSignatures_data();
    void refusedSignatures();
    void moduleFetchKeepsFileOnRefusal();
    void installedModes();
    void linkInLibraryFolder();
    void untrustedKeysOrFolder_data();
    void untrustedKeysOrFolder();
    void cutDownloadKeepsOldFile();
};

void TestUpdate::initTestCase()
{
    vrn::installFontSubstitutions();
    QVERIFY2(QFile::exists(DemoStore() + QStringLiteral("/download-list.tsv")), qPrintable(DemoStore()));
}

// The demo's list on a new machine, with the signatures that the build
// made: Common.dll, the modules and the
// executable arrive and are recorded, the missing run-time packages come
// too; the executable is staged and the main window is left to the new one.
// The next sign-in fetches nothing, even what went missing since.
void TestUpdate::firstSignInBringsEverything()
{
    UpdateServer server;
    const QString version = DemoVersion();
    QList<Row> rows{{"Common.dll", version, ""}, {"VRN_POS.exe", version, ""}};
    server.PublishAsBuilt("Common.dll");
    server.PublishAsBuilt("VRN_POS.exe");
    for (const QString &module : kModules) {
        rows.append({module, version, ""});
        server.PublishAsBuilt(module);
    }
    const QStringList packages{"dac230.bpl", "FireDAC230.bpl", "FireDACCommon230.bpl", "FireDACCommonDriver230.bpl",
                               "FireDACSqliteDriver230.bpl"};
    for (const QString &package : packages)
        server.PublishAsBuilt(package);
    server.SetList(rows);
    QVERIFY(server.Start());

    TSignInBench bench;
    bench.PointAt(server.Process());
    QVERIFY2(SignIn(bench), qPrintable(BoxTexts(bench.Boxes).join('\n')));
    QCOMPARE(BoxTexts(bench.Boxes), QStringList());

    const TAppPaths &paths = bench.Paths();
    for (const Row &row : rows) {
        QCOMPARE(Sha(paths.LibPath + row.pgmId), Sha(server.StorePath(row.pgmId)));
        // The executable's version waits for the replacement.
        const bool staged = paths.LibPath + row.pgmId == paths.StagedExe;
        QCOMPARE(Recorded(bench, row.pgmId), staged ? QString() : row.version);
        QCOMPARE(Recorded(bench, row.pgmId, QStringLiteral("STAGED")), staged ? row.version : QString());
    }
    for (const QString &package : packages) {
        QCOMPARE(Sha(paths.AppPath + package), Sha(server.StorePath(package)));
        QCOMPARE(Recorded(bench, package), QString());
    }
    QVERIFY(QFileInfo(paths.StagedExe).isExecutable());
    QCOMPARE(bench.Main()->FExeVersion, version);
    // The new executable takes over: this main window was never started.
    QVERIFY(bench.Main()->Common == nullptr);
    QCOMPARE(bench.Login()->ProgressBar->value(), rows.size());
    QVERIFY(!bench.Login()->PnlStatusBar->isHidden());

    // What the replacement leaves: the staged file gone, its version
    // installed. A module lost since stays lost, since its version is
    // recorded.
    bench.Close();
    QVERIFY(QFile::remove(paths.StagedExe));
    TUpdateIni(paths.AppPath).InstallStagedVersion(QStringLiteral("VRN_POS.exe"));
    QVERIFY(QFile::remove(paths.LibPath + kModules.first()));
    const QFileInfo common(paths.LibPath + QStringLiteral("Common.dll"));
    const QDateTime commonTime = common.lastModified();
    bench.Boxes.clear();
    QVERIFY2(SignIn(bench), qPrintable(BoxTexts(bench.Boxes).join('\n')));
    QCOMPARE(BoxTexts(bench.Boxes), QStringList());
    QVERIFY(!QFile::exists(paths.StagedExe));
    QVERIFY(!QFile::exists(paths.LibPath + kModules.first()));
    QCOMPARE(QFileInfo(paths.LibPath + QStringLiteral("Common.dll")).lastModified(), commonTime);
    QVERIFY(bench.Login()->PnlStatusBar->isHidden());
    // Nothing staged this time: the main window started.
    QVERIFY(bench.Main()->Common != nullptr);
}

void TestUpdate::versionChange_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("fetched");
    QTest::newRow("same version") << "1.0" << "1.0" << false;
    QTest::newRow("raised version") << "1.0" << "1.1" << true;
    QTest::newRow("letter case only") << "1.0a" << "1.0A" << true;
}

// Versions are compared as text: any difference fetches the file, only it.
void TestUpdate::versionChange()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, fetched);

    UpdateServer server;
    server.Publish("Common.dll");
    server.Publish("PS02010.dll", first);
    server.Publish("SY01110.dll");
    server.SetList({{"Common.dll", "1.0", ""}, {"PS02010.dll", first, ""}, {"SY01110.dll", "1.0", ""}});
    QVERIFY(server.Start());
    TSignInBench bench;
    bench.PointAt(server.Process());
    QVERIFY(SignIn(bench));
    bench.Close();

    // Both gone from disk: only a changed version brings one back.
    QVERIFY(QFile::remove(bench.Paths().LibPath + QStringLiteral("PS02010.dll")));
    QVERIFY(QFile::remove(bench.Paths().LibPath + QStringLiteral("SY01110.dll")));
    server.Publish("PS02010.dll", second);
    server.SetList({{"Common.dll", "1.0", ""}, {"PS02010.dll", second, ""}, {"SY01110.dll", "1.0", ""}});
    QVERIFY(server.Start());
    bench.PointAt(server.Process());
    QVERIFY(SignIn(bench));

    QCOMPARE(BoxTexts(bench.Boxes), QStringList());
    QCOMPARE(QFile::exists(bench.Paths().LibPath + QStringLiteral("PS02010.dll")), fetched);
    QVERIFY(!QFile::exists(bench.Paths().LibPath + QStringLiteral("SY01110.dll")));
    QCOMPARE(Recorded(bench, QStringLiteral("PS02010.dll")), second);
}

// A present file of the Windows or system directory is recorded without a
// download (the store does not even hold it), and the progress bar does not
// move for it; a missing one is fetched.
void TestUpdate::windowsAndSystemDirectories()
{
    UpdateServer server;
    server.Publish("Common.dll");
    server.Publish("SY01010.dll", "4");
    server.SetList({{"Common.dll", "1.0", ""}, {"present.ini", "2", "10"}, {"present.dll", "3", "11"},
                    {"SY01010.dll", "4", "11"}});
    QVERIFY(server.Start());
    TSignInBench bench;
    bench.PointAt(server.Process());
    WriteAll(vrn::windowsDirectory() + QStringLiteral("present.ini"), "old");
    WriteAll(vrn::systemDirectory() + QStringLiteral("present.dll"), "old");

    QVERIFY(SignIn(bench));
    QCOMPARE(BoxTexts(bench.Boxes), QStringList());
    QCOMPARE(Recorded(bench, QStringLiteral("present.ini")), QStringLiteral("2"));
    QCOMPARE(Recorded(bench, QStringLiteral("present.dll")), QStringLiteral("3"));
    QCOMPARE(ReadAll(vrn::windowsDirectory() + QStringLiteral("present.ini")), QByteArray("old"));
    QCOMPARE(Sha(vrn::systemDirectory() + QStringLiteral("SY01010.dll")), Sha(server.StorePath("SY01010.dll")));
    QCOMPARE(bench.Login()->ProgressBar->maximum(), 4);
    QCOMPARE(bench.Login()->ProgressBar->value(), 2);
}

// The server refuses the third of five files: the message names it, the
// first two are in and recorded, the last two neither, and the sign-in goes
// on to the main window.
void TestUpdate::failureStopsTheList()
{
    UpdateServer server;
    const QStringList names{"Common.dll", "SY01010.dll", "SY01110.dll", "PS02010.dll", "PS05190.dll"};
    QList<Row> rows;
    for (const QString &name : names) {
        rows.append({name, "1.0", ""});
        if (name != names.at(2))
            server.Publish(name);
    }
    server.SetList(rows);
    QVERIFY(server.Start());
    TSignInBench bench;
    bench.PointAt(server.Process());

    QVERIFY(SignIn(bench));
    QCOMPARE(bench.Boxes.size(), 1);
    QCOMPARE(bench.Boxes.first().caption, AppError);
    QCOMPARE(bench.Boxes.first().icon, vrn::MsgIcon::Error);
    QVERIFY2(bench.Boxes.first().text.startsWith(QStringLiteral("SY01110.dll File Download Failed!\r\r")),
             qPrintable(bench.Boxes.first().text));
    for (int i = 0; i < names.size(); ++i) {
        QCOMPARE(QFile::exists(bench.Paths().LibPath + names.at(i)), i < 2);
        QCOMPARE(Recorded(bench, names.at(i)), i < 2 ? QStringLiteral("1.0") : QString());
    }
    QVERIFY(bench.Main()->Common != nullptr);
}

void TestUpdate::executableOfTheRunningProgram_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("listPerKind");
    QTest::addColumn<QString>("staged"); // the executable staged, if any
    QTest::newRow("POS") << "VRN_POS" << "CASHIER1" << "1234" << true << "VRN_POS.exe";
    QTest::newRow("ERP") << "VRN_ERP" << "ADMIN" << "admin" << true << "VRN_ERP.exe";
    QTest::newRow("ERP, one list for every kind") << "VRN_ERP" << "ADMIN" << "admin" << false << "VRN_ERP.exe";
    QTest::newRow("local variant: every kind's list") << "VRN_LOCAL" << "ADMIN" << "admin" << true << "";
}

// Each kind of program gets the executable of its own name in its library
// folder, where the program entry hands over to it; another program's
// executable is neither fetched nor recorded, as it would never run there.
void TestUpdate::executableOfTheRunningProgram()
{
    QFETCH(QString, title);
    QFETCH(QString, userId);
    QFETCH(QString, password);
    QFETCH(bool, listPerKind);
    QFETCH(QString, staged);

    UpdateServer server;
    server.Publish("Common.dll");
    server.Publish("VRN_POS.exe", "1.1");
    server.Publish("VRN_ERP.exe", "1.2");
    const QString pos = listPerKind ? QStringLiteral("P") : QString();
    const QString erp = listPerKind ? QStringLiteral("E") : QString();
    const QList<Row> rows{{"Common.dll", "1.0", ""}, {"VRN_POS.exe", "1.1", "", pos}, {"VRN_ERP.exe", "1.2", "", erp}};
    server.SetList(rows);
    QVERIFY(server.Start());
    TSignInBench bench(title);
    bench.PointAt(server.Process());

    QVERIFY2(SignIn(bench, userId, password), qPrintable(BoxTexts(bench.Boxes).join('\n')));
    QCOMPARE(BoxTexts(bench.Boxes), QStringList());
    const TAppPaths &paths = bench.Paths();
    QCOMPARE(Recorded(bench, QStringLiteral("Common.dll")), QStringLiteral("1.0"));
    for (const Row &row : rows.mid(1)) {
        const bool own = row.pgmId == staged;
        QCOMPARE(QFile::exists(paths.LibPath + row.pgmId), own);
        QCOMPARE(Recorded(bench, row.pgmId, QStringLiteral("STAGED")), own ? row.version : QString());
        QCOMPARE(Recorded(bench, row.pgmId), QString());
        if (own)
            QCOMPARE(bench.Main()->FExeVersion, row.version);
    }
    if (staged.isEmpty()) {
        QVERIFY(bench.Main()->Common != nullptr);
        QCOMPARE(bench.Main()->FExeVersion, QString());
    } else {
        QCOMPARE(paths.LibPath + staged, paths.StagedExe);
        QVERIFY(QFileInfo(paths.StagedExe).isExecutable());
        QVERIFY(bench.Main()->Common == nullptr);
    }
}

void TestUpdate::unsafeNames_data()
{
    QTest::addColumn<QString>("pgmId");
    QTest::addColumn<QString>("pgmPath");
    QTest::newRow("climbing name") << "../evil.dll" << "";
    QTest::newRow("separator in name") << "sub/evil.dll" << "";
    QTest::newRow("backslash in name") << "..\\evil.dll" << "";
    QTest::newRow("climbing path") << "evil.dll" << "..\\..";
    QTest::newRow("absolute path") << "evil.dll" << "/tmp";
    QTest::newRow("drive path") << "evil.dll" << "C:\\Windows";
}

// A row that would write outside its folder fails like a failed download:
// the message, nothing written anywhere, nothing recorded.
void TestUpdate::unsafeNames()
{
    QFETCH(QString, pgmId);
    QFETCH(QString, pgmPath);

    UpdateServer server;
    server.Publish("Common.dll");
    // The store holds a signed file under the plain name, so only the row's
    // name or path can be what fails.
    server.Publish("SY01010.dll");
    QFile::copy(server.StorePath("SY01010.dll"), server.StorePath("evil.dll"));
    server.SetList({{"Common.dll", "1.0", ""}, {pgmId, "1.0", pgmPath}});
    QVERIFY(server.Start());
    TSignInBench bench;
    bench.PointAt(server.Process());

    QVERIFY(SignIn(bench));
    QCOMPARE(bench.Boxes.size(), 1);
    QVERIFY2(bench.Boxes.first().text.startsWith(pgmId + QStringLiteral(" File Download Failed!\r\r")),
             qPrintable(bench.Boxes.first().text));
    QCOMPARE(FilesNamed(QStringLiteral("evil.dll")), QStringList());
    QCOMPARE(Recorded(bench, pgmId), QString());
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/evil.dll")));
}

void TestUpdate::namesUpdateIniCannotHold_data()
{
    QTest::addColumn<QString>("pgmId");
    QTest::newRow("equals sign") << "a=b.dll";
    QTest::newRow("leading blank") << " SY01010.dll";
    QTest::newRow("trailing blank") << "SY01010.dll ";
    QTest::newRow("section") << "[UPDATE].dll";
}

// A signed file whose name Update.ini cannot hold as it is fails like an
// unsafe name: the records of the files before it are kept, and nothing is
// recorded under a changed name that the next sign-in would not look up.
void TestUpdate::namesUpdateIniCannotHold()
{
    QFETCH(QString, pgmId);

    UpdateServer server;
    server.Publish("Common.dll");
    server.PublishAs("SY01010.dll", pgmId);
    server.SetList({{"Common.dll", "1.0", ""}, {pgmId, "1.0", ""}});
    QVERIFY(server.Start());
    TSignInBench bench;
    bench.PointAt(server.Process());

    QVERIFY(SignIn(bench));
    QCOMPARE(bench.Boxes.size(), 1);
    QVERIFY2(bench.Boxes.first().text.startsWith(pgmId + QStringLiteral(" File Download Failed!\r\r")),
             qPrintable(bench.Boxes.first().text));
    QCOMPARE(Recorded(bench, QStringLiteral("Common.dll")), QStringLiteral("1.0"));
    QCOMPARE(Recorded(bench, pgmId.trimmed()), QString());
    QVERIFY(!QFile::exists(bench.Paths().LibPath + pgmId));
}

void TestUpdate::refusedSignatures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no signature") << "missing" << "no signature";
    QTest::newRow("signature of another file") << "other" << "signature does not match";
    QTest::newRow("signed by an unknown key") << "stranger" << "signed by an unknown key";
    QTest::newRow("bytes changed after signing") << "tampered" << "signature does not match";
    QTest::newRow("older release listed as newer") << "older" << "signed for version 1.0, not 2.0";
    QTest::newRow("signed without a version") << "unversioned" << "signed without a version";
}

// A file whose signature does not verify never reaches the disk: the old
// file stays byte for byte and the new version is not recorded. The main
// window does not open PS02010 at start, so the loader does not fetch it.
void TestUpdate::refusedSignatures()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);

    UpdateServer server;
    server.Publish("Common.dll");
    server.Publish("PS02010.dll", kind == u"older" ? QStringLiteral("1.0") : QStringLiteral("2.0"));
    const QString file = server.StorePath("PS02010.dll");
    if (kind == u"missing") {
        QVERIFY(QFile::remove(file + ".sig"));
    } else if (kind == u"unversioned") {
        server.Sign("PS02010.dll", {});
    } else if (kind == u"other") {
        server.Publish("SY01110.dll", "2.0");
        QVERIFY(QFile::remove(file + ".sig"));
        QVERIFY(QFile::copy(server.StorePath("SY01110.dll.sig"), file + ".sig"));
    } else if (kind == u"stranger") {
        QTemporaryDir keys;
        const QString sign = QDir(qEnvironmentVariable("VRN_BIN_DIR")).filePath(QStringLiteral("vrn-sign"));
        QCOMPARE(QProcess::execute(sign, {"keygen", keys.filePath("k.pem"), keys.filePath("k.keys")}), 0);
        QCOMPARE(QProcess::execute(sign, {"sign", "--version", "2.0", keys.filePath("k.pem"), file}), 0);
    } else if (kind == u"tampered") {
        QByteArray bytes = ReadAll(file);
        bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 1);
        WriteAll(file, bytes);
    }
    server.SetList({{"Common.dll", "1.0", ""}, {"PS02010.dll", "2.0", ""}});
    QVERIFY(server.Start());
    TSignInBench bench;
    bench.PointAt(server.Process());
    const QString installed = bench.Paths().LibPath + QStringLiteral("PS02010.dll");
    WriteAll(installed, "the version before");

    QVERIFY(SignIn(bench));
    QCOMPARE(bench.Boxes.size(), 1);
    const QString text = bench.Boxes.first().text;
    QVERIFY2(text.startsWith(QStringLiteral("PS02010.dll File Download Failed!\r\r")) && text.endsWith(reason),
             qPrintable(text));
    QCOMPARE(ReadAll(installed), QByteArray("the version before"));
    QCOMPARE(Recorded(bench, QStringLiteral("PS02010.dll")), QString());
}

// The loader's fetch through the common services refuses an unsigned
// module and keeps the file that is there.
void TestUpdate::moduleFetchKeepsFileOnRefusal()
{
    UpdateServer server;
    server.Publish("Common.dll");
    server.PublishUnsigned("SY01110.dll");
    server.SetList({{"Common.dll", "1.0", ""}});
    QVERIFY(server.Start());
    TSignInBench bench;
    bench.PointAt(server.Process());
    QVERIFY(SignIn(bench));
    QVERIFY(bench.Main()->Common != nullptr);

    const QString installed = bench.Paths().LibPath + QStringLiteral("SY01110.dll");
    WriteAll(installed, "the version before");
    const QString error = bench.Main()->Common->FetchFile(QStringLiteral("pos/SY01110.dll"), installed, 0);
    QVERIFY2(error.contains(u"signature"), qPrintable(error));
    QCOMPARE(ReadAll(installed), QByteArray("the version before"));

    server.Publish("SY01110.dll");
    QCOMPARE(bench.Main()->Common->FetchFile(QStringLiteral("pos/SY01110.dll"), installed, 0), QString());
    QCOMPARE(Sha(installed), Sha(server.StorePath("SY01110.dll")));
}

// What the update writes gets the fixed mode of its kind, not the mode of
// the file it replaces: a world-writable module is replaced by one that
// only its owner writes.
void TestUpdate::installedModes()
{
    UpdateServer server;
    server.Publish("Common.dll");
    server.Publish("SY01010.dll");
    server.Publish("VRN_POS.exe");
    server.SetList({{"Common.dll", "1.0", ""}, {"SY01010.dll", "1.0", ""}, {"VRN_POS.exe", "1.0", ""}});
    QVERIFY(server.Start());
    TSignInBench bench;
    bench.PointAt(server.Process());
    const QString module = bench.Paths().LibPath + QStringLiteral("SY01010.dll");
    WriteAll(module, "the version before");
    QCOMPARE(::chmod(QFile::encodeName(module).constData(), 0666), 0);

    QVERIFY2(SignIn(bench), qPrintable(BoxTexts(bench.Boxes).join('\n')));
    QCOMPARE(BoxTexts(bench.Boxes), QStringList());
    QCOMPARE(Sha(module), Sha(server.StorePath("SY01010.dll")));
    QCOMPARE(ModeOf(module), mode_t(0644));
    QCOMPARE(ModeOf(bench.Paths().LibPath + QStringLiteral("Common.dll")), mode_t(0644));
    QCOMPARE(ModeOf(bench.Paths().StagedExe), mode_t(0755));
}

// A symbolic link in the library folder is neither written through nor
// replaced, by the update or by the loader's fetch: the file it points to
// keeps its bytes and its mode.
void TestUpdate::linkInLibraryFolder()
{
    UpdateServer server;
    server.Publish("Common.dll");
    server.Publish("SY01010.dll", "2.0");
    server.Publish("SY01110.dll");
    server.SetList({{"Common.dll", "1.0", ""}, {"SY01010.dll", "2.0", ""}});
    QVERIFY(server.Start());
    TSignInBench bench;
    bench.PointAt(server.Process());
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    const QString target = elsewhere.filePath(QStringLiteral("shared.dll"));
    WriteAll(target, "the version before");
    QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0666), 0);
    const QString libPath = bench.Paths().LibPath;
    QVERIFY(QDir().mkpath(libPath));
    for (const char *name : {"SY01010.dll", "SY01110.dll"})
        QVERIFY(QFile::link(target, libPath + QString::fromLatin1(name)));

    QVERIFY(SignIn(bench));
    QCOMPARE(bench.Boxes.size(), 1);
    const QString text = bench.Boxes.first().text;
    QVERIFY2(text.startsWith(QStringLiteral("SY01010.dll File Download Failed!\r\r"))
                 && text.endsWith(QStringLiteral("it is a symbolic link")),
             qPrintable(text));
    QCOMPARE(Recorded(bench, QStringLiteral("SY01010.dll")), QString());
    QVERIFY(bench.Main()->Common != nullptr);
    const QString error =
        bench.Main()->Common->FetchFile(QStringLiteral("pos/SY01110.dll"), libPath + QStringLiteral("SY01110.dll"), 0);
    QVERIFY2(error.endsWith(QStringLiteral("it is a symbolic link")), qPrintable(error));

    for (const char *name : {"SY01010.dll", "SY01110.dll"})
        QCOMPARE(QFileInfo(libPath + QString::fromLatin1(name)).symLinkTarget(), target);
    QCOMPARE(ReadAll(target), QByteArray("the version before"));
    QCOMPARE(ModeOf(target), mode_t(0666));
}

void TestUpdate::untrustedKeysOrFolder_data()
{
    QTest::addColumn<QString>("what"); // "keys" or "library"
    QTest::addColumn<int>("mode");     // the mode it is given; 0 keeps it
    QTest::addColumn<uint>("owner");   // another owner; 0 keeps it
    QTest::addColumn<QString>("reason");
    QTest::newRow("keys file writable by group") << "keys" << 0664 << 0u << "is writable by group or others";
    QTest::newRow("keys file writable by others") << "keys" << 0646 << 0u << "is writable by group or others";
    QTest::newRow("keys file of another user") << "keys" << 0 << 4321u << "is owned by another user";
    QTest::newRow("library folder writable by group") << "library" << 0775 << 0u << "is writable by group or others";
    QTest::newRow("library folder writable by others") << "library" << 0757 << 0u << "is writable by group or others";
    QTest::newRow("library folder of another user") << "library" << 0 << 4321u << "is owned by another user";
}

// What another local user may change cannot vouch for code: with such a
// keys file or library folder the update and the loader's fetch refuse,
// naming it, and write nothing.
void TestUpdate::untrustedKeysOrFolder()
{
    QFETCH(QString, what);
    QFETCH(int, mode);
    QFETCH(uint, owner);
    QFETCH(QString, reason);
    if (owner != 0 && ::geteuid() != 0)
        QSKIP("only root can give a file to another user");

    UpdateServer server;
    server.Publish("Common.dll");
    server.Publish("PS02010.dll", "2.0");
    server.Publish("SY01110.dll");
    server.SetList({{"Common.dll", "1.0", ""}});
    QVERIFY(server.Start());
    TSignInBench bench;
    bench.PointAt(server.Process());
    QVERIFY(SignIn(bench));
    QVERIFY(bench.Main()->Common != nullptr);

    const QString libPath = bench.Paths().LibPath;
    const QString path = what == u"keys" ? vrn::trustedKeysFile(bench.Paths().AppPath) : libPath.chopped(1);
    struct stat before;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
    // The drive C serves the next tests too.
    const auto restore = qScopeGuard([&] {
        ::chown(QFile::encodeName(path).constData(), before.st_uid, before.st_gid);
        ::chmod(QFile::encodeName(path).constData(), before.st_mode & 07777);
    });
    if (mode != 0)
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
    if (owner != 0)
        QCOMPARE(::chown(QFile::encodeName(path).constData(), owner, owner), 0);
    const QString named = path + u' ' + reason;

    const QString error =
        bench.Main()->Common->FetchFile(QStringLiteral("pos/SY01110.dll"), libPath + QStringLiteral("SY01110.dll"), 0);
    QVERIFY2(error.contains(named), qPrintable(error));
    QVERIFY(!QFile::exists(libPath + QStringLiteral("SY01110.dll")));

    bench.Close();
    server.SetList({{"Common.dll", "1.0", ""}, {"PS02010.dll", "2.0", ""}});
    QVERIFY(server.Start());
    bench.PointAt(server.Process());
    bench.Boxes.clear();
    QVERIFY(SignIn(bench));
    QCOMPARE(bench.Boxes.size(), 1);
    const QString text = bench.Boxes.first().text;
    QVERIFY2(text.startsWith(QStringLiteral("PS02010.dll File Download Failed!\r\r")) && text.contains(named),
             qPrintable(text));
    QVERIFY(!QFile::exists(libPath + QStringLiteral("PS02010.dll")));
    QCOMPARE(Recorded(bench, QStringLiteral("PS02010.dll")), QString());
}

// A download that breaks off mid-body fails with its text and leaves the
// destination as it was.
void TestUpdate::cutDownloadKeepsOldFile()
{
    const QByteArray signedBytes = ReadAll(DemoStore() + QStringLiteral("/pos/SY01010.dll"));
    const QByteArray signature = ReadAll(DemoStore() + QStringLiteral("/pos/SY01010.dll.sig")).trimmed();
    httplib::Server standIn;
    standIn.Post(R"(/datasnap/rest/TServerMethods/DownloadFile)", [&](const httplib::Request &, httplib::Response &res) {
        res.set_header("X-VRN-Signature", signature.toStdString());
        res.set_content_provider(size_t(signedBytes.size()), "application/octet-stream",
                                 [&](size_t offset, size_t, httplib::DataSink &sink) {
                                     if (offset > 0)
                                         return false;
                                     sink.write(signedBytes.constData(), size_t(signedBytes.size() / 2));
                                     return true;
                                 });
    });
    const int port = standIn.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { standIn.listen_after_bind(); });
    const auto stop = qScopeGuard([&] {
        standIn.stop();
        serving.join();
    });

    TSignInBench bench;
    bench.PointAt(port);
    TFLogin *login = bench.Open();
    const QString installed = bench.Paths().LibPath + QStringLiteral("SY01010.dll");
    WriteAll(installed, "the version before");
    QString error;
    try {
        login->DownloadServerFile(QStringLiteral("pos/SY01010.dll"), installed);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    QVERIFY2(!error.isEmpty(), "the cut download was taken as whole");
    QCOMPARE(ReadAll(installed), QByteArray("the version before"));
    QCOMPARE(QDir(bench.Paths().LibPath).entryList(QDir::Files | QDir::Hidden), QStringList{"SY01010.dll"});
}

QTEST_MAIN(TestUpdate)
#include "tst_update.moc"
