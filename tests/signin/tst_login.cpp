/*
 * Drives the login window of the three variants with keys and clicks and checks what it shows,
 * sends on and stores. Each test makes a bench with its own Config.ini, writes its settings before
 * Open(), types and clicks, and then reads the recorded boxes, the login's result, the main
 * window's SysParamList and the file. Most tests share one server started in initTestCase; those
 * that must stop a server or serve other files start their own. After a failed attempt the checks
 * cover the clean-up as well: override cursor, connection, working window and enabled panel.
 */
#include "SignInBench.h"

#include "AppServerProcess.h"
#include "ImageBox.h"
#include "SignInRules.h"
#include "ULogin.h"

#include "LiteButton.h"
#include "LiteLabel.h"
#include "LitePanel.h"
#include "ULock.h"
#include "UMain.h"
#include "UUnlockSecret.h"

#include "Application.h"
#include "ClientDataSet.h"
#include "DateEdit.h"
#include "Desktop.h"
#include "FontSubstitutions.h"
#include "ImageComboBox.h"
#include "IniFile.h"
#include "NameValueList.h"
#include "ProgressBar.h"
#include "SqlConnection.h"
#include "TextEdit.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QCursor>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

using vrn::MsgIcon;
using vrn::test::AppServerProcess;

namespace {

// Login is the caption of the boxes that refuse an attempt, AppError that of the folder and
// library failures. An error that escapes the click carries the variant's title instead.
const QString Login = QStringLiteral("Login");
const QString AppError = QStringLiteral("Application Error");

// Uses the format that the date edit displays and that LOGINDT holds, so the result compares
// directly with both.
QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

// Each entry becomes "value=text", so comparing the lists checks codes, texts and order together.
QStringList itemsOf(const vrn::ImageComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items.append(box->valueAt(i).toString() + u'=' + box->textAt(i));
    return items;
}

} // namespace

// The login window of each variant against the real reference server and
// the real Common.dll, used with the keyboard and the mouse.
class TestLogin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void windowAndControls_data();
    void windowAndControls();
    void companyList_data();
    void companyList();
    void serverOverride_data();
    void serverOverride();
    void rememberedUser_data();
    void rememberedUser();
    void refusedAttempt_data();
    void refusedAttempt();
    void enterKeys();
    void signIn_data();
    void signIn();
    void unlockSecret_data();
    void unlockSecret();
    void rememberButton_data();
    void rememberButton();
    void commonLibraryUnusable_data();
    void commonLibraryUnusable();
    void stagedExecutable();
    void serverDownAtSignIn();
    void libraryFolderCannotBeCreated();
    void closeButton();
    void headerButtonsDuringSignIn_data();
    void headerButtonsDuringSignIn();
    void headerDrag_data();
    void headerDrag();

private:
    // Must stay running from the first test to the last. A test that stops its server therefore
    // starts a separate one.
    AppServerProcess m_server;
};

// If the server does not start, Qt Test skips the test functions instead of letting each fail on
// its own connection.
void TestLogin::initTestCase()
{
    vrn::installFontSubstitutions();
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
}

// A value other than 0 from stop() fails the run, even after the tests have passed.
void TestLogin::cleanupTestCase()
{
    QCOMPARE(m_server.stop(), 0);
}

// The pos column decides which control occupies the top row: the date edit for VRN_POS, the
// company box for the other two.
void TestLogin::windowAndControls_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("pos");
    QTest::addColumn<QString>("version");

    QTest::newRow("POS") << "VRN_POS" << true << "Ver 1.00";
    QTest::newRow("ERP") << "VRN_ERP" << false << "Ver 1.00";
    QTest::newRow("local") << "VRN_LOCAL" << false << "Local Connect";
}

