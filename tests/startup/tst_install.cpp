/*
 * Installs the shell into temporary folders and compares the result with the build's own files in
 * VRN_BIN_DIR. One installation, made in initTestCase() and given a staged executable, is shared
 * by the run path rows. The tests that list or change an installation make a fresh one, so they do
 * not depend on each other's order. The ELF checks rely on readelf and ldd, whose presence is
 * verified first.
 */
#include "ShopDrive.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using shopfiles::readFile;

// The shell installed from this build into a drive C, as a shop has it.
class TestInstall : public QObject
{
    Q_OBJECT

private:
    // Owns the shared installation: the folder is removed with the test object, and m_shop.driveC
    // points into it.
    QTemporaryDir m_dir;
    ShopDrive m_shop;
    // The build's output folder, which installed files are compared with.
    QDir m_bin;

    // A failed check in here returns to the caller and not out of the test, so callers that go on
    // to use the installation ask currentTestFailed() first.
    void installFresh(QTemporaryDir &dir, ShopDrive &shop)
    {
        QVERIFY(dir.isValid());
        shop.driveC = dir.filePath(QStringLiteral("drive_c"));
        const QString failure = shop.install();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // Reads the shared installation. runPaths_data() may call it because Qt Test runs
    // initTestCase() before any data slot.
    QStringList ownLibraries() const
    {
        return QDir(m_shop.appFolder()).entryList({QStringLiteral("lib*.so")}, QDir::Files);
    }

private slots:
    void initTestCase()
    {
        // Without these tools the parsed lists would come out empty and the later failures would
        // not show the cause.
        QVERIFY(!QStandardPaths::findExecutable(QStringLiteral("readelf")).isEmpty());
        QVERIFY(!QStandardPaths::findExecutable(QStringLiteral("ldd")).isEmpty());
        m_bin.setPath(qEnvironmentVariable("VRN_BIN_DIR"));
        QVERIFY(m_bin.exists(QStringLiteral("VRN_POS.exe")));
        installFresh(m_dir, m_shop);
        // Has to follow the installation, because stage() copies the installed executable.
        m_shop.stage(m_shop.staged(), "new version");
    }

    // The application folder holds the program, the libraries it loads and
    // the trusted keys; the library folder a first Common.dll. The files are
    // the build's own, so the build's signatures hold for them.
    void installedLayout()
    {
        // The shared installation has a staged executable in Lib/, which would upset the exact
        // listing at the end.
        QTemporaryDir dir;
        ShopDrive shop;
        installFresh(dir, shop);
        if (QTest::currentTestFailed())
            return;
        const QDir app(shop.appFolder());
        const QStringList libraries = app.entryList({QStringLiteral("lib*.so")}, QDir::Files);
        QVERIFY(!libraries.isEmpty());
        // Collects what Common.dll, the program and the libraries themselves ask for, so a library
        // used just by another library counts as loaded.
        QStringList needed = shopfiles::dynamicEntries(shop.libFolder() + QStringLiteral("Common.dll"),
                                                       QStringLiteral("NEEDED"));
        for (const QString &file : libraries + QStringList{QStringLiteral("VRN_POS.exe")})
            needed += shopfiles::dynamicEntries(app.filePath(file), QStringLiteral("NEEDED"));
        // The skin package is loaded by name at start rather than linked.
        const QString skin = QStringLiteral("libHarborStyleRS23.so");
        QVERIFY2(libraries.contains(skin), qPrintable(skin));
        needed.append(skin);
        // A library that nothing asks for fails here. The bytes must equal the build's, so a run
        // path rewritten during installation would show up too.
        for (const QString &library : libraries) {
            QVERIFY2(needed.contains(library), qPrintable(library + QStringLiteral(" is loaded by nothing")));
            QVERIFY2(readFile(app.filePath(library)) == readFile(m_bin.filePath(library)),
                     qPrintable(library));
        }
        QVERIFY(readFile(shop.installed()) == readFile(m_bin.filePath(QStringLiteral("VRN_POS.exe"))));
        QVERIFY(QFileInfo(shop.installed()).isExecutable());
        QVERIFY(readFile(shop.libFolder() + QStringLiteral("Common.dll"))
                == readFile(m_bin.filePath(QStringLiteral("Common.dll"))));

        // The listing must match exactly, so a stray file fails as surely as an absent one. The
        // key file is expected just when the build has one.
        QStringList expected = QStringList{QStringLiteral("Lib"), QStringLiteral("VRN_POS.exe")} + libraries;
        if (m_bin.exists(QStringLiteral("VRN_POS.keys"))) {
            expected.append(QStringLiteral("VRN_POS.keys"));
            QCOMPARE(readFile(app.filePath(QStringLiteral("VRN_POS.keys"))),
                     readFile(m_bin.filePath(QStringLiteral("VRN_POS.keys"))));
        }
        // Brings the list into the order of the listing, where upper case sorts first: Lib,
        // VRN_POS.exe, VRN_POS.keys, then the lib*.so files.
        expected.sort();
        QCOMPARE(app.entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name), expected);
        QCOMPARE(QDir(shop.libFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("Common.dll")});
    }

