/*
 * Exercises the shell's main window TFMain with Qt Test, from its construction through Init to its
 * teardown. A typical test creates a window with newWindow, fills its system parameters with
 * signIn, places a FakeCommon in it with injectCommon and only then calls Init, which relies on
 * both. The fake writes the calls it gets to m_log and a hook collects message boxes in m_boxes,
 * so a test can compare the order of steps as plain strings. Data functions supply the rows for
 * the variants of title and program kind. The cleanup after each test deletes surviving windows
 * before it drops the hook and the files they use.
 */
#include "AppPaths.h"
#include "Application.h"
#include "ClientDataSet.h"
#include "DynamicLibrary.h"
#include "Exception.h"
#include "FakeCommon.h"
#include "Files.h"
#include "LiteButton.h"
#include "LiteLabel.h"
#include "LitePanel.h"
#include "MessageBox.h"
#include "NameValueList.h"
#include "ProviderConnection.h"
#include "SqlConnection.h"
#include "TextEdit.h"
#include "UFormatSettings.h"
#include "UMain.h"
#include "UMainFrame.h"
#include "UShellMessages.h"
#include "UTickCount.h"
#include "UWorking.h"

#include <QAbstractItemModel>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>

using namespace LiteUtils;

namespace {

// Doubles as a marker: main sets it as the application display name, and errorDisplay returns it
// as the box caption when no error display of the shell is installed.
constexpr char kDisplayName[] = "tst_main";

// Packs red into the lowest byte and blue into the third, so rgb(0x5B, 0x58, 0x59) gives 0x59585B.
// Each part must lie in 0 to 255, otherwise it spills into its neighbour.
TColor rgb(int r, int g, int b)
{
    // Shifts bind tighter than the bitwise or, so the three terms need no parentheses. The casts
    // come first so that the shifting is done in TColor.
    return TColor(r) | TColor(g) << 8 | TColor(b) << 16;
}

// A child window that refuses to close while it is told to.
class StubbornChild : public QWidget
{
public:
    // Public so that a test can flip it between two attempts to close the same window.
    bool refuse = true;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        // An ignored close event makes QWidget::close() return false, and that refusal travels up
        // through the sub-window to the main window.
        if (refuse)
            event->ignore();
        else
            event->accept();
    }
};

} // namespace

// Qt Test runs the private slots as tests in their order of declaration, with init before and
// cleanup after every data row. A slot ending in _data only supplies rows for the slot of the same
// name without that ending.
class TestMain : public QObject
{
    Q_OBJECT

private:
    // Filled once in initTestCase and handed to every window. The tree below its AppPath is
    // deleted after each test, so nothing installed there carries over.
    TAppPaths m_paths;
    // The fake common services write here through a pointer, even while they are being destroyed,
    // so the list has to outlive every window that holds a fake.
    QStringList m_log;
    QList<vrn::MessageBoxRequest> m_boxes;
    // Guarded pointers, because several tests close or delete their window themselves. Such an
    // entry turns null, and deleting null in cleanup does nothing.
    QList<QPointer<TFMain>> m_windows;

    // The default title selects the POS variant, for which FAppNameIdx is 1. The window has no
    // parent; cleanup deletes it unless the test has already done so.
    TFMain *newWindow(const QString &title = QStringLiteral("VRN_POS"))
    {
        auto *window = new TFMain(m_paths, title);
        m_windows.append(window);
        return window;
    }

    // What the sign-in leaves in the system parameters.
    static void signIn(TFMain *window, const QString &pgmgb)
    {
        vrn::NameValueList &p = *window->SysParamList;
        p.setValue(QStringLiteral("COMPCD"), QStringLiteral("10"));
        p.setValue(QStringLiteral("COMPNM"), QStringLiteral("본사"));
        p.setValue(QStringLiteral("USERID"), QStringLiteral("POS01"));
        p.setValue(QStringLiteral("USERIP"), QStringLiteral("10.1.2.3"));
        p.setValue(QStringLiteral("SHOPCD"), QStringLiteral("S001"));
        p.setValue(QStringLiteral("LOGINDT"), QStringLiteral("2024-03-15"));
        p.setValue(QStringLiteral("RFIDYN"), QStringLiteral("N"));
        p.setValue(QStringLiteral("LANGCD"), QStringLiteral("1"));
        // Both kinds get the same value here. With "P" the tests expect the task control, the sale
        // time check and the timers; with "E" they expect none of them, whatever the window title
        // says.
        p.setValue(QStringLiteral("PGMGB"), pgmgb);
        p.setValue(QStringLiteral("MENUGB"), pgmgb);
    }

    // Setting Common beforehand makes Init use the fake and leave FCommonHandle null instead of
    // loading a library. The window takes ownership and deletes the fake when it goes, so the
    // returned pointer is valid only as long as the window.
    FakeCommon *injectCommon(TFMain *window, int taskCount = 2)
    {
        auto *common = new FakeCommon(&m_log);
        vrn::NameValueList output;
        // The value contains a comma of its own, so the text is built by commaText rather than by
        // hand. Init has to turn it into the two entries SY01010 and SY03030 of FTaskPgmListEx.
        output.setValue(QStringLiteral("P_EXPGMID"), QStringLiteral("SY01010,SY03030"));
        // One row comes back even when taskCount is 0, still naming two programs. That way the row
        // "POS without a task" proves that Init goes by TASKCNT and not by the presence of a row.
        // The line break in PGMID separates PS02010 from PS05190.
        common->answers.insert(QStringLiteral("PKG_FMAIN.PROC_OPEN_CHKTASKCONTROL"),
                               {output.commaText(),
                                {{QStringLiteral("TASKCNT"), vrn::FieldType::Integer},
                                 {QStringLiteral("PGMID"), vrn::FieldType::String},
                                 {QStringLiteral("TASKNM"), vrn::FieldType::String}},
                                {{taskCount, QStringLiteral("PS02010\r\nPS05190"), QStringLiteral("재고 실사")}}});
        // The 3600 seconds must turn up unchanged in FLeftSecond after a POS Init.
        common->answers.insert(QStringLiteral("PKG_FMain.PROC_CHKSALEDATETIME"),
                               {QString(),
                                {{QStringLiteral("LEFTSECOND"), vrn::FieldType::Integer}},
                                {{3600}}});
        window->Common = common;
        return common;
    }

