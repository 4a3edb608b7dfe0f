/*
 * Checks the built module libraries from outside, through what the shell relies on: the two
 * exported functions, the form with its named children and command methods, the procedures that
 * "Init" opens, and the loader's search for shared libraries. The first three load a module
 * through LoadedModule by program id and, where a form is needed, hand it a FakeCommon with filled
 * system parameters. The last copies files into a folder laid out like an installation and asks
 * ldd, without loading the module into the test.
 */
#include "FakeCommon.h"
#include "LoadedModule.h"
#include "UModuleContract.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The order counts: commandMethodsOf() reports what it finds in this order, and form() compares
// whole lists, so the lists expected there must keep it too.
const QStringList CommandMethods{"BtnOpenClick",  "BtnNewClick",  "BtnSaveClick", "BtnDeleteClick",
                                 "BtnExcelClick", "BtnPrintClick", "BtnCfmClick", "BtnCfmCClick",
                                 "BtnInitClick",  "BtnETC1Click", "BtnETC2Click", "BtnETC3Click",
                                 "BtnETC4Click",  "BtnETC5Click", "BtnRefreshClick"};

QStringList commandMethodsOf(const QObject *form)
{
    QStringList found;
    for (const QString &method : CommandMethods) {
        // indexOfMethod() wants the full signature, such as "BtnOpenClick(QObject*)", and gives -1
        // when there is none. It sees only methods known to the meta-object, such as slots and
        // invokables; a plain C++ method or one with other parameters counts as absent.
        if (form->metaObject()->indexOfMethod((method + QStringLiteral("(QObject*)")).toLatin1()) >= 0)
            found.append(method);
    }
    return found;
}

void fillSysParams(FakeCommon &common)
{
    common.sysParams.setText(QStringLiteral("COMPCD=10\nLANGCD=1\nPGMGB=P\nMENUGB=P\nUSERID=TESTER\nUSERIP=10.0.0.7\n"
                                            "SHOPCD=S001\nLOGINDT=2024-03-05"));
}

QStringList openedProcedures(const QStringList &log)
{
    QStringList procedures;
    for (const QString &entry : log) {
        // The procedure is the second word: "Open PKG_FPS02010.PROC_OPEN P_COMPCD=10" gives
        // "PKG_FPS02010.PROC_OPEN". The blank after "Open" is part of the test, and entries of
        // other kinds are passed over.
        if (entry.startsWith(QStringLiteral("Open ")))
            procedures.append(entry.section(u' ', 1, 1));
    }
    return procedures;
}

} // namespace

class TestModuleContract : public QObject
{
    Q_OBJECT

private slots:
    void exports_data();
    void exports();
    void form_data();
    void form();
    void initOpens_data();
    void initOpens();
    void installedModuleFindsShellLibraries();
};

void TestModuleContract::exports_data()
{
    QTest::addColumn<QString>("programId");
    QTest::addColumn<bool>("createChild");
    QTest::addColumn<bool>("executeParam");

    for (const char *id : {"SY01010", "SY01110", "PS02010", "PS05190", "ZZ00001"})
        QTest::newRow(id) << QString::fromLatin1(id) << true << true;
    // ZZ00002 and ZZ00003 each lack one export, so that a missing function is seen as missing.
    // Having no child to create, ZZ00003 has no row in form_data().
    QTest::newRow("ZZ00002") << QStringLiteral("ZZ00002") << true << false;
    QTest::newRow("ZZ00003") << QStringLiteral("ZZ00003") << false << true;
}

void TestModuleContract::exports()
{
    QFETCH(QString, programId);
    QFETCH(bool, createChild);
    QFETCH(bool, executeParam);

    // The file is named .dll whatever the platform's own suffix for libraries, as the name is
    // built from the program id.
    QVERIFY(QFileInfo(LoadedModule::path(programId)).fileName() == programId + QStringLiteral(".dll"));
    LoadedModule module(programId);
    // resolve() gives null for a symbol the library doesn't export, so each comparison checks
    // absence as well as presence.
    QCOMPARE(module.library().resolve(kCreateChildExport) != nullptr, createChild);
    QCOMPARE(module.library().resolve(kExecuteParamExport) != nullptr, executeParam);
}