void TestLogin::windowAndControls()
{
    QFETCH(QString, title);
    QFETCH(bool, pos);
    QFETCH(QString, version);

    TSignInBench bench(title);
    bench.PointAt(m_server);
    TFLogin *login = bench.Open();
    TFMain *main = bench.Main();

    QCOMPARE(login->size(), QSize(480, 320));
    QVERIFY(login->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(login->geometry().center(), main->geometry().center());
    QCOMPARE(login->font().family(), main->font().family());
    QCOMPARE(login->font().pointSize(), main->font().pointSize());
    // The window colour frames the content by one pixel.
    QCOMPARE(login->palette().color(QPalette::Window), QColor(0xE8, 0xE8, 0xE8));
    QCOMPARE(main->palette().color(QPalette::Window), QColor(0xE8, 0xE8, 0xE8));
    QCOMPARE(login->PnlHeader->geometry(), QRect(1, 1, 478, 28));
    QCOMPARE(login->PnlHeader->Caption(), Login);
    QCOMPARE(login->PnlHeader->Color(), LiteUtils::TColor(0xE8E8E8));
    QCOMPARE(login->PnlHeader->FontColor(), LiteUtils::TColor(0x59585B));
    QCOMPARE(main->PnlMenu->Color(), LiteUtils::TColor(0xEFEFEF));
    QCOMPARE(main->LblVersion->Caption(), version);
    // The palette tells only which colour is set; the grabbed picture shows that the two opposite
    // corners are really painted with it.
    const QImage shot = login->grab().toImage();
    QCOMPARE(shot.pixelColor(0, 0), QColor(0xE8, 0xE8, 0xE8));
    QCOMPARE(shot.pixelColor(479, 319), QColor(0xE8, 0xE8, 0xE8));

    QCOMPARE(login->ImgHeaderIcon->size(), QSize(32, 28));
    QCOMPARE(login->BtnSetting->size(), QSize(24, 24));
    QCOMPARE(login->BtnClose->size(), QSize(32, 24));
    // QRect::right() is x + width - 1, so a button flush with the panel's edge ends at width - 1.
    // The next check adds 1 for the same reason, to find the settings button directly beside the
    // close button.
    QCOMPARE(login->BtnClose->geometry().right(), login->PnlHeader->width() - 1);
    QCOMPARE(login->BtnSetting->geometry().right() + 1, login->BtnClose->x());
    // The header ends at 1 + 28 = 29. With one pixel left for the frame at the bottom, 320 - 29 -
    // 1 = 290 remains for the panel.
    QCOMPARE(login->PnlLogin->geometry(), QRect(1, 29, 478, 290));
    QCOMPARE(login->LoginImage->size(), QSize(480, 265));
    QVERIFY(!login->LoginImage->Picture().isNull());

    QCOMPARE(login->EdtUserID->geometry(), QRect(133, 121, 200, 37));
    QCOMPARE(login->EdtPassword->geometry(), QRect(133, 166, 200, 37));
    QCOMPARE(login->EdtUserID->maxLength(), 16);
    QCOMPARE(login->EdtPassword->maxLength(), 16);
    QCOMPARE(login->EdtUserID->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    QVERIFY(login->EdtPassword->passwordEcho());
    QVERIFY(!login->EdtUserID->inputMethodEnabled());
    QVERIFY(!login->EdtPassword->inputMethodEnabled());
    // Twenty characters are typed and sixteen kept: the seven letters, turned to upper case, and
    // the digits 1 to 9. The 0 and xyz are cut off.
    QTest::keyClicks(login->EdtUserID, QStringLiteral("cashier1234567890xyz"));
    QCOMPARE(login->EdtUserID->text(), QStringLiteral("CASHIER123456789"));

    QCOMPARE(login->BtnLogin->geometry(), QRect(347, 74, 101, 130));
    QCOMPARE(login->BtnLogin->Caption(), QStringLiteral("LOGIN"));
    QCOMPARE(login->BtnLogin->Color(), LiteUtils::TColor(0x6A6A6A));
    QCOMPARE(login->BtnLogin->DownColor(), LiteUtils::TColor(0x6A6A6A));
    QCOMPARE(login->BtnLogin->OverColor(), LiteUtils::TColor(0x6A6A6A));
    QCOMPARE(login->BtnLogin->FontColor(), LiteUtils::clWhite);
    QCOMPARE(login->BtnLogin->font().pixelSize(), 16);
    QVERIFY(login->BtnLogin->font().bold());
    QCOMPARE(login->BtnSave->geometry(), QRect(131, 219, 28, 28));
    QVERIFY(login->BtnSave->isVisible());
    QVERIFY(!login->BtnSave->Down());
    QVERIFY(!login->PnlStatusBar->isVisible());
    QCOMPARE(login->PnlStatusBar->height(), 27);
    QCOMPARE(login->LblDownloadFile->Caption(), QStringLiteral("Download File"));

    QCOMPARE(login->CmbCompCD->isVisible(), !pos);
    QCOMPARE(login->EdtLoginDT->isVisible(), pos);
    // Even where it is visible, the company box only displays: it is disabled and has no drop-down
    // button. The settings window is what changes the company.
    QVERIFY(!login->CmbCompCD->isEnabled());
    QVERIFY(!login->CmbCompCD->buttonVisible());
    QCOMPARE(login->CmbCompCD->geometry(), QRect(133, 75, 200, 37));
    if (pos) {
        // The same corner as the company box, which is hidden in this variant.
        QCOMPARE(login->EdtLoginDT->pos(), QPoint(133, 75));
        QCOMPARE(login->EdtLoginDT->text(), today());
    }
    // focusWidget() names the child that holds the window's focus even if the window itself is not
    // the active one, so the check does not depend on a window manager.
    QCOMPARE(login->focusWidget(), login->EdtUserID);
    QVERIFY(login->PnlLogin->isEnabled());
    QVERIFY(bench.Boxes.isEmpty());
}

void TestLogin::companyList_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("serverUp");
    QTest::addColumn<QString>("configCompCD");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("selected");

    const QStringList both{"10=10 ((주)V&R)", "11=11 ((주)한빛유통)"};
    // Without a server the list shrinks to the default company.
    const QStringList fallback{"10=10 ((주)V&R)"};
    QTest::newRow("ERP: server's companies") << "VRN_ERP" << true << QString() << both << 0;
    QTest::newRow("ERP: remembered company 11") << "VRN_ERP" << true << "11" << both << 1;
    QTest::newRow("local: remembered company 11") << "VRN_LOCAL" << true << "11" << both << 1;
    QTest::newRow("POS: list kept for the settings") << "VRN_POS" << true << "11" << both << 1;
    QTest::newRow("ERP: server down, default company") << "VRN_ERP" << false << QString() << fallback << 0;
    // Company 11 is missing from the fallback list, so nothing is selected, yet FCompCD must still
    // be 11. A server that is down must not switch a remembered company to 10.
    QTest::newRow("ERP: server down, unknown remembered company")
        << "VRN_ERP" << false << "11" << fallback << -1;
}

void TestLogin::companyList()
{
    QFETCH(QString, title);
    QFETCH(bool, serverUp);
    QFETCH(QString, configCompCD);
    QFETCH(QStringList, items);
    QFETCH(int, selected);

    TSignInBench bench(title);
    if (serverUp)
        bench.PointAt(m_server);
    else
        bench.PointAt(DeadServerPort());
    // The key is left out altogether when the column is empty, which is the case where FCompCD
    // falls back to 10.
    if (!configCompCD.isEmpty())
        bench.WriteConfig("UserInfo", "CompCD", configCompCD);
    TFLogin *login = bench.Open();

    QCOMPARE(itemsOf(login->CmbCompCD), items);
    QCOMPARE(login->CmbCompCD->currentIndex(), selected);
    QCOMPARE(login->FCompCD, configCompCD.isEmpty() ? QStringLiteral("10") : configCompCD);
    // Errors of the list are not shown, and the connection is left closed.
    QVERIFY(bench.Boxes.isEmpty());
    QVERIFY(!bench.Main()->SQLConn->connected());
}

void TestLogin::serverOverride_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("override");

    QTest::newRow("host and port") << "VRN_POS" << "127.0.0.1" << "41234" << true;
    QTest::newRow("named host") << "VRN_ERP" << "pos-test.example.com" << "23600" << true;
    QTest::newRow("host without port") << "VRN_LOCAL" << "192.168.0.5" << QString() << false;
    QTest::newRow("port without host") << "VRN_LOCAL" << QString() << "23600" << false;
    QTest::newRow("neither") << "VRN_LOCAL" << QString() << QString() << false;
}

