/*
 * Tests the services of the real common library through the ICommon object it makes. The library
 * is loaded once and the object serves all the tests, so init() resets the system parameters and
 * tests clear other state they leave on it. Calls that open a dialog are answered from inside: a
 * hook shows the dialog, a lambda inspects and closes it, and what it stored in local variables is
 * compared after the call has returned. Failures are turned into texts by a helper, so that error
 * messages can be compared like other results.
 */
#include "CommonLibrary.h"

#include <LiteButton.h>
#include <LiteLabel.h>
#include <LitePanel.h>

#include <UICommon.h>

#include <ClientDataSet.h>
#include <DataGrid.h>
#include <DataSet.h>
#include <DynamicLibrary.h>
#include <GridColumn.h>
#include <Exception.h>
#include <MessageBox.h>
#include <ModalRun.h>
#include <NameValueList.h>
#include <PivotGrid.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDialog>
#include <QJsonDocument>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QScreen>
#include <QSpinBox>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#ifndef VRN_TESTMODULE
#error "VRN_TESTMODULE must name the test module"
#endif

namespace {

// Gives the message of a vrn::Exception, or a fixed marker when the call succeeds. Tests that care
// only whether a call is refused compare with the marker. Exceptions of another type pass through.
QString errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const vrn::Exception &e) {
        return e.message();
    }
    return QStringLiteral("(no error)");
}

QStringList buttonNames(const QDialog *dialog)
{
    QStringList names;
    for (const TLiteButton *b : dialog->findChildren<TLiteButton *>())
        names.append(b->objectName());
    // Sorted because findChildren() follows the widget tree; expected lists must therefore be
    // alphabetical, "BtnNo" before "BtnYes".
    names.sort();
    return names;
}

// A fixed seed gives the same bytes on each run, so a failure can be repeated. The bound 256 is
// exclusive, which makes the range 0 to 255.
QByteArray randomBytes(int count, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(count, Qt::Uninitialized);
    for (char &c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

// What a glyph holds: the share of pixels drawn, and the average colour of
// them.
struct Ink
{
    // An absolute count; for a 16 by 16 glyph it is out of 256.
    int pixels = 0;
    // Stays an invalid colour when no pixel counts as drawn.
    QColor average;
};

Ink inkOf(const QPixmap &picture)
{
    // ARGB32 is not premultiplied, so the channels read below are the true colours even for partly
    // transparent pixels.
    const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    Ink ink;
    qint64 r = 0, g = 0, b = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // Pixels less than half opaque, such as faint smoothed edges, are left out: alpha 127
            // is skipped, 128 counts.
            if (qAlpha(p) < 128)
                continue;
            ++ink.pixels;
            r += qRed(p);
            g += qGreen(p);
            b += qBlue(p);
        }
    }
    // Guards the division for a blank picture. The average is cut to whole numbers: red values 10
    // and 13 give 11.
    if (ink.pixels)
        ink.average = QColor(int(r / ink.pixels), int(g / ink.pixels), int(b / ink.pixels));
    return ink;
}

} // namespace

// The common services of the real Common.dll, without a server.
class TestCommon : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs the slots in the order of declaration and pairs a test with its table by the
    // "_data" ending, so both names must change together.
    void initTestCase();
    void init();
    void cleanup();

    void getText_data();
    void getText();
    void sysParamsAreTheGivenList();
    void paramsSameList();

    void showMsg_data();
    void showMsg();
    void showMsgDetail_data();
    void showMsgDetail();
    void showMsgSizeAndPlace();
    void showMsgOfHugeText();

    void beginWaitNests();

    void prepareControls_data();
    void prepareControls();
    void prepareControlsFollowsChangedText();
    void prepareControlsNotRecursive();

    void streamText_data();
    void streamText();
    void streamTextRefused_data();
    void streamTextRefused();
    void streamRefusesTheBytes();

    void dataSetToText_data();
    void dataSetToText();

    void serverCallsWithoutConnection();
    void passModuleParam();
    void loadGlyph();
    void exportGridToExcel_data();
    void exportGridToExcel();
    void exportPivotToExcel();
    void columnHeaderClickTicksAll();
    void printControlPreviews_data();
    void printControlPreviews();
    void getSearchControl_data();
    void getSearchControl();
    void beforeCommandCommitsEdits();

private:
    // Shows the dialog of the next modal run to `look`, which answers it.
    void answerNextDialog(std::function<void(QDialog *)> look);

    vrn::test::CommonLibrary m_library;
    // The object under test is given the address of this list. What a test sets here is seen by
    // the object, and the other way round.
    vrn::NameValueList m_sysParams;
    // Not owned here: the library wrapper above deletes the object before it unloads the code.
    ICommon *m_common = nullptr;
};

void TestCommon::initTestCase()
{
    // No provider connection is passed, which serverCallsWithoutConnection() relies on.
    m_common = m_library.create(&m_sysParams, nullptr);
    QVERIFY(m_common);
}

void TestCommon::init()
{
    // Leaves one entry, the language code 1 for Korean, so tests that do not choose a language
    // expect Korean texts.
    m_sysParams.clear();
    m_sysParams.setValue(QStringLiteral("LANGCD"), QStringLiteral("1"));
}

void TestCommon::cleanup()
{
    // The hooks hold references to local variables of the finished test and must not be called
    // again.
    vrn::setModalRunHook({});
}

// The hook stays installed until it is replaced or cleared, so it answers later dialogs of the
// same test too. The export tests use this: they get a file dialog and then a message.
void TestCommon::answerNextDialog(std::function<void(QDialog *)> look)
{
    vrn::setModalRunHook([look](QDialog *dialog) {
        dialog->show();
        // The dialog was only shown, not executed, so the hook waits until it is on the screen
        // before clicks and keys are sent. If that fails, -1 comes back, which matches none of the
        // expected results.
        if (!QTest::qWaitForWindowExposed(dialog))
            return -1;
        look(dialog);
        // The lambda closes the dialog through its buttons or keys; the result this sets becomes
        // the result of the modal run.
        return dialog->result();
    });
}

void TestCommon::getText_data()
{
    QTest::addColumn<QString>("langCd");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");

    // The index of a text is the index of its language code, so texts[1] belongs to "2", English.
    // Four keys in four languages make 16 rows.
    const struct
    {
        const char *key;
        const char *texts[4];
    } rows[] = {
        {"BtnOpen", {"조회", "Open", "查询", "照会"}},
        {"MSG_D02", {"삭제하시겠습니까?", "Do you want to delete it?", "确定要删除吗？", "削除しますか？"}},
        {"CloseAll", {"모두 닫기", "Close All", "全部关闭", "すべて閉じる"}},
        {"MSG_C05", {"%s을(를) 불러올 수 없습니다.", "%s could not be loaded.", "无法加载%s。", "%sを読み込めません。"}},
    };
    const char *languages[] = {"1", "2", "3", "4"};
    for (const auto &row : rows) {
        for (int i = 0; i < 4; ++i) {
            QTest::addRow("%s LANGCD %s", row.key, languages[i])
                << languages[i] << row.key << QString::fromUtf8(row.texts[i]);
        }
    }
    // A missing or unknown code falls back to Korean instead of failing.
    QTest::newRow("no LANGCD: Korean") << "" << "BtnSave" << "저장";
    QTest::newRow("unknown LANGCD: Korean") << "7" << "BtnSave" << "저장";
    // A key without a translation comes back as it was given, so plain text may be passed where a
    // key is expected.
    QTest::newRow("unknown key, Korean") << "1" << "MSG_NOTHERE" << "MSG_NOTHERE";
    QTest::newRow("unknown key, Japanese") << "4" << "Some text 한글" << "Some text 한글";
    QTest::newRow("empty key") << "2" << "" << "";
}

