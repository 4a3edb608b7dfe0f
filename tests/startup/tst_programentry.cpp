#include "Files.h"
#include "MessageBox.h"
#include "PinnedFile.h"
#include "ProgramEntry.h"
#include "StartupWindows.h"
#include "UpdateIni.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// How the login window behaves: it accepts, rejects, is not created, throws on creation, or
// accepts and is deleted by Qt as it closes.
enum class Login { Accept, Reject, Absent, Throw, AcceptAndRelease };

// One call of the StartProgram hook.
struct Started
{
    QString program;
    QStringList arguments;
};

// Test stand-ins for the windows of a normal start; each records what the
// entry did with it.
class TestMainWindow : public QWidget
{
public:
    explicit TestMainWindow(QStringList &log, int refusedCloses)
        : m_log(log)
        , m_refusedCloses(refusedCloses)
    {
    }

protected:
    void showEvent(QShowEvent *) override
    {
        m_log.append(QStringLiteral("main shown"));
        // The user closes the window once the message loop runs.
        QTimer::singleShot(0, this, &QWidget::close);
    }
    void closeEvent(QCloseEvent *event) override
    {
        // With refusedCloses at 2 the log reads close refused, close refused, main closed.
        if (m_refusedCloses > 0) {
            --m_refusedCloses;
            m_log.append(QStringLiteral("close refused"));
            // An ignored close event leaves the window visible, so the message loop may not end
            // here.
            event->ignore();
            // The user tries again a little later; the loop must still run.
            QTimer::singleShot(50, this, &QWidget::close);
            return;
        }
        m_log.append(QStringLiteral("main closed"));
        event->accept();
    }

private:
    // Belongs to TestWindows, so that object must still exist whenever the window is shown or
    // closed.
    QStringList &m_log;
    int m_refusedCloses;
};

class TestLoginWindow : public QDialog
{
public:
    TestLoginWindow(QStringList &log, bool accept)
        : m_log(log)
        , m_accept(accept)
    {
    }
    // Logged so that the tests can see the login window go before the main window is shown.
    ~TestLoginWindow() override { m_log.append(QStringLiteral("login destroyed")); }

protected:
    void showEvent(QShowEvent *) override
    {
        m_log.append(QStringLiteral("login shown"));
        // Queued, so the answer comes from the event loop and not from inside showEvent().
        QTimer::singleShot(0, this, m_accept ? &QDialog::accept : &QDialog::reject);
    }

private:
    QStringList &m_log;
    bool m_accept;
};

class TestWindows : public IStartupWindows
{
public:
    Login login = Login::Reject;
    int refusedCloses = 0;
    bool releaseMainOnClose = false;
    QStringList log;
    QPointer<QWidget> mainWindow;
    bool loginSawMainWindow = false;
    QString mainAppPath;
    QString loginLibPath;
    QString loginStagedExe;

    QWidget *CreateMainWindow(const TAppPaths &paths) override
    {
        log.append(QStringLiteral("main"));
        mainAppPath = paths.AppPath;
        mainWindow = new TestMainWindow(log, refusedCloses);
        mainWindow->setAttribute(Qt::WA_DeleteOnClose, releaseMainOnClose);
        return mainWindow;
    }
    QDialog *CreateLoginWindow(QWidget *main, const TAppPaths &paths) override
    {
        log.append(QStringLiteral("login"));
        loginSawMainWindow = main != nullptr && main == mainWindow;
        loginLibPath = paths.LibPath;
        loginStagedExe = paths.StagedExe;
        switch (login) {
        case Login::Absent:
            return nullptr;
        case Login::Throw:
            throw std::runtime_error("Cannot open the login window");
        case Login::AcceptAndRelease: {
            auto *dialog = new TestLoginWindow(log, true);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            return dialog;
        }
        case Login::Accept:
        case Login::Reject:
            break;
        }
        return new TestLoginWindow(log, login == Login::Accept);
    }
    QWidget *CreateGridAliasWindow(QWidget *main) override
    {
        log.append(QStringLiteral("grid alias"));
        return new QWidget(main);
    }
    QWidget *CreateGridInfoWindow(QWidget *) override
    {
        log.append(QStringLiteral("grid info"));
        return new QWidget;
    }
};