// Only the parameters and the label are examined, so the shared server is not used and the
// addresses in the rows need not answer.
void TestLogin::serverOverride()
{
    QFETCH(QString, title);
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(bool, override);

    TSignInBench bench(title);
    if (!host.isEmpty())
        bench.WriteConfig("Connect", "Host", host);
    if (!port.isEmpty())
        bench.WriteConfig("Connect", "Port", port);
    TFLogin *login = bench.Open();
    const vrn::NameValueList &params = bench.Main()->SQLConn->params();

    QCOMPARE(login->LblTestPgm->isVisible(), override);
    if (override) {
        QCOMPARE(login->LblTestPgm->Caption(), host + u':' + port);
        QCOMPARE(params.value("HostName"), host);
        QCOMPARE(params.value("Port"), port);
        QCOMPARE(login->LblTestPgm->FontColor(), LiteUtils::clRed);
        QCOMPARE(login->LblTestPgm->font().family(), QStringLiteral("Tahoma"));
        QCOMPARE(login->LblTestPgm->font().pixelSize(), 16);
        QVERIFY(login->LblTestPgm->font().bold());
        QCOMPARE(login->LblTestPgm->Alignment(), LiteUtils::taCenter);
        QCOMPARE(login->LblTestPgm->width(), login->PnlLogin->width());
    } else {
        // The local variant's own server.
        QCOMPARE(params.value("HostName"), QStringLiteral("127.0.0.1"));
        QCOMPARE(params.value("Port"), QStringLiteral("23591"));
    }
}

void TestLogin::rememberedUser_data()
{
    QTest::addColumn<QString>("save");
    QTest::addColumn<bool>("remembered");

    QTest::newRow("Save Y") << "Y" << true;
    QTest::newRow("Save N") << "N" << false;
    // The value is compared with regard to case, so a lower-case y counts as not remembered.
    QTest::newRow("Save y is not Y") << "y" << false;
}

void TestLogin::rememberedUser()
{
    QFETCH(QString, save);
    QFETCH(bool, remembered);

    TSignInBench bench;
    bench.PointAt(m_server);
    // The user ID is in the file in every row, so Save alone decides whether it is offered.
    bench.WriteConfig("UserInfo", "UserID", "CASHIER1");
    bench.WriteConfig("UserInfo", "Save", save);
    TFLogin *login = bench.Open();

    QCOMPARE(login->EdtUserID->text(), remembered ? QStringLiteral("CASHIER1") : QString());
    QCOMPARE(login->BtnSave->Down(), remembered);
    // With the user ID filled in, the password is the next thing to type, so the focus starts
    // there.
    QCOMPARE(login->focusWidget(), remembered ? login->EdtPassword : login->EdtUserID);
    QVERIFY(login->EdtPassword->text().isEmpty());
}

void TestLogin::refusedAttempt_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("serverUp");
    QTest::addColumn<QString>("userID");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("dateOffset");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("attemptParams");

    // The expected boxes are built by the same function that formats the recorded ones, so
    // caption, icon and text are compared as one string.
    const QString noUser = BoxText(Login, MsgIcon::Error, "Please Enter User ID.");
    const QString noPassword = BoxText(Login, MsgIcon::Error, "Please Enter Password.");
    const QString incorrect = BoxText(Login, MsgIcon::Error, "Incorrect User ID or Password. Please try again.");
    const QString dateError = BoxText(Login, MsgIcon::Information, "접속일자 오류입니다.");

    // Without a server: a call would show a connection error.
    QTest::newRow("POS: empty user ID, no call")
        << "VRN_POS" << false << QString() << "1234" << 0 << noUser << "EdtUserID" << false;
    QTest::newRow("POS: empty password, no call")
        << "VRN_POS" << false << "CASHIER1" << QString() << 0 << noPassword << "EdtPassword" << false;
    QTest::newRow("ERP: empty password, no call")
        << "VRN_ERP" << false << "ADMIN" << QString() << 0 << noPassword << "EdtPassword" << false;
    QTest::newRow("POS: wrong password")
        << "VRN_POS" << true << "CASHIER1" << "4321" << 0 << incorrect << "EdtUserID" << true;
    QTest::newRow("POS: unknown user") << "VRN_POS" << true << "NOBODY" << "1234" << 0 << incorrect
                                       << "EdtUserID" << true;
    // The same user and password are accepted by VRN_POS in signIn, so the refusal here comes from
    // the variant and not from a mistyped password.
    QTest::newRow("ERP: a POS user is no ERP user")
        << "VRN_ERP" << true << "CASHIER1" << "1234" << 0 << incorrect << "EdtUserID" << true;
    QTest::newRow("ERP: wrong password")
        << "VRN_ERP" << true << "ADMIN" << "nimda" << 0 << incorrect << "EdtUserID" << true;
    // User and password are right in both date rows, so the date one day off is the only reason
    // left for the refusal.
    QTest::newRow("POS: business date yesterday")
        << "VRN_POS" << true << "CASHIER1" << "1234" << -1 << dateError << "EdtUserID" << true;
    QTest::newRow("POS: business date tomorrow")
        << "VRN_POS" << true << "CASHIER1" << "1234" << 1 << dateError << "EdtUserID" << true;
}