    // Which error display an error escaping an event reaches now: the
    // caption of the box it shows, or "ShowMsg" through the common services.
    QString errorDisplay()
    {
        // The probe is recognised by growth of a list, so both sizes are taken first; entries left
        // by earlier steps would otherwise be mistaken for its result.
        const qsizetype logged = m_log.size();
        const qsizetype boxes = m_boxes.size();
        // The probe leaves its own entry in m_log or m_boxes. A test that counts or compares those
        // lists has to do so before it calls errorDisplay, or clear them afterwards.
        vrn::Application::instance()->handleException(nullptr, vrn::Exception(QStringLiteral("probe")));
        // The size test comes first, which also keeps last() from being called on an empty list.
        if (m_log.size() > logged && m_log.last().startsWith(QLatin1String("ShowMsg")))
            return QStringLiteral("ShowMsg");
        return m_boxes.size() > boxes ? m_boxes.last().caption : QStringLiteral("nothing");
    }

    // Closes the window by its own frame button, the way a user does, and checks that the object
    // is really gone. It fails if a child window refuses to close.
    static void closeWindow(TFMain *window)
    {
        const QPointer<TFMain> alive = window;
        window->Frame()->BtnPgmCloseClick();
        // Qt::WA_DeleteOnClose only schedules the deletion, and no event loop runs here to carry
        // it out. Deferred deletions must be asked for by type, as a plain flush of posted events
        // leaves them waiting.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!alive);
    }

    // Puts the given library where Init looks for it, as Common.dll below LibPath. It has to run
    // before Init.
    void installCommonLibrary(const QString &source)
    {
        QVERIFY(QDir().mkpath(m_paths.LibPath));
        const QString target = m_paths.LibPath + QStringLiteral("Common.dll");
        // QFile::copy refuses to overwrite and returns false when the target exists. Removing a
        // file that is not there is harmless.
        QFile::remove(target);
        QVERIFY(QFile::copy(source, target));
    }

private slots:
    void initTestCase()
    {
        m_paths = TAppPaths::ForApplication(QStringLiteral("VRN_POS"));
        // Clears what an interrupted earlier run may have left; a stale Common.dll would spoil the
        // row that expects no file.
        QDir(m_paths.AppPath).removeRecursively();
    }

    void init()
    {
        m_log.clear();
        m_boxes.clear();
        // The hook answers Ok at once, so a test is not held up waiting for a user. It captures
        // this fixture and is taken out again in cleanup.
        vrn::setMessageBoxHook([this](const vrn::MessageBoxRequest &request) {
            m_boxes.append(request);
            return vrn::MsgResult::Ok;
        });
    }

    void cleanup()
    {
        // The windows go first, while the message box hook and m_log still stand, since their
        // teardown can write to both. It also releases a loaded Common.dll before its file is
        // removed below.
        for (const QPointer<TFMain> &window : std::as_const(m_windows))
            delete window.data();
        m_windows.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QDir(m_paths.AppPath).removeRecursively();
        vrn::setMessageBoxHook({});
        // Unset here rather than at the end of the test, because a failed check returns early and
        // would leak the host setting into the next row.
        qunsetenv("VRN_ERP_HOST");
        qunsetenv("VRN_POS_HOST");
    }

    // FormCreate: the variant from the first seven characters of the title,
    // the connection's default host, the header picture, and the defaults.
    void creation_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QByteArray>("hostSetting"); // NAME=value, or empty
        QTest::addColumn<int>("variant");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("picture");

