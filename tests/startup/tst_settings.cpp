/*
 * Runs TConfigIni and TUpdateIni against real files in a temporary application folder. The reading
 * tests put raw bytes into Config.ini and compare the resulting TConfigSettings field by field.
 * The writing tests go the other way: they call the writers, compare the file byte for byte, and
 * mostly read the values back through the same classes. init() gives each test function and data
 * row an empty folder, so no case depends on what an earlier one wrote.
 */
#include "ConfigIni.h"
#include "Exception.h"
#include "UpdateIni.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Replaces the whole file with exactly these bytes; without QIODevice::Text no line ending is
// translated. The QFile closes when the function returns, so the bytes are on disk before the
// caller reads them. A failed QVERIFY here leaves only this helper, and the calling test runs on.
void writeRaw(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The marker text keeps a file that cannot be opened apart from an empty one, so a comparison
// fails with a readable reason.
QByteArray readRaw(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

// Qt Test calls a slot ending in _data first to fill a table, then runs the slot of the same name
// once for each row.
class TestSettings : public QObject
{
    Q_OBJECT

private:
    // Held by pointer so that init() can replace it; dropping the old QTemporaryDir deletes that
    // folder and its contents.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The closing slash matters: the tests append file names directly, as in appPath() +
    // "Config.ini".
    QString appPath() const { return m_dir->path() + QStringLiteral("/VRN_POS/"); }

private slots:
    // Qt Test calls this before each test function and again before each data row. QTemporaryDir
    // creates only the outer folder, so VRN_POS has to be made here before a writer can put a file
    // in it.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir().mkpath(appPath()));
    }

    void filesLieInTheApplicationFolder()
    {
        QCOMPARE(TConfigIni(appPath()).FileName(), appPath() + QStringLiteral("Config.ini"));
        QCOMPARE(TUpdateIni(appPath()).FileName(), appPath() + QStringLiteral("Update.ini"));
    }

    void withoutConfigIni()
    {
        const TConfigSettings s = TConfigIni(appPath()).Read();
        QCOMPARE(s.CompCD, QStringLiteral("10"));
        QCOMPARE(s.LangCD, QStringLiteral("1"));
        QCOMPARE(s.SaveUserID, false);
        QCOMPARE(s.SavedUserID, QString());
        QCOMPARE(s.Download, true);
        QCOMPARE(s.HeaderColor, QStringLiteral("cmDarkShadow"));
        QCOMPARE(s.Host, QString());
        QCOMPARE(s.Port, QString());
        QVERIFY(!s.HasServerOverride());
        // Reading falls back to the defaults in memory and must not create the file as a side
        // effect.
        QVERIFY(!QFile::exists(appPath() + QStringLiteral("Config.ini")));
    }

    // One row a file: the values read, "-" standing for the default.
    void read_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("compLang");   // CompCD/LangCD
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("savedUserID");
        QTest::addColumn<bool>("download");
        QTest::addColumn<QString>("headerColor");
        QTest::addColumn<bool>("override");

        QTest::newRow("every key set")
            << QByteArray("[UserInfo]\nCompCD=11\nLangCD=2\nSave=Y\nUserID=CASHIER1\n[Download]\nDown=1\n"
                          "[Set]\nHeaderColor=cmBlue\n[Connect]\nHost=10.1.2.3\nPort=8080\n")
            << "11/2" << true << "CASHIER1" << true << "cmBlue" << true;
        // Only a capital Y counts as on. The file does hold CASHIER1, yet the expected user ID is
        // empty, because a stored name is reported only when Save is on.
        QTest::newRow("Save y is off") << QByteArray("[UserInfo]\nSave=y\nUserID=CASHIER1\n")
                                       << "10/1" << false << "" << true << "cmDarkShadow" << false;
        QTest::newRow("Save N") << QByteArray("[UserInfo]\nSave=N\nUserID=CASHIER1\n")
                                << "10/1" << false << "" << true << "cmDarkShadow" << false;
        QTest::newRow("Save Yes is off") << QByteArray("[UserInfo]\nSave=Yes\nUserID=CASHIER1\n")
                                         << "10/1" << false << "" << true << "cmDarkShadow" << false;
        QTest::newRow("Save 1 is off") << QByteArray("[UserInfo]\nSave=1\nUserID=CASHIER1\n")
                                       << "10/1" << false << "" << true << "cmDarkShadow" << false;
        // The flag and the name are independent: Save stays true although there is no name to
        // offer.
        QTest::newRow("Save Y without a user ID") << QByteArray("[UserInfo]\nSave=Y\n")
                                                  << "10/1" << true << "" << true << "cmDarkShadow" << false;
        QTest::newRow("Down 0 turns fetching off") << QByteArray("[Download]\nDown=0\n")
                                                   << "10/1" << false << "" << false << "cmDarkShadow" << false;
        // Just the number 0 turns fetching off; other numbers, negative ones included, leave it
        // on.
        QTest::newRow("Down 2 is on") << QByteArray("[Download]\nDown=2\n")
                                      << "10/1" << false << "" << true << "cmDarkShadow" << false;
        QTest::newRow("Down -1 is on") << QByteArray("[Download]\nDown=-1\n")
                                       << "10/1" << false << "" << true << "cmDarkShadow" << false;
        // Text that is no number must give the default, which is on, and not be taken for 0, which
        // would turn fetching off.
        QTest::newRow("Down not a number is the default") << QByteArray("[Download]\nDown=off\n")
                                                          << "10/1" << false << "" << true << "cmDarkShadow" << false;
        QTest::newRow("Down empty is the default") << QByteArray("[Download]\nDown=\n")
                                                   << "10/1" << false << "" << true << "cmDarkShadow" << false;
        // An override needs both Host and Port, and neither may be empty; this row and the next
        // two each leave one of them out.
        QTest::newRow("Host alone is no override") << QByteArray("[Connect]\nHost=10.1.2.3\n")
                                                   << "10/1" << false << "" << true << "cmDarkShadow" << false;
        QTest::newRow("Port alone is no override") << QByteArray("[Connect]\nPort=8080\n")
                                                   << "10/1" << false << "" << true << "cmDarkShadow" << false;
        QTest::newRow("empty Port is no override") << QByteArray("[Connect]\nHost=10.1.2.3\nPort=\n")
                                                   << "10/1" << false << "" << true << "cmDarkShadow" << false;
        // Section and key names match in any case, but the value of Save still has to be a capital
        // Y.
        QTest::newRow("sections and keys in another case")
            << QByteArray("[USERINFO]\ncompcd=12\nLANGCD=3\nsave=Y\nuserid=ADMIN\n[connect]\nHOST=h\nport=1\n")
            << "12/3" << true << "ADMIN" << true << "cmDarkShadow" << true;
        QTest::newRow("values in another section do not count")
            << QByteArray("[Other]\nCompCD=12\nSave=Y\nDown=0\nHost=h\nPort=1\n")
            << "10/1" << false << "" << true << "cmDarkShadow" << false;
    }

    void read()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QString, compLang);
        QFETCH(bool, save);
        QFETCH(QString, savedUserID);
        QFETCH(bool, download);
        QFETCH(QString, headerColor);
        QFETCH(bool, override);
        writeRaw(appPath() + QStringLiteral("Config.ini"), contents);
        const TConfigSettings s = TConfigIni(appPath()).Read();
        // Joins the two codes so that one column checks both: CompCD 11 and LangCD 2 give "11/2".
        QCOMPARE(s.CompCD + u'/' + s.LangCD, compLang);
        QCOMPARE(s.SaveUserID, save);
        QCOMPARE(s.SavedUserID, savedUserID);
        QCOMPARE(s.Download, download);
        QCOMPARE(s.HeaderColor, headerColor);
        QCOMPARE(s.HasServerOverride(), override);
    }

    void signInWritesUserIDWhateverSaveSays_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("remember") << true << QByteArray("[UserInfo]\nUserID=CASHIER1\nSave=Y\n");
        QTest::newRow("do not remember") << false << QByteArray("[UserInfo]\nUserID=CASHIER1\nSave=N\n");
    }

    // The file receives the user ID even with Save=N; it is Read() that holds the name back, so
    // the last check expects an empty string for that row.
    void signInWritesUserIDWhateverSaveSays()
    {
        QFETCH(bool, save);
        QFETCH(QByteArray, file);
        TConfigIni config(appPath());
        config.WriteSignIn(QStringLiteral("CASHIER1"), save);
        QCOMPARE(readRaw(config.FileName()), file);
        const TConfigSettings s = config.Read();
        QCOMPARE(s.SaveUserID, save);
        QCOMPARE(s.SavedUserID, save ? QStringLiteral("CASHIER1") : QString());
    }

    // "@" stands for the application folder.
    void connectTls_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("tls");
        QTest::addColumn<QString>("caFile");

        QTest::newRow("neither") << QByteArray("[Connect]\nHost=h\nPort=1\n") << "" << "";
        QTest::newRow("TLS without an authority file") << QByteArray("[Connect]\nTLS=1\n") << "1" << "";
        QTest::newRow("absolute authority file")
            << QByteArray("[Connect]\nTLS=1\nCAFile=/etc/vrn/ca.pem\n") << "1" << "/etc/vrn/ca.pem";
        // Covers three rules at once: names match in any case, blanks around a value are dropped,
        // so " 1 " reads as "1", and a relative path is resolved against the application folder
        // and tidied, so certs/../ca.pem becomes ca.pem directly in it.
        QTest::newRow("relative authority file") << QByteArray("[connect]\ntls= 1 \ncafile=certs/../ca.pem\n")
                                                 << "1" << "@ca.pem";
        QTest::newRow("TLS off") << QByteArray("[Connect]\nTLS=0\n") << "0" << "";
        QTest::newRow("unknown value kept for the connection to refuse")
            << QByteArray("[Connect]\nTLS=yes\n") << "yes" << "";
    }

    void connectTls()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QString, tls);
        QFETCH(QString, caFile);
        writeRaw(appPath() + QStringLiteral("Config.ini"), contents);
        const TConfigSettings s = TConfigIni(appPath()).Read();
        QCOMPARE(s.Tls, tls);
        // Turns "@ca.pem" into appPath() + "ca.pem"; an absolute or empty value is compared as it
        // stands.
        QCOMPARE(s.CAFile, caFile.startsWith(u'@') ? appPath() + caFile.mid(1) : caFile);
    }

    // Existing keys are changed in place, while new ones go to the end of their section: CompCD
    // and LangCD keep their lines, and UserID and Save land after them, before [Connect]. The
    // second sign-in replaces ADMIN and Y with CASHIER1 and N without adding lines.
    void writesKeepTheRestOfTheFile()
    {
        const QString file = appPath() + QStringLiteral("Config.ini");
        writeRaw(file, "[UserInfo]\nCompCD=10\nLangCD=1\n[Connect]\nHost=127.0.0.1\nPort=23591\n");
        TConfigIni config(appPath());
        config.WriteSignIn(QStringLiteral("ADMIN"), true);
        config.WriteCompany(QStringLiteral("11"), QStringLiteral("2"));
        config.WriteSignIn(QStringLiteral("CASHIER1"), false);
        QCOMPARE(readRaw(file), QByteArray("[UserInfo]\nCompCD=11\nLangCD=2\nUserID=CASHIER1\nSave=N\n"
                                           "[Connect]\nHost=127.0.0.1\nPort=23591\n"));
        const TConfigSettings s = config.Read();
        QCOMPARE(s.CompCD, QStringLiteral("11"));
        QCOMPARE(s.LangCD, QStringLiteral("2"));
        QVERIFY(s.HasServerOverride());
        QCOMPARE(s.Host, QStringLiteral("127.0.0.1"));
        QCOMPARE(s.Port, QStringLiteral("23591"));
    }

    // The sign-in aborts with the platform's error text.
    void writeFailureRaises()
    {
        // init() creates only VRN_POS, so this folder does not exist and the write has nowhere to
        // go.
        TConfigIni config(m_dir->path() + QStringLiteral("/missing/"));
        try {
            config.WriteSignIn(QStringLiteral("CASHIER1"), true);
            QFAIL("no exception");
        } catch (const vrn::Exception &e) {
            // The word is the folder's name, so the check leaves the rest of the message open.
            QVERIFY2(e.message().contains(QStringLiteral("missing")), qPrintable(e.message()));
        }
    }

    // Versions are kept as text, so "1.01" comes back unchanged, and a file without an entry gives
    // an empty string. Names match in any case but must be complete: COMMON.DLL updates the
    // Common.dll line, keeping its spelling and place, whereas SY01010 without its extension finds
    // nothing.
    void updateVersions()
    {
        TUpdateIni update(appPath());
        QCOMPARE(update.InstalledVersion(QStringLiteral("Common.dll")), QString());
        update.SetInstalledVersion(QStringLiteral("Common.dll"), QStringLiteral("1.0.3"));
        update.SetInstalledVersion(QStringLiteral("SY01010.dll"), QStringLiteral("2"));
        update.SetInstalledVersion(QStringLiteral("VRN_POS.exe"), QStringLiteral("1.01"));
        update.SetInstalledVersion(QStringLiteral("COMMON.DLL"), QStringLiteral("1.0.4"));
        QCOMPARE(readRaw(update.FileName()),
                 QByteArray("[UPDATE]\nCommon.dll=1.0.4\nSY01010.dll=2\nVRN_POS.exe=1.01\n"));
        QCOMPARE(update.InstalledVersion(QStringLiteral("common.dll")), QStringLiteral("1.0.4"));
        QCOMPARE(update.InstalledVersion(QStringLiteral("SY01010")), QString());
    }

    void updateIniWrittenBesideConfigIni()
    {
        TConfigIni(appPath()).WriteSignIn(QStringLiteral("CASHIER1"), true);
        TUpdateIni(appPath()).SetInstalledVersion(QStringLiteral("Common.dll"), QStringLiteral("7"));
        QCOMPARE(TConfigIni(appPath()).Read().SavedUserID, QStringLiteral("CASHIER1"));
        QCOMPARE(TUpdateIni(appPath()).InstalledVersion(QStringLiteral("Common.dll")), QStringLiteral("7"));
        // Hidden files are listed too, so a temporary or lock file left in the folder by a write
        // would fail the comparison.
        QCOMPARE(QDir(appPath()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 (QStringList{"Config.ini", "Update.ini"}));
    }
};

// Creates a QCoreApplication rather than a GUI one, so the test needs no display.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