// A refused attempt must leave the window ready for another try and the main window as if not
// started. The rows cover refusals made before any server call and those made after one.
void TestLogin::refusedAttempt()
{
    QFETCH(QString, title);
    QFETCH(bool, serverUp);
    QFETCH(QString, userID);
    QFETCH(QString, password);
    QFETCH(int, dateOffset);
    QFETCH(QString, box);
    QFETCH(QString, focus);
    QFETCH(bool, attemptParams);

    TSignInBench bench(title);
    bench.PointAt(serverUp ? m_server.port() : DeadServerPort());
    // With a usable library in place, a null Common below can only mean that the refusal kept the
    // main window from starting.
    bench.InstallCommon();
    TFLogin *login = bench.Open();
    TFMain *main = bench.Main();
    if (dateOffset != 0) {
        const QDate date = QDate::currentDate().addDays(dateOffset);
        login->EdtLoginDT->setFocus();
        // Typing starts in the year section, and the edit moves on as each section fills: 20240131
        // becomes 2024-01-31. The comparison after it makes sure that the intended date was really
        // entered before the attempt.
        login->EdtLoginDT->setSelectedSection(QDateTimeEdit::YearSection);
        QTest::keyClicks(login->EdtLoginDT, date.toString("yyyyMMdd"));
        QCOMPARE(login->EdtLoginDT->text(), date.toString("yyyy-MM-dd"));
    }
    bench.TypeUserID(userID);
    bench.TypePassword(password);
    bench.ClickLogin();

    QCOMPARE(BoxTexts(bench.Boxes), QStringList{box});
    QVERIFY(login->isVisible());
    QCOMPARE(login->result(), int(QDialog::Rejected));
    QVERIFY(login->PnlLogin->isEnabled());
    // An empty password puts the focus on the password edit; the other refusals put it back on the
    // user ID.
    QCOMPARE(login->focusWidget(), focus == "EdtUserID" ? static_cast<QWidget *>(login->EdtUserID)
                                                        : static_cast<QWidget *>(login->EdtPassword));
    // The typed password stays in the edit, so the user can correct just the user ID.
    QCOMPARE(login->EdtPassword->text(), password);
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QVERIFY(!main->SQLConn->connected());
    QVERIFY(main->WorkingWindow() == nullptr);
    QVERIFY(main->Common == nullptr);
    // A refused user ID must not be stored as the one to offer next time.
    QVERIFY(!QFile::exists(bench.ConfigFile()) || bench.ReadConfig("UserInfo", "UserID").isEmpty());

    // A refused user leaves the attempt's company, language and user, and
    // nothing else.
    const vrn::NameValueList &sysParams = *main->SysParamList;
    if (attemptParams) {
        // The whole list is compared, so one further key, or another order of these three, fails
        // the row.
        QCOMPARE(sysParams.entries(), (QStringList{"COMPCD=10", "LANGCD=1", "USERID=" + userID}));
    } else {
        // An empty field is refused before the attempt sets any parameter.
        QVERIFY(sysParams.isEmpty());
    }
}

// Goes through the window with the keyboard alone, in one login, so the number of boxes shows
// which keys have started an attempt.
void TestLogin::enterKeys()
{
    TSignInBench bench;
    bench.PointAt(m_server);
    TFLogin *login = bench.Open();

    QTest::keyClicks(login->EdtUserID, QStringLiteral("cashier1"));
    // Return in the user ID edit only moves the focus; no box may appear, although the password is
    // still empty.
    QTest::keyClick(login->EdtUserID, Qt::Key_Return);
    QCOMPARE(login->focusWidget(), login->EdtPassword);
    QVERIFY(bench.Boxes.isEmpty());
    QCOMPARE(login->EdtUserID->text(), QStringLiteral("CASHIER1"));

    // Enter in the password edit signs in; the key itself is not typed.
    QTest::keyClick(login->EdtPassword, Qt::Key_Return);
    QCOMPARE(BoxTexts(bench.Boxes), QStringList{BoxText(Login, MsgIcon::Error, "Please Enter Password.")});
    QTest::keyClicks(login->EdtPassword, QStringLiteral("9999"));
    // Key_Enter is the key of the number pad, a different code from Key_Return, and must sign in
    // as well.
    QTest::keyClick(login->EdtPassword, Qt::Key_Enter);
    QCOMPARE(bench.Boxes.size(), 2);
    QCOMPARE(BoxText(bench.Boxes.at(1)),
             BoxText(Login, MsgIcon::Error, "Incorrect User ID or Password. Please try again."));
    // The text is still exactly four characters long, so neither key was inserted and the refusal
    // did not clear the edit.
    QCOMPARE(login->EdtPassword->text(), QStringLiteral("9999"));

    // Escape does not close the login; only its close button does.
    QTest::keyClick(login->EdtPassword, Qt::Key_Escape);
    QVERIFY(login->isVisible());
}

void TestLogin::signIn_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("compCD");
    QTest::addColumn<QString>("typedUserID");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("userCaption");
    QTest::addColumn<QString>("programKind");
    QTest::addColumn<QString>("userNm");

    QTest::newRow("POS") << "VRN_POS" << "10" << "cashier1" << "1234" << "강남점 (CASHIER1)" << "P" << "김민수";
    // The same user ID and password as in the row before, but another person and shop: the company
    // is part of what identifies a user.
    QTest::newRow("POS, company 11") << "VRN_POS" << "11" << "CASHIER1" << "1234" << "해운대점 (CASHIER1)" << "P"
                                     << "박지훈";
    QTest::newRow("ERP") << "VRN_ERP" << "10" << "admin" << "admin" << "본사 전산팀 관리자 (ADMIN)" << "E"
                         << "관리자";
    // The local variant has no program kind, so PGMGB and MENUGB are expected to be absent.
    QTest::newRow("local") << "VRN_LOCAL" << "10" << "ADMIN" << "admin" << "본사 전산팀 관리자 (ADMIN)" << QString()
                           << "관리자";
    // VRN_LOCAL signs in both ADMIN and CASHIER1. Its caption holds the shop and the user's name,
    // where VRN_POS shows the shop alone.
    QTest::newRow("local: a POS user too")
        << "VRN_LOCAL" << "10" << "CASHIER1" << "1234" << "강남점 김민수 (CASHIER1)" << QString() << "김민수";
}

