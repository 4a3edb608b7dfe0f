/*
 * Checks the channel through which a caller finds a window by its title and presses one of its
 * buttons. On the window side, a channel object is built on a QWidget whose title is already set.
 * On the caller side, findTopLevelWindow() turns the title into a channel name, empty when no
 * window has it, and pressChildButton() takes that name and a caption. The press needs the
 * window's event loop to answer, so that test runs the caller on a second thread. The folder tests
 * steer the channel's place through environment variables, which the whole process shares.
 */
#include "TopLevelWindows.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSignalSpy>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <future>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The caller side blocks until the window has answered, so it runs on a
// thread of its own while this one runs the window's events.
template <typename F>
auto runBeside(F call)
{
    // The launch policy is given because a deferred call would not start until get(), and the loop
    // below would then never see it ready.
    std::future<decltype(call())> result = std::async(std::launch::async, call);
    // A zero wait only asks for the state, so this thread goes straight back to the events the
    // call depends on. A plain get() here would block both sides.
    while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return result.get();
}

// lstat() does not follow a symbolic link, so a link to a private folder fails S_ISDIR. The mask
// covers the group and other bits: 0700 & 077 is 0 and passes, 0770 & 077 is 070 and fails.
bool isPrivate(const QString &folder)
{
    struct stat st{};
    return ::lstat(QFile::encodeName(folder).constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()
           && (st.st_mode & 077) == 0;
}

} // namespace

class TestTopLevelWindows : public QObject
{
    Q_OBJECT

private slots:
    void channelNameIsPerUserAndTitle()
    {
        const QString name = vrn::windowChannelName(QStringLiteral("id900_dservice"));
        QVERIFY(!name.isEmpty());
        QVERIFY(name.endsWith(QStringLiteral("/vrn-window-id900_dservice")));
        const QString folder = QFileInfo(name).path();
        QVERIFY2(isPrivate(folder), qPrintable(folder));
        // Slashes and dots in a title must not lead out of the private folder, so even this one
        // has to give a name directly inside it.
        QCOMPARE(QFileInfo(vrn::windowChannelName(QStringLiteral("../a/b"))).path(), folder);
        QVERIFY(name != vrn::windowChannelName(QStringLiteral("id900_dservice2")));
    }

    // Nobody else can put a channel where the window listens: a runtime
    // folder that others may enter is passed over for one of the user's own,
    // and a folder of that name that others may enter gives no channel.
    void channelOnlyInAPrivateFolder_data()
    {
        QTest::addColumn<int>("runtimeMode");
        // An ownMode of -1 means that the user's own folder does not exist before the call.
        QTest::addColumn<int>("ownMode");
        QTest::addColumn<QString>("expectedFolder");
        QTest::newRow("private runtime folder") << 0700 << -1 << "runtime";
        QTest::newRow("runtime folder open to the group") << 0770 << -1 << "own";
        QTest::newRow("runtime folder open to all") << 0777 << -1 << "own";
        QTest::newRow("own folder made before, private") << 0777 << 0700 << "own";
        QTest::newRow("own folder made before, open") << 0777 << 0755 << "";
    }

    void channelOnlyInAPrivateFolder()
    {
        QFETCH(int, runtimeMode);
        QFETCH(int, ownMode);
        QFETCH(QString, expectedFolder);
        QTemporaryDir dir;
        const QString runtime = dir.filePath(QStringLiteral("runtime"));
        const QString tmp = dir.filePath(QStringLiteral("tmp"));
        const QString own = tmp + QStringLiteral("/vrn-%1").arg(::getuid());
        QVERIFY(QDir().mkpath(runtime) && QDir().mkpath(tmp));
        // The mode is set by chmod() because the umask trims what mkpath() creates, and the group
        // and other bits of 0770 or 0777 could be lost.
        QVERIFY(::chmod(QFile::encodeName(runtime).constData(), mode_t(runtimeMode)) == 0);
        if (ownMode >= 0) {
            QVERIFY(QDir().mkpath(own));
            QVERIFY(::chmod(QFile::encodeName(own).constData(), mode_t(ownMode)) == 0);
        }
        const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        const QByteArray oldTmp = qgetenv("TMPDIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        qputenv("TMPDIR", QFile::encodeName(tmp));
        // A failing check returns from the function early. The guard runs on that path too, so
        // later tests do not look into the temporary folders of this one.
        const auto restore = qScopeGuard([&] {
            qputenv("XDG_RUNTIME_DIR", oldRuntime);
            qputenv("TMPDIR", oldTmp);
        });

        const QString name = vrn::windowChannelName(QStringLiteral("id900_dservice"));
        const QString folder = expectedFolder == QLatin1String("runtime") ? runtime
                               : expectedFolder == QLatin1String("own")   ? own
                                                                          : QString();
        QCOMPARE(name.isEmpty() ? QString() : QFileInfo(name).path(), folder);
        if (!folder.isEmpty())
            QVERIFY(isPrivate(folder));

        QWidget window;
        window.setWindowTitle(QStringLiteral("id900_dservice"));
        const auto *channel = new vrn::TopLevelWindowChannel(&window);
        QCOMPARE(channel->isListening(), !folder.isEmpty());
        // Both sides have to agree: where the window could not listen, the caller must find
        // nothing.
        QCOMPARE(vrn::findTopLevelWindow(window.windowTitle()).isEmpty(), folder.isEmpty());
    }

    void pressesTheButtonByCaption_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("pressed");
        QTest::newRow("plain caption") << "읽기정지" << "stop";
        QTest::newRow("caption with a mnemonic") << "Start" << "start";
        // This is the beginning of the caption "읽기정지", so the row shows that part of a caption is
        // no match.
        QTest::newRow("no such caption") << "읽기" << "";
        QTest::newRow("disabled button") << "Disabled" << "";
        QTest::newRow("empty caption") << "" << "";
    }