void TestCommon::getText()
{
    QFETCH(QString, langCd);
    QFETCH(QString, key);
    QFETCH(QString, text);
    m_sysParams.setValue(QStringLiteral("LANGCD"), langCd);
    // Placeholders are left alone: the expected text of MSG_C05 still contains its "%s".
    QCOMPARE(m_common->GetText(key), text);
}

void TestCommon::sysParamsAreTheGivenList()
{
    // Written through the object and read from the list, then the reverse. Both ways are needed to
    // show that there is one list and not a copy.
    m_common->SetSysParam(QStringLiteral("COMPCD"), QStringLiteral("11"));
    QCOMPARE(m_sysParams.value(QStringLiteral("COMPCD")), QStringLiteral("11"));

    m_sysParams.setValue(QStringLiteral("SHOPCD"), QStringLiteral("S001"));
    QCOMPARE(m_common->GetSysParam(QStringLiteral("shopcd")), QStringLiteral("S001"));

    // Names are matched without regard to case, so this replaces COMPCD rather than adding an
    // entry. The count of 3 is LANGCD from init(), COMPCD and SHOPCD.
    m_common->SetSysParam(QStringLiteral("compcd"), QStringLiteral("10"));
    QCOMPARE(m_sysParams.value(QStringLiteral("COMPCD")), QStringLiteral("10"));
    QCOMPARE(m_sysParams.entries().count(), 3);

    // Setting an empty value removes the entry.
    m_common->SetSysParam(QStringLiteral("COMPCD"), QString());
    QVERIFY(!m_sysParams.contains(QStringLiteral("COMPCD")));
    QCOMPARE(m_common->GetSysParam(QStringLiteral("COMPCD")), QString());

    // A language chosen through the list reaches the translations at once.
    m_common->SetSysParam(QStringLiteral("LANGCD"), QStringLiteral("2"));
    QCOMPARE(m_common->GetText(QStringLiteral("BtnDelete")), QStringLiteral("Delete"));
}

void TestCommon::paramsSameList()
{
    vrn::NameValueList *params = m_common->Params();
    QVERIFY(params);
    // The call parameters are kept apart from the system parameters, yet Params() must give the
    // same list each time, so that values set through one call are there at the next.
    QVERIFY(params != &m_sysParams);
    params->clear();
    params->setValue(QStringLiteral("P_COMPCD"), QStringLiteral("10"));
    QCOMPARE(m_common->Params(), params);
    QCOMPARE(m_common->Params()->commaText(), QStringLiteral("P_COMPCD=10"));
    // The list lives on in the shared object, so it is emptied for the tests that follow.
    params->clear();
}

// The rows fix the codes: kinds 0 to 3 are notice, error, question and information; the results
// are 1 for OK, 6 for yes and 7 for no. The action is either a key or the object name of the
// button to click.
void TestCommon::showMsg_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("result");

    const QStringList ok{"BtnOK"};
    const QStringList yesNo{"BtnNo", "BtnYes"};
    QTest::newRow("notice: OK") << 0 << "알림" << ok << "BtnOK" << 1;
    QTest::newRow("error: OK") << 1 << "오류" << ok << "BtnOK" << 1;
    QTest::newRow("information: OK") << 3 << "정보" << ok << "BtnOK" << 1;
    QTest::newRow("question: yes") << 2 << "확인" << yesNo << "BtnYes" << 6;
    QTest::newRow("question: no") << 2 << "확인" << yesNo << "BtnNo" << 7;
    QTest::newRow("question: Enter answers yes") << 2 << "확인" << yesNo << "Enter" << 6;
    // Escape on a question means no. On a dialog with only an OK button it gives the same 1 as the
    // button, so callers never have to handle a separate cancel.
    QTest::newRow("question: Esc answers no") << 2 << "확인" << yesNo << "Escape" << 7;
    QTest::newRow("error: Esc closes with OK") << 1 << "오류" << ok << "Escape" << 1;
    QTest::newRow("information: Enter") << 3 << "정보" << ok << "Enter" << 1;
    // A kind outside the known ones is shown as a notice, not refused.
    QTest::newRow("unknown kind as notice") << 5 << "알림" << ok << "BtnOK" << 1;
}

void TestCommon::showMsg()
{
    QFETCH(int, kind);
    QFETCH(QString, caption);
    QFETCH(QStringList, buttons);
    QFETCH(QString, action);
    QFETCH(int, result);

    const QString text = QStringLiteral("(주)V&R 저장되었습니다.");
    QStringList seenButtons;
    QString seenCaption;
    QString seenText;
    answerNextDialog([&](QDialog *dialog) {
        seenButtons = buttonNames(dialog);
        // The lookups are guarded: a missing label leaves the string empty and the comparison
        // after the call fails, where a null pointer would crash the run.
        if (auto *header = dialog->findChild<TLitePanel *>(QStringLiteral("PnlHeader")))
            seenCaption = header->Caption().trimmed();
        if (auto *label = dialog->findChild<TLiteLabel *>(QStringLiteral("LblText")))
            seenText = label->Caption();
        // If the named button does not exist nothing is clicked, the dialog keeps its initial
        // result and the comparison of the return value fails.
        if (action == u"Enter")
            QTest::keyClick(dialog, Qt::Key_Return);
        else if (action == u"Escape")
            QTest::keyClick(dialog, Qt::Key_Escape);
        else if (auto *button = dialog->findChild<TLiteButton *>(action))
            QTest::mouseClick(button, Qt::LeftButton);
    });
    // The lambda above runs inside this call, so the locals it fills are ready when the call
    // returns.
    QCOMPARE(m_common->ShowMsg(text, kind, QString()), result);
    QCOMPARE(seenButtons, buttons);
    QCOMPARE(seenCaption, caption);
    // The caption's mnemonic mark is escaped: the "&" of the text shows.
    QCOMPARE(seenText, QStringLiteral("(주)V&&R 저장되었습니다."));
}

void TestCommon::showMsgDetail_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<bool>("toggle");
    QTest::addColumn<QString>("shown");

    // Carriage returns in the detail must show as line breaks, which the expected text writes as
    // "\n".
    QTest::newRow("server error with its stack")
        << "등록되지 않은 프로시저입니다.\rPKG_X.PROC_Y"
        << "ORA-20001: [등록되지 않은 프로시저입니다.] PKG_X.PROC_Y\rORA-06512: at \"PKG_X\", line 1" << true
        << "ORA-20001: [등록되지 않은 프로시저입니다.] PKG_X.PROC_Y\nORA-06512: at \"PKG_X\", line 1";
    QTest::newRow("no detail") << "저장되었습니다." << "" << false << "";
    // A detail that is empty, blank or equal to the text adds nothing, so no toggle is offered.
    QTest::newRow("detail the same as the text") << "Socket error" << "Socket error" << false << "";
    QTest::newRow("detail of blanks") << "Saved" << "   " << false << "";
}

