/*
 * Checks the company and language settings window, first standing alone and then opened by a click
 * in a shown login window. One server process serves the tests that need it; the test of a dead
 * server points the bench at a port without a listener. RunSettings hooks the bench's modal
 * handler, clicks the settings button, copies what the window shows into a TSeen and then lets the
 * test's callback answer it. The tests compare that copy with the login's fields and the bench's
 * Config.ini, which outlives a closed login and so carries a choice to the next one.
 */
#include "SignInBench.h"

#include "AppServerProcess.h"
#include "UEnvSetting.h"
#include "ULogin.h"

#include "LiteButton.h"
#include "LiteLabel.h"
#include "LitePanel.h"
#include "UMain.h"

#include "Application.h"
#include "FontSubstitutions.h"
#include "ImageComboBox.h"
#include "NameValueList.h"

#include <QAbstractItemModel>
#include <QTest>

using vrn::test::AppServerProcess;

namespace {

// Each entry becomes "value=text", so one list comparison checks the codes, the texts and their
// order: value 10 with text "10" gives "10=10".
QStringList itemsOf(const vrn::ImageComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items.append(box->valueAt(i).toString() + u'=' + box->textAt(i));
    return items;
}

// A box without a selection yields "(none)", which no code in these tests equals, so a lost
// selection cannot pass for a code.
QString selectedOf(const vrn::ImageComboBox *box)
{
    const QVariant value = box->selectedValue();
    return value.isNull() ? QStringLiteral("(none)") : value.toString();
}

// What the settings window showed when it opened.
struct TSeen
{
    // Everything is held by value, because the settings window is gone by the time the click that
    // opened it returns.
    QSize size;
    Qt::WindowFlags flags;
    QStringList companies;
    QStringList languages;
    QString company;
    QString language;
    // Stays 0 if the settings window never came up, so the comparison with 0xE8E8E8 then fails.
    LiteUtils::TColor headerColor = 0;
    QString headerCaption;
    QRect companyBox;
    QRect languageBox;
    QSize okSize;
};

} // namespace

// The company and language settings opened from the login window.
class TestEnvSetting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void ownDefaults();
    void choice_data();
    void choice();
    void choiceReachesSignIn();
    void serverDown();

private:
    // Opens the settings from the login and answers it with `answer` after
    // noting what it showed.
    TSeen RunSettings(TSignInBench &bench, const std::function<void(TFEnvSetting *)> &answer);

    AppServerProcess m_server;
};

// Qt Test calls this before the other slots and skips them if it fails, so no test runs against a
// server that did not start.
void TestEnvSetting::initTestCase()
{
    vrn::installFontSubstitutions();
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
}

// Any value but 0 from stop() fails the run, even if the tests before it passed.
void TestEnvSetting::cleanupTestCase()
{
    QCOMPARE(m_server.stop(), 0);
}

// The click runs the handler to its end before it returns, so the snapshot is complete when it is
// handed back. If another dialog comes up, or the window is not exposed in time, the answer
// callback is not called and the fields not yet read keep their defaults.
TSeen TestEnvSetting::RunSettings(TSignInBench &bench, const std::function<void(TFEnvSetting *)> &answer)
{
    TSeen seen;
    bench.OnModal = [&](QDialog *dialog) {
        auto *setting = qobject_cast<TFEnvSetting *>(dialog);
        if (!setting)
            return int(QDialog::Rejected);
        // The handler shows the window itself and waits for its exposure, so that the sizes read
        // below belong to a window on screen and the answer's clicks hit visible buttons.
        setting->show();
        if (!QTest::qWaitForWindowExposed(setting))
            return int(QDialog::Rejected);
        // Read before answer() runs, because the answer changes the selections and closes the
        // window.
        seen.size = setting->size();
        seen.flags = setting->windowFlags();
        seen.companies = itemsOf(setting->CmbCompCD);
        seen.languages = itemsOf(setting->CmbLangCD);
        seen.company = selectedOf(setting->CmbCompCD);
        seen.language = selectedOf(setting->CmbLangCD);
        seen.headerColor = setting->PnlHeader->Color();
        seen.headerCaption = setting->PnlHeader->Caption();
        seen.companyBox = setting->CmbCompCD->geometry();
        seen.languageBox = setting->CmbLangCD->geometry();
        seen.okSize = setting->BtnLogin->size();
        answer(setting);
        return setting->result();
    };
    QTest::mouseClick(bench.Login()->BtnSetting, Qt::LeftButton);
    // The handler refers to seen and answer, which end with this call. Left in place, it would
    // reach dead objects when the next dialog opens.
    bench.OnModal = nullptr;
    return seen;
}

