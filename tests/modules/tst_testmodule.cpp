/*
 * Checks that the module ZZ00001 records its calls, fails on request and sends requests to the
 * main window. The module keeps its log inside its library, so the tests read and clear it through
 * two exported functions found by name. The environment variable VRN_TESTMODULE_MODE chooses which
 * call raises an error. init() loads the module with that variable unset and the log empty, and
 * each test creates the form before it runs commands.
 */
#include "Exception.h"
#include "FakeCommon.h"
#include "FakeMainWindow.h"
#include "LoadedModule.h"

#include <QTest>

#include <functional>

namespace {

using CallLog = const char *(*)();
using ClearLog = void (*)();

} // namespace

// The fake is a plain member and serves all tests, while the module is loaded anew for each one
// and released in cleanup(), before the fake goes.
class TestTestModule : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void callsAreLogged();
    void commandsLogTheirSender_data();
    void commandsLogTheirSender();
    void modes_data();
    void modes();
    void modeIsReadAtEachCall();
    void otherProgramOpened();
    void saveOfTheActiveWindowRequested();

private:
    QStringList callLog();

    FakeCommon m_common;
    std::unique_ptr<LoadedModule> m_module;
};

void TestTestModule::init()
{
    // A mode inherited from the surrounding environment would make calls fail in tests that expect
    // none to.
    qunsetenv("VRN_TESTMODULE_MODE");
    m_module = std::make_unique<LoadedModule>(QStringLiteral("ZZ00001"));
    const auto clear = reinterpret_cast<ClearLog>(m_module->library().resolve("TestModuleClearLog"));
    QVERIFY(clear);
    clear();
}

void TestTestModule::cleanup()
{
    m_module.reset();
    qunsetenv("VRN_TESTMODULE_MODE");
}

QStringList TestTestModule::callLog()
{
    // The log is UTF-8 text with one call a line. If the function cannot be found, the result is
    // the entry "no log", so a comparison fails with a readable reason, even one that expects an
    // empty log.
    const auto log = reinterpret_cast<CallLog>(m_module->library().resolve("TestModuleCallLog"));
    return log ? QString::fromUtf8(log()).split(u'\n', Qt::SkipEmptyParts) : QStringList{QStringLiteral("no log")};
}

void TestTestModule::callsAreLogged()
{
    QObject openButton;
    // The module logs a sender by its object name, and "null" when a command comes without one.
    openButton.setObjectName(QStringLiteral("BtnOpen"));

    m_module->createChild(&m_common);
    m_module->executeParam(0, QStringLiteral("Init"), false);
    m_module->executeParam(1, QStringLiteral("재고 확인"), true);
    QVERIFY(m_module->command("BtnOpenClick", &openButton));
    QVERIFY(m_module->command("BtnSaveClick"));
    m_module->releaseForm();
    QCOMPARE(callLog(), (QStringList{"CreateChild", "ExecuteParam 0 Init false", "ExecuteParam 1 재고 확인 true",
                                     "BtnOpenClick BtnOpen", "BtnSaveClick null", "FormDestroyed"}));

    reinterpret_cast<ClearLog>(m_module->library().resolve("TestModuleClearLog"))();
    QCOMPARE(callLog(), QStringList());
}

void TestTestModule::commandsLogTheirSender_data()
{
    QTest::addColumn<QString>("button");
    for (const char *button : {"BtnOpen", "BtnNew", "BtnSave", "BtnDelete", "BtnExcel", "BtnPrint", "BtnCfm",
                               "BtnCfmC", "BtnInit", "BtnETC1", "BtnETC2", "BtnETC3", "BtnETC4", "BtnETC5",
                               "BtnRefresh"})
        QTest::newRow(button) << QString::fromLatin1(button);
}

void TestTestModule::commandsLogTheirSender()
{
    QFETCH(QString, button);
    QObject sender;
    sender.setObjectName(button);
    // Kept in a variable because constData() points into it during both calls.
    const QByteArray method = (button + QStringLiteral("Click")).toLatin1();

    m_module->createChild(&m_common);
    QVERIFY(m_module->command(method.constData(), &sender));
    QVERIFY(m_module->command(method.constData()));
    // The two that send a request to the main window log once it returns.
    QStringList expected;
    // For BtnETC1 this gives four entries: "BtnETC1Click BtnETC1", "BtnETC1Click sent",
    // "BtnETC1Click null" and "BtnETC1Click sent". No FakeMainWindow exists here, so the request
    // also has to return when nobody takes it.
    for (const QString &name : {button, QStringLiteral("null")}) {
        expected.append(QString::fromLatin1(method) + u' ' + name);
        if (button == u"BtnETC1" || button == u"BtnETC2")
            expected.append(QString::fromLatin1(method) + QStringLiteral(" sent"));
    }
    // Skips the CreateChild entry.
    QCOMPARE(callLog().mid(1), expected);
}