void TestCommon::showMsgDetail()
{
    QFETCH(QString, text);
    QFETCH(QString, detail);
    QFETCH(bool, toggle);
    QFETCH(QString, shown);

    bool hadToggle = false;
    bool hiddenAtFirst = false;
    bool visibleAfterClick = false;
    bool hiddenAfterSecondClick = false;
    QString detailText;
    int grownBy = 0;
    // Clicks the toggle twice and notes the states in between. The checks are made after the call,
    // because a failing QVERIFY in the lambda would leave only the lambda.
    answerNextDialog([&](QDialog *dialog) {
        auto *button = dialog->findChild<TLiteButton *>(QStringLiteral("BtnDetail"));
        auto *memo = dialog->findChild<QPlainTextEdit *>(QStringLiteral("MemDetail"));
        hadToggle = button && memo;
        if (hadToggle) {
            hiddenAtFirst = !memo->isVisible();
            // Height before opening. The first click must add room for the memo and the second
            // must bring back exactly this value.
            const int before = dialog->height();
            QTest::mouseClick(button, Qt::LeftButton);
            visibleAfterClick = memo->isVisible() && memo->isReadOnly();
            detailText = memo->toPlainText();
            grownBy = dialog->height() - before;
            QTest::mouseClick(button, Qt::LeftButton);
            hiddenAfterSecondClick = !memo->isVisible() && dialog->height() == before;
            QVERIFY(dialog->isVisible());
        }
        // Needed on both paths: without the click the dialog would have no OK result, and the
        // returned value below would not be 1.
        QTest::mouseClick(dialog->findChild<TLiteButton *>(QStringLiteral("BtnOK")), Qt::LeftButton);
    });
    QCOMPARE(m_common->ShowMsg(text, 1, detail), 1);
    QCOMPARE(hadToggle, toggle);
    // Without a toggle the remaining variables still hold their starting values, so there is
    // nothing more to compare.
    if (!toggle)
        return;
    QVERIFY(hiddenAtFirst);
    QVERIFY(visibleAfterClick);
    QCOMPARE(detailText, shown);
    QVERIFY(grownBy > 100);
    QVERIFY(hiddenAfterSecondClick);
}

void TestCommon::showMsgSizeAndPlace()
{
    // Larger than the greatest message width checked below, 720, and placed off the corner, so a
    // dialog put at the screen's origin would not pass as centred.
    QWidget owner;
    owner.setGeometry(100, 80, 900, 700);
    owner.show();

    const QString shortText = QStringLiteral("저장되었습니다.");
    QString longText;
    for (int i = 0; i < 40; ++i)
        longText += QStringLiteral("서버에 접속할 수 없습니다. 인터넷 접속상태를 확인해 주십시오. ");

    for (const QString &text : {shortText, longText}) {
        // The offscreen platform gives the activation back to nobody when a
        // dialog closes.
        owner.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&owner));
        QSize size;
        QPoint centre;
        QWidget *parent = nullptr;
        int labelHeight = 0;
        // Size, place and parent are copied while the dialog is open; the comparisons come after
        // it has closed.
        answerNextDialog([&](QDialog *dialog) {
            size = dialog->size();
            centre = dialog->frameGeometry().center();
            parent = dialog->parentWidget();
            labelHeight = dialog->findChild<TLiteLabel *>(QStringLiteral("LblText"))->height();
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        QCOMPARE(m_common->ShowMsg(text, 3, QString()), 1);
        QCOMPARE(parent, &owner);
        // Two pixels of play allow for the rounding when odd widths and heights are halved.
        QVERIFY2((centre - owner.frameGeometry().center()).manhattanLength() <= 2, "centred on the active window");
        // The width may move only between 360 and 720. The short text must take the smallest size,
        // 360 by 170, and the long one must come close to the upper end.
        QVERIFY(size.width() >= 360 && size.width() <= 720);
        QVERIFY(size.height() >= 170);
        if (text == longText) {
            QVERIFY2(size.width() > 680, "a long text takes nearly the greatest width");
            QVERIFY2(labelHeight > 5 * QFontMetrics(QFont()).height(), "the long text wraps over many lines");
        } else {
            QCOMPARE(size, QSize(360, 170));
        }
    }
}