void TestModuleContract::form_data()
{
    QTest::addColumn<QString>("programId");
    QTest::addColumn<QString>("formName");
    QTest::addColumn<QStringList>("methods");
    QTest::addColumn<QString>("searchField");
    QTest::addColumn<QStringList>("grids");

    const QStringList shopMethods{"BtnOpenClick", "BtnNewClick", "BtnSaveClick", "BtnDeleteClick", "BtnExcelClick"};
    // An empty search field says that the form must have no PnlSearch at all, not merely that the
    // field is left unchecked.
    QTest::newRow("SY01010") << QStringLiteral("SY01010") << QStringLiteral("FSY01010")
                             << QStringList{"BtnRefreshClick"} << QString()
                             << QStringList{"GridMessage", "GridAlarm", "GridBoard"};
    QTest::newRow("SY01110") << QStringLiteral("SY01110") << QStringLiteral("FSY01110") << QStringList{"BtnOpenClick"}
                             << QStringLiteral("EdtSearch") << QStringList{"GridProgram"};
    QTest::newRow("PS02010") << QStringLiteral("PS02010") << QStringLiteral("FPS02010") << shopMethods
                             << QStringLiteral("EdtFromDt") << QStringList{"GridMain"};
    QTest::newRow("PS05190") << QStringLiteral("PS05190") << QStringLiteral("FPS05190") << shopMethods
                             << QStringLiteral("EdtSearchGoodsNm") << QStringList{"GridMain"};
    // The one form expected to offer every command method, so each name in the list is found at
    // least once.
    QTest::newRow("ZZ00001") << QStringLiteral("ZZ00001") << QStringLiteral("FZZ00001") << CommandMethods
                             << QStringLiteral("EdtSearch") << QStringList{"GridMain"};
    QTest::newRow("ZZ00002") << QStringLiteral("ZZ00002") << QStringLiteral("FZZ00002")
                             << QStringList{"BtnRefreshClick"} << QString() << QStringList{};
}

// What the child window looks for in a module form: its command methods by
// name, the search panel with its field, grids by their lasting names.
void TestModuleContract::form()
{
    QFETCH(QString, programId);
    QFETCH(QString, formName);
    QFETCH(QStringList, methods);
    QFETCH(QString, searchField);
    QFETCH(QStringList, grids);

    // Declared before the module, so it is destroyed after it and the form's pointer to it holds
    // to the end.
    FakeCommon common;
    fillSysParams(common);
    LoadedModule module(programId);
    QWidget *form = module.createChild(&common);
    QVERIFY(form);
    QCOMPARE(form->objectName(), formName);
    // The form comes back hidden at its design size; showing it is left to the caller.
    QVERIFY(!form->isVisible());
    QCOMPARE(form->size(), QSize(1000, 560));
    QCOMPARE(commandMethodsOf(form), methods);

    auto *searchPanel = form->findChild<QWidget *>(QStringLiteral("PnlSearch"));
    // Panel and search field must be both there or both absent: a panel fails where the row names
    // no field, and a missing one where it does.
    QCOMPARE(searchPanel != nullptr, !searchField.isEmpty());
    if (searchPanel) {
        auto *field = form->findChild<QWidget *>(searchField);
        QVERIFY(field);
        // Lying somewhere in the form isn't enough; the field must be inside the panel, at any
        // depth.
        QVERIFY(searchPanel->isAncestorOf(field));
    }
    for (const QString &grid : grids)
        QVERIFY2(form->findChild<QTableView *>(grid), qPrintable(grid));
}