// Needs neither bench nor server: the window is built directly and never shown.
void TestEnvSetting::ownDefaults()
{
    // Before the login fills them, the window holds lists of its own.
    TFEnvSetting setting;
    QCOMPARE(setting.size(), QSize(318, 198));
    QCOMPARE(setting.font().family(), QStringLiteral("Arial"));
    QCOMPARE(setting.font().pointSize(), 9);
    QCOMPARE(setting.palette().color(QPalette::Window), QColor(0x2B, 0x57, 0x9A));
    QCOMPARE(setting.PnlHeader->FontColor(), LiteUtils::clBtnFace);
    QCOMPARE(itemsOf(setting.CmbCompCD), (QStringList{"10=10", "11=11"}));
    QCOMPARE(itemsOf(setting.CmbLangCD), (QStringList{"1=Korean", "2=English", "3=Chinese", "4=Japanese"}));
    QCOMPARE(setting.LblCompCD->Caption(), QStringLiteral("Company"));
    QCOMPARE(setting.LblCompCD->Alignment(), LiteUtils::taRightJustify);
    QCOMPARE(setting.LblLangCD->Caption(), QStringLiteral("Language"));
    QCOMPARE(setting.BtnLogin->Caption(), QStringLiteral("OK"));
    setting.Init("11", "3");
    QCOMPARE(selectedOf(setting.CmbCompCD), QStringLiteral("11"));
    QCOMPARE(selectedOf(setting.CmbLangCD), QStringLiteral("3"));
    // Neither 12 nor 9 is in the lists above, so the company box must drop its earlier selection
    // of 11 instead of keeping it.
    setting.Init("12", "9");
    QCOMPARE(selectedOf(setting.CmbCompCD), QStringLiteral("(none)"));
    // What the boxes cannot show stays the value in use.
    QCOMPARE(setting.CompCD(), QStringLiteral("12"));
    QCOMPARE(setting.LangCD(), QStringLiteral("9"));
    // With no language entries left, the box cannot supply a code, so the 2 expected below can
    // only be the one given to Init().
    setting.CmbLangCD->clearEntries();
    setting.Init("11", "2");
    QCOMPARE(setting.CompCD(), QStringLiteral("11"));
    QCOMPARE(setting.LangCD(), QStringLiteral("2"));
}