// A server's error of megabytes is cut, in the text and in the detail, and
// the dialog stays on the screen with its OK button.
void TestCommon::showMsgOfHugeText()
{
    QString json = QStringLiteral("{\"error\":[");
    // Adds the same record until the text has at least 2.6 million characters. It is passed as
    // both text and detail.
    while (json.size() < 2600000)
        json += QStringLiteral("{\"ROWID\":12345,\"MSG\":\"ORA-01400 cannot insert NULL\"},\r");
    qsizetype textShown = 0;
    // Stays at -1 if there is no detail memo, and then the comparison with the text's length
    // fails.
    qsizetype detailShown = -1;
    QRect dialogRect;
    QRect okRect;
    QRect available;
    answerNextDialog([&](QDialog *dialog) {
        textShown = dialog->findChild<TLiteLabel *>(QStringLiteral("LblText"))->Caption().size();
        if (auto *memo = dialog->findChild<QPlainTextEdit *>(QStringLiteral("MemDetail")))
            detailShown = memo->toPlainText().size();
        auto *ok = dialog->findChild<TLiteButton *>(QStringLiteral("BtnOK"));
        dialogRect = dialog->frameGeometry();
        // Mapped to screen coordinates, as frameGeometry() is, so that the two rectangles can be
        // compared.
        okRect = QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size());
        available = dialog->screen()->availableGeometry();
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    QCOMPARE(m_common->ShowMsg(json, 1, json), 1);
    // A hundred characters of slack on top of the limit, so the shown text need not end exactly on
    // it.
    QVERIFY2(textShown <= vrn::messageTextLimit + 100, qPrintable(QString::number(textShown)));
    // The detail may be ten times as long as the text, but is cut as well. It must also show more
    // than the text does, or opening it would be pointless.
    QVERIFY2(detailShown > textShown && detailShown <= 10 * vrn::messageTextLimit + 100,
             qPrintable(QString::number(detailShown)));
    QVERIFY2(dialogRect.height() <= available.height(), qPrintable(QString::number(dialogRect.height())));
    QVERIFY(dialogRect.contains(okRect));
}

void TestCommon::beginWaitNests()
{
    // A cursor left behind by an earlier test would make the later checks meaningless.
    QVERIFY(!QGuiApplication::overrideCursor());
    std::unique_ptr<IWaitGuard> outer = m_common->BeginWait();
    QVERIFY(QGuiApplication::overrideCursor());
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    {
        // The inner guard ends with this block. Its destruction may take back only its own share:
        // the cursor must remain until the outer guard is released.
        std::unique_ptr<IWaitGuard> inner = m_common->BeginWait();
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    QVERIFY2(QGuiApplication::overrideCursor(), "the outer guard still holds the wait cursor");
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Released by hand so that the restored cursor can be checked before the test ends.
    outer.reset();
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestCommon::prepareControls_data()
{
    QTest::addColumn<QStringList>("languages");
    QTest::addColumn<QStringList>("texts");

    // window title, header caption, button caption, button hint, nested label,
    // plain label, push button, group box, menu item, submenu, submenu item,
    // popup menu item, unknown text, module form hint
    QTest::newRow("Korean") << QStringList{"1"}
                            << QStringList{"설정", "로그인", "저장", "저장(F5)", "회사", "언어", "취소", "알림",
                                           "항목 복사", "엑셀", "인쇄", "모두 닫기", "ABC 123", "SY01010.TFSY0101"};
    // A second pass in the same language must change nothing.
    QTest::newRow("Korean twice") << QStringList{"1", "1"}
                                  << QStringList{"설정", "로그인", "저장", "저장(F5)", "회사", "언어", "취소",
                                                 "알림", "항목 복사", "엑셀", "인쇄", "모두 닫기", "ABC 123",
                                                 "SY01010.TFSY0101"};
    // The second pass has to start from the original key. Looking up the Korean text of the first
    // pass as if it were a key would find nothing and leave Korean on the form.
    QTest::newRow("Korean, then Japanese")
        << QStringList{"1", "4"}
        << QStringList{"設定", "ログイン", "保存", "保存(F5)", "会社", "言語", "キャンセル", "通知", "セルのコピー",
                       "Excel", "印刷", "すべて閉じる", "ABC 123", "SY01010.TFSY0101"};
    QTest::newRow("English") << QStringList{"2"}
                             << QStringList{"Settings", "Login", "Save", "Save(F5)", "Company", "Language", "Cancel",
                                            "Notice", "Copy Cell", "Excel", "Print", "Close All", "ABC 123",
                                            "SY01010.TFSY0101"};
}

void TestCommon::prepareControls()
{
    QFETCH(QStringList, languages);
    QFETCH(QStringList, texts);

    QWidget form;
    form.setWindowTitle(QStringLiteral("Setting"));
    // This form is prepared as a module form, so its hint must survive unchanged, as the last
    // expected text shows.
    form.setToolTip(QStringLiteral("SY01010.TFSY0101"));
    auto *header = new TLitePanel(&form);
    header->SetCaption(QStringLiteral("Login"));
    // Sits inside the header, and the company label lies one panel deeper, so the test reaches
    // below the form's direct children.
    auto *save = new TLiteButton(header);
    save->SetCaption(QStringLiteral("BtnSave"));
    save->SetHint(QStringLiteral("Save(F5)"));
    auto *inner = new TLitePanel(header);
    auto *company = new TLiteLabel(inner);
    company->SetCaption(QStringLiteral("Company"));
    auto *language = new QLabel(QStringLiteral("Language"), &form);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), &form);
    QMenu buttonMenu;
    QAction *copy = buttonMenu.addAction(QStringLiteral("CopyItem"));
    QAction *separator = buttonMenu.addSeparator();
    QMenu *sub = buttonMenu.addMenu(QStringLiteral("Excel"));
    QAction *print = sub->addAction(QStringLiteral("Print"));
    // setMenu() does not take ownership. The menu is a local of this function and is reachable for
    // the translation only through the button.
    cancel->setMenu(&buttonMenu);
    auto *box = new QGroupBox(QStringLiteral("Notice"), &form);
    // Attached to no control, only a child of the form; its items have to be found that way.
    auto *popup = new QMenu(&form);
    QAction *closeAll = popup->addAction(QStringLiteral("CloseAll"));
    auto *unknown = new QLabel(QStringLiteral("ABC 123"), box);

    for (const QString &lang : languages) {
        m_sysParams.setValue(QStringLiteral("LANGCD"), lang);
        // The second argument marks a module form, whose own hint is not translated; the third
        // asks for nested controls as well.
        m_common->PrepareControls(&form, true, true);
    }

    // The order must match the list of positions given above the table's rows.
    const QStringList seen{form.windowTitle(),  header->Caption(), save->Caption(),  save->Hint(),
                           company->Caption(),  language->text(),  cancel->text(),   box->title(),
                           copy->text(),        sub->title(),      print->text(),    closeAll->text(),
                           unknown->text(),     form.toolTip()};
    QCOMPARE(seen, texts);
    // The separator must come through as one and without a text, which would otherwise show in the
    // menu.
    QVERIFY(separator->isSeparator());
    QVERIFY(separator->text().isEmpty());
    QCOMPARE(save->toolTip(), save->Hint());
}

void TestCommon::prepareControlsFollowsChangedText()
{
    QWidget form;
    auto *label = new TLiteLabel(&form);
    label->SetCaption(QStringLiteral("Company"));
    m_common->PrepareControls(&form, false, true);
    QCOMPARE(label->Caption(), QStringLiteral("회사"));

    // A text that the program sets afterwards is what the next pass translates.
    label->SetCaption(QStringLiteral("Language"));
    m_sysParams.setValue(QStringLiteral("LANGCD"), QStringLiteral("2"));
    m_common->PrepareControls(&form, false, true);
    // In English the key Language reads the same as its translation, so this alone shows that the
    // older key, Company, is no longer used. The Korean pass below confirms that the new key is
    // remembered.
    QCOMPARE(label->Caption(), QStringLiteral("Language"));
    m_sysParams.setValue(QStringLiteral("LANGCD"), QStringLiteral("1"));
    m_common->PrepareControls(&form, false, true);
    QCOMPARE(label->Caption(), QStringLiteral("언어"));

    // Blanks around a caption are kept around its translation.
    auto *button = new TLiteButton(&form);
    // One blank before and two behind, unequal on purpose: both sides must come back as they were.
    button->SetCaption(QStringLiteral(" BtnOpen  "));
    m_common->PrepareControls(&form, false, true);
    QCOMPARE(button->Caption(), QStringLiteral(" 조회  "));
}

void TestCommon::prepareControlsNotRecursive()
{
    QWidget form;
    form.setToolTip(QStringLiteral("Close"));
    auto *panel = new TLitePanel(&form);
    panel->SetCaption(QStringLiteral("Login"));
    auto *nested = new TLiteLabel(panel);
    nested->SetCaption(QStringLiteral("Company"));
    // With the last argument false the form and its direct children are translated, while the
    // label inside the panel keeps its key.
    m_common->PrepareControls(&form, false, false);
    QCOMPARE(panel->Caption(), QStringLiteral("로그인"));
    QCOMPARE(nested->Caption(), QStringLiteral("Company"));
    // Not a module form: its own hint is a key like any other.
    QCOMPARE(form.toolTip(), QStringLiteral("닫기"));
}

void TestCommon::streamText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("start");

    QByteArray every;
    // Covers the values that are awkward in text, such as zero, line breaks and bytes above 127.
    for (int i = 0; i < 256; ++i)
        every.append(char(i));
    QTest::newRow("empty") << QByteArray() << 0;
    // The length is given because a plain literal would end at the zero byte and give an empty
    // array.
    QTest::newRow("one byte") << QByteArray("\0", 1) << 0;
    QTest::newRow("every byte value") << every << 0;
    QTest::newRow("random, 1 KiB") << randomBytes(1024, 7) << 0;
    // 1048577 bytes leave a remainder of 2 when divided by 3, so the base64 text ends in one "=";
    // the 1024 bytes above leave 1 and end in two.
    QTest::newRow("random, 1 MiB + 1") << randomBytes(1024 * 1024 + 1, 11) << 0;
    // Reading starts where the stream stands: from 999 bytes at position 500, 499 are expected.
    QTest::newRow("from the stream's position") << randomBytes(999, 3) << 500;
    QTest::newRow("text with commas and quotes") << QByteArray("A=1,\"B\" 2\r\n") << 0;
}