// Follows a successful sign-in to its end and then checks what it left behind. The values in
// SysParamList are compared with known ones, while the order of the names is worked out from fresh
// replies of the same server.
void TestLogin::signIn()
{
    QFETCH(QString, title);
    QFETCH(QString, compCD);
    QFETCH(QString, typedUserID);
    QFETCH(QString, password);
    QFETCH(QString, userCaption);
    QFETCH(QString, programKind);
    QFETCH(QString, userNm);

    TSignInBench bench(title);
    bench.PointAt(m_server);
    bench.InstallCommon();
    bench.WriteConfig("UserInfo", "CompCD", compCD);
    bench.WriteConfig("Download", "Down", "0");
    TFLogin *login = bench.Open();
    TFMain *main = bench.Main();
    bench.TypeUserID(typedUserID);
    bench.TypePassword(password);
    // Signs in with Return; other tests use ClickLogin(), so both ways are covered.
    QTest::keyClick(login->EdtPassword, Qt::Key_Return);

    // The recorded boxes are printed on failure, since they hold the reason the login gave for not
    // accepting.
    QVERIFY2(login->result() == QDialog::Accepted, qPrintable(BoxTexts(bench.Boxes).join("\n")));
    QVERIFY(!login->isVisible());
    QVERIFY(main->Common != nullptr);
    QCOMPARE(main->LblUser->Caption(), userCaption);
    QVERIFY(!main->FDownloadYN);
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QVERIFY(!main->SQLConn->connected());
    QVERIFY(main->WorkingWindow() == nullptr);

    const QString userID = typedUserID.toUpper();
    const vrn::NameValueList &p = *main->SysParamList;
    QCOMPARE(p.value("COMPCD"), compCD);
    QCOMPARE(p.value("LANGCD"), QStringLiteral("1"));
    QCOMPARE(p.value("USERID"), userID);
    QCOMPARE(p.value("USERNM"), userNm);
    QCOMPARE(p.value("PGMGB"), programKind);
    QCOMPARE(p.value("MENUGB"), programKind);
    // An empty expected value alone would not tell a missing key from an empty one, so the local
    // variant's missing PGMGB is checked by name.
    QCOMPARE(p.contains("PGMGB"), !programKind.isEmpty());
    QCOMPARE(p.value("FONTNAME"), QStringLiteral("GulimChe"));
    QCOMPARE(p.value("FONTSIZE"), QStringLiteral("9"));
    QCOMPARE(p.value("USERIP"), vrn::localIPv4Address());
    QCOMPARE(p.value("APPPATH"), bench.Paths().AppPath);
    QCOMPARE(p.value("LIBPATH"), bench.Paths().LibPath);
    QVERIFY(p.value("APPPATH").endsWith(QStringLiteral("/%1/").arg(title)));
    QCOMPARE(p.value("SERVERHOST"), AppServerProcess::host());
    QCOMPARE(p.value("SERVERPORT"), QString::number(m_server.port()));
    QCOMPARE(p.value("CHILDFORMCOLOR"), QStringLiteral("clWhite"));
    QCOMPARE(p.value("POPUPFORMCOLOR"), QStringLiteral("clMedGray"));
    QCOMPARE(p.value("HEADERCOLOR"), QStringLiteral("cmDarkShadow"));
    QCOMPARE(p.value("DOWNURL"), QStringLiteral("pos/"));
    QCOMPARE(p.value("RFIDYN"), QStringLiteral("N"));
    if (programKind == u"P") {
        QCOMPARE(p.value("LOGINDT"), today());
        QVERIFY(!p.value("SHOPCD").isEmpty());
    }
    // The user record's columns with a value come first, in the record's
    // order; then the sign-in's own keys that the record does not hold;
    // then the company environment rows that name no key before them.
    vrn::NameValueList check;
    // Repeats the sign-in's own request with the same parameters and procedure, so that the record
    // read below has the columns the login worked from.
    SignInRules::FillUserCheckParams(check, main->FAppNameIdx, compCD, userID, password, today());
    vrn::ClientDataSet record;
    login->OpenServerData(&record, SignInRules::UserCheckProcedure(main->FAppNameIdx), check.commaText());
    QCOMPARE(record.recordCount(), 1);
    QStringList order;
    // A name keeps the place where it first appears, compared without regard to case, and a name
    // without a value gets no place. If the record already holds COMPCD, for example, the COMPCD
    // among the sign-in's own keys adds nothing.
    const auto add = [&order](const QString &name, const QString &value) {
        if (!value.isEmpty() && !order.contains(name, Qt::CaseInsensitive))
            order.append(name);
    };
    for (const vrn::FieldDef &field : record.fields()) {
        // PASSWD is left out of the expected names. As the two lists must match exactly, the final
        // comparison fails if that column ever gets into SysParamList.
        if (field.name != u"PASSWD")
            add(field.name, record.text(field.name));
    }
    // Checked before the other keys are added, so the name can only have come from the user
    // record.
    QVERIFY(order.contains("CHGPASSYN"));
    // Listed in the order in which they are expected. In the local variant PGMGB and MENUGB have
    // no value and are skipped by add().
    for (const char *key : {"COMPCD", "LANGCD", "FONTNAME", "FONTSIZE", "PGMGB", "MENUGB", "USERIP", "APPPATH",
                            "LIBPATH", "SERVERHOST", "SERVERPORT", "CHILDFORMCOLOR", "POPUPFORMCOLOR",
                            "HEADERCOLOR"}) {
        add(QString::fromLatin1(key), p.value(QString::fromLatin1(key)));
    }
    vrn::ClientDataSet environment;
    login->OpenServerData(&environment, QStringLiteral("PKG_FMAIN.PROC_OPEN_COMPENV"),
                          QStringLiteral("P_COMPCD=%1,P_LANGCD=1").arg(compCD));
    QVERIFY(!environment.isEmpty());
    // Each row is one name and value pair, with CODENM as the name and CONTENTS as the value.
    for (environment.first(); !environment.eof(); environment.next())
        add(environment.text("CODENM"), environment.text("CONTENTS"));
    QStringList names;
    // Read by index, because looking names up would not reveal a wrong order.
    for (int i = 0; i < p.count(); ++i)
        names.append(p.nameAt(i));
    QCOMPARE(names, order);

    QCOMPARE(bench.ReadConfig("UserInfo", "UserID"), userID);
    // The remember button was not touched, so Save is N although the user ID itself has been
    // stored.
    QCOMPARE(bench.ReadConfig("UserInfo", "Save"), QStringLiteral("N"));
}

// The sign-in uses 1234 in all three rows; only the text entered in the lock window changes.
void TestLogin::unlockSecret_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("unlocks");

    QTest::newRow("right") << "1234" << true;
    QTest::newRow("wrong") << "1235" << false;
    QTest::newRow("empty") << "" << false;
}

