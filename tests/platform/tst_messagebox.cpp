/*
 * Opens real message boxes without a user and checks what they show, how large they get and what
 * they return. lookAtBox installs a hook through setModalRunHook, calls showMessageBox, and lets
 * the hook measure the dialog, answer it and hand back its result. What was seen is copied into a
 * SeenBox, which the tests compare after the box is gone. cutMessageText is tested directly, as it
 * needs no dialog.
 */
#include "MessageBox.h"
#include "ModalRun.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTest>


using namespace vrn;

namespace {

// Holds copies only, no pointers to widgets, so it stays valid after the dialog is closed. The
// button rectangles are in the dialog's own coordinates, while available is in screen coordinates.
struct SeenBox
{
    QSize size;
    QRect available;
    QList<QRect> buttons;
    QString shownText;
    // Maximum of the vertical scroll bar; 0 means that the whole text fits the view.
    int scrollRange = 0;
    // Labels that would lay their text out as markup.
    int richLabels = 0;
    bool plainView = false;
};

// Shows the text in a real box and looks at it before answering it with the
// button that answer picks (Esc when answer is empty).
SeenBox lookAtBox(const QString &text, MsgButtons buttons = MsgButtons::Ok,
                  const QString &answer = QString(), MsgResult *result = nullptr)
{
    SeenBox seen;
    // The lambda refers to local variables of lookAtBox, so the earlier hook has to be put back
    // before this function returns.
    const ModalRunHook previous = setModalRunHook([&](QDialog *dialog) {
        // Showing comes first: before it, the size is not settled and isVisible() is false for the
        // buttons, which would then be skipped below.
        dialog->show();
        seen.size = dialog->frameGeometry().size();
        seen.available = dialog->screen()->availableGeometry();
        for (const QLabel *label : dialog->findChildren<QLabel *>()) {
            // A label set to automatic format turns to markup when its text looks like it. A label
            // with the plain text format is never counted, whatever it holds.
            if (label->textFormat() != Qt::PlainText && Qt::mightBeRichText(label->text()))
                ++seen.richLabels;
        }
        for (QPlainTextEdit *view : dialog->findChildren<QPlainTextEdit *>()) {
            seen.plainView = view->isReadOnly();
            seen.shownText = view->toPlainText();
            seen.scrollRange = view->verticalScrollBar()->maximum();
        }
        // Fallback for a box without a filled text view: the first label with text supplies
        // shownText. Once it is set, later labels are ignored.
        for (const QLabel *label : dialog->findChildren<QLabel *>()) {
            if (seen.shownText.isEmpty() && !label->text().isEmpty())
                seen.shownText = label->text();
        }
        QAbstractButton *chosen = nullptr;
        for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>()) {
            if (!button->isVisible())
                continue;
            seen.buttons.append(QRect(button->mapTo(dialog, QPoint(0, 0)), button->size()));
            // Button texts may carry a mnemonic mark, so "&Yes" is compared as "Yes". text()
            // returns a copy, and the button keeps its mark.
            if (!answer.isEmpty() && button->text().remove(u'&') == answer)
                chosen = button;
        }
        if (chosen)
            chosen->click();
        else
            QTest::keyClick(dialog, Qt::Key_Escape);
        return dialog->result();
    });
    const MsgResult answered = showMessageBox(text, QStringLiteral("Application Error"), MsgIcon::Error, buttons);
    setModalRunHook(previous);
    if (result)
        *result = answered;
    return seen;
}

// Gives lines + 1 lines parted by carriage returns alone: the message first, then the numbered
// stack, so oraStack(60) has 61.
QString oraStack(int lines)
{
    QString text = QStringLiteral("ORA-20001: [MSG_C01] 저장할 수 없습니다.");
    for (int i = 0; i < lines; ++i)
        text += QStringLiteral("\rORA-06512: at \"VRN.PKG_FSY03120\", line %1").arg(i + 1);
    return text;
}

} // namespace

class TestMessageBox : public QObject
{
    Q_OBJECT

private slots:
    void cutText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("expected");