    void pressesTheButtonByCaption()
    {
        QFETCH(QString, caption);
        QFETCH(QString, pressed);
        QWidget window;
        window.setWindowTitle(QStringLiteral("vrn test window %1").arg(QTest::currentDataTag()));
        auto *stop = new QPushButton(QStringLiteral("읽기정지"), &window);
        auto *start = new QPushButton(QStringLiteral("&Start"), &window);
        auto *disabled = new QPushButton(QStringLiteral("Disabled"), &window);
        disabled->setEnabled(false);
        QStringList clicks;
        // The clicks are recorded by name, which shows a press that reached the wrong button as
        // well as one that reached none.
        connect(stop, &QPushButton::clicked, this, [&] { clicks.append(QStringLiteral("stop")); });
        connect(start, &QPushButton::clicked, this, [&] { clicks.append(QStringLiteral("start")); });
        connect(disabled, &QPushButton::clicked, this, [&] { clicks.append(QStringLiteral("disabled")); });
        const auto *channel = new vrn::TopLevelWindowChannel(&window);
        QVERIFY(channel->isListening());

        const QString title = window.windowTitle();
        // The title and caption are captured by value, so the other thread does not touch the
        // QWidget, which belongs to this thread.
        const bool done = runBeside([title, caption] {
            return vrn::pressChildButton(vrn::findTopLevelWindow(title), caption);
        });
        QCOMPARE(done, !pressed.isEmpty());
        QCOMPARE(clicks, pressed.isEmpty() ? QStringList() : QStringList{pressed});
    }

    void noWindowNoPress()
    {
        QVERIFY(vrn::findTopLevelWindow(QStringLiteral("vrn no such window")).isEmpty());
        QVERIFY(!vrn::pressChildButton(QString(), QStringLiteral("읽기정지")));
        // Here the name is well formed but nobody listens on it, unlike the empty name above. Both
        // must return false.
        QVERIFY(!vrn::pressChildButton(vrn::windowChannelName(QStringLiteral("vrn no such window")),
                                       QStringLiteral("읽기정지")));
    }

    // A window gone is no longer found, and another one may take its title.
    void titleFreedWithTheWindow()
    {
        const QString title = QStringLiteral("vrn test window reused");
        // The window and its channel end with each round. The second round would fail to listen if
        // the first had left the title taken.
        for (int round = 0; round < 2; ++round) {
            QWidget window;
            window.setWindowTitle(title);
            const auto *channel = new vrn::TopLevelWindowChannel(&window);
            QVERIFY(channel->isListening());
            QVERIFY(!vrn::findTopLevelWindow(title).isEmpty());
        }
        QVERIFY(vrn::findTopLevelWindow(title).isEmpty());
    }

    // A second window with the title of a live one does not take its channel.
    void liveChannelKept()
    {
        QWidget first;
        first.setWindowTitle(QStringLiteral("vrn test window twice"));
        const auto *firstChannel = new vrn::TopLevelWindowChannel(&first);
        QWidget second;
        second.setWindowTitle(first.windowTitle());
        const auto *secondChannel = new vrn::TopLevelWindowChannel(&second);
        QVERIFY(firstChannel->isListening());
        QVERIFY(!secondChannel->isListening());
    }
};

// Widgets need an application object before the first one is built; the macro creates it along
// with main().
QTEST_MAIN(TestTopLevelWindows)
#include "tst_toplevelwindows.moc"