void TestCommon::streamText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, start);

    QBuffer source(&bytes);
    QVERIFY(source.open(QIODevice::ReadOnly));
    QVERIFY(source.seek(start));
    const QString text = m_common->StreamToText(&source);
    const QByteArray expected = bytes.mid(start);

    // The text must hold no blank, control character, comma or quote, as these would force quoting
    // in a parameter string.
    for (const QChar c : text)
        QVERIFY2(c > u' ' && c != u',' && c != u'"', "nothing that a parameter string must quote");

    // Carried as a value of a parameter string and read back.
    vrn::NameValueList sent;
    // The text is put between two other parameters, so a value that broke the list apart would
    // show. Its padding may end in "=", the sign that also parts name and value, and must survive
    // being read back.
    sent.setValue(QStringLiteral("P_COMPCD"), QStringLiteral("10"));
    sent.setValue(QStringLiteral("P_LAYOUT"), text);
    sent.setValue(QStringLiteral("P_USERID"), QStringLiteral("CASHIER1"));
    const QString commaText = sent.commaText();
    QVERIFY(!commaText.contains(u'"'));
    vrn::NameValueList received;
    received.setCommaText(commaText);
    QCOMPARE(received.value(QStringLiteral("P_LAYOUT")), text);

    QByteArray restored;
    QBuffer target(&restored);
    QVERIFY(target.open(QIODevice::WriteOnly));
    m_common->TextToStream(received.value(QStringLiteral("P_LAYOUT")), &target);
    // The sizes are compared first because they give a readable message; the contents follow in a
    // plain check that does not print up to a megabyte.
    QCOMPARE(restored.size(), expected.size());
    QVERIFY(restored == expected);
}

void TestCommon::streamTextRefused_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("not base64") << "not base64 at all!";
    // Four characters have a length that base64 allows, so only a check of the alphabet refuses
    // them.
    QTest::newRow("Hangul") << "한글한글";
    QTest::newRow("blank inside") << "QUJD QUJD";
    // Complete base64 text comes in groups of four characters. This one has 3 and the next row 7,
    // so both are refused by length.
    QTest::newRow("without its padding") << "QUI";
    QTest::newRow("cut short") << "QUJDRA=";
    // Eight characters, as in the row below, so the length is right. The place and the number of
    // the "=" signs have to be checked too.
    QTest::newRow("padding inside") << "QU==QUJD";
    QTest::newRow("padding too long") << "QUJD====";
}

void TestCommon::streamTextRefused()
{
    QFETCH(QString, text);

    QByteArray bytes;
    QBuffer target(&bytes);
    QVERIFY(target.open(QIODevice::WriteOnly));
    const QString error = errorOf([&] { m_common->TextToStream(text, &target); });
    QVERIFY2(error.contains(QStringLiteral("not a stream's text")), qPrintable(error));
    // The whole text is checked before anything is written, so a refused text leaves the stream as
    // it was.
    QVERIFY(bytes.isEmpty());
    QVERIFY(errorOf([&] { m_common->StreamToText(nullptr); }) != QStringLiteral("(no error)"));
}

void TestCommon::streamRefusesTheBytes()
{
    QByteArray bytes("kept");
    QBuffer readOnly(&bytes);
    QVERIFY(readOnly.open(QIODevice::ReadOnly));
    const QString error = errorOf([&] { m_common->TextToStream(QStringLiteral("QUJD"), &readOnly); });
    // Only the beginning is compared, which leaves room for a reason after it.
    QVERIFY2(error.startsWith(QStringLiteral("The stream did not take the text")), qPrintable(error));
    QCOMPARE(bytes, QByteArray("kept"));

    QBuffer writeOnly(&bytes);
    // Opening for writing only empties the array, which is why the check that its bytes were kept
    // comes before this.
    QVERIFY(writeOnly.open(QIODevice::WriteOnly));
    QCOMPARE(errorOf([&] { m_common->StreamToText(&writeOnly); }), QStringLiteral("The stream cannot be read"));
}

// The text is base64 of the wire's table form; it is read here on its own,
// as the server reads it.
void TestCommon::dataSetToText_data()
{
    QTest::addColumn<QString>("fields");
    QTest::addColumn<bool>("changedOnly");
    QTest::addColumn<QString>("text");

    // Shows how values are written: a date with milliseconds, bytes as base64, so that 00 FF
    // becomes "AP8=", a missing value as null, and empty bytes as an empty string that stays
    // distinct from null.
    const QString all = QStringLiteral(
        R"({"columns":[{"name":"CHOICE","type":"string"},{"name":"PGMID","type":"string"},)"
        R"({"name":"SEQNO","type":"integer"},{"name":"SAVEDT","type":"datetime"},{"name":"LAYOUT","type":"bytes"}],)"
        R"("rows":[["Y","SY01010",1,"2024-05-01T09:30:00.000","AP8="],)"
        R"(["N","탭\t줄\n끝\\ \"q\", a=b\u0000",null,null,""]]})");
    QTest::newRow("all fields") << "" << false << all;
    // The function below writes the second row's first cell again.
    QTest::newRow("changed rows") << "" << true
                                  << QStringLiteral(
                                         R"({"columns":[{"name":"CHOICE","type":"string"},{"name":"PGMID","type":"string"},)"
                                         R"({"name":"SEQNO","type":"integer"},{"name":"SAVEDT","type":"datetime"},{"name":"LAYOUT","type":"bytes"}],)"
                                         R"("rows":[["N","탭\t줄\n끝\\ \"q\", a=b\u0000",null,null,""]]})");
    // The list of fields allows a blank after the comma and any case, sets the order of the
    // columns, and the names come out as the data set spells them.
    QTest::newRow("chosen fields in their order, names in another case")
        << "seqno, CHOICE" << false
        << R"({"columns":[{"name":"SEQNO","type":"integer"},{"name":"CHOICE","type":"string"}],)"
           R"("rows":[[1,"Y"],[null,"N"]]})";
    // For this row the last column holds the expected error, not JSON.
    QTest::newRow("unknown field") << "CHOICE,GRIDNM" << false << "Field 'GRIDNM' not found";
}