        QTest::newRow("short") << "서버 오류" << 10 << "서버 오류";
        QTest::newRow("just the limit") << "0123456789" << 10 << "0123456789";
        // The limit applies to the kept text; the ellipsis and the note come on top. Of 13
        // characters 10 stay, so 3 are reported.
        QTest::newRow("longer") << "0123456789abc" << 10 << "0123456789\u2026\n(3 more characters not shown)";
        // A character beyond the basic plane is two units; it is never halved.
        QTest::newRow("pair at the cut") << QStringLiteral("012345678\U0001F600x") << 10
                                         << "012345678\u2026\n(3 more characters not shown)";
    }

    // Limit and count are in UTF-16 units. In the last row nine digits, a pair and x make 12
    // units. A cut at 10 would split the pair, so 9 are kept and 12 - 9 = 3 are reported.
    void cutText()
    {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QString, expected);
        QCOMPARE(cutMessageText(text, limit), expected);
    }

    // Markup of a proxy's error page or of a server's text is shown as the
    // characters it is made of: no link to follow, no image loaded.
    void plainText_data()
    {
        QTest::addColumn<QString>("text");

        QTest::newRow("proxy error page")
            << "<html><head><title>502 Bad Gateway</title></head><body><h1>502 Bad Gateway</h1></body></html>";
        QTest::newRow("link") << "로그인 실패: <a href=\"http://example.invalid/\">여기</a>를 누르십시오";
        QTest::newRow("image") << "<img src=\"/etc/passwd\"> 비밀번호를 변경할 수 없습니다.";
        // The entities must appear undecoded: "&amp;" stays five characters.
        QTest::newRow("entity") << "A &amp; B &lt;b&gt;";
    }

    void plainText()
    {
        QFETCH(QString, text);
        const SeenBox seen = lookAtBox(text);
        QCOMPARE(seen.richLabels, 0);
        QVERIFY(seen.plainView);
        QCOMPARE(seen.shownText, text);
    }

    // However long or tall the text, the box fits the screen with its
    // buttons on it, and the text scrolls.
    void fitsTheScreen_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("scrolls");

        QString json = QStringLiteral("{\"error\":[");
        while (json.size() < 2600000)
            json += QStringLiteral("{\"ROWID\":12345,\"MSG\":\"ORA-01400 cannot insert NULL\"},");
        // The loop leaves a comma at the end, so the empty object closes the array as valid JSON.
        json += QStringLiteral("{}]}");
        QTest::newRow("short") << "저장되었습니다." << false;
        QTest::newRow("61-line database stack") << oraStack(60) << true;
        QTest::newRow("2.6 MB JSON") << json << true;
        // With no blank to wrap at, the line has to be broken inside the word, or it would widen
        // the box or run out of view.
        QTest::newRow("one line without blanks") << QString(3000, u'x') << true;
    }

    void fitsTheScreen()
    {
        QFETCH(QString, text);
        QFETCH(bool, scrolls);

        const SeenBox seen = lookAtBox(text);
        // Right after show() the frame geometry may not yet include the window manager's title
        // bar, so its height is added to keep room for it.
        const int titleBar = qApp->style()->pixelMetric(QStyle::PM_TitleBarHeight);
        QVERIFY2(seen.size.width() <= seen.available.width(), qPrintable(QString::number(seen.size.width())));
        QVERIFY2(seen.size.height() + titleBar <= seen.available.height(),
                 qPrintable(QString::number(seen.size.height())));
        QVERIFY(!seen.buttons.isEmpty());
        for (const QRect &button : seen.buttons)
            QVERIFY(QRect(QPoint(0, 0), seen.size).contains(button));
        // The 100 leaves room for the note about the cut, which takes about 40 characters even
        // with a seven-digit count.
        QVERIFY(seen.shownText.size() <= messageTextLimit + 100);
        // The view returns line breaks as \n, so the carriage returns of the stack text are
        // converted before comparing. Only the beginning is compared, since long texts are cut.
        QVERIFY(seen.shownText.startsWith(text.left(100).replace(u'\r', u'\n')));
        QCOMPARE(seen.scrollRange > 0, scrolls);
    }

    // An empty answer closes the box with Esc. The expected result is then the least committing
    // one on offer: Cancel where there is one, No for yes/no, and Ok when it is the sole button.
    void answers_data()
    {
        QTest::addColumn<MsgButtons>("buttons");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<MsgResult>("result");

        QTest::newRow("OK") << MsgButtons::Ok << "OK" << MsgResult::Ok;
        QTest::newRow("OK box closed") << MsgButtons::Ok << "" << MsgResult::Ok;
        QTest::newRow("yes") << MsgButtons::YesNo << "Yes" << MsgResult::Yes;
        QTest::newRow("no") << MsgButtons::YesNo << "No" << MsgResult::No;
        QTest::newRow("yes/no box closed") << MsgButtons::YesNo << "" << MsgResult::No;
        QTest::newRow("cancel") << MsgButtons::YesNoCancel << "Cancel" << MsgResult::Cancel;
        QTest::newRow("OK/cancel box closed") << MsgButtons::OkCancel << "" << MsgResult::Cancel;
    }

    void answers()
    {
        QFETCH(MsgButtons, buttons);
        QFETCH(QString, answer);
        QFETCH(MsgResult, result);

        MsgResult answered = MsgResult::Ok;
        lookAtBox(QStringLiteral("계속하시겠습니까?"), buttons, answer, &answered);
        QCOMPARE(answered, result);
    }
};

// Widgets need a QApplication, which this macro creates when the widgets module is used.
QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