// argv as main() gets it.
class Argv
{
public:
    explicit Argv(const QStringList &arguments, const QByteArray &program = QByteArrayLiteral("VRN_POS.exe"))
    {
        m_storage.append(program);
        for (const QString &a : arguments)
            m_storage.append(a.toLocal8Bit());
        // data() on a modifiable element detaches it, so the pointers refer to bytes that this
        // object owns and stay valid while it lives.
        for (QByteArray &s : m_storage)
            m_pointers.push_back(s.data());
        // main() gets a null pointer after the last argument that argc does not count: for one
        // argument argc is 2 and there are three pointers.
        m_pointers.push_back(nullptr);
        argc = int(m_storage.size());
    }
    char **argv() { return m_pointers.data(); }
    int argc = 0;

private:
    QList<QByteArray> m_storage;
    std::vector<char *> m_pointers;
};

// Creates the folders on the way. A failed check returns from here alone, so the calling test is
// marked as failed but runs on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // The marker keeps a file that cannot be opened apart from an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A process id that no longer runs.
qint64 endedProcessId()
{
    // The child leaves by _exit(), which skips the exit handlers and buffered output copied from
    // the test process. Waiting for it matters: until then the ended child would still hold its
    // process id.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

} // namespace

// Lets Qt Test store a Login in a data column and fetch it again. It stands outside the unnamed
// namespace because the macro has to be used at global scope.
Q_DECLARE_METATYPE(Login)

class TestProgramEntry : public QObject
{
    Q_OBJECT

private:
    // Replaced by each init(), which also deletes the folder of the test or row before.
    std::unique_ptr<QTemporaryDir> m_drive;
    QList<Started> m_started;
    QList<int> m_terminated;
    QList<vrn::MessageBoxRequest> m_boxes;
    bool m_startFails = false;

    // The hooks capture this object and write to its lists, which init() clears.
    TEntryHooks hooks()
    {
        TEntryHooks h;
        h.StartProgram = [this](const QString &program, const QStringList &arguments) {
            // Recorded before the throw, so a start that fails still counts as attempted.
            m_started.append({program, arguments});
            if (m_startFails)
                throw std::runtime_error("cannot start");
        };
        // Does not end the process, so Run() goes on past it and its return value can be checked
        // too.
        h.Terminate = [this](int code) { m_terminated.append(code); };
        return h;
    }

    QString drivePath(const QString &relative) const { return m_drive->filePath(relative); }
    QString stagedExe() const { return drivePath(QStringLiteral("VRN_POS/Lib/VRN_POS.exe")); }
    QString installedExe() const { return drivePath(QStringLiteral("VRN_POS/VRN_POS.exe")); }

private slots:
    void init()
    {
        m_drive = std::make_unique<QTemporaryDir>();
        QVERIFY(m_drive->isValid());
        // Points drive C at the new folder. Tests construct their TProgramEntry after this, so its
        // paths lie there.
        qputenv("VRN_DRIVE_C", QFile::encodeName(m_drive->path()));
        m_started.clear();
        m_terminated.clear();
        m_boxes.clear();
        m_startFails = false;
        // Answers at once; a real box would wait for a user.
        vrn::setMessageBoxHook([this](const vrn::MessageBoxRequest &r) {
            m_boxes.append(r);
            return vrn::MsgResult::Ok;
        });
    }

    void cleanup() { vrn::setMessageBoxHook({}); }

