/*
 * Drives the password change that the login demands of a user whose password is too old.
 * ForcedChange() places a handler in the bench's OnModal, signs the user in, and collects in a
 * TSeen what the change window showed before and after the test worked it. The test bodies then
 * compare that record, the recorded message boxes and the state of the login window. Refused
 * changes run as a table of entries and expected messages, while the successful change goes on to
 * sign in with the old and the new password.
 */
#include "SignInBench.h"

#include "AppServerProcess.h"
#include "ImageBox.h"
#include "UChgPass.h"
#include "ULogin.h"

#include "LiteButton.h"
#include "LiteLabel.h"
#include "LitePanel.h"
#include "UMain.h"

#include "Application.h"
#include "FontSubstitutions.h"
#include "NameValueList.h"
#include "TextEdit.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QTest>

using vrn::MsgIcon;
using vrn::test::AppServerProcess;

namespace {

const QString Caption = QStringLiteral("CHGPASS");
// The first box of such a sign-in, expected ahead of anything that the change window itself
// reports.
const QString OldPasswordBox =
    BoxText(QStringLiteral("Login"), MsgIcon::None,
            QStringLiteral("오래된 비밀번호를 사용 중입니다. 비밀번호를 변경 해주세요."));

// What the password change window showed and how it was left.
struct TSeen
{
    bool shown = false;
    QSize size;
    Qt::WindowFlags flags;
    // Compares the centre points of the two windows, so their sizes may differ.
    bool centredOnLogin = false;
    QString compCD;
    QString userID;
    QString userNm;
    // The sign-in that opened the window is still running.
    bool loginPanelEnabled = true;
    bool workingWindowShown = false;
    bool openAfterSave = false;
    QStringList entriesAfterSave;
    // Neither Rejected (0) nor Accepted (1), so a window that never opened cannot pass the check
    // of the result.
    int result = -1;
};

// Names the focused entry for a readable failure message. Another widget yields its class name and
// a null pointer "(none)", so focus that went astray shows up in the comparison.
QString nameOf(QWidget *widget, const TFChgPass *change)
{
    if (widget == change->EdtCURRPWD)
        return QStringLiteral("EdtCURRPWD");
    if (widget == change->EdtNEWPWD)
        return QStringLiteral("EdtNEWPWD");
    if (widget == change->EdtNEWPWDCFM)
        return QStringLiteral("EdtNEWPWDCFM");
    return widget ? QString::fromLatin1(widget->metaObject()->className()) : QStringLiteral("(none)");
}

} // namespace

// The forced password change of the sign-in, against the real server: each
// test has a server of its own, since a change is stored.
class TestChgPass : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls init() and cleanup() around each data row, not just each function, so a
    // password stored by one row is unknown to the next.
    void init();
    void cleanup();

    void refusedChange_data();
    void refusedChange();
    void successfulChange_data();
    void successfulChange();

private:
    // Signs OLDPASS in, which opens the change window; `use` works it.
    TSeen ForcedChange(TSignInBench &bench, const QString &password,
                       const std::function<void(TFChgPass *)> &use);

    std::unique_ptr<AppServerProcess> m_server;
};

void TestChgPass::initTestCase()
{
    vrn::installFontSubstitutions();
}

void TestChgPass::init()
{
    m_server = std::make_unique<AppServerProcess>();
    QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
}

void TestChgPass::cleanup()
{
    // A server that ends with another exit code fails the test even if its checks passed.
    QCOMPARE(m_server->stop(), 0);
    m_server.reset();
}