// "stored" is UserInfo/CompCD and LangCD before the window opens ("" for
// none), "shown" what the boxes select when it opens.
void TestEnvSetting::choice_data()
{
    // The columns company and language are the codes picked in the boxes, and a null string picks
    // nothing. compCD and langCD are what the login holds afterwards, and written tells whether
    // Config.ini must hold them too.
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("compCD");
    QTest::addColumn<QString>("langCD");
    QTest::addColumn<bool>("written");

    QTest::newRow("ERP: OK with 11 and English")
        << "VRN_ERP" << "" << "10/1" << "11" << "2" << "ok" << "11" << "2" << true;
    QTest::newRow("POS: OK with 11 and Japanese")
        << "VRN_POS" << "" << "10/1" << "11" << "4" << "ok" << "11" << "4" << true;
    QTest::newRow("OK with nothing selected keeps the choice in use")
        << "VRN_ERP" << "11/2" << "11/2" << QString() << QString() << "ok" << "11" << "2" << true;
    // 99 and 7 can be selected in neither box, yet OK must hand them back unchanged instead of
    // replacing them with an empty or first entry.
    QTest::newRow("OK keeps codes that the lists do not hold")
        << "VRN_ERP" << "99/7" << "(none)/(none)" << QString() << QString() << "ok" << "99" << "7" << true;
    // The boxes are moved to 11 and 2 before the window is closed, so the expected 10 and 1 show
    // that the changed selection was dropped.
    QTest::newRow("close button writes nothing")
        << "VRN_ERP" << "" << "10/1" << "11" << "2" << "close" << "10" << "1" << false;
    QTest::newRow("Escape writes nothing")
        << "VRN_LOCAL" << "" << "10/1" << "11" << "2" << "escape" << "10" << "1" << false;
}

void TestEnvSetting::choice()
{
    QFETCH(QString, title);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QFETCH(QString, company);
    QFETCH(QString, language);
    QFETCH(QString, answer);
    QFETCH(QString, compCD);
    QFETCH(QString, langCD);
    QFETCH(bool, written);

    TSignInBench bench(title);
    bench.PointAt(m_server);
    // "11/2" is split at the slash into company 11 and language 2. Both are written before Open(),
    // because the login takes its starting choice from the file.
    if (!stored.isEmpty()) {
        bench.WriteConfig("UserInfo", "CompCD", stored.section(u'/', 0, 0));
        bench.WriteConfig("UserInfo", "LangCD", stored.section(u'/', 1, 1));
    }
    TFLogin *login = bench.Open();
    const TSeen seen = RunSettings(bench, [&](TFEnvSetting *setting) {
        // A code that is not in the list gives index -1, which clears the selection; this is how
        // the rows with null strings come to press OK with nothing selected.
        setting->CmbCompCD->setCurrentIndex(setting->CmbCompCD->indexOfValue(company));
        setting->CmbLangCD->setCurrentIndex(setting->CmbLangCD->indexOfValue(language));
        if (answer == u"ok")
            QTest::mouseClick(setting->BtnLogin, Qt::LeftButton);
        else if (answer == u"close")
            QTest::mouseClick(setting->BtnClose, Qt::LeftButton);
        else
            QTest::keyClick(setting, Qt::Key_Escape);
    });

    QCOMPARE(bench.ModalDialogs, QStringList{"TFEnvSetting"});
    QVERIFY(bench.Boxes.isEmpty());
    QCOMPARE(seen.size, QSize(318, 198));
    QVERIFY(seen.flags & Qt::FramelessWindowHint);
    QCOMPARE(seen.headerCaption, QStringLiteral("Setting"));
    // Recoloured with the login's colour map.
    QCOMPARE(seen.headerColor, LiteUtils::TColor(0xE8E8E8));
    // These texts differ from those in ownDefaults, which shows that the login has replaced the
    // window's own lists.
    QCOMPARE(seen.companies, (QStringList{"10=10 ((주)V&R)", "11=11 ((주)한빛유통)"}));
    QCOMPARE(seen.languages, (QStringList{"1=1 (한국어)", "2=2 (영어)", "3=3 (중국어)", "4=4 (일본어)"}));
    QCOMPARE(seen.company + u'/' + seen.language, shown);
    QCOMPARE(seen.companyBox.size(), QSize(160, 24));
    QCOMPARE(seen.languageBox.size(), QSize(160, 24));
    QCOMPARE(seen.okSize, QSize(96, 28));

    QCOMPARE(login->FCompCD, compCD);
    QCOMPARE(login->FLangCD, langCD);
    // For company 99 the login's box has no entry, so it must show no selection although FCompCD
    // holds 99.
    QCOMPARE(selectedOf(login->CmbCompCD), login->CmbCompCD->indexOfValue(compCD) < 0 ? "(none)" : compCD);
    // If nothing was stored and nothing written, the two empty reads joined by the slash give "/".
    QCOMPARE(bench.ReadConfig("UserInfo", "CompCD") + u'/' + bench.ReadConfig("UserInfo", "LangCD"),
             written ? compCD + u'/' + langCD : stored.isEmpty() ? QStringLiteral("/") : stored);
    QVERIFY(login->findChildren<TFEnvSetting *>().isEmpty());
}