    void pathsLieOnDriveC()
    {
        TestWindows windows;
        // Run() is not called: the paths are already set after construction, with the default name
        // VRN_POS.
        const TProgramEntry entry(windows, hooks());
        const QString c = m_drive->path();
        QCOMPARE(entry.Paths().AppName, QStringLiteral("VRN_POS"));
        QCOMPARE(entry.Paths().AppPath, c + QStringLiteral("/VRN_POS/"));
        QCOMPARE(entry.Paths().LibPath, c + QStringLiteral("/VRN_POS/Lib/"));
        QCOMPARE(entry.Paths().InstalledExe, c + QStringLiteral("/VRN_POS/VRN_POS.exe"));
        QCOMPARE(entry.Paths().StagedExe, c + QStringLiteral("/VRN_POS/Lib/VRN_POS.exe"));
    }

    // Every argument count that is not a completed replacement starts
    // normally: the four windows in order, the login window shown.
    void argumentCounts_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("stagedPresent");
        QTest::addColumn<bool>("stagedAfter");
        QTest::addColumn<QString>("files"); // which of target and source exist
        // Filled in by the test itself, because this slot runs before init() has made the drive
        // for the first row.
        const QString tgt = QStringLiteral("<target>");
        const QString src = QStringLiteral("<source>");
        const QString live = QStringLiteral("<pid>");