void TestTestModule::modes_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("createRaises");
    QTest::addColumn<bool>("initRaises");
    QTest::addColumn<bool>("secondRaises");

    QTest::newRow("normal") << QString() << false << false << false;
    QTest::newRow("raise-create") << QStringLiteral("raise-create") << true << false << false;
    QTest::newRow("raise-init") << QStringLiteral("raise-init") << false << true << false;
    QTest::newRow("raise-second") << QStringLiteral("raise-second") << false << false << true;
}

// Each call is logged before it fails, with the platform's error type.
void TestTestModule::modes()
{
    QFETCH(QString, mode);
    QFETCH(bool, createRaises);
    QFETCH(bool, initRaises);
    QFETCH(bool, secondRaises);

    qputenv("VRN_TESTMODULE_MODE", mode.toUtf8());
    // Catches vrn::Exception only; an error of another type escapes and fails the test instead of
    // counting as raised.
    const auto raises = [](const std::function<void()> &call) {
        try {
            call();
        } catch (const vrn::Exception &) {
            return true;
        }
        return false;
    };
    QCOMPARE(raises([this] { m_module->createChild(&m_common); }), createRaises);
    // A failed creation leaves no form. The two calls after it are made all the same, and the log
    // must list all three in every mode.
    QCOMPARE(m_module->form() == nullptr, createRaises);
    QCOMPARE(raises([this] { m_module->executeParam(0, QStringLiteral("Init")); }), initRaises);
    QCOMPARE(raises([this] { m_module->executeParam(3, QStringLiteral("second")); }), secondRaises);
    QCOMPARE(callLog(), (QStringList{"CreateChild", "ExecuteParam 0 Init false", "ExecuteParam 3 second false"}));
}

void TestTestModule::modeIsReadAtEachCall()
{
    m_module->createChild(&m_common);
    // Set after the library is loaded and the form created, so a mode read once at loading would
    // not raise here. The empty value brings back normal behaviour, and an exception from the last
    // call would fail the test.
    qputenv("VRN_TESTMODULE_MODE", "raise-init");
    QVERIFY_THROWS_EXCEPTION(vrn::Exception, m_module->executeParam(0, QStringLiteral("Init")));
    qputenv("VRN_TESTMODULE_MODE", "");
    m_module->executeParam(0, QStringLiteral("Init"));
}

void TestTestModule::otherProgramOpened()
{
    // Has to exist before the command runs. The module is given no pointer to it, and the requests
    // are collected in its two lists.
    FakeMainWindow mainWindow;
    m_module->createChild(&m_common);
    QVERIFY(m_module->command("BtnETC1Click"));
    QCOMPARE(mainWindow.openRequests.size(), 1);
    const vrn::OpenProgramRecord request = mainWindow.openRequests.first();
    QCOMPARE(request.programId, QStringLiteral("PS05190"));
    QCOMPARE(request.paramInt, 1);
    QCOMPARE(request.paramStr, QStringLiteral("재고 확인"));
    QVERIFY(!request.calledByUser);
    QVERIFY(request.toolbarVisible);
    QVERIFY(mainWindow.commandRequests.isEmpty());
}

void TestTestModule::saveOfTheActiveWindowRequested()
{
    FakeMainWindow mainWindow;
    m_module->createChild(&m_common);
    QVERIFY(m_module->command("BtnETC2Click"));
    QCOMPARE(mainWindow.commandRequests.size(), 1);
    // The request names the button in lower case, unlike the object name BtnSave.
    QCOMPARE(mainWindow.commandRequests.first().buttonName, QStringLiteral("btnsave"));
    QCOMPARE(mainWindow.commandRequests.first().senderFlag, 0);
    QVERIFY(mainWindow.openRequests.isEmpty());
}

QTEST_MAIN(TestTestModule)
#include "tst_testmodule.moc"