// The click on the login button runs the whole sign-in, and the handler is called from within it
// through the bench's modal hook. The record is therefore complete when ClickLogin() returns. If
// no change window opens, the record comes back with its defaults and `shown` stays false.
TSeen TestChgPass::ForcedChange(TSignInBench &bench, const QString &password,
                                const std::function<void(TFChgPass *)> &use)
{
    TSeen seen;
    TFLogin *login = bench.Login();
    bench.OnModal = [&](QDialog *dialog) {
        auto *change = qobject_cast<TFChgPass *>(dialog);
        // Another dialog is turned away, and its class name still appears in the bench's
        // ModalDialogs.
        if (!change)
            return int(QDialog::Rejected);
        // The hook stands in for the dialog's own modal run, so the window has to be shown and
        // activated here before keys can reach it.
        change->show();
        change->activateWindow();
        seen.shown = QTest::qWaitForWindowActive(change);
        seen.size = change->size();
        seen.flags = change->windowFlags();
        seen.centredOnLogin = change->geometry().center() == login->geometry().center();
        seen.compCD = change->FCompCD;
        seen.userID = change->LblUSERID->Caption();
        seen.userNm = change->LblUSERNM->Caption();
        // Read while the sign-in waits for this handler to return, which is the only time the
        // login's busy state can be observed.
        seen.loginPanelEnabled = login->PnlLogin->isEnabled();
        seen.workingWindowShown = bench.Main()->WorkingWindow() != nullptr;
        use(change);
        // Taken before the clean-up click below, so it tells whether the save itself closed the
        // window.
        seen.openAfterSave = change->isVisible();
        seen.entriesAfterSave = {change->EdtCURRPWD->text(), change->EdtNEWPWD->text(),
                                 change->EdtNEWPWDCFM->text()};
        // A refused change leaves the window open, and its close button then ends it as a user
        // would. After a successful save it is already gone and the click is skipped.
        if (change->isVisible())
            QTest::mouseClick(change->BtnClose, Qt::LeftButton);
        seen.result = change->result();
        return change->result();
    };
    bench.TypeUserID(QStringLiteral("oldpass"));
    bench.TypePassword(password);
    bench.ClickLogin();
    // The handler refers to local variables of this function and must not be called after it
    // returns.
    bench.OnModal = nullptr;
    return seen;
}

void TestChgPass::refusedChange_data()
{
    // Each row fills either `box`, a message that the window raises itself, or `serverKey`, a text
    // expected within the server's refusal. The empty one of the two tells refusedChange() which
    // check applies.
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<bool>("byEnter");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("serverKey");

    QTest::newRow("all empty") << QString() << QString() << QString() << false
                               << BoxText(Caption, MsgIcon::None, "현재 비밀번호를 입력해 주세요") << QString();
    QTest::newRow("new password empty") << "1234" << QString() << QString() << false
                                        << BoxText(Caption, MsgIcon::None, "새 비밀번호를 입력해 주세요")
                                        << QString();
    // Saves with Enter in the last entry instead of the button; both ways must lead to the same
    // checks.
    QTest::newRow("confirmation empty") << "1234" << "5678" << QString() << true
                                        << BoxText(Caption, MsgIcon::None, "확인 비밀번호를 입력해 주세요")
                                        << QString();
    QTest::newRow("wrong current password") << "9999" << "5678" << "5678" << false << QString()
                                            << "[MSG_CURRPWD]";
    QTest::newRow("wrong current password, Enter") << "9999" << "5678" << "5678" << true << QString()
                                                   << "[MSG_CURRPWD]";
    // The window leaves the comparison to the server.
    QTest::newRow("confirmation differs") << "1234" << "5678" << "5679" << false << QString() << "[MSG_PWDCFM]";
    // All three entries agree and the current password is right, so only the rule against reusing
    // it can refuse this row.
    QTest::newRow("new password is the current one") << "1234" << "1234" << "1234" << false << QString()
                                                      << "[MSG_PWDSAME]";
}