    // Run paths name only folders relative to the file, and from either
    // folder every library of the shell resolves to the application folder.
    void runPaths_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("VRN_POS.exe") << m_shop.installed();
        // Has the same dynamic section as the installed executable but lies one folder deeper, so
        // its run path has to work from both places.
        QTest::newRow("staged VRN_POS.exe in Lib/") << m_shop.staged();
        QTest::newRow("Lib/Common.dll") << m_shop.libFolder() + QStringLiteral("Common.dll");
        for (const QString &library : ownLibraries())
            QTest::newRow(qPrintable(library)) << m_shop.appFolder() + library;
    }

    void runPaths()
    {
        QFETCH(QString, file);
        // Linkers write one tag or the other, so both are read.
        const QStringList runPath = shopfiles::dynamicEntries(file, QStringLiteral("RUNPATH"))
                                    + shopfiles::dynamicEntries(file, QStringLiteral("RPATH"));
        QVERIFY(!runPath.isEmpty());
        // The loader replaces $ORIGIN with the folder of the file itself. $ORIGIN/.. passes; an
        // absolute folder, such as the build's, does not.
        for (const QString &entry : runPath)
            QVERIFY2(entry == u"$ORIGIN" || entry.startsWith(QStringLiteral("$ORIGIN/")),
                     qPrintable(runPath.join(u':')));

        const QHash<QString, QString> resolved = shopfiles::resolvedLibraries(file);
        QVERIFY(!resolved.isEmpty());
        // A library that the loader cannot find has an empty path here, which does not exist and
        // so fails with the library's name.
        for (auto library = resolved.cbegin(); library != resolved.cend(); ++library)
            QVERIFY2(QFileInfo::exists(library.value()),
                     qPrintable(library.key() + QStringLiteral(" not found")));
        const QStringList own = ownLibraries();
        for (const QString &library : shopfiles::dynamicEntries(file, QStringLiteral("NEEDED"))) {
            // System libraries may come from anywhere; just the shell's own must come from the
            // application folder. Canonical paths are compared because the loader may report one
            // as Lib/../libx.so.
            if (own.contains(library))
                QCOMPARE(QFileInfo(resolved.value(library)).canonicalFilePath(),
                         QFileInfo(m_shop.appFolder() + library).canonicalFilePath());
        }
    }

    // Installing again brings the program and its libraries back to the
    // build's and leaves what the shop wrote or fetched since.
    void reinstallKeepsWhatTheShopFetched()
    {
        QTemporaryDir dir;
        ShopDrive shop;
        installFresh(dir, shop);
        if (QTest::currentTestFailed())
            return;
        // Common.dll is the telling case: the installation brings a file of that name itself, yet
        // must leave the fetched one alone. The other three are files that it does not deliver.
        const QHash<QString, QByteArray> shopFiles{
            {shop.libFolder() + QStringLiteral("Common.dll"), "fetched Common.dll"},
            {shop.libFolder() + QStringLiteral("SY01010.dll"), "fetched module"},
            {shop.appFolder() + QStringLiteral("Update.ini"), "[Common.dll]\nVERSION=2\n"},
            {shop.appFolder() + QStringLiteral("Config.ini"), "[UserInfo]\nCompCD=10\n"},
        };
        for (auto file = shopFiles.cbegin(); file != shopFiles.cend(); ++file)
            shopfiles::writeFile(file.key(), file.value(), QFile::ReadOwner | QFile::WriteOwner);
        // The opposite case: the program is replaced even though a file is already there.
        shopfiles::writeFile(shop.installed(), "old executable", shopfiles::Executable);

        const QString failure = shop.install();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        for (auto file = shopFiles.cbegin(); file != shopFiles.cend(); ++file)
            QCOMPARE(readFile(file.key()), file.value());
        QVERIFY(readFile(shop.installed()) == readFile(m_bin.filePath(QStringLiteral("VRN_POS.exe"))));
    }
};

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