void TestEnvSetting::choiceReachesSignIn()
{
    TSignInBench bench;
    bench.PointAt(m_server);
    bench.InstallCommon();
    bench.WriteConfig("Download", "Down", "0");
    TFLogin *login = bench.Open();
    RunSettings(bench, [](TFEnvSetting *setting) {
        // Index 1 is company 11 and language 2, by the lists checked in choice().
        setting->CmbCompCD->setCurrentIndex(1);
        setting->CmbLangCD->setCurrentIndex(1);
        QTest::mouseClick(setting->BtnLogin, Qt::LeftButton);
    });

    // Opened again, it shows the current choice.
    const TSeen again = RunSettings(bench, [](TFEnvSetting *setting) {
        QTest::mouseClick(setting->BtnClose, Qt::LeftButton);
    });
    QCOMPARE(again.company, QStringLiteral("11"));
    QCOMPARE(again.language, QStringLiteral("2"));

    bench.TypeUserID("CASHIER1");
    bench.TypePassword("1234");
    bench.ClickLogin();
    // CASHIER1 of company 11 works in another shop.
    QCOMPARE(bench.Main()->LblUser->Caption(), QStringLiteral("해운대점 (CASHIER1)"));
    QCOMPARE(bench.Main()->SysParamList->value("COMPCD"), QStringLiteral("11"));
    QCOMPARE(bench.Main()->SysParamList->value("LANGCD"), QStringLiteral("2"));
    QVERIFY2(login->result() == QDialog::Accepted, qPrintable(BoxTexts(bench.Boxes).join("\n")));

    // A new login starts with the stored choice.
    bench.Close();
    // The first login is destroyed, so 11 and 2 can only come from Config.ini, which stays with
    // the bench.
    login = bench.Open();
    QCOMPARE(login->FCompCD, QStringLiteral("11"));
    QCOMPARE(login->FLangCD, QStringLiteral("2"));
}

void TestEnvSetting::serverDown()
{
    TSignInBench bench(QStringLiteral("VRN_ERP"));
    bench.PointAt(DeadServerPort());
    TFLogin *login = bench.Open();
    // Clicked directly rather than through RunSettings, as no dialog is expected to reach a
    // handler.
    QTest::mouseClick(login->BtnSetting, Qt::LeftButton);

    // The window is never shown; the error reaches the default display.
    QVERIFY(bench.ModalDialogs.isEmpty());
    QCOMPARE(bench.Boxes.size(), 1);
    QCOMPARE(bench.Boxes.at(0).caption, QStringLiteral("VRN_ERP"));
    QCOMPARE(bench.Boxes.at(0).icon, vrn::MsgIcon::Error);
    QVERIFY2(bench.Boxes.at(0).text.contains("Connection") || bench.Boxes.at(0).text.contains("Socket"),
             qPrintable(bench.Boxes.at(0).text));
    QVERIFY(login->findChildren<TFEnvSetting *>().isEmpty());
    // The failed opening leaves the default company in use and writes no choice to Config.ini.
    QCOMPARE(login->FCompCD, QStringLiteral("10"));
    QVERIFY(bench.ReadConfig("UserInfo", "CompCD").isEmpty());
    QVERIFY(login->isVisible());
}

// The application object must exist before any widget is made. qExec returns the number of failed
// tests, which becomes the exit code.
int main(int argc, char **argv)
{
    vrn::Application app(argc, argv);
    TestEnvSetting test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_envsetting.moc"