void TestChgPass::refusedChange()
{
    QFETCH(QString, current);
    QFETCH(QString, next);
    QFETCH(QString, confirm);
    QFETCH(bool, byEnter);
    QFETCH(QString, box);
    QFETCH(QString, serverKey);

    TSignInBench bench;
    bench.PointAt(*m_server);
    bench.InstallCommon();
    TFLogin *login = bench.Open();
    const TSeen seen = ForcedChange(bench, QStringLiteral("1234"), [&](TFChgPass *change) {
        QTest::keyClicks(change->EdtCURRPWD, current);
        QTest::keyClicks(change->EdtNEWPWD, next);
        QTest::keyClicks(change->EdtNEWPWDCFM, confirm);
        if (byEnter)
            QTest::keyClick(change->EdtNEWPWDCFM, Qt::Key_Return);
        else
            QTest::mouseClick(change->BtnSave, Qt::LeftButton);
    });

    QVERIFY(seen.shown);
    QCOMPARE(bench.ModalDialogs, QStringList{"TFChgPass"});
    QCOMPARE(seen.userID, QStringLiteral("OLDPASS"));
    QCOMPARE(seen.userNm, QStringLiteral("이영희"));
    QCOMPARE(seen.compCD, QStringLiteral("10"));
    QVERIFY(!seen.loginPanelEnabled);
    QVERIFY(seen.workingWindowShown);
    // One box announces the old password and one refuses the change; a third would mean that the
    // refusal was reported twice.
    QCOMPARE(bench.Boxes.size(), 2);
    QCOMPARE(BoxText(bench.Boxes.at(0)), OldPasswordBox);
    if (serverKey.isEmpty()) {
        QCOMPARE(BoxText(bench.Boxes.at(1)), box);
    } else {
        // The server's refusal escaped the click to the default display.
        QCOMPARE(bench.Boxes.at(1).caption, QStringLiteral("VRN_POS"));
        QCOMPARE(bench.Boxes.at(1).icon, MsgIcon::Error);
        QVERIFY2(bench.Boxes.at(1).text.contains(serverKey), qPrintable(bench.Boxes.at(1).text));
    }
    QVERIFY(seen.openAfterSave);
    // The entries must survive a refusal, so that the user can correct one without typing all
    // three again.
    QCOMPARE(seen.entriesAfterSave, (QStringList{current, next, confirm}));
    // Comes from the close button that ForcedChange() clicks, since the refusal left the window
    // open.
    QCOMPARE(seen.result, int(QDialog::Rejected));

    // Back at the login, not signed in, the password cleared.
    QVERIFY(login->isVisible());
    QCOMPARE(login->result(), int(QDialog::Rejected));
    QVERIFY(login->EdtPassword->text().isEmpty());
    QVERIFY(login->PnlLogin->isEnabled());
    QVERIFY(bench.Main()->Common == nullptr);
    QVERIFY(bench.ReadConfig("UserInfo", "UserID").isEmpty());
    // A wait cursor set for the sign-in must be gone, even though an error cut the change short.
    QVERIFY(QApplication::overrideCursor() == nullptr);

    // Nothing was stored: the old password still asks for a change.
    bench.Boxes.clear();
    // Signs in with 1234 once more and leaves the change window untouched. Had the change been
    // stored, 1234 would be refused with another box; the single expected box shows that it still
    // counts as the old password.
    ForcedChange(bench, QStringLiteral("1234"), [](TFChgPass *) {});
    QCOMPARE(BoxTexts(bench.Boxes), QStringList{OldPasswordBox});
}

void TestChgPass::successfulChange_data()
{
    QTest::addColumn<QString>("title");

    QTest::newRow("POS") << "VRN_POS";
    // The local sign-in knows every user.
    QTest::newRow("local") << "VRN_LOCAL";
}