// The sign-in leaves the lock window a secret of the typed password, derived
// once and off the user interface thread.
void TestLogin::unlockSecret()
{
    QFETCH(QString, typed);
    QFETCH(bool, unlocks);

    QList<QThread *> derivedOn;
    // The observer notes the thread of each derivation, so the list gives both the count and the
    // place.
    const TUnlockSecret::DeriveObserver previous =
        TUnlockSecret::SetDeriveObserver([&derivedOn] { derivedOn.append(QThread::currentThread()); });
    // The check macros return from the function when they fail. The guard puts the earlier
    // observer back on that way out too, before derivedOn, which the observer refers to, is
    // destroyed.
    const auto restore = qScopeGuard([&previous] { TUnlockSecret::SetDeriveObserver(previous); });

    TSignInBench bench;
    bench.PointAt(m_server);
    bench.InstallCommon();
    bench.WriteConfig("UserInfo", "CompCD", "10");
    bench.WriteConfig("Download", "Down", "0");
    TFLogin *login = bench.Open();
    TFMain *main = bench.Main();
    bench.TypeUserID("cashier1");
    bench.TypePassword("1234");
    QTest::keyClick(login->EdtPassword, Qt::Key_Return);
    QVERIFY2(login->result() == QDialog::Accepted, qPrintable(BoxTexts(bench.Boxes).join("\n")));
    // Two entries would mean that the costly step ran twice for one sign-in, none that the lock
    // window was left without a secret.
    QCOMPARE(derivedOn.size(), 1);
    QVERIFY(derivedOn.first() != QThread::currentThread());

    bool unlocked = false;
    // Set only after the sign-in, so it answers just the lock window. Any other dialog is rejected
    // and leaves unlocked at false.
    bench.OnModal = [&](QDialog *dialog) {
        auto *lock = qobject_cast<TFLock *>(dialog);
        if (!lock)
            return int(QDialog::Rejected);
        lock->EdtPASSWD->setText(typed);
        lock->BtnOKClick();
        // Tag 1 is what counts as unlocked here. It is read right after the OK handler and before
        // the lock is released.
        unlocked = lock->Tag == 1;
        if (!unlocked)
            lock->Release();
        return lock->result();
    };
    // The lock window is run and answered inside this call, so unlocked has its final value when
    // it returns.
    main->BtnLockProgramClick();
    QCOMPARE(unlocked, unlocks);
}

// The four rows combine both starting states with a click and no click: a click reverses the
// button, so remembered and clicked ends as N.
void TestLogin::rememberButton_data()
{
    QTest::addColumn<bool>("clickSave");
    QTest::addColumn<bool>("initiallyRemembered");
    QTest::addColumn<QString>("save");

    QTest::newRow("pressed") << true << false << "Y";
    QTest::newRow("left up") << false << false << "N";
    QTest::newRow("released again") << true << true << "N";
    QTest::newRow("kept down") << false << true << "Y";
}

void TestLogin::rememberButton()
{
    QFETCH(bool, clickSave);
    QFETCH(bool, initiallyRemembered);
    QFETCH(QString, save);

    TSignInBench bench(QStringLiteral("VRN_ERP"));
    bench.PointAt(m_server);
    bench.InstallCommon();
    bench.WriteConfig("Download", "Down", "0");
    // Must be in the file before Open(), which sets the button and the user ID from it.
    if (initiallyRemembered) {
        bench.WriteConfig("UserInfo", "UserID", "ADMIN");
        bench.WriteConfig("UserInfo", "Save", "Y");
    }
    TFLogin *login = bench.Open();
    if (clickSave)
        QTest::mouseClick(login->BtnSave, Qt::LeftButton);
    QCOMPARE(login->BtnSave->Down(), save == u"Y");
    bench.TypeUserID("admin");
    bench.TypePassword("admin");
    bench.ClickLogin();
    QVERIFY2(login->result() == QDialog::Accepted, qPrintable(BoxTexts(bench.Boxes).join("\n")));

    // The user ID is written whatever the button says; Save tells whether
    // the next login offers it.
    QCOMPARE(bench.ReadConfig("UserInfo", "UserID"), QStringLiteral("ADMIN"));
    QCOMPARE(bench.ReadConfig("UserInfo", "Save"), save);

    // The bench keeps Config.ini across Close(), so the second login shows what the first one has
    // stored. The old login pointer is no longer valid and is replaced.
    bench.Close();
    login = bench.Open();
    QCOMPARE(login->EdtUserID->text(), save == u"Y" ? QStringLiteral("ADMIN") : QString());
    QCOMPARE(login->BtnSave->Down(), save == u"Y");
}

void TestLogin::commonLibraryUnusable_data()
{
    QTest::addColumn<QString>("library");

    // The empty name means that nothing is installed, so the library folder holds no Common.dll.
    QTest::newRow("missing") << QString();
    // This library can be loaded but has no CreateCommon, and must be reported with the same text
    // as a missing file.
    QTest::newRow("without CreateCommon") << QStringLiteral(VRN_NOCOMMON_DLL);
}

void TestLogin::commonLibraryUnusable()
{
    QFETCH(QString, library);

    TSignInBench bench;
    bench.PointAt(m_server);
    if (!library.isEmpty())
        bench.InstallCommon(library);
    TFLogin *login = bench.Open();
    TFMain *main = bench.Main();
    bench.TypeUserID("CASHIER1");
    bench.TypePassword("1234");
    bench.ClickLogin();

    QCOMPARE(BoxTexts(bench.Boxes), QStringList{BoxText(AppError, MsgIcon::Error, "Common.dll이 없습니다.")});
    // The failure comes late in the sign-in, yet the window stays open and enabled, and the result
    // is not Accepted.
    QVERIFY(login->isVisible());
    QCOMPARE(login->result(), int(QDialog::Rejected));
    QVERIFY(login->PnlLogin->isEnabled());
    QVERIFY(main->Common == nullptr);
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QVERIFY(main->WorkingWindow() == nullptr);
    // Everything before the main window's start-up has happened.
    QCOMPARE(main->SysParamList->value("DOWNURL"), QStringLiteral("pos/"));
    QCOMPARE(bench.ReadConfig("UserInfo", "UserID"), QStringLiteral("CASHIER1"));
}