void TestCommon::dataSetToText()
{
    QFETCH(QString, fields);
    QFETCH(bool, changedOnly);
    QFETCH(QString, text);

    using vrn::FieldType;
    vrn::DataSet data({{"CHOICE", FieldType::String},
                       {"PGMID", FieldType::String},
                       {"SEQNO", FieldType::Integer},
                       {"SAVEDT", FieldType::DateTime},
                       {"LAYOUT", FieldType::Bytes}},
                      {{"Y", "SY01010", 1, QDateTime(QDate(2024, 5, 1), QTime(9, 30)), QByteArray("\0\xff", 2)},
                       {"N", QString(QStringLiteral("탭\t줄\n끝\\ \"q\", a=b") + QChar(u'\0')), QVariant(), QVariant(),
                        QByteArray("")}});
    data.open();
    // Moves to the second record, number 1 counting from zero. Writing the text walks over the
    // rows and must leave the cursor here, which the last line checks.
    data.next();
    // Writes the value that is already there. The row counts as changed because it was written,
    // not because its content differs.
    if (changedOnly)
        data.setValue(1, 0, data.rows().at(1).at(0));
    QString result;
    const QString error = errorOf([&] { result = m_common->DataSetToText(&data, 0, fields, changedOnly); });
    // An unexpected error is compared with the JSON text too, so the failure report shows its
    // message.
    if (error != QStringLiteral("(no error)")) {
        QCOMPARE(error, text);
    } else {
        // Strict decoding: a stray character gives a failed result instead of being skipped.
        const QByteArray::FromBase64Result json =
            QByteArray::fromBase64Encoding(result.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        QVERIFY(json);
        QJsonParseError parseError;
        const QJsonDocument got = QJsonDocument::fromJson(*json, &parseError);
        QCOMPARE(parseError.error, QJsonParseError::NoError);
        // Parsed documents are compared, so spacing and the order of names inside an object do not
        // matter.
        QCOMPARE(got, QJsonDocument::fromJson(text.toUtf8()));
    }
    QCOMPARE(data.recNo(), 1);
}

// This object was made without a provider connection.
void TestCommon::serverCallsWithoutConnection()
{
    const QString none = QStringLiteral("There is no connection to the server");
    // Calls that run procedures raise the error, while FetchFile() below returns its message as a
    // string.
    QCOMPARE(errorOf([&] { m_common->RunProc(QStringLiteral("PKG_FMAIN.PROC_SAVE_CONLOG"), QString()); }), none);
    vrn::ClientDataSet data;
    QCOMPARE(errorOf([&] { m_common->OpenProcToDataSet(&data, QStringLiteral("PROC_HELP_COMMINFO"), QString()); }),
             none);
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("SY01010.dll"));
    QCOMPARE(m_common->FetchFile(QStringLiteral("pos/SY01010.dll"), target, 0), none);
    // A failed fetch must not leave an empty file behind, which could later be taken for the
    // module.
    QVERIFY(!QFile::exists(target));
}

void TestCommon::passModuleParam()
{
    vrn::DynamicLibrary module;
    module.load(QStringLiteral(VRN_TESTMODULE));
    using LastCall = const QString *(*)();
    // Fetched from the test module by name, so the compiler cannot check the signature; the type
    // must match the exported function. It points to a string that the module keeps about its last
    // call.
    const auto lastCall = reinterpret_cast<LastCall>(module.resolve("LastExecuteParam"));
    QVERIFY(lastCall);

    // The recorded text joins the number, the parameter, "auto" or "manual" for the last argument,
    // and a closing "result".
    m_common->PassModuleParam(&module, 1, QStringLiteral("2024-05-01"), true);
    QCOMPARE(*lastCall(), QStringLiteral("1|2024-05-01|auto|result"));
    m_common->PassModuleParam(&module, 0, QStringLiteral("Init"), false);
    QCOMPARE(*lastCall(), QStringLiteral("0|Init|manual|result"));

    // A library without the export, none loaded, or no handle: nothing.
    vrn::DynamicLibrary withoutExport;
    // The common library itself serves as a library that loads but lacks the export.
    withoutExport.load(vrn::test::CommonLibrary::path());
    m_common->PassModuleParam(&withoutExport, 5, QStringLiteral("x"), true);
    vrn::DynamicLibrary notLoaded;
    m_common->PassModuleParam(&notLoaded, 5, QStringLiteral("x"), true);
    m_common->PassModuleParam(nullptr, 5, QStringLiteral("x"), true);
    // Still the record of the last valid call, so none of the three calls above reached the
    // module.
    QCOMPARE(*lastCall(), QStringLiteral("0|Init|manual|result"));
}

void TestCommon::loadGlyph()
{
    QPixmap glyphs[3];
    for (int i = 0; i < 3; ++i) {
        m_common->LoadGlyph(&glyphs[i], i);
        QCOMPARE(glyphs[i].size(), QSize(16, 16));
        const Ink ink = inkOf(glyphs[i]);
        // Between 11 and 127 of the 256 pixels must be drawn: neither blank nor a filled block, as
        // a glyph without transparency would be.
        QVERIFY2(ink.pixels > 10 && ink.pixels < 16 * 16 / 2, qPrintable(QString::number(ink.pixels)));
    }
    QVERIFY(glyphs[0].toImage() != glyphs[1].toImage());
    // Maximize and restore are dark on the light header, the popup symbol
    // white on the blue one.
    QVERIFY(inkOf(glyphs[0]).average.lightness() < 128);
    QVERIFY(inkOf(glyphs[1]).average.lightness() < 128);
    QVERIFY(inkOf(glyphs[2]).average.lightness() > 200);

    // Filled beforehand, to show that an unknown number leaves the caller's picture alone.
    QPixmap untouched(8, 8);
    untouched.fill(Qt::red);
    QVERIFY(errorOf([&] { m_common->LoadGlyph(&untouched, 3); }).contains(QStringLiteral("no glyph 3")));
    QCOMPARE(untouched.size(), QSize(8, 8));
}

void TestCommon::exportGridToExcel_data()
{
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("file chosen") << true;
    QTest::newRow("cancelled") << false;
}