void TestChgPass::successfulChange()
{
    QFETCH(QString, title);

    TSignInBench bench(title);
    bench.PointAt(*m_server);
    bench.InstallCommon();
    // The sign-in ends by opening the start program from the library folder.
    QVERIFY(QFile::copy(qEnvironmentVariable("VRN_BIN_DIR") + QStringLiteral("/modules/SY01010.dll"),
                        bench.Paths().LibPath + QStringLiteral("SY01010.dll")));
    bench.WriteConfig("Download", "Down", "0");
    TFLogin *login = bench.Open();
    QStringList focusTrail;
    // A failed check in this lambda returns from the lambda only. The test is marked as failed,
    // but ForcedChange() still closes the window and the checks below still run.
    const TSeen seen = ForcedChange(bench, QStringLiteral("1234"), [&](TFChgPass *change) {
        QCOMPARE(change->PnlHeader->Caption(), QStringLiteral("비밀번호변경"));
        QCOMPARE(change->PnlHeader->Color(), LiteUtils::TColor(0x9A572B));
        QCOMPARE(change->PnlHeader->height(), 28);
        QCOMPARE(change->ImgHeaderIcon->size(), QSize(32, 28));
        QCOMPARE(change->BtnSave->Caption(), QStringLiteral("변경"));
        QCOMPARE(change->BtnSave->size(), QSize(80, 26));
        QCOMPARE(change->PnlTitle1->Caption(), QStringLiteral("사용자정보"));
        QCOMPARE(change->LblUSERID1->Caption(), QStringLiteral("사용자ID"));
        QCOMPARE(change->PnlTitle2->Caption(), QStringLiteral("비밀번호 수정"));
        QCOMPARE(change->LblCURRPWD->Caption(), QStringLiteral("현재비밀번호"));
        QCOMPARE(change->LblNEWPWD->Caption(), QStringLiteral("새 비밀번호"));
        QCOMPARE(change->LblNEWPWDCFM->Caption(), QStringLiteral("새 비밀번호 확인"));
        QCOMPARE(change->LblUSERID->FontColor(), LiteUtils::TColor(0x666666));
        QCOMPARE(change->LblUSERID->Color(), LiteUtils::TColor(0xEBEBEB));
        for (vrn::TextEdit *edit : {change->EdtCURRPWD, change->EdtNEWPWD, change->EdtNEWPWDCFM}) {
            QCOMPARE(edit->size(), QSize(112, 24));
            QVERIFY(edit->passwordEcho());
            QVERIFY(!edit->inputMethodEnabled());
            QCOMPARE(edit->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
        }

        // Enter moves on through the entries and saves in the last.
        change->EdtCURRPWD->setFocus();
        QTest::keyClicks(change->EdtCURRPWD, QStringLiteral("1234"));
        QTest::keyClick(change->EdtCURRPWD, Qt::Key_Return);
        // From here on the keys go to whichever widget has the focus, not to a named entry. If
        // Enter did not move on, the new password would land in the wrong entry and the trail
        // would show where.
        focusTrail.append(nameOf(change->focusWidget(), change));
        QTest::keyClicks(change->focusWidget(), QStringLiteral("5678"));
        QTest::keyClick(change->focusWidget(), Qt::Key_Return);
        focusTrail.append(nameOf(change->focusWidget(), change));
        QTest::keyClicks(change->focusWidget(), QStringLiteral("5678"));
        QTest::keyClick(change->focusWidget(), Qt::Key_Return);
    });

    QCOMPARE(seen.size, QSize(482, 322));
    QVERIFY(seen.flags & Qt::FramelessWindowHint);
    QVERIFY(seen.flags & Qt::WindowStaysOnTopHint);
    QVERIFY(seen.centredOnLogin);
    QCOMPARE(focusTrail, (QStringList{"EdtNEWPWD", "EdtNEWPWDCFM"}));
    // Exactly two boxes: no error came between the announcement and the confirmation.
    QCOMPARE(BoxTexts(bench.Boxes), (QStringList{OldPasswordBox, BoxText(Caption, MsgIcon::None, "변경되었습니다.")}));
    // The window closed itself as its close button does.
    QVERIFY(!seen.openAfterSave);
    // Rejected even though the password was stored, so the result does not tell success from
    // cancelling; the confirmation box and the sign-ins below do.
    QCOMPARE(seen.result, int(QDialog::Rejected));

    // The change does not sign the user in.
    QVERIFY(login->isVisible());
    QCOMPARE(login->result(), int(QDialog::Rejected));
    QVERIFY(login->EdtPassword->text().isEmpty());
    // The user ID stays in the entry in upper case, though it was typed as "oldpass", and the
    // sign-ins below rely on it by typing only a password.
    QCOMPARE(login->EdtUserID->text(), QStringLiteral("OLDPASS"));
    QVERIFY(bench.Main()->Common == nullptr);

    // The old password is gone; the new one signs in without a change.
    bench.Boxes.clear();
    bench.TypePassword("1234");
    bench.ClickLogin();
    QCOMPARE(BoxTexts(bench.Boxes),
             QStringList{BoxText("Login", MsgIcon::Error, "Incorrect User ID or Password. Please try again.")});
    bench.Boxes.clear();
    bench.TypePassword("5678");
    bench.ClickLogin();
    // The list was not cleared after the first sign-in, so a single entry proves that the new
    // password opened no second change window.
    QCOMPARE(bench.ModalDialogs, QStringList{"TFChgPass"});
    QCOMPARE(bench.Main()->SysParamList->value("USERID"), QStringLiteral("OLDPASS"));
    QCOMPARE(bench.Main()->SysParamList->value("CHGPASSYN"), QStringLiteral("N"));
    // On failure the recorded boxes are printed, as they usually name the reason.
    QVERIFY2(login->result() == QDialog::Accepted, qPrintable(BoxTexts(bench.Boxes).join("\n")));
}

int main(int argc, char **argv)
{
    // Widgets need an application object, so it is created before the test object.
    vrn::Application app(argc, argv);
    TestChgPass test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_chgpass.moc"
