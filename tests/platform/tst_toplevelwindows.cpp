/*
 * Checks that a button in a top-level window can be found and pressed from outside, knowing just
 * the window's title and the button's caption. A TopLevelWindowChannel makes a window reachable
 * under a name derived from its title; findTopLevelWindow() turns a title into that address, or an
 * empty string, and pressChildButton() sends the press there. The press needs the window's thread
 * to handle events, so the test runs the calling side on a second thread through runBeside(). The
 * remaining tests cover the life of a channel name.
 */
#include "TopLevelWindows.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <future>

#include <unistd.h>

namespace {

// The caller side blocks until the window has answered, so it runs on a
// thread of its own while this one runs the window's events.
template <typename F>
auto runBeside(F call)
{
    // The async policy is needed: a deferred call would never report ready, and the loop below
    // would not end.
    std::future<decltype(call())> result = std::async(std::launch::async, call);
    // The zero timeout only asks for the state, so this thread spends its time on the window's
    // events.
    while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return result.get();
}

} // namespace

class TestTopLevelWindows : public QObject
{
    Q_OBJECT

private slots:
    // The name carries the user id, so two users' windows of the same title stay apart. It ends in
    // the title, but slashes in a title must not get into it.
    void channelNameIsPerUserAndTitle()
    {
        const QString name = vrn::windowChannelName(QStringLiteral("id900_dservice"));
        QVERIFY(name.contains(QString::number(::getuid())));
        QVERIFY(name.endsWith(QStringLiteral("-id900_dservice")));
        QVERIFY(!vrn::windowChannelName(QStringLiteral("../a/b")).contains(u'/'));
        QVERIFY(name != vrn::windowChannelName(QStringLiteral("id900_dservice2")));
    }

    // An empty second column means that no button may be pressed.
    void pressesTheButtonByCaption_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("pressed");
        QTest::newRow("plain caption") << "읽기정지" << "stop";
        QTest::newRow("caption with a mnemonic") << "Start" << "start";
        // The beginning of the stop button's caption, so a partial match must not count.
        QTest::newRow("no such caption") << "읽기" << "";
        QTest::newRow("disabled button") << "Disabled" << "";
        QTest::newRow("empty caption") << "" << "";
    }

    void pressesTheButtonByCaption()
    {
        QFETCH(QString, caption);
        QFETCH(QString, pressed);
        QWidget window;
        // The row's tag makes the title, and with it the channel name, different for each row.
        window.setWindowTitle(QStringLiteral("vrn test window %1").arg(QTest::currentDataTag()));
        auto *stop = new QPushButton(QStringLiteral("읽기정지"), &window);
        auto *start = new QPushButton(QStringLiteral("&Start"), &window);
        auto *disabled = new QPushButton(QStringLiteral("Disabled"), &window);
        disabled->setEnabled(false);
        QStringList clicks;
        connect(stop, &QPushButton::clicked, this, [&] { clicks.append(QStringLiteral("stop")); });
        connect(start, &QPushButton::clicked, this, [&] { clicks.append(QStringLiteral("start")); });
        connect(disabled, &QPushButton::clicked, this, [&] { clicks.append(QStringLiteral("disabled")); });
        const auto *channel = new vrn::TopLevelWindowChannel(&window);
        QVERIFY(channel->isListening());

        const QString title = window.windowTitle();
        // Title and caption are captured by value because the lambda runs on the other thread.
        const bool done = runBeside([title, caption] {
            return vrn::pressChildButton(vrn::findTopLevelWindow(title), caption);
        });
        QCOMPARE(done, !pressed.isEmpty());
        // Compares the whole list, so a second click or one on another button fails too. An empty
        // expectation must be an empty list, not a list holding one empty string.
        QCOMPARE(clicks, pressed.isEmpty() ? QStringList() : QStringList{pressed});
    }

    // Covers an empty address and a well-formed one that nobody listens on. With no window to
    // answer, the calls can run directly on this thread.
    void noWindowNoPress()
    {
        QVERIFY(vrn::findTopLevelWindow(QStringLiteral("vrn no such window")).isEmpty());
        QVERIFY(!vrn::pressChildButton(QString(), QStringLiteral("읽기정지")));
        QVERIFY(!vrn::pressChildButton(vrn::windowChannelName(QStringLiteral("vrn no such window")),
                                       QStringLiteral("읽기정지")));
    }

    // A window gone is no longer found, and another one may take its title.
    void titleFreedWithTheWindow()
    {
        // Two rounds with one title: the second can listen only if the first window's end has
        // released the name. The channel is not deleted here, so it has to go with its window.
        const QString title = QStringLiteral("vrn test window reused");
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
        // Created while the first window still listens; the later channel must report that it is
        // not listening and leave the earlier one working.
        QWidget second;
        second.setWindowTitle(first.windowTitle());
        const auto *secondChannel = new vrn::TopLevelWindowChannel(&second);
        QVERIFY(firstChannel->isListening());
        QVERIFY(!secondChannel->isListening());
    }
};

QTEST_MAIN(TestTopLevelWindows)
#include "tst_toplevelwindows.moc"