        // The staged executable stays: nothing asks for its removal, and the refused login
        // prevents a hand-off.
        QTest::newRow("none") << QStringList{} << true << true << "";
        // A single argument deletes the staged executable, whatever its value; this is the
        // argument a completed replacement passes on.
        QTest::newRow("one: 1 deletes the staged executable") << QStringList{"1"} << true << false << "";
        QTest::newRow("one: any value deletes it") << QStringList{"whatever"} << true << false << "";
        QTest::newRow("one: nothing staged") << QStringList{"1"} << false << false << "";
        QTest::newRow("two") << QStringList{live, tgt} << true << true << "target source";
        // Three arguments have the form of a replacement: process id, target, source. In this row
        // and the next five one of them is unusable, so the start must be a normal one.
        QTest::newRow("three: pid not a number") << QStringList{"abc", tgt, src} << true << true << "target source";
        QTest::newRow("three: pid 0") << QStringList{"0", tgt, src} << true << true << "target source";
        QTest::newRow("three: pid with trailing text") << QStringList{"12x", tgt, src} << true << true
                                                       << "target source";
        QTest::newRow("three: target missing") << QStringList{live, tgt, src} << true << true << "source";
        QTest::newRow("three: source missing") << QStringList{live, tgt, src} << true << true << "target";
        QTest::newRow("three: source is a folder") << QStringList{live, tgt, "<folder>"} << true << true
                                                   << "target source";
        QTest::newRow("four") << QStringList{live, tgt, src, "1"} << true << true << "target source";
    }

    void argumentCounts()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, stagedPresent);
        QFETCH(bool, stagedAfter);
        QFETCH(QString, files);
        if (stagedPresent)
            writeFile(stagedExe(), "staged");
        const QString target = drivePath(QStringLiteral("work/target.exe"));
        const QString source = drivePath(QStringLiteral("work/source.exe"));
        QVERIFY(QDir().mkpath(drivePath(QStringLiteral("work/folder"))));
        if (files.contains(QStringLiteral("target")))
            writeFile(target, "target");
        if (files.contains(QStringLiteral("source")))
            writeFile(source, "source");
        for (QString &a : arguments) {
            a.replace(QStringLiteral("<target>"), target);
            a.replace(QStringLiteral("<source>"), source);
            a.replace(QStringLiteral("<folder>"), drivePath(QStringLiteral("work/folder")));
            // The id of a process that has ended, so a row wrongly taken for a replacement would
            // find no running process under it.
            a.replace(QStringLiteral("<pid>"), QString::number(endedProcessId()));
        }

        TestWindows windows;
        TProgramEntry entry(windows, hooks());
        Argv argv(arguments);
        QCOMPARE(entry.Run(argv.argc, argv.argv()), 0);

        // The four windows are created before the login window is shown. Since the login is
        // refused, no "main shown" follows.
        QCOMPARE(windows.log, (QStringList{"main", "login", "grid alias", "grid info", "login shown",
                                           "login destroyed"}));
        QCOMPARE(vrn::fileExists(stagedExe()), stagedAfter);
        QVERIFY(m_terminated.isEmpty());
        QVERIFY(m_started.isEmpty());
        // Unchanged contents show that no replacement was attempted on the way.
        if (files.contains(QStringLiteral("target")))
            QCOMPARE(readFile(target), QByteArray("target"));
        if (files.contains(QStringLiteral("source")))
            QCOMPARE(readFile(source), QByteArray("source"));
    }

    // Plays the second half of an update: the new executable, started with process id, target and
    // source, moves itself over the installed one and starts that.
    void replacementCompletesWithoutWindows()
    {
        const QString target = drivePath(QStringLiteral("VRN_POS/VRN_POS.exe"));
        const QString source = stagedExe();
        writeFile(target, "old");
        writeFile(source, "new");
        TestWindows windows;
        TProgramEntry entry(windows, hooks());
        Argv argv({QString::number(endedProcessId()), target, source});
        QCOMPARE(entry.Run(argv.argc, argv.argv()), 0);

        // Termination is requested with code 0, once.
        QCOMPARE(m_terminated, QList<int>{0});
        QCOMPARE(m_started.size(), 1);
        QCOMPARE(m_started.at(0).program, target);
        // The program started next gets one argument, the form that argumentCounts() shows to
        // delete a staged executable.
        QCOMPARE(m_started.at(0).arguments, QStringList{QStringLiteral("1")});
        QCOMPARE(readFile(target), QByteArray("new"));
        // The source is gone, so it was moved and not just copied.
        QVERIFY(!vrn::fileExists(source));
        QVERIFY(windows.log.isEmpty());
        QVERIFY(m_boxes.isEmpty());
    }

    // The staged version counts as installed once the move has succeeded.
    void replacementRecordsTheStagedVersion()
    {
        const QString target = installedExe();
        const QString source = stagedExe();
        writeFile(target, "old");
        writeFile(source, "new");
        writeFile(drivePath(QStringLiteral("VRN_POS/Update.ini")),
                  "[UPDATE]\nVRN_POS.exe=1.0\n[STAGED]\nVRN_POS.exe=1.1\n");
        TestWindows windows;
        TProgramEntry entry(windows, hooks());
        Argv argv({QString::number(endedProcessId()), target, source});
        QCOMPARE(entry.Run(argv.argc, argv.argv()), 0);

        QCOMPARE(m_started.size(), 1);
        QCOMPARE(m_started.at(0).arguments, QStringList{QStringLiteral("1")});
        QCOMPARE(TUpdateIni(entry.Paths().AppPath).InstalledVersion(QStringLiteral("VRN_POS.exe")),
                 QStringLiteral("1.1"));
    }

    // The start after a failed replacement tells why before anything else,
    // in the language of Config.ini; it deletes the copy that failed, and
    // neither it nor a copy that stays is handed over after its sign-in.
    void startAfterAReplacement_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<bool>("pinned");
        QTest::addColumn<QString>("langCD");
        QTest::addColumn<QString>("box"); // the start of its text, if any

        const QString failed = QLatin1String(kReplacementFailedArgument) + QStringLiteral("Permission denied");
        QTest::newRow("failed, Korean") << failed << false << "1"
                                        << QStringLiteral("새 버전의 프로그램을 설치하지 못했습니다.");
        QTest::newRow("failed, English") << failed << false << "2"
                                         << QStringLiteral("The new version of the program could not be installed.");
        QTest::newRow("failed, Chinese") << failed << false << "3" << QStringLiteral("无法安装新版本的程序。");
        QTest::newRow("failed, Japanese") << failed << false << "4"
                                          << QStringLiteral("新しいバージョンのプログラムをインストールできませんでした。");
        QTest::newRow("failed, no Config.ini") << failed << false << ""
                                               << QStringLiteral("새 버전의 프로그램을 설치하지 못했습니다.");
        QTest::newRow("failed, copy cannot be deleted") << failed << true << "2"
                                                        << QStringLiteral("The new version of the program");
        QTest::newRow("replaced, copy cannot be deleted") << "1" << true << "1" << QString();
    }

    void startAfterAReplacement()
    {
        QFETCH(QString, argument);
        QFETCH(bool, pinned);
        QFETCH(QString, langCD);
        QFETCH(QString, box);
        if (!langCD.isEmpty())
            writeFile(drivePath(QStringLiteral("VRN_POS/Config.ini")), "[UserInfo]\nLangCD=" + langCD.toLatin1() + '\n');
        writeFile(stagedExe(), "staged");
        std::unique_ptr<PinnedFile> pin;
        if (pinned) {
            pin = std::make_unique<PinnedFile>(stagedExe());
            if (!pin->isPinned())
                QSKIP(qPrintable(pin->failure()));
        }
        TestWindows windows;
        windows.login = Login::Accept;
        vrn::setMessageBoxHook([&](const vrn::MessageBoxRequest &r) {
            windows.log.append(QStringLiteral("box"));
            m_boxes.append(r);
            return vrn::MsgResult::Ok;
        });
        TProgramEntry entry(windows, hooks());
        Argv argv({argument});
        QCOMPARE(entry.Run(argv.argc, argv.argv()), 0);

        const QStringList start{"main", "login", "grid alias", "grid info", "login shown", "login destroyed",
                                "main shown", "main closed"};
        QCOMPARE(windows.log, box.isEmpty() ? start : QStringList{"box"} + start);
        if (!box.isEmpty()) {
            QCOMPARE(m_boxes.at(0).caption, QStringLiteral("Application Error"));
            QCOMPARE(m_boxes.at(0).icon, vrn::MsgIcon::Error);
            QVERIFY2(m_boxes.at(0).text.startsWith(box), qPrintable(m_boxes.at(0).text));
            QVERIFY2(m_boxes.at(0).text.endsWith(QStringLiteral("\r\rPermission denied")),
                     qPrintable(m_boxes.at(0).text));
        }
        QCOMPARE(vrn::fileExists(stagedExe()), pinned);
        QVERIFY(m_started.isEmpty());
        // The sign-in is told that nothing is handed over.
        QCOMPARE(windows.loginStagedExe, QString());
        QCOMPARE(entry.Paths().StagedExe, QString());
    }

    void signInResults_data()
    {
        QTest::addColumn<Login>("login");
        QTest::addColumn<bool>("stagedPresent");
        QTest::addColumn<bool>("startFails");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<bool>("handOff");
        QTest::addColumn<QString>("message"); // caption|text of a box, if any

        // The part of the log that all rows but the last share: the windows are created before the
        // login is answered.
        const QStringList created{"main", "login", "grid alias", "grid info"};
        QTest::newRow("refused: ends without the main window")
            << Login::Reject << false << false << 0
            << created + QStringList{"login shown", "login destroyed"} << false << QString();
        QTest::newRow("refused with a staged executable: no hand-off")
            << Login::Reject << true << false << 0
            << created + QStringList{"login shown", "login destroyed"} << false << QString();
        QTest::newRow("accepted: message loop until the main window closes")
            << Login::Accept << false << false << 0
            << created + QStringList{"login shown", "login destroyed", "main shown", "main closed"} << false
            << QString();
        // The hand-off takes the place of the message loop: the log ends with the login window and
        // the main window is not shown.
        QTest::newRow("accepted with a staged executable: hand-off")
            << Login::Accept << true << false << 0
            << created + QStringList{"login shown", "login destroyed"} << true << QString();
        // The start is attempted, its error brings up no box, and the exit code stays 0.
        QTest::newRow("hand-off that fails to start still ends")
            << Login::Accept << true << true << 0
            << created + QStringList{"login shown", "login destroyed"} << true << QString();
        QTest::newRow("login window that releases itself")
            << Login::AcceptAndRelease << false << false << 0
            << created + QStringList{"login shown", "login destroyed", "main shown", "main closed"} << false
            << QString();
        // An absent login window counts as a refusal, so the staged executable is not started
        // either.
        QTest::newRow("no login window: refused without a word")
            << Login::Absent << true << false << 0 << created << false << QString();
        // The exception stops creation after the login window, so neither grid window is in the
        // log; the result is exit code 1 and an error box.
        QTest::newRow("error from the login window")
            << Login::Throw << false << false << 1 << QStringList{"main", "login"} << false
            << QStringLiteral("Application Error|Cannot open the login window");
    }

    void signInResults()
    {
        QFETCH(Login, login);
        QFETCH(bool, stagedPresent);
        QFETCH(bool, startFails);
        QFETCH(int, exitCode);
        QFETCH(QStringList, log);
        QFETCH(bool, handOff);
        QFETCH(QString, message);
        if (stagedPresent)
            writeFile(stagedExe(), "staged");
        m_startFails = startFails;

        TestWindows windows;
        windows.login = login;
        TProgramEntry entry(windows, hooks());
        Argv argv({});
        QCOMPARE(entry.Run(argv.argc, argv.argv()), exitCode);

        QCOMPARE(windows.log, log);
        QVERIFY(windows.loginSawMainWindow);
        QCOMPARE(windows.mainAppPath, entry.Paths().AppPath);
        QCOMPARE(windows.loginLibPath, entry.Paths().LibPath);
        // Showing the main window is the sign that the message loop ran.
        const bool loopRan = log.contains(QStringLiteral("main shown"));
        // The main window lives on after its loop (the process ends next);
        // otherwise it is destroyed before the entry returns.
        QCOMPARE(windows.mainWindow.isNull(), !loopRan);
        // Termination through the hook belongs to the replacement, not to a normal start, even one
        // that hands off.
        QVERIFY(m_terminated.isEmpty());
        if (handOff) {
            QCOMPARE(m_started.size(), 1);
            QCOMPARE(m_started.at(0).program, stagedExe());
            // The same three arguments that replacementCompletesWithoutWindows() passes in: this
            // process's id, the installed executable as target and the staged one as source.
            QCOMPARE(m_started.at(0).arguments,
                     (QStringList{QString::number(QCoreApplication::applicationPid()), installedExe(),
                                  stagedExe()}));
            // The hand-off moves nothing itself; that is left to the program it starts.
            QVERIFY(vrn::fileExists(stagedExe()));
        } else {
            QVERIFY(m_started.isEmpty());
        }
        if (message.isEmpty()) {
            QVERIFY(m_boxes.isEmpty());
        } else {
            QCOMPARE(m_boxes.size(), 1);
            QCOMPARE(m_boxes.at(0).caption + u'|' + m_boxes.at(0).text, message);
            QCOMPARE(m_boxes.at(0).icon, vrn::MsgIcon::Error);
        }
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("VRN_POS"));
        QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("VRN_POS"));
    }

    // The executable's name is the application name and title, so an
    // installed VRN_ERP.exe lives under <drive C>/VRN_ERP/.
    void applicationNameFromTheExecutable_data()
    {
        QTest::addColumn<QByteArray>("program");
        QTest::addColumn<QString>("appName");
        QTest::newRow("delivered") << QByteArray("VRN_POS.exe") << "VRN_POS";
        QTest::newRow("installed as ERP, started by path") << QByteArray("/opt/shop/VRN_ERP.exe") << "VRN_ERP";
        QTest::newRow("upper-case suffix") << QByteArray("VRN_ERP.EXE") << "VRN_ERP";
        QTest::newRow("no suffix") << QByteArray("./VRN_LOCAL") << "VRN_LOCAL";
        QTest::newRow("delivered name in lower case") << QByteArray("/tmp/vrn_pos.exe") << "VRN_POS";
        QTest::newRow("ERP name in mixed case") << QByteArray("Vrn_Erp.Exe") << "VRN_ERP";
        QTest::newRow("another name keeps its spelling") << QByteArray("vrn_pos2.exe") << "vrn_pos2";
        QTest::newRow("unknown") << QByteArray() << "VRN_POS";
        QTest::newRow("suffix only") << QByteArray(".exe") << "VRN_POS";
        QTest::newRow("parent folder") << QByteArray("..") << "VRN_POS";
        QTest::newRow("Windows separators") << QByteArray("VRN\\..\\Other.exe") << "VRN_POS";
    }

    void applicationNameFromTheExecutable()
    {
        QFETCH(QByteArray, program);
        QFETCH(QString, appName);
        TestWindows windows;
        TProgramEntry entry(windows, hooks());
        Argv argv({}, program);
        QCOMPARE(entry.Run(argv.argc, argv.argv()), 0);

        const QString c = m_drive->path();
        // Read after Run(), which is what receives argv; until then the entry has the default
        // name.
        QCOMPARE(entry.Paths().AppName, appName);
        QCOMPARE(entry.Paths().AppPath, c + u'/' + appName + u'/');
        // For VRN_ERP this is VRN_ERP/Lib/VRN_ERP.exe on drive C: the name appears both as folder
        // and as file.
        QCOMPARE(entry.Paths().StagedExe, c + u'/' + appName + QStringLiteral("/Lib/") + appName + QStringLiteral(".exe"));
        QCOMPARE(windows.mainAppPath, entry.Paths().AppPath);
        QCOMPARE(QCoreApplication::applicationName(), appName);
        QCOMPARE(QGuiApplication::applicationDisplayName(), appName);
    }

    void refusedCloseKeepsTheLoopRunning()
    {
        TestWindows windows;
        windows.login = Login::Accept;
        windows.refusedCloses = 2;
        TProgramEntry entry(windows, hooks());
        Argv argv({});
        QCOMPARE(entry.Run(argv.argc, argv.argv()), 0);
        // Skips the first six entries: four windows created, login shown, login destroyed.
        QCOMPARE(windows.log.mid(6),
                 (QStringList{"main shown", "close refused", "close refused", "main closed"}));
        // Closed but not deleted: without delete-on-close the window is merely hidden.
        QVERIFY(windows.mainWindow);
        QVERIFY(!windows.mainWindow->isVisible());
    }

    void mainWindowThatReleasesItselfEndsTheLoop()
    {
        TestWindows windows;
        windows.login = Login::Accept;
        windows.releaseMainOnClose = true;
        TProgramEntry entry(windows, hooks());
        Argv argv({});
        QCOMPARE(entry.Run(argv.argc, argv.argv()), 0);
        QCOMPARE(windows.log.mid(6), (QStringList{"main shown", "main closed"}));
        // Qt deletes such a window through a deferred event, which may still be pending when Run()
        // returns, so the check retries.
        QTRY_VERIFY(windows.mainWindow.isNull());
    }

    void startedFromAnotherFolder()
    {
        QTemporaryDir elsewhere;
        // Has the same relative path as the staged executable but lies under the current folder,
        // so an entry that used relative paths would delete this one.
        const QString decoy = elsewhere.filePath(QStringLiteral("VRN_POS/Lib/VRN_POS.exe"));
        writeFile(decoy, "not ours");
        writeFile(stagedExe(), "staged");
        const QString cwd = QDir::currentPath();
        QVERIFY(QDir::setCurrent(elsewhere.path()));
        // Restores the current folder even when a check returns early, and before elsewhere is
        // removed, since locals are destroyed in reverse order.
        const auto back = qScopeGuard([cwd] { QDir::setCurrent(cwd); });

        TestWindows windows;
        TProgramEntry entry(windows, hooks());
        QVERIFY(entry.Paths().AppPath.startsWith(m_drive->path() + u'/'));
        // The single argument asks for the staged executable to be deleted, which shows which of
        // the two files the entry means.
        Argv argv({QStringLiteral("1")});
        QCOMPARE(entry.Run(argv.argc, argv.argv()), 0);
        QVERIFY(!vrn::fileExists(stagedExe()));
        QVERIFY(vrn::fileExists(decoy));
    }
};

// Creates a full QApplication, which the widgets in these tests need.
QTEST_MAIN(TestProgramEntry)
#include "tst_programentry.moc"