void TestLogin::stagedExecutable()
{
    TSignInBench bench;
    bench.PointAt(m_server);
    // QFile does not create folders, so the folder is made before the staged file is opened for
    // writing.
    QDir().mkpath(bench.Paths().LibPath);
    QFile staged(bench.Paths().StagedExe);
    // The file stays empty: being there is enough to change how the sign-in ends.
    QVERIFY(staged.open(QIODevice::WriteOnly));
    staged.close();
    // No Common.dll: the main window is not started, so nothing misses it.
    TFLogin *login = bench.Open();
    bench.TypeUserID("CASHIER1");
    bench.TypePassword("1234");
    bench.ClickLogin();

    // Accepted together with a null Common is the special outcome of this case; in signIn an
    // accepted login has a Common.
    QCOMPARE(login->result(), int(QDialog::Accepted));
    QVERIFY(bench.Boxes.isEmpty());
    QVERIFY(bench.Main()->Common == nullptr);
    QCOMPARE(bench.Main()->SysParamList->value("USERID"), QStringLiteral("CASHIER1"));
}

// The server answers while the window opens and is gone when the user signs in, so the connection
// fails in the middle of an attempt rather than at the start.
void TestLogin::serverDownAtSignIn()
{
    AppServerProcess server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    TSignInBench bench;
    bench.PointAt(server);
    bench.InstallCommon();
    bench.WriteConfig("UserInfo", "CompCD", "11");
    // The file's bytes are kept from before Open() and compared at the end, so any write by the
    // login, even of an equal value in another layout, is noticed.
    const QByteArray config = [&] {
        QFile file(bench.ConfigFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    TFLogin *login = bench.Open();
    TFMain *main = bench.Main();
    // Two companies show that the server was reached at opening; the fallback list would hold one.
    QCOMPARE(login->CmbCompCD->count(), 2);
    QCOMPARE(server.stop(), 0);

    bench.TypeUserID("CASHIER1");
    // Puts the focus on the password edit, so that the later check can tell that the error did not
    // move it.
    QTest::mouseClick(login->EdtPassword, Qt::LeftButton);
    bench.TypePassword("1234");
    bench.ClickLogin();

    // The error escaped the click and reached the default display.
    QCOMPARE(bench.Boxes.size(), 1);
    // A copy, so it does not depend on the list, which grows with the second attempt.
    const vrn::MessageBoxRequest shown = bench.Boxes.at(0);
    QCOMPARE(shown.caption, QStringLiteral("VRN_POS"));
    QCOMPARE(shown.icon, MsgIcon::Error);
    QVERIFY2(shown.text.contains("Connection") || shown.text.contains("Socket"), qPrintable(shown.text));
    QVERIFY(login->isVisible());
    QCOMPARE(login->result(), int(QDialog::Rejected));
    QVERIFY(login->PnlLogin->isEnabled());
    QCOMPARE(login->focusWidget(), login->EdtPassword);
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QVERIFY(!main->SQLConn->connected());
    QVERIFY(main->WorkingWindow() == nullptr);
    // The three parameters of the attempt were set before the call failed, and nothing was added
    // after it.
    QCOMPARE(main->SysParamList->entries(), (QStringList{"COMPCD=11", "LANGCD=1", "USERID=CASHIER1"}));
    QFile file(bench.ConfigFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), config);

    // The window stays usable: the next attempt runs and fails alike.
    bench.ClickLogin();
    // A second box shows that the first failure left nothing behind that blocks a new attempt.
    QCOMPARE(bench.Boxes.size(), 2);
    QCOMPARE(bench.Boxes.at(1).caption, QStringLiteral("VRN_POS"));
    QVERIFY(login->PnlLogin->isEnabled());
}

void TestLogin::libraryFolderCannotBeCreated()
{
    TSignInBench bench;
    bench.PointAt(m_server);
    // A file where the library folder belongs.
    QFile blocker(QDir::cleanPath(bench.Paths().LibPath));
    // LibPath ends with a separator, as the file names appended to it elsewhere show. cleanPath
    // drops it, so that the path can name a plain file.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TFLogin *login = bench.Open();
    bench.TypeUserID("CASHIER1");
    bench.TypePassword("1234");
    bench.ClickLogin();

    QCOMPARE(BoxTexts(bench.Boxes),
             QStringList{BoxText(AppError, MsgIcon::Error, "Create Folder Error... " + bench.Paths().LibPath)});
    // Unlike a refused user, this failure closes the login. SysParamList is empty because the
    // folder is needed before the attempt sets its company, language and user.
    QVERIFY(!login->isVisible());
    QCOMPARE(login->result(), int(QDialog::Rejected));
    QVERIFY(bench.Main()->SysParamList->isEmpty());
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

void TestLogin::closeButton()
{
    TSignInBench bench;
    bench.PointAt(m_server);
    TFLogin *login = bench.Open();
    QTest::mouseClick(login->BtnClose, Qt::LeftButton);
    QVERIFY(!login->isVisible());
    QCOMPARE(login->result(), int(QDialog::Rejected));
    QVERIFY(bench.Boxes.isEmpty());
    // Closing is no sign-in, so the state of the remember button is not stored.
    QVERIFY(!QFile::exists(bench.ConfigFile()) || bench.ReadConfig("UserInfo", "Save").isEmpty());
}

void TestLogin::headerButtonsDuringSignIn_data()
{
    QTest::addColumn<QString>("action");

    QTest::newRow("settings button") << "setting";
    QTest::newRow("close button") << "close";
    // Goes through close() on the window itself, without a button, so disabling the close button
    // alone would not be enough to pass.
    QTest::newRow("closed by the window manager") << "window";
}

// Used while the update downloads its first file: the click is delivered
// by the update's own event processing.
void TestLogin::headerButtonsDuringSignIn()
{
    QFETCH(QString, action);

    // A server whose download list names two files of the demo store.
    QTemporaryDir data;
    // Two files, so that work remains after the click during the first one and an update broken
    // off there would be noticed.
    const QStringList files{"Common.dll", "SY01010.dll"};
    QByteArray list;
    for (const QString &name : files) {
        // One line per file: name, version and an empty third column, separated by tabs, for
        // example Common.dll, 1.0.0 and nothing.
        list += (name + "\t1.0.0\t\n").toUtf8();
        for (const QString &file : {name, name + ".sig"}) {
            QVERIFY(QDir().mkpath(data.filePath("files/pos")));
            // Each file is copied together with its .sig file. The copy fails, and the test with
            // it, if VRN_BIN_DIR does not lead to the demo store.
            QVERIFY(QFile::copy(QDir(qEnvironmentVariable("VRN_BIN_DIR")).filePath("../demo-store/pos/" + file),
                                data.filePath("files/pos/" + file)));
        }
    }
    QFile listFile(data.filePath("files/download-list.tsv"));
    QVERIFY(listFile.open(QIODevice::WriteOnly));
    listFile.write(list);
    // Closed before the server starts, so the whole list is on disk when it is read.
    listFile.close();
    AppServerProcess server(data.path());
    QVERIFY2(server.start(), qPrintable(server.errorString()));

    TSignInBench bench;
    bench.PointAt(server);
    bench.WriteConfig("Download", "Down", "0");
    TFLogin *login = bench.Open();
    bench.TypeUserID("CASHIER1");
    bench.TypePassword("1234");
    bool inProgress = false;
    bool visibleAfter = false;
    int used = 0;
    connect(login->ProgressBar, &QProgressBar::valueChanged, login, [&](int value) {
        // Only the step to 1 triggers the action; the progress bar's other values pass without
        // effect.
        if (value != 1)
            return;
        // Queued rather than done in the signal handler, so the click arrives as an event of its
        // own the next time the update processes events.
        QTimer::singleShot(0, login, [&] {
            ++used;
            // The disabled panel is the sign that the attempt is still running when the button is
            // used.
            inProgress = !login->PnlLogin->isEnabled();
            if (action == u"setting")
                QTest::mouseClick(login->BtnSetting, Qt::LeftButton);
            else if (action == u"close")
                QTest::mouseClick(login->BtnClose, Qt::LeftButton);
            else
                login->close();
            // Has to be noted here, because the successful sign-in hides the window a little
            // later.
            visibleAfter = login->isVisible();
        });
    });
    bench.ClickLogin();

    // Exactly one use: with 0 the action would never have been tried, and the checks after it
    // would prove nothing.
    QCOMPARE(used, 1);
    QVERIFY(inProgress);
    QVERIFY(visibleAfter);
    QVERIFY(bench.ModalDialogs.isEmpty());
    QVERIFY2(bench.Boxes.isEmpty(), qPrintable(BoxTexts(bench.Boxes).join("\n")));
    // The attempt was not broken off: it ran on and was accepted in spite of the action.
    QCOMPARE(login->result(), int(QDialog::Accepted));
    // No library was installed in this bench, so Common can only come from the Common.dll that the
    // update fetched.
    QVERIFY(bench.Main()->Common != nullptr);
    // The rest of the download list was fetched and recorded.
    for (const QString &name : files) {
        QVERIFY2(QFile::exists(bench.Paths().LibPath + name), qPrintable(name));
        // Update.ini must hold the version from the download list for both files, including the
        // one fetched after the click.
        QCOMPARE(vrn::IniFile(bench.Paths().AppPath + "Update.ini").readString("UPDATE", name),
                 QStringLiteral("1.0.0"));
    }

    // Once the attempt has ended the buttons work again.
    bench.Close();
    login = bench.Open();
    QTest::mouseClick(login->BtnClose, Qt::LeftButton);
    QCOMPARE(login->result(), int(QDialog::Rejected));
    QVERIFY(!login->isVisible());
}

void TestLogin::headerDrag_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<bool>("moves");

    QTest::newRow("header") << "PnlHeader" << true;
    QTest::newRow("header icon") << "ImgHeaderIcon" << true;
    // The picture lies in the panel below the header and must not act as a handle.
    QTest::newRow("picture") << "LoginImage" << false;
}

void TestLogin::headerDrag()
{
    QFETCH(QString, part);
    QFETCH(bool, moves);

    TSignInBench bench;
    bench.PointAt(m_server);
    TFLogin *login = bench.Open();
    QWidget *pressed = part == u"PnlHeader"       ? static_cast<QWidget *>(login->PnlHeader)
                       : part == u"ImgHeaderIcon" ? static_cast<QWidget *>(login->ImgHeaderIcon)
                                                  : static_cast<QWidget *>(login->LoginImage);
    const QPoint start = login->pos();
    // Through the window, as the window system delivers the mouse.
    const QPoint grip = pressed->mapTo(login, QPoint(12, 12));
    // The real cursor is put on the grip too, so that code reading QCursor::pos() sees the same
    // point as the events.
    QCursor::setPos(login->mapToGlobal(grip));
    QTest::mousePress(login->windowHandle(), Qt::LeftButton, {}, grip);
    QTest::mouseMove(login->windowHandle(), grip + QPoint(40, 25));
    // From a header part the window follows by the full distance of the mouse, 40 to the right and
    // 25 down; from the picture it stays where it was.
    QCOMPARE(login->pos(), moves ? start + QPoint(40, 25) : start);
    // The cursor is where the window took it.
    const QPoint end = login->mapFromGlobal(QCursor::pos());
    QTest::mouseRelease(login->windowHandle(), Qt::LeftButton, {}, end);
    // Objects given to deleteLater() wait for the event loop, which the test does not return to
    // here, so their deletion is carried out now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QPoint dropped = login->pos();
    // A move after the release must leave the window where it was dropped, which shows that the
    // drag has ended.
    QTest::mouseMove(login->windowHandle(), end + QPoint(-30, -30));
    QCOMPARE(login->pos(), dropped);
}

// The application object comes first because the tests create widgets. The number of failed tests
// becomes the exit code.
int main(int argc, char **argv)
{
    vrn::Application app(argc, argv);
    TestLogin test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_login.moc"