void TestCommon::exportGridToExcel()
{
    QFETCH(bool, confirmed);

    using vrn::FieldType;
    vrn::DataSet data({{"ITEMNM", FieldType::String}, {"QTY", FieldType::Integer}}, {{"우유", 3}, {"빵", 1}});
    QWidget mainWindow;
    // Differs from the form's caption on purpose: the proposed name has to come from the form that
    // holds the grid, not from the top window.
    mainWindow.setWindowTitle(QStringLiteral("VRN POS"));
    auto *form = new QWidget(&mainWindow);
    form->setWindowTitle(QStringLiteral("매출/일별"));
    auto *grid = new vrn::DataGrid(form);
    grid->setDataSet(&data);
    QTemporaryDir folder;
    // The proposed name, in the folder the user goes to; characters that
    // file names cannot hold are replaced.
    const QString path = folder.filePath(QStringLiteral("매출_일별.xlsx"));

    QString proposed;
    bool asksToSave = false;
    QString told;
    answerNextDialog([&](QDialog *dialog) {
        // Then the message that says where the file went.
        if (auto *label = dialog->findChild<TLiteLabel *>(QStringLiteral("LblText"))) {
            told = label->Caption();
            dialog->accept();
            return;
        }
        auto *files = qobject_cast<QFileDialog *>(dialog);
        QVERIFY(files);
        // Recorded before the answer is given, so the cancelled row checks the dialog's settings
        // too.
        asksToSave = files->acceptMode() == QFileDialog::AcceptSave && files->defaultSuffix() == u"xlsx";
        proposed = QFileInfo(files->selectedFiles().value(0)).fileName();
        if (confirmed) {
            // Changes only the folder. The proposed name stays selected, so the file is expected
            // under that name.
            files->setDirectory(folder.path());
            // QFileDialog makes accept() protected; through the base class the public slot can be
            // called and still runs the override.
            static_cast<QDialog *>(files)->accept();
        } else {
            static_cast<QDialog *>(files)->reject();
        }
    });
    // Cancelling counts as a normal end, so neither row expects an error.
    QCOMPARE(errorOf([&] { m_common->ExportGridToExcel(grid, 0, 0); }), QStringLiteral("(no error)"));
    QVERIFY(asksToSave);
    QCOMPARE(proposed, QStringLiteral("매출_일별.xlsx"));

    QFile written(path);
    QCOMPARE(written.exists(), confirmed);
    if (confirmed) {
        QVERIFY(written.open(QIODevice::ReadOnly));
        // An xlsx workbook is a zip archive, and these four bytes open one.
        QVERIFY(written.read(4) == QByteArray("PK\x03\x04"));
        QVERIFY2(told.contains(QDir::toNativeSeparators(path)), qPrintable(told));
    } else {
        // No message may follow a cancelled dialog.
        QCOMPARE(told, QString());
    }
    QVERIFY(errorOf([&] { m_common->ExportGridToExcel(nullptr, 0, 0); }) != QStringLiteral("(no error)"));
}

// The pivot grid goes the same way as the data grid: a save dialog that
// proposes the form's caption, then the workbook.
void TestCommon::exportPivotToExcel()
{
    using vrn::FieldType;
    vrn::DataSet data({{"SHOPCD", FieldType::String}, {"AMOUNT", FieldType::Integer}}, {{"S001", 3}, {"S002", 1}});
    QWidget form;
    // The blank is allowed in file names and stays in the proposal, unlike the slash in the data
    // grid's test.
    form.setWindowTitle(QStringLiteral("매출 요약"));
    auto *pivot = new vrn::PivotGrid(&form);
    pivot->setDataSet(&data);
    pivot->addRowField(QStringLiteral("SHOPCD"));
    pivot->addDataField(QStringLiteral("AMOUNT"));
    QTemporaryDir folder;
    QString proposed;
    QString told;
    answerNextDialog([&](QDialog *dialog) {
        if (auto *label = dialog->findChild<TLiteLabel *>(QStringLiteral("LblText"))) {
            told = label->Caption();
            dialog->accept();
            return;
        }
        auto *files = qobject_cast<QFileDialog *>(dialog);
        QVERIFY(files);
        // Taken from the dialog and used again below to find the written file, so proposal and
        // result are tied together.
        proposed = QFileInfo(files->selectedFiles().value(0)).fileName();
        // The user's folder is a temporary one, which is removed with its content when the test
        // ends.
        files->setDirectory(folder.path());
        static_cast<QDialog *>(files)->accept();
    });
    QCOMPARE(errorOf([&] { m_common->ExportPivotToExcel(pivot); }), QStringLiteral("(no error)"));
    QCOMPARE(proposed, QStringLiteral("매출 요약.xlsx"));
    QFile written(folder.filePath(proposed));
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(written.read(4) == QByteArray("PK\x03\x04"));
    QVERIFY2(told.contains(QDir::toNativeSeparators(written.fileName())), qPrintable(told));
    QVERIFY(errorOf([&] { m_common->ExportPivotToExcel(nullptr); }) != QStringLiteral("(no error)"));
}

void TestCommon::columnHeaderClickTicksAll()
{
    using vrn::FieldType;
    vrn::DataSet data({{"CHOICE", FieldType::String}, {"GRIDALIAS", FieldType::String}},
                      {{"N", "a"}, {"Y", "b"}, {QVariant(), "c"}, {"N", "hidden"}});
    vrn::DataGrid grid;
    grid.setColumnCheckBox(QStringLiteral("CHOICE"), true);
    grid.setDataSet(&data);
    vrn::GridColumnFilter filter;
    filter.valuesInForce = true;
    // Lets three aliases through; the fourth row, "hidden", is not among them.
    filter.values = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    grid.setColumnFilter(1, filter);
    // Reads the data set and not the grid, so the hidden row is included. A missing value appears
    // as an empty string.
    const auto choices = [&] {
        QStringList values;
        for (const vrn::DataRow &row : data.rows())
            values.append(row.at(0).toString());
        return values;
    };

    vrn::GridColumn choice(&grid, 0);
    // Some ticked: all get ticked; all ticked: all get cleared. Rows the
    // filter hides stay as they were.
    m_common->ColumnHeaderClick(&choice);
    // One of the three shown rows was ticked, so all three become "Y", the empty one too. The
    // fourth keeps its "N".
    QCOMPARE(choices(), (QStringList{"Y", "Y", "Y", "N"}));
    m_common->ColumnHeaderClick(&choice);
    QCOMPARE(choices(), (QStringList{"N", "N", "N", "N"}));

    vrn::GridColumn alias(&grid, 1);
    // This column has no check boxes, so a click on its header must change neither the ticks nor
    // its own text.
    m_common->ColumnHeaderClick(&alias);
    QCOMPARE(choices(), (QStringList{"N", "N", "N", "N"}));
    QCOMPARE(data.rows().at(0).at(1), QVariant("a"));
    QVERIFY(errorOf([&] { m_common->ColumnHeaderClick(nullptr); }) != QStringLiteral("(no error)"));
}

void TestCommon::printControlPreviews_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("printed");
    // The title loses its outer blanks and runs of blanks shrink to one, as the second row shows
    // with its two blanks after the dash.
    QTest::newRow("the child window's caption, as the grid tools pass it") << " 일별 매출" << "일별 매출";
    // A tab's caption joined to the main window's, as a module may pass it.
    QTest::newRow("the main window's caption") << "VRN_POS -  일별 매출" << "VRN_POS - 일별 매출";
}