        QTest::newRow("POS") << "VRN_POS" << QByteArray() << 1 << QStringLiteral(VRN_POS_HOST_DEFAULT) << 1;
        // Only the first seven characters count and case is ignored: "vrn_posXYZ" is cut to
        // "vrn_pos", which matches VRN_POS and gives variant 1.
        QTest::newRow("POS in lower case with more characters") << "vrn_posXYZ" << QByteArray() << 1
                                                                << QStringLiteral(VRN_POS_HOST_DEFAULT) << 1;
        QTest::newRow("ERP") << "VRN_ERP" << QByteArray() << 0 << QStringLiteral(VRN_ERP_HOST_DEFAULT) << 0;
        QTest::newRow("ERP host from its setting") << "VRN_ERP" << QByteArray("VRN_ERP_HOST=erp.shop.example") << 0
                                                   << "erp.shop.example" << 0;
        // The blanks around the value are deliberate: the expected host is the trimmed
        // "pos.shop.example".
        QTest::newRow("POS host from its setting") << "Vrn_Pos" << QByteArray("VRN_POS_HOST= pos.shop.example ")
                                                   << 1 << "pos.shop.example" << 1;
        QTest::newRow("empty setting keeps the default") << "VRN_POS" << QByteArray("VRN_POS_HOST=") << 1
                                                         << QStringLiteral(VRN_POS_HOST_DEFAULT) << 1;
        // Too short to match, so the variant is 9 and the host 127.0.0.1. The POS setting is
        // present in this row to show that the local variant takes no notice of it.
        QTest::newRow("six characters: local") << "VRN_PO" << QByteArray("VRN_POS_HOST=pos.shop.example") << 9
                                               << "127.0.0.1" << 1;
        QTest::newRow("other title: local") << "VRN_DEV" << QByteArray() << 9 << "127.0.0.1" << 1;
        // The first seven characters are "XVRN_PO", so a match further along the title does not
        // count. Picture 1 is used here too; only the ERP rows expect picture 0.
        QTest::newRow("prefix in the middle: local") << "XVRN_POS" << QByteArray() << 9 << "127.0.0.1" << 1;
    }

    void creation()
    {
        QFETCH(QString, title);
        QFETCH(QByteArray, hostSetting);
        QFETCH(int, variant);
        QFETCH(QString, host);
        QFETCH(int, picture);
        if (!hostSetting.isEmpty()) {
            // Splits at the first equals sign. For "VRN_POS_HOST=" the position is 12, which
            // leaves the name on the left and an empty value on the right. The variable has to be
            // set before the window is created, because the host is already checked straight after
            // construction.
            const qsizetype eq = hostSetting.indexOf('=');
            qputenv(hostSetting.left(eq).constData(), hostSetting.mid(eq + 1));
        }

        TFMain *window = newWindow(title);
        QCOMPARE(window->FAppNameIdx, variant);
        QCOMPARE(window->SQLConn->params().value(QStringLiteral("HostName")), host);
        QCOMPARE(window->SQLConn->params().value(QStringLiteral("Port")), QStringLiteral("23591"));

        // The model row is the picture number, so the expected image comes from the window's own
        // collection and not from a file.
        const QImage expected =
            window->MainImageCollection->index(picture, 0).data(Qt::DecorationRole).value<QImage>();
        const QPixmap shown = static_cast<QLabel *>(window->ImgHeaderIcon)->pixmap();
        // Without this check a missing picture would pass, since two null images compare equal.
        QVERIFY(!expected.isNull());
        // A pixmap may keep its pixels in another format, and QImage comparison takes the format
        // into account, so the shown image is converted back first.
        QCOMPARE(shown.toImage().convertToFormat(expected.format()), expected);

        QCOMPARE(window->windowTitle(), title);
        QCOMPARE(window->objectName(), QStringLiteral("FMain"));
        QVERIFY(window->windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(window->isWindow());
        QVERIFY(window->isHidden());
        QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(window->font().family(), QStringLiteral("GulimChe"));
        QCOMPARE(window->font().pointSize(), 9);
        QCOMPARE(window->size(), QSize(1280, 680));
        // Centred on the whole screen, not on the area left free by task bars. On a 1920 by 1080
        // screen starting at 0, 0 the window lands at (320, 200).
        const QRect screen = window->screen()->geometry();
        QCOMPARE(window->pos(), QPoint(screen.left() + (screen.width() - 1280) / 2,
                                       screen.top() + (screen.height() - 680) / 2));
        QCOMPARE(window->layout()->contentsMargins(), QMargins(2, 2, 2, 2));
    }

    // Checks the state that construction alone leaves, before any sign-in, Init or showing. Other
    // tests build on these values, such as the lock count of 0 and the empty Common.
    void creationDefaults()
    {
        TFMain *window = newWindow();
        QVERIFY(window->SysParamList);
        QVERIFY(window->SysParamList->isEmpty());
        QVERIFY(window->FTaskPgmList.isEmpty());
        QVERIFY(window->FTaskPgmListEx.isEmpty());
        QCOMPARE(window->FLockWindowUpdateCount, 0);
        QVERIFY(!window->Common);
        QVERIFY(!window->FCommonHandle);
        QVERIFY(!window->FIsLogin);
        // Every slot has to start as a null QVariant, so a value found in one later was put there
        // after construction.
        for (const QVariant &slot : window->FChkThreadData)
            QVERIFY(slot.isNull());
        QVERIFY(!window->TimerMenu->isActive());
        QVERIFY(!window->TimerLogout->isActive());

        QCOMPARE(window->SQLConn->connectionName(), QStringLiteral("DataSnapCONNECTION"));
        const vrn::NameValueList &params = window->SQLConn->params();
        QCOMPARE(params.value(QStringLiteral("DriverName")), QStringLiteral("DataSnap"));
        QCOMPARE(params.value(QStringLiteral("DriverUnit")), QStringLiteral("Data.DBXDataSnap"));
        QCOMPARE(params.value(QStringLiteral("CommunicationProtocol")), QStringLiteral("tcp/ip"));
        QCOMPARE(params.value(QStringLiteral("DatasnapContext")), QStringLiteral("datasnap/"));
        QCOMPARE(params.value(QStringLiteral("Filters")), QStringLiteral("{}"));
        QVERIFY(!window->SQLConn->connected());
        QCOMPARE(window->DSPConn->sqlConnection(), window->SQLConn);
        QCOMPARE(window->DSPConn->serverClassName(), QStringLiteral("TServerMethods"));
        for (const vrn::ClientDataSet *dataSet : {window->CDSList, window->CDSMenu, window->CDSBook})
            QCOMPARE(dataSet->providerName(), QStringLiteral("DSPProc1"));

        QCOMPARE(window->MainImageCollection->rowCount(), 2);
        QCOMPARE(window->MainImageCollection->index(0, 0).data().toString(), QStringLiteral("VRNErp"));
        QCOMPARE(window->MainImageCollection->index(1, 0).data().toString(), QStringLiteral("VRNPos"));
        QVERIFY(window->LblPgmRemark->Caption().isEmpty());
        QVERIFY(window->LblMenuLocation->Caption().isEmpty());
        QCOMPARE(window->LblVersion->Caption(), QStringLiteral("Ver 1.0"));
        QCOMPARE(window->EdtSearchPGM->text(), QStringLiteral("Search Program"));
        QVERIFY(window->EdtSearchPGM->inputMethodEnabled());
        QVERIFY(window->EdtCompCD->isReadOnly());
        QCOMPARE(window->EdtCompCD->charCase(), vrn::CharCase::Upper);
        QCOMPARE(window->BtnAddBookmark->Hint(), QStringLiteral("AddBookmark"));
        QCOMPARE(window->BtnBookSetting->Hint(), QStringLiteral("ConfigBookmark"));
        QCOMPARE(window->BtnLockProgram->Hint(), QStringLiteral("LockProgram"));
        QCOMPARE(window->BtnEnableMemu->Caption(), QStringLiteral("막힌메뉴 활성화"));
        QCOMPARE(window->BtnRmtCtrl->Caption(), QStringLiteral("본사원격연결"));
        QCOMPARE(window->BtnRmtCtrl->font().family(), QStringLiteral("맑은 고딕"));
        QCOMPARE(window->BtnClose->Color(), rgb(0xF7, 0xF7, 0xF7));
        QCOMPARE(window->BtnClose->ColorEnd(), rgb(0xF7, 0xF7, 0xF7));
        QCOMPARE(window->PnlCloseAll->Color(), rgb(0xF7, 0xF7, 0xF7));
        QCOMPARE(window->PnlCloseAll->ColorFrame(), rgb(0xB8, 0xB8, 0xB8));
        QCOMPARE(window->PnlStatusBar->Color(), rgb(0xE7, 0xE7, 0xE7));

        QStringList items;
        for (const QAction *item : window->MainPopup->actions())
            items.append(item->objectName() + u'=' + item->text());
        QCOMPARE(items, (QStringList{"MenuClose=Close", "MenuCloseAllExceptThis=CloseAllExceptThis",
                                     "MenuCloseAll=CloseAll"}));

        // The process-wide formats are the shell's from now on.
        QCOMPARE(DateToStr(QDate(2024, 3, 5)), QStringLiteral("2024-03-05"));
        QCOMPARE(StrToDate(QStringLiteral("2024-12-31")), QDate(2024, 12, 31));
        // Parsing has to be strict: a date in another order yields an invalid QDate instead of a
        // guess.
        QVERIFY(!StrToDate(QStringLiteral("31.12.2024")).isValid());
        QCOMPARE(TimeToStr(QTime(9, 5, 7)), QStringLiteral("09:05:07"));
        QCOMPARE(StrToTime(QStringLiteral("23:59:01")), QTime(23, 59, 1));
        QCOMPARE(DateTimeToStr(QDateTime(QDate(2024, 3, 5), QTime(9, 5, 7))), QStringLiteral("2024-03-05 09:05:07"));

        // The window is the application's main window for messages.
        QVERIFY(window->Handle() != 0);
        QCOMPARE(vrn::mainWindowHandle(), window->Handle());
        // Deleting the window must also withdraw its handle, or messages would go to a window that
        // no longer exists. The guarded entry in m_windows turns null, so cleanup does not delete
        // it twice.
        delete window;
        QCOMPARE(vrn::mainWindowHandle(), vrn::WindowHandle(0));
    }

    // Geometry is read after the window is exposed, because a layout gives hidden children their
    // final places only when it is activated. Coordinates are relative to each control's parent.
    void controlLayout()
    {
        TFMain *window = newWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->size(), QSize(1280, 680));
        const int w = 1276; // inside the border of 2

        QCOMPARE(window->PnlMain->geometry(), QRect(2, 2, w, 82));
        QCOMPARE(window->PnlHeader->geometry(), QRect(0, 0, w, 44));
        QCOMPARE(window->PnlMenu->geometry(), QRect(0, 44, w, 38));
        // The bar ends at the lower border, so its top is 680 - 2 - 23 = 655. The tabbed area
        // below takes what is left between 84 and 655, a height of 571.
        QCOMPARE(window->PnlStatusBar->geometry(), QRect(2, 680 - 2 - 23, w, 23));
        QCOMPARE(window->MDIManager->geometry(), QRect(2, 84, w, 680 - 2 - 23 - 84));

        // From the right edge of the header: the frame buttons at its top,
        // then the bookmark and lock buttons, then the program search.
        QCOMPARE(window->BtnPgmClose->geometry(), QRect(w - 26, 0, 26, 20));
        QCOMPARE(window->BtnMaximize->geometry(), QRect(w - 52, 0, 26, 20));
        QCOMPARE(window->BtnMinimize->geometry(), QRect(w - 78, 0, 26, 20));
        // Listed from right to left, since the loop moves edge leftwards from one button to the
        // next.
        const QList<TLiteButton *> tools{window->BtnLockProgram, window->BtnBookSetting, window->BtnAddBookmark};
        int edge = window->BtnMinimize->geometry().left();
        for (const TLiteButton *button : tools) {
            QCOMPARE(button->size(), QSize(28, 28));
            QCOMPARE(button->y(), 8);
            // QRect::right() is left + width - 1, so two controls that touch without overlapping
            // still pass the strict comparison.
            QVERIFY(button->geometry().right() < edge);
            edge = button->geometry().left();
        }
        QCOMPARE(window->EdtSearchPGM->width(), 200);
        QVERIFY(window->EdtSearchPGM->geometry().right() < edge);
        QCOMPARE(window->PnlCompCD->size(), QSize(240, 26));
        QVERIFY(window->ImgHeaderIcon->x() < window->LblUser->x());
        QVERIFY(window->ImgHeaderIcon->geometry().bottom() < 44);

        QCOMPARE(window->BtnRmtCtrl->size(), QSize(96, 23));
        QCOMPARE(window->BtnEnableMemu->size(), QSize(112, 23));
        QVERIFY(window->BtnEnableMemu->geometry().right() < window->BtnRmtCtrl->geometry().left());
        QVERIFY(window->BtnRmtCtrl->geometry().right() < w);
        QCOMPARE(window->TBXToolbar->y(), 8);
        QVERIFY(window->TBXToolbar->geometry().right() < window->BtnEnableMemu->geometry().left());

        QCOMPARE(window->LblVersion->width(), 64);
        QVERIFY(window->LblMenuLocation->width() >= 80);
        QVERIFY(window->LblVersion->geometry().right() < window->LblPgmRemark->geometry().left());
        QVERIFY(window->LblPgmRemark->geometry().right() < window->LblMenuLocation->geometry().left());
        // Eight pixels stay free at the right end: the last column of the bar is 1275, so the
        // label ends at 1267.
        QCOMPARE(window->LblMenuLocation->geometry().right(), w - 1 - 8);

        // Over the right end of the tab bar, 4 pixels in and 6 below PnlMain,
        // also after a resize.
        QCOMPARE(window->PnlCloseAll->geometry(), QRect(1280 - 4 - 18, 2 + 82 + 6, 18, 18));
        window->resize(1000, 600);
        // The panel keeps its distance from the right edge, so its left side moves from 1258 to
        // 978 while its top stays at 90.
        QCOMPARE(window->PnlCloseAll->geometry(), QRect(1000 - 4 - 18, 2 + 82 + 6, 18, 18));

        // The first showing drops the tabbed area's scroll bars and edge.
        QVERIFY(window->FIsLogin);
        // FIsLogin is false after construction and true here, so these changes belong to the first
        // showing and not to creation.
        QCOMPARE(window->MDIManager->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(window->MDIManager->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(window->MDIManager->frameShape(), QFrame::NoFrame);
    }

    // Any map name colours as cmDarkShadow: PnlMenu #EFEFEF, every other
    // panel #E8E8E8, font #5B5859.
    void headerColor_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("mapName");
        QTest::addColumn<TColor>("color");
        const TColor menu = rgb(0xEF, 0xEF, 0xEF);
        const TColor other = rgb(0xE8, 0xE8, 0xE8);
        // Four map names with three panels each give twelve rows. The same colours are expected
        // whatever the map name, even an unknown one.
        for (const char *map : {"cmDarkShadow", "CMDARKSHADOW", "cmOcean", ""}) {
            QTest::addRow("PnlMenu, %s", map) << "PnlMenu" << map << menu;
            QTest::addRow("PnlHeader, %s", map) << "PnlHeader" << map << other;
            QTest::addRow("login header, %s", map) << "PnlLoginHeader" << map << other;
        }
        // The panel name is compared with regard to case: "pnlmenu" is not PnlMenu and gets the
        // colour of the other panels.
        QTest::newRow("another panel's name in lower case") << "pnlmenu" << "cmDarkShadow" << other;
    }

    void headerColor()
    {
        QFETCH(QString, panel);
        QFETCH(QString, mapName);
        QFETCH(TColor, color);
        TFMain *window = newWindow();
        TLitePanel target;
        target.setObjectName(panel);
        // Three different colours to start from, none of them an expected result, so a property
        // that SetHeaderColor leaves alone is noticed.
        target.SetColor(clRed);
        target.SetColorEnd(clBlue);
        target.SetFontColor(clLime);
        window->SetHeaderColor(&target, mapName);
        QCOMPARE(target.Color(), color);
        QCOMPARE(target.ColorEnd(), color);
        QCOMPARE(target.FontColor(), rgb(0x5B, 0x58, 0x59));
    }

    // Locks are counted: the count runs 1, 2, 1, 0, and drawing of the tabbed area resumes only
    // when it is back at 0. Each lock therefore needs its own unlock.
    void nestedLockNeedsTwoUnlocks()
    {
        TFMain *window = newWindow();
        window->LockClientWindowUpdate();
        QVERIFY(!window->MDIManager->updatesEnabled());
        window->LockClientWindowUpdate();
        QCOMPARE(window->FLockWindowUpdateCount, 2);
        window->UnlockClientWindowUpdate();
        QVERIFY(!window->MDIManager->updatesEnabled());
        window->UnlockClientWindowUpdate();
        QVERIFY(window->MDIManager->updatesEnabled());
        QCOMPARE(window->FLockWindowUpdateCount, 0);
    }

    // Every caption through GetText, down the submenus; separators are
    // skipped below the first level.
    void popupMenuCaption()
    {
        TFMain *window = newWindow();
        FakeCommon *common = injectCommon(window);
        QMenu menu;
        menu.addAction(QStringLiteral("Close"));
        menu.addSeparator();
        // An item whose text is a dash is not a separator to Qt, unlike the one added by
        // addSeparator. The menu holds both kinds on the first two levels to tell their treatment
        // apart.
        menu.addAction(QStringLiteral("-"));
        QMenu *more = menu.addMenu(QStringLiteral("More"));
        more->addAction(QStringLiteral("Copy"));
        more->addSeparator();
        more->addAction(QStringLiteral("-"));
        QMenu *deep = more->addMenu(QStringLiteral("Deep"));
        deep->addAction(QStringLiteral("Paste"));
        deep->addAction(QStringLiteral("-"));

        window->SetPopupMenuCaption(&menu);
        // The order shows the walk: an item is asked for before the entries of its submenu. The
        // dash appears once, for the first level; the dashes in More and Deep are not asked for
        // and keep their text.
        QCOMPARE(common->askedKeys, (QStringList{"Close", "-", "More", "Copy", "Deep", "Paste"}));
        QCOMPARE(menu.actions().at(0)->text(), QStringLiteral("tr(Close)"));
        QVERIFY(menu.actions().at(1)->isSeparator());
        QCOMPARE(menu.actions().at(2)->text(), QStringLiteral("tr(-)"));
        QCOMPARE(more->title(), QStringLiteral("tr(More)"));
        QCOMPARE(more->actions().at(0)->text(), QStringLiteral("tr(Copy)"));
        QCOMPARE(more->actions().at(2)->text(), QStringLiteral("-"));
        QCOMPARE(deep->actions().at(0)->text(), QStringLiteral("tr(Paste)"));
        QCOMPARE(deep->actions().at(1)->text(), QStringLiteral("-"));
    }

    void maximizeButton()
    {
        TFMain *window = newWindow();
        // Before the common services exist the button keeps a glyph of its own.
        window->Frame()->BtnMaximizeClick();
        // The state is set on a window that has not been shown, so isMaximized() is true although
        // nothing is on the screen.
        QVERIFY(window->isMaximized());
        QVERIFY(!window->BtnMaximize->Glyph().isNull());
        window->Frame()->BtnMaximizeClick();
        QVERIFY(!window->isMaximized());

        injectCommon(window);
        // An outer lock is held on purpose: the click locks and unlocks once itself, and the count
        // must be back at 1 afterwards, not at 0.
        window->LockClientWindowUpdate();
        window->Frame()->BtnMaximizeClick();
        // Drawing was locked around the change; the caller's lock stays.
        QCOMPARE(window->FLockWindowUpdateCount, 1);
        window->UnlockClientWindowUpdate();
        QVERIFY(window->isMaximized());
        QVERIFY(window->isHidden());
        // The fake gives each glyph number its own colour, so one pixel tells which glyph was set:
        // number 1 while maximized, number 0 after going back.
        QCOMPARE(window->BtnMaximize->Glyph().pixelColor(8, 8), FakeCommon::glyphColor(1));
        window->Frame()->BtnMaximizeClick();
        QVERIFY(!window->isMaximized());
        QCOMPARE(window->BtnMaximize->Glyph().pixelColor(8, 8), FakeCommon::glyphColor(0));
        // Only the two clicks after injectCommon show up; the first two had no common services to
        // ask.
        QCOMPARE(m_log, (QStringList{"LoadGlyph 1", "LoadGlyph 0"}));
        QVERIFY(window->MDIManager->updatesEnabled());

        // A double click on the header does the same, on a shown window too.
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The event is built by hand and sent directly to the header, with the local point (400,
        // 20) also mapped to global coordinates.
        QMouseEvent doubleClick(QEvent::MouseButtonDblClick, QPointF(400, 20), window->PnlHeader->mapToGlobal(QPointF(400, 20)),
                                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window->PnlHeader, &doubleClick);
        // On a shown window the window system may apply the new state later, so the check is
        // repeated until it holds or times out.
        QTRY_VERIFY(window->isMaximized());
        QVERIFY(window->isVisible());
    }

    void workingMessagesReachTheWindow()
    {
        TFMain *window = newWindow();
        // The message goes to the registered main window handle and not to the window object,
        // which proves the route other modules can take without knowing TFMain.
        const vrn::WindowHandle main = vrn::mainWindowHandle();
        QCOMPARE(main, window->Handle());
        QCOMPARE(vrn::sendMessage(main, ShellMessage::Working, WorkingRequest::Show, 0), vrn::LResult(0));
        QVERIFY(window->WorkingWindow());
        QVERIFY(window->WorkingWindow()->isVisible());
        QCOMPARE(window->WorkingWindow()->parentWidget(), window);
        const QPoint centre = window->geometry().center();
        // Rectangle centres are rounded to whole pixels, so two centred windows can differ by one.
        QVERIFY(qAbs(window->WorkingWindow()->geometry().center().x() - centre.x()) <= 1);
        QVERIFY(qAbs(window->WorkingWindow()->geometry().center().y() - centre.y()) <= 1);

        vrn::sendMessage(main, ShellMessage::Working, WorkingRequest::DownloadProgress, 40);
        QVERIFY(window->WorkingWindow()->PnlProgress->isVisible());
        // The reserved message must be answered with 0 and have no effect on the working window.
        QCOMPARE(vrn::sendMessage(main, ShellMessage::Reserved416, 1, 2), vrn::LResult(0));
        QVERIFY(window->WorkingWindow()->isVisible());

        // The working window has to be gone as soon as the call returns; no event loop runs before
        // the next check.
        vrn::sendMessage(main, ShellMessage::Working, WorkingRequest::Destroy, 0);
        QVERIFY(!window->WorkingWindow());
    }

    // Init step 2: a modal dialog never sits behind the working window; it
    // hides while the first modal window is open and comes back after the
    // last one closed.
    void modalDialogHidesTheWorkingWindow()
    {
        TFMain *window = newWindow(QStringLiteral("VRN_ERP"));
        signIn(window, QStringLiteral("E"));
        injectCommon(window);
        // Init installs the modal handling, so the working window has to be opened and the dialogs
        // run after it.
        window->Init();
        vrn::sendMessage(window->Handle(), ShellMessage::Working, WorkingRequest::Show, 0);
        TFWorking *working = window->WorkingWindow();
        QVERIFY(working && working->isVisible());

        QDialog outer(window);
        QDialog inner(window);
        QList<bool> seen;
        // A timer of 0 fires once exec() has started its loop, so the code runs while the dialog
        // is open. The three readings are taken with outer open, with both open, and after inner
        // has closed.
        QTimer::singleShot(0, &outer, [&] {
            seen.append(working->isVisible());
            QTimer::singleShot(0, &inner, [&] {
                seen.append(working->isVisible());
                inner.accept();
            });
            inner.exec();
            // One modal window is still open.
            seen.append(working->isVisible());
            outer.accept();
        });
        outer.exec();
        QCOMPARE(seen, (QList<bool>{false, false, false}));
        QVERIFY(working->isVisible());
        // The same object is back: it was hidden for the dialogs, not destroyed and created again.
        QCOMPARE(window->WorkingWindow(), working);
    }

    // Init step 1: without a usable Common.dll the box of the library's
    // absence is shown and Init ends silently before anything else.
    void missingCommonLibrary_data()
    {
        QTest::addColumn<QString>("library"); // what lies at Lib/Common.dll
        QTest::newRow("no file") << QString();
        QTest::newRow("not a library") << QStringLiteral("garbage");
        // This file loads, but the entry point is absent, so finding the library is not enough for
        // Init to go on.
        QTest::newRow("library without CreateCommon") << QStringLiteral(VRN_TESTLIBRARY);
    }

    void missingCommonLibrary()
    {
        QFETCH(QString, library);
        if (library == QLatin1String("garbage")) {
            QVERIFY(QDir().mkpath(m_paths.LibPath));
            QFile file(m_paths.LibPath + QStringLiteral("Common.dll"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The file is closed at the end of this block, so the contents are on disk before Init
            // tries to load them.
            file.write("not an ELF file");
        } else if (!library.isEmpty()) {
            installCommonLibrary(library);
        }
        TFMain *window = newWindow();
        signIn(window, QStringLiteral("P"));

        // injectCommon is left out here, which forces Init to look for the library. Abort ends the
        // sequence without a second message, so exactly one box is expected.
        QVERIFY_THROWS_EXCEPTION(vrn::Abort, window->Init());
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes.at(0).text, QStringLiteral("Common.dll이 없습니다."));
        QCOMPARE(m_boxes.at(0).caption, QStringLiteral("Application Error"));
        QCOMPARE(m_boxes.at(0).icon, vrn::MsgIcon::Error);
        QVERIFY(!window->Common);
        QVERIFY(!window->FCommonHandle);
        // Step 2 was not reached, so an error still goes to the default box. The probe adds a box
        // of its own, which is why the count is checked further up.
        QCOMPARE(errorDisplay(), QLatin1String(kDisplayName));
        // Still the height from construction, which shows that step 7 did not run either.
        QCOMPARE(window->PnlStatusBar->height(), 23);
        QVERIFY(!window->isMaximized());
        QVERIFY(!window->TimerLogout->isActive());
        QVERIFY(window->FTaskPgmListEx.isEmpty());
    }

    // Init with the common services: the server calls in their order (steps
    // 3 connection log, 5 task control, 6 menu and recent lists, 13 sale
    // time check), the task lists, the POS status bar (step 7), the company
    // panel (9), the button fonts (10), the maximized window (11) and the POS
    // timers (13).
    void initSteps_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("pgmgb");
        QTest::addColumn<int>("taskCount");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<int>("statusBarHeight");

        // The placeholder is filled per row with the program kind: conlog.arg("P") gives
        // P_PGMGB=P.
        const QString conlog = QStringLiteral("RunProc PKG_FMain.PROC_SAVE_CONLOG "
                                              "P_COMPCD=10,P_PGMGB=%1,P_USERID=POS01,P_USERIP=10.1.2.3");
        const QString task = QStringLiteral("Open PKG_FMAIN.PROC_OPEN_CHKTASKCONTROL P_COMPCD=10,P_SHOPCD=S001");
        // The text joins the translated message and the TASKNM that injectCommon returns, with two
        // carriage returns between them.
        const QString blocked = QStringLiteral("ShowMsg 3 tr(MSG_C35)\r\r재고 실사");
        // Step 6: the menu list, then the recent list and the bookmarks with
        // the same string.
        const QString menuParams = QStringLiteral("P_COMPCD=10,P_LANGCD=1,P_PGMGB=%1,P_MENUGB=%1,P_USERID=POS01");
        // Builds the three menu calls for one program kind. The placeholder in menuParams stands
        // twice, for P_PGMGB and P_MENUGB, and a single arg call replaces both.
        const auto menu = [&](const char *pgmgb) {
            QStringList calls;
            for (const char *proc : {"MENULIST", "RECENTPGM", "BOOKMARK"})
                calls.append(QStringLiteral("Open PKG_FMAIN.PROC_OPEN_%1 %2").arg(QLatin1String(proc),
                                                                                 menuParams.arg(QLatin1String(pgmgb))));
            return calls;
        };
        // Written out in full because the local variant's calls lack P_PGMGB and P_MENUGB
        // altogether instead of passing them empty.
        const QStringList localMenu{
            QStringLiteral("Open PKG_FMAIN.PROC_OPEN_MENULIST P_COMPCD=10,P_LANGCD=1,P_USERID=POS01"),
            QStringLiteral("Open PKG_FMAIN.PROC_OPEN_RECENTPGM P_COMPCD=10,P_LANGCD=1,P_USERID=POS01"),
            QStringLiteral("Open PKG_FMAIN.PROC_OPEN_BOOKMARK P_COMPCD=10,P_LANGCD=1,P_USERID=POS01")};
        const QString company = QStringLiteral("PrepareControls PnlCompCD 0 1");
        const QString glyph = QStringLiteral("LoadGlyph 1");
        const QString saleTime = QStringLiteral(
            "Open PKG_FMain.PROC_CHKSALEDATETIME P_COMPCD=10,P_SHOPCD=S001,P_LOGINDT=2024-03-15");

        QTest::newRow("POS with a pending task")
            << "VRN_POS" << "P" << 2
            << (QStringList{conlog.arg("P"), task, blocked} + menu("P") + QStringList{company, glyph, saleTime}) << 41;
        // Differs from the row above only in the count of 0: the task control is still asked, but
        // no message follows.
        QTest::newRow("POS without a task")
            << "VRN_POS" << "P" << 0
            << (QStringList{conlog.arg("P"), task} + menu("P") + QStringList{company, glyph, saleTime}) << 41;
        // The count of 2 is set although it must not matter, since with "E" the task control is
        // not called at all.
        QTest::newRow("ERP: no task control, no sale time")
            << "VRN_ERP" << "E" << 2 << (QStringList{conlog.arg("E")} + menu("E") + QStringList{company, glyph}) << 23;
        // Title and program kind are separate switches: the title alone gives the status bar its
        // 41 pixels, while the kind "E" leaves out the task control and the sale time check.
        QTest::newRow("POS title with the ERP program kind")
            << "VRN_POS" << "E" << 2 << (QStringList{conlog.arg("E")} + menu("E") + QStringList{company, glyph}) << 41;
        QTest::newRow("local: no program kind")
            << "VRN_DEV" << "" << 2
            << (QStringList{QStringLiteral("RunProc PKG_FMain.PROC_SAVE_CONLOG P_COMPCD=10,P_USERID=POS01,"
                                           "P_USERIP=10.1.2.3")}
                + localMenu + QStringList{company, glyph})
            << 23;
    }

    void initSteps()
    {
        QFETCH(QString, title);
        QFETCH(QString, pgmgb);
        QFETCH(int, taskCount);
        QFETCH(QStringList, calls);
        QFETCH(int, statusBarHeight);

        TFMain *window = newWindow(title);
        signIn(window, pgmgb);
        FakeCommon *common = injectCommon(window, taskCount);
        // The two tick readings bracket Init, so the start tick it stores can be checked without
        // knowing the exact moment.
        const quint32 before = TickCount();
        window->Init();
        const quint32 after = TickCount();

        // The whole list is compared, so an extra, missing or swapped call fails the test as well
        // as a wrong parameter.
        QCOMPARE(m_log, calls);
        QVERIFY(m_boxes.isEmpty());
        QCOMPARE(window->Common, common);
        QVERIFY(!window->FCommonHandle);
        const bool pos = pgmgb == QLatin1String("P");
        QCOMPARE(window->FTaskPgmListEx, (pos ? QStringList{"SY01010", "SY03030"} : QStringList{}));
        // With a count of 0 the list must stay empty although the answer still names two programs.
        QCOMPARE(window->FTaskPgmList, (pos && taskCount > 0 ? QStringList{"PS02010", "PS05190"} : QStringList{}));

        // Step 4: the popup menu and the hints are translated.
        QCOMPARE(window->MenuCloseAll->text(), QStringLiteral("tr(CloseAll)"));
        QCOMPARE(window->BtnAddBookmark->Hint(), QStringLiteral("tr(AddBookmark)"));
        QCOMPARE(window->BtnBookSetting->Hint(), QStringLiteral("tr(ConfigBookmark)"));
        QCOMPARE(window->BtnLockProgram->Hint(), QStringLiteral("tr(LockProgram)"));

        QCOMPARE(window->PnlStatusBar->height(), statusBarHeight);
        // isHidden() is used because the main window itself is not shown; isVisible() would be
        // false for every child.
        QCOMPARE(window->LblPgmRemark->isHidden(), window->FAppNameIdx == 1);

        QCOMPARE(window->LblCompCD->Caption(), QStringLiteral("tr(COMPCD)"));
        QCOMPARE(window->LblCompCD->FontColor(), clBlack);
        QCOMPARE(window->LblCompNm->FontColor(), clBlack);
        QCOMPARE(window->EdtCompCD->text(), QStringLiteral("10"));
        QVERIFY(!window->EdtCompCD->hasFrame());
        QCOMPARE(window->LblCompNm->Caption(), QStringLiteral("본사"));
        QVERIFY(window->PnlCompCD->isHidden());

        QVERIFY(window->BtnRmtCtrl->font().bold());
        QCOMPARE(window->BtnRmtCtrl->FontDownColor(), clBlack);
        QCOMPARE(window->BtnRmtCtrl->FontOverColor(), clBlack);
        QCOMPARE(window->BtnEnableMemu->isHidden(), window->FAppNameIdx != 1);
        QCOMPARE(window->BtnEnableMemu->font().bold(), window->FAppNameIdx == 1);

        QVERIFY(window->isMaximized());
        QVERIFY(window->isHidden());
        // Init may lock drawing while it works, but each lock must have been released by its end.
        QCOMPARE(window->FLockWindowUpdateCount, 0);

        QCOMPARE(window->TimerLogout->isActive(), pos);
        QCOMPARE(window->TimerMenu->isActive(), pos);
        if (pos) {
            // Intervals are in milliseconds: 600000 is 10 minutes, and the 900000 of the menu
            // timer is 15 minutes.
            QCOMPARE(window->TimerLogout->interval(), 600000);
            QCOMPARE(window->TimerMenu->interval(), 900000);
            QCOMPARE(window->FLeftSecond, 3600u);
            // The unsigned differences stay right when the tick counter wraps. With before at
            // 0xFFFFFFF0, the start at 5 and after at 16 they are 21 and 32. A start earlier than
            // before would give a huge number and fail.
            QVERIFY(quint32(window->FStartTick - before) <= quint32(after - before));
        } else {
            QCOMPARE(window->FLeftSecond, 0u);
            QCOMPARE(window->FStartTick, 0u);
        }
    }

    // Init step 2: errors escaping an event go to AppException, which shows
    // a server error translated through the common services.
    void initInstallsTheErrorDisplay()
    {
        TFMain *window = newWindow();
        signIn(window, QStringLiteral("E"));
        injectCommon(window);
        window->Init();
        // Drops the calls Init made, so only the error display's entry remains to compare.
        m_log.clear();
        // Of this text, the bracketed code is translated and the rest of its line kept. The
        // ORA-20001 prefix and the whole second line must not reach the user.
        vrn::Application::instance()->handleException(
            nullptr, vrn::Exception(QStringLiteral("ORA-20001: [MSG_C01] 자료가 없습니다.\nORA-06512: at line 1")));
        QCOMPARE(m_log, QStringList{QStringLiteral("ShowMsg 1 tr(MSG_C01)\r자료가 없습니다.")});
        QVERIFY(m_boxes.isEmpty());
    }

    // A failing server call ends Init at its step and reaches the caller.
    void serverErrorEndsInit()
    {
        TFMain *window = newWindow();
        signIn(window, QStringLiteral("P"));
        FakeCommon *common = injectCommon(window);
        // The fake fails when this procedure is called, which is step 5 of Init.
        common->failingProcedure = QStringLiteral("PKG_FMAIN.PROC_OPEN_CHKTASKCONTROL");
        try {
            window->Init();
            QFAIL("Init went on after the failed call");
        } catch (const vrn::Exception &error) {
            QVERIFY(error.message().contains(QLatin1String("PKG_FMAIN.PROC_OPEN_CHKTASKCONTROL failed")));
        }
        // The connection log of step 3 and the failing call itself, which is logged before it
        // fails. Nothing after it may appear.
        QCOMPARE(m_log.size(), 2);
        QVERIFY(m_log.at(1).startsWith(QLatin1String("Open PKG_FMAIN.PROC_OPEN_CHKTASKCONTROL")));
        // Later steps left no trace: the status bar keeps its first height, the window is not
        // maximized and the timer does not run.
        QCOMPARE(window->PnlStatusBar->height(), 23);
        QVERIFY(!window->isMaximized());
        QVERIFY(!window->TimerLogout->isActive());
    }

    // The teardown: lists cleared and application hooks removed before the
    // common services are deleted; the window then goes.
    void teardown()
    {
        TFMain *window = newWindow();
        signIn(window, QStringLiteral("P"));
        FakeCommon *common = injectCommon(window);
        window->Init();
        // Leaves a working window open, so the teardown has that to deal with too.
        vrn::sendMessage(window->Handle(), ShellMessage::Working, WorkingRequest::Show, 0);
        window->CDSMenu->loadFrom(vrn::DataSet({{QStringLiteral("PGMID"), vrn::FieldType::String}},
                                               {{QStringLiteral("SY01010")}}));
        QVERIFY(window->CDSMenu->active());
        // Confirms that the shell's display is active before closing; without this the later
        // return to the default box would prove nothing.
        QCOMPARE(errorDisplay(), QStringLiteral("ShowMsg"));
        QString atDeletion;
        // Runs while the fake is being deleted and takes a picture of the window at that moment.
        // Anything the teardown does afterwards can no longer hide a wrong order.
        common->onDestroy = [&] {
            atDeletion = QStringLiteral("params %1, tasks %2, menu %3, display %4")
                             .arg(window->SysParamList->count())
                             .arg(window->FTaskPgmList.size() + window->FTaskPgmListEx.size())
                             .arg(window->CDSMenu->active() ? "open" : "closed")
                             .arg(errorDisplay());
        };
        // Empties the list so that its first entry has to come from the teardown.
        m_log.clear();
        closeWindow(window);
        QCOMPARE(m_log.first(), QStringLiteral("Common deleted"));
        // Both lists and the data set have to be cleared and the error hook removed by the time
        // the common services go, since a late error must not be sent through an object under
        // deletion.
        QCOMPARE(atDeletion, QStringLiteral("params 0, tasks 0, menu closed, display %1").arg(kDisplayName));
        QCOMPARE(vrn::mainWindowHandle(), vrn::WindowHandle(0));
        // No modal hook is left either: a modal run now touches nothing.
        QDialog dialog;
        // Fires inside exec() and ends it, so the modal run passes through opening and closing
        // without a user.
        QTimer::singleShot(0, &dialog, &QDialog::accept);
        dialog.exec();
    }

    // A window destroyed without being closed (a sign-in that failed after
    // Init) leaves no hook behind.
    void destroyedWithoutClosing()
    {
        TFMain *window = newWindow();
        signIn(window, QStringLiteral("E"));
        injectCommon(window);
        window->Init();
        // A plain delete sends no close event, so here the destructor alone has to do the cleaning
        // up.
        delete window;
        QCOMPARE(m_log.last(), QStringLiteral("Common deleted"));
        // An error hook left in place would call into the deleted window; the default box shows
        // that it is gone.
        QCOMPARE(errorDisplay(), QLatin1String(kDisplayName));
    }

    // The platform asks every child window first; one that refuses keeps the
    // main window open with nothing torn down.
    void childWindowThatRefusesKeepsTheWindowOpen()
    {
        TFMain *window = newWindow();
        signIn(window, QStringLiteral("E"));
        injectCommon(window);
        window->Init();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Created without a parent: addSubWindow wraps it in a sub-window, which takes ownership.
        auto *child = new StubbornChild;
        window->MDIManager->addSubWindow(child)->show();

        // close() returns false when the close event was ignored. The checks below then make sure
        // that the common services and the parameters survived the attempt.
        QVERIFY(!window->close());
        QVERIFY(window->isVisible());
        QVERIFY(window->Common);
        QCOMPARE(window->SysParamList->value(QStringLiteral("COMPCD")), QStringLiteral("10"));

        // Lets the next attempt succeed, so the same window also proves that a refused close does
        // not block a later one.
        child->refuse = false;
        closeWindow(window);
        QCOMPARE(m_log.last(), QStringLiteral("Common deleted"));
    }

    // Init step 1 with a real library: CreateCommon gets the application,
    // the system parameters and the provider connection; a second Init
    // keeps the library; the teardown deletes the common services before the
    // library is unloaded.
    void commonLibraryBoundOnceUnloadedLast()
    {
        installCommonLibrary(QStringLiteral(VRN_FAKECOMMON));
        // CreateCommon takes no log among its arguments, so the address of m_log is passed as a
        // number in a property of the application object.
        qApp->setProperty("fakeCommonLog", QVariant::fromValue(quintptr(&m_log)));
        // Resets the property on every way out, including the early return of a failed check, so
        // no later test finds the old address.
        const auto unset = qScopeGuard([] { qApp->setProperty("fakeCommonLog", QVariant()); });
        TFMain *window = newWindow(QStringLiteral("VRN_ERP"));
        signIn(window, QStringLiteral("E"));

        window->Init();
        // Pointers are compared as hexadecimal text without a prefix, the form in which the
        // library logs its arguments.
        const auto hex = [](const void *pointer) { return QString::number(quintptr(pointer), 16); };
        QCOMPARE(m_log.first(), QStringLiteral("CreateCommon %1 %2 %3")
                                    .arg(hex(qApp), hex(window->SysParamList), hex(window->DSPConn)));
        QVERIFY(window->Common);
        QVERIFY(window->FCommonHandle && window->FCommonHandle->isLoaded());
        QCOMPARE(window->FCommonHandle->path(), m_paths.LibPath + QStringLiteral("Common.dll"));
        ICommon *common = window->Common;

        // The second run repeats the server calls, hence two connection log entries, but must not
        // create the common services again: one CreateCommon entry and the same pointer.
        window->Init();
        QCOMPARE(m_log.filter(QStringLiteral("CreateCommon")).size(), 1);
        QCOMPARE(m_log.filter(QStringLiteral("PROC_SAVE_CONLOG")).size(), 2);
        QCOMPARE(window->Common, common);

        m_log.clear();
        closeWindow(window);
        // The order matters: the destructor of the common services lies in the library, so
        // unloading it first would leave the deletion without code to run.
        QCOMPARE(m_log, (QStringList{"Common deleted", "Common.dll unloaded"}));
    }
};

// The application object has to exist before any widget, and so before the tests run. qExec
// returns a nonzero value when a test fails, which becomes the exit code of the process.
int main(int argc, char **argv)
{
    vrn::Application application(argc, argv);
    QGuiApplication::setApplicationDisplayName(QLatin1String(kDisplayName));
    TestMain test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_main.moc"
