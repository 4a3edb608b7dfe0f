/*
 * Checks how the folder that stands for drive C is chosen from environment variables, and how
 * Windows paths are mapped to places below it. Tests set the variables through EnvironmentScope
 * before calling the path functions, and its destructor puts the old values back. The rows run in
 * one process with changing variables, so a drive folder remembered from an earlier call would
 * give wrong results.
 */
#include "Paths.h"

#include <QDir>
#include <QTest>

namespace {

// Sets or clears environment variables for one scope and restores them.
class EnvironmentScope
{
public:
    // Undoes the changes in reverse order: if a variable was set twice in one scope, the value
    // from before the first change is written last and stays.
    ~EnvironmentScope()
    {
        for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
            if (it->wasSet)
                qputenv(it->name.constData(), it->value);
            else
                qunsetenv(it->name.constData());
        }
    }
    void set(const char *name, const QString &value)
    {
        // The old state has to be recorded before it is overwritten below.
        save(name);
        // A marker text stands for "not set", because an empty string is itself a case to test.
        if (value == u"<unset>")
            qunsetenv(name);
        else
            qputenv(name, value.toLocal8Bit());
    }

private:
    struct Saved
    {
        QByteArray name;
        // Needed besides the value because qgetenv() gives empty data both for an unset variable
        // and for an empty one.
        bool wasSet;
        QByteArray value;
    };
    void save(const char *name) { m_saved.append({name, qEnvironmentVariableIsSet(name), qgetenv(name)}); }
    QList<Saved> m_saved;
};

} // namespace

class TestPaths : public QObject
{
    Q_OBJECT

private slots:
    void driveC_data()
    {
        QTest::addColumn<QString>("driveC");
        QTest::addColumn<QString>("xdgData");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("expected");
        const QString n = QStringLiteral("<unset>");
        // VRN_DRIVE_C comes first and names the folder itself. The fallbacks name a data folder,
        // to which VRN/drive_c/ is added.
        QTest::newRow("VRN_DRIVE_C") << "/srv/vrn/c" << "/xdg" << "/home/u" << "/srv/vrn/c/";
        QTest::newRow("VRN_DRIVE_C with trailing slash") << "/srv/vrn/c/" << n << "/home/u" << "/srv/vrn/c/";
        QTest::newRow("VRN_DRIVE_C cleaned") << "/srv//vrn/./c/../c" << n << "/home/u" << "/srv/vrn/c/";
        QTest::newRow("XDG_DATA_HOME") << n << "/xdg/data" << "/home/u" << "/xdg/data/VRN/drive_c/";
        // A variable that is set but empty counts as not set, and the next choice applies.
        QTest::newRow("empty VRN_DRIVE_C falls back") << "" << "/xdg/data" << "/home/u" << "/xdg/data/VRN/drive_c/";
        QTest::newRow("home when XDG_DATA_HOME unset") << n << n << "/home/u" << "/home/u/.local/share/VRN/drive_c/";
        QTest::newRow("home when XDG_DATA_HOME empty") << n << "" << "/home/u" << "/home/u/.local/share/VRN/drive_c/";
        // A relative folder is passed over in favour of HOME.
        QTest::newRow("relative XDG_DATA_HOME ignored") << n << "rel/data" << "/home/u" << "/home/u/.local/share/VRN/drive_c/";
    }

    void driveC()
    {
        QFETCH(QString, driveC);
        QFETCH(QString, xdgData);
        QFETCH(QString, home);
        QFETCH(QString, expected);
        EnvironmentScope env;
        env.set("VRN_DRIVE_C", driveC);
        env.set("XDG_DATA_HOME", xdgData);
        env.set("HOME", home);
        QCOMPARE(vrn::driveC(), expected);
    }

    void driveCPath_data()
    {
        QTest::addColumn<QString>("windowsPath");
        // The expected text keeps a final slash where the input ends in a separator, so folders
        // and files stay distinguishable.
        QTest::addColumn<QString>("expected"); // below /c/
        QTest::newRow("application folder") << "C:\\VRN_POS\\" << "VRN_POS/";
        QTest::newRow("library folder") << "C:\\VRN_POS\\Lib\\" << "VRN_POS/Lib/";
        QTest::newRow("file") << "C:\\VRN_POS\\Config.ini" << "VRN_POS/Config.ini";
        QTest::newRow("lower-case drive") << "c:\\VRN_POS\\VRN_POS.exe" << "VRN_POS/VRN_POS.exe";
        QTest::newRow("forward slashes") << "C:/VRN_POS/Lib/" << "VRN_POS/Lib/";
        QTest::newRow("drive-relative") << "VRN_POS/Lib/" << "VRN_POS/Lib/";
        QTest::newRow("rooted without drive") << "\\Windows\\System32\\" << "Windows/System32/";
        QTest::newRow("doubled separators") << "C:\\\\VRN_POS\\\\Lib\\\\" << "VRN_POS/Lib/";
        QTest::newRow("dot segments") << "C:\\VRN_POS\\.\\Lib\\..\\Update.ini" << "VRN_POS/Update.ini";
        QTest::newRow("root") << "C:\\" << "";
        QTest::newRow("empty") << "" << "";
        // A ".." with nothing left to remove is dropped, so the result stays below the drive
        // folder.
        QTest::newRow(".. stops at the root") << "C:\\..\\..\\etc\\passwd" << "etc/passwd";
        // The first ".." removes VRN_POS, the second has nothing left to remove, and "x" ends up
        // directly in the root.
        QTest::newRow(".. in the middle stops at the root") << "C:\\VRN_POS\\..\\..\\x" << "x";
        QTest::newRow("Korean name") << "C:\\VRN_POS\\자료\\" << "VRN_POS/자료/";
    }

    void driveCPath()
    {
        QFETCH(QString, windowsPath);
        QFETCH(QString, expected);
        EnvironmentScope env;
        env.set("VRN_DRIVE_C", QStringLiteral("/c"));
        QCOMPARE(vrn::driveCPath(windowsPath), QStringLiteral("/c/") + expected);
    }

    // Both folders end in a slash, so a file name can be appended directly.
    void windowsAndSystemDirectories()
    {
        EnvironmentScope env;
        env.set("VRN_DRIVE_C", QStringLiteral("/srv/c"));
        QCOMPARE(vrn::windowsDirectory(), QStringLiteral("/srv/c/Windows/"));
        QCOMPARE(vrn::systemDirectory(), QStringLiteral("/srv/c/Windows/System32/"));
    }

    void independentOfWorkingFolder()
    {
        EnvironmentScope env;
        env.set("VRN_DRIVE_C", QStringLiteral("/srv/c"));
        const QString before = vrn::driveCPath(QStringLiteral("C:\\VRN_POS\\"));
        const QString cwd = QDir::currentPath();
        QVERIFY(QDir::setCurrent(QDir::tempPath()));
        const QString after = vrn::driveCPath(QStringLiteral("C:\\VRN_POS\\"));
        // The working folder is restored before the comparisons, because a failing QCOMPARE
        // returns at once and would leave later tests in the temporary folder.
        QDir::setCurrent(cwd);
        QCOMPARE(after, before);
        QCOMPARE(after, QStringLiteral("/srv/c/VRN_POS/"));
    }
};

QTEST_GUILESS_MAIN(TestPaths)
#include "tst_paths.moc"