void TestCommon::printControlPreviews()
{
    QFETCH(QString, title);
    QFETCH(QString, printed);
    using vrn::FieldType;
    vrn::DataSet data({{"ITEMNM", FieldType::String}, {"QTY", FieldType::Integer}}, {{"우유", 3}, {"빵", 1}});
    QWidget window;
    auto *grid = new vrn::DataGrid(&window);
    grid->setDataSet(&data);

    QString caption;
    QString document;
    int pages = 0;
    answerNextDialog([&](QDialog *dialog) {
        auto *previewDialog = qobject_cast<QPrintPreviewDialog *>(dialog);
        QVERIFY(previewDialog);
        caption = dialog->windowTitle();
        // The title printed on top of the pages.
        document = previewDialog->printer()->docName();
        if (auto *preview = dialog->findChild<QPrintPreviewWidget *>())
            pages = preview->pageCount();
        // Closing the preview without printing is not an error, as the comparison below expects.
        dialog->reject();
    });
    QCOMPARE(errorOf([&] { m_common->PrintControl(grid, title, 1); }), QStringLiteral("(no error)"));
    QCOMPARE(caption, QStringLiteral("인쇄 - ") + printed);
    QCOMPARE(document, printed);
    // Two rows fit on one page. The zero from the start would remain if the dialog held no
    // preview.
    QCOMPARE(pages, 1);

    // Replaces the answering hook for the refused calls. Should one of them open a dialog after
    // all, it ends at once instead of running the preview's checks.
    vrn::setModalRunHook([](QDialog *) { return -1; });
    QCOMPARE(errorOf([&] { m_common->PrintControl(grid, QString(), 0); }),
             QStringLiteral("PrintControl has no option 0"));
    // The message names the class of the control that was refused.
    QCOMPARE(errorOf([&] { m_common->PrintControl(&window, QString(), 1); }),
             QStringLiteral("PrintControl prints a data grid or a pivot grid, not QWidget"));
    QVERIFY(errorOf([&] { m_common->PrintControl(nullptr, QString(), 1); }) != QStringLiteral("(no error)"));
}

void TestCommon::getSearchControl_data()
{
    // The panel's controls in creation order as kind:name[:hidden|:disabled].
    QTest::addColumn<QStringList>("controls");
    QTest::addColumn<bool>("lastTabbedFirst");
    QTest::addColumn<QString>("found");

    // A field with "Search" in its name wins although another one follows it.
    QTest::newRow("the field named for the search")
        << QStringList{"line:EdtFromDt", "line:EdtSearchGoodsNm", "line:EdtCode"} << false << "EdtSearchGoodsNm";
    QTest::newRow("named field in another case") << QStringList{"line:EdtRows", "line:edtsearch"} << false
                                                 << "edtsearch";
    QTest::newRow("else the last field") << QStringList{"date:EdtFromDt", "date:EdtToDt"} << false << "EdtToDt";
    // Creation order would give EdtSecond. The test moves EdtFirst behind it in the tab order,
    // which makes EdtFirst the last.
    QTest::newRow("last in tab order, not in creation")
        << QStringList{"line:EdtFirst", "line:EdtSecond"} << true << "EdtFirst";
    // A hidden field is passed over even when its name fits; then the rule of the last field
    // applies and gives EdtName.
    QTest::newRow("hidden named field left out")
        << QStringList{"line:EdtSearch:hidden", "line:EdtCode", "line:EdtName"} << false << "EdtName";
    QTest::newRow("hidden last field left out") << QStringList{"line:EdtCode", "line:EdtName:hidden"} << false
                                                << "EdtCode";
    QTest::newRow("disabled last field left out") << QStringList{"line:EdtCode", "line:EdtName:disabled"} << false
                                                  << "EdtCode";
    // An editable combo box contains a line edit of its own, which must not be taken for the
    // field.
    QTest::newRow("combo box, not its line") << QStringList{"line:EdtCode", "combo:CmbKind"} << false << "CmbKind";
    QTest::newRow("spin box, not its line") << QStringList{"spin:SpnRows"} << false << "SpnRows";
    QTest::newRow("labels and check boxes are no fields")
        << QStringList{"line:EdtCode", "label:LblCount", "check:ChkAll"} << false << "EdtCode";
    // An empty name in the last column stands for no control found.
    QTest::newRow("no field") << QStringList{"label:LblCount"} << false << "";
    QTest::newRow("empty panel") << QStringList{} << false << "";
}

void TestCommon::getSearchControl()
{
    QFETCH(QStringList, controls);
    QFETCH(bool, lastTabbedFirst);
    QFETCH(QString, found);

    QWidget window;
    auto *panel = new QWidget(&window);
    panel->setObjectName(QStringLiteral("PnlSearch"));
    QList<QWidget *> fields;
    for (const QString &control : std::as_const(controls)) {
        // "line:EdtName:hidden" gives the kind, the object name and the state. A kind that is not
        // listed below becomes a check box.
        const QStringList parts = control.split(u':');
        QWidget *widget = nullptr;
        if (parts.at(0) == u"line")
            widget = new QLineEdit(panel);
        else if (parts.at(0) == u"date")
            widget = new QDateEdit(panel);
        else if (parts.at(0) == u"spin")
            widget = new QSpinBox(panel);
        else if (parts.at(0) == u"combo")
            widget = new QComboBox(panel);
        else if (parts.at(0) == u"label")
            widget = new QLabel(panel);
        else
            widget = new QCheckBox(panel);
        // Only an editable combo box has the inner line edit that its row is about.
        if (auto *combo = qobject_cast<QComboBox *>(widget))
            combo->setEditable(true);
        widget->setObjectName(parts.at(1));
        // The window is never shown, so isVisible() is false for all fields alike. The search has
        // to tell a field hidden by itself from one whose window is merely not open.
        if (parts.contains(QStringLiteral("hidden")))
            widget->hide();
        if (parts.contains(QStringLiteral("disabled")))
            widget->setEnabled(false);
        fields.append(widget);
    }
    // A field after the panel is not the panel's.
    auto *outside = new QLineEdit(&window);
    outside->setObjectName(QStringLiteral("EdtSearchOutside"));
    // Places the first field after the last one in the tab chain, so creation order and tab order
    // differ.
    if (lastTabbedFirst)
        QWidget::setTabOrder(fields.last(), fields.first());

    const QWidget *control = m_common->GetSearchControl(panel);
    QCOMPARE(control ? control->objectName() : QString(), found);
    QVERIFY(!m_common->GetSearchControl(nullptr));
}

void TestCommon::beforeCommandCommitsEdits()
{
    QWidget window;
    auto *edit = new QLineEdit(&window);
    auto *table = new QTableWidget(2, 2, &window);
    table->move(0, 40);
    table->setItem(0, 0, new QTableWidgetItem(QStringLiteral("old")));
    window.resize(400, 300);
    window.show();
    // Focus changes, and with them the end of editing, happen only in an active window.
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // Without a focused widget there is nothing to do.
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    m_common->BeforeCommand();

    QSignalSpy finished(edit, &QLineEdit::editingFinished);
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("P001"));
    m_common->BeforeCommand();
    // The line edit reports the end of editing once, as if the user had left it, and the focus is
    // back on it afterwards so that typing can go on.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(QApplication::focusWidget(), edit);

    table->setFocus();
    table->setCurrentCell(0, 0);
    // Opens the table's own editor, which takes the focus. Its text reaches the cell only when the
    // editor is committed.
    table->editItem(table->item(0, 0));
    auto *cellEditor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(cellEditor);
    cellEditor->setText(QStringLiteral("new"));
    m_common->BeforeCommand();
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("new"));
    // The cell editor is gone after the commit, so the focus is expected on the table and not on
    // the editor.
    QCOMPARE(QApplication::focusWidget(), table);
}

// Creates a QApplication for the run, which the widgets in these tests need.
QTEST_MAIN(TestCommon)
#include "tst_common.moc"