void TestModuleContract::initOpens_data()
{
    QTest::addColumn<QString>("programId");
    QTest::addColumn<bool>("autoOpen");
    QTest::addColumn<QStringList>("procedures");

    const QStringList notices{"PKG_FSY01010.PROC_OPEN_MESSAGE", "PKG_FSY01010.PROC_OPEN_ALARM",
                              "PKG_FSY01010.PROC_OPEN_BOARD"};
    // The start program and the program search read their lists even with autoOpen false, while
    // the sales and stock programs wait for the user.
    QTest::newRow("start program") << QStringLiteral("SY01010") << false << notices;
    QTest::newRow("program search") << QStringLiteral("SY01110") << false
                                    << QStringList{"PKG_FMAIN.PROC_OPEN_MENULIST"};
    QTest::newRow("sales, opened by the user") << QStringLiteral("PS02010") << false << QStringList{};
    QTest::newRow("sales, opened on its own") << QStringLiteral("PS02010") << true
                                              << QStringList{"PKG_FPS02010.PROC_OPEN"};
    QTest::newRow("stock, opened by the user") << QStringLiteral("PS05190") << false << QStringList{};
    QTest::newRow("stock, opened on its own") << QStringLiteral("PS05190") << true
                                              << QStringList{"PKG_FPS05190.PROC_OPEN"};
    // Opens nothing even with autoOpen true: opening is up to the module, not to the caller's
    // flag.
    QTest::newRow("test module") << QStringLiteral("ZZ00001") << true << QStringList{};
}

void TestModuleContract::initOpens()
{
    QFETCH(QString, programId);
    QFETCH(bool, autoOpen);
    QFETCH(QStringList, procedures);

    FakeCommon common;
    fillSysParams(common);
    LoadedModule module(programId);
    module.createChild(&common);
    module.executeParam(0, QStringLiteral("Init"), autoOpen);
    // Compares the order as well as the names, so the start program has to open messages, alarms
    // and board in that sequence.
    QCOMPARE(openedProcedures(common.log), procedures);
}

// In a shop the module lies in the library folder Lib/ and the shell's own
// libraries one level above, in the application folder.
void TestModuleContract::installedModuleFindsShellLibraries()
{
    QTemporaryDir drive;
    QVERIFY(drive.isValid());
    const QString appFolder = drive.filePath(QStringLiteral("VRN_POS"));
    QVERIFY(QDir().mkpath(appFolder + QStringLiteral("/Lib")));
    const QString module = appFolder + QStringLiteral("/Lib/PS05190.dll");
    // The copy is what gets examined, since a search path relative to the module leads elsewhere
    // from the build folder than from Lib/.
    QVERIFY(QFile::copy(LoadedModule::path(QStringLiteral("PS05190")), module));
    const QStringList shellLibraries{"libCalyx23.so", "libvrnplatform.so"};
    for (const QString &library : shellLibraries)
        QVERIFY(QFile::copy(QStringLiteral(VRN_SHELL_LIBRARY_DIR "/") + library, appFolder + u'/' + library));

    QProcess ldd;
    // ldd resolves the libraries as the dynamic loader would for this file, and prints "not found"
    // for each one it can't place.
    ldd.start(QStringLiteral("ldd"), {module});
    QVERIFY(ldd.waitForFinished());
    const QString resolved = QString::fromLocal8Bit(ldd.readAllStandardOutput());
    QVERIFY2(!resolved.contains(QStringLiteral("not found")), qPrintable(resolved));
    for (const QString &library : shellLibraries) {
        QString target;
        for (const QString &line : resolved.split(u'\n')) {
            const QString entry = line.trimmed();
            // From a line such as "libvrnplatform.so => /tmp/x/VRN_POS/Lib/../libvrnplatform.so
            // (...)" this takes the part after the arrow up to the next blank, which leaves the
            // path alone.
            if (entry.startsWith(library + QStringLiteral(" => ")))
                target = entry.section(QStringLiteral(" => "), 1).section(u' ', 0, 0);
        }
        QVERIFY2(!target.isEmpty(), qPrintable(resolved));
        // Canonical paths make "Lib/../" and symbolic links compare equal. A library found in the
        // build folder would pass the "not found" check above but fails here.
        QCOMPARE(QFileInfo(target).canonicalFilePath(), QFileInfo(appFolder + u'/' + library).canonicalFilePath());
    }
}

QTEST_MAIN(TestModuleContract)
#include "tst_modulecontract.moc"
