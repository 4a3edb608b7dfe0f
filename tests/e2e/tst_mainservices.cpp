#include "AppServerProcess.h"
#include "ProgramBench.h"

#include "Application.h"
#include "LiteButton.h"
#include "LiteLabel.h"
#include "LitePanel.h"
#include "NameValueList.h"
#include "TextEdit.h"
#include "ULogin.h"
#include "UMain.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>
#include <QUrl>

#include <functional>
#include <memory>

using vrn::test::AppServerProcess;

// Stands in for the browser.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened.append(url); }
};

// The main window's services beside its programs through the real server
// and Common.dll: the change of company in the company panel and remote
// support from the sign-in's REMOTEURL.
class TestMainServices : public QObject
{
    Q_OBJECT

private:
    AppServerProcess m_server;
    std::unique_ptr<TProgramBench> m_bench;
    // Answers the look-up; the filter edit is handed over too.
    std::function<int(QDialog *, QLineEdit *)> m_onLookup;
    int m_lookups = 0;

    void signIn()
    {
        m_bench = std::make_unique<TProgramBench>();
        QVERIFY(m_bench->SignIn(m_server, QStringLiteral("CASHIER1"), QStringLiteral("1234")));
        QVERIFY2(m_bench->Messages.isEmpty(), qPrintable(m_bench->Messages.join(u'\n')));
        const std::function<int(QDialog *)> messages = m_bench->SignInBench().OnModal;
        m_bench->SignInBench().OnModal = [this, messages](QDialog *dialog) {
            if (dialog->inherits("vrn::common::LookupDialog")) {
                ++m_lookups;
                return m_onLookup(dialog, dialog->findChild<QLineEdit *>());
            }
            return messages(dialog);
        };
        TFMain *main = m_bench->Main();
        main->LoadLib(QStringLiteral("PS02010"), 0, QString(), false, false, true);
        QCOMPARE(m_bench->TabPrograms(), (QStringList{QStringLiteral("SY01010"), QStringLiteral("PS02010")}));
        // The panel is hidden in every variant; shown here so that the edit
        // takes F1 as the user would.
        main->PnlCompCD->show();
        QCoreApplication::processEvents();
        QApplication::setActiveWindow(main);
        main->EdtCompCD->setFocus();
        QVERIFY(main->EdtCompCD->hasFocus());
    }

    QString sysParam(const char *name) const { return m_bench->Main()->SysParamList->value(QLatin1String(name)); }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        TProgramBench::PublishModules(m_server);
    }

    void init() { m_lookups = 0; }

    void cleanup()
    {
        m_bench.reset();
        m_onLookup = {};
    }

    // Cancelling the look-up, or choosing the company already shown,
    // changes nothing: the tabs stay, and so do the company's parameters.
    void unchangedCompanyDoesNothing_data()
    {
        QTest::addColumn<bool>("choose");
        QTest::newRow("cancelled") << false;
        QTest::newRow("same company chosen") << true;
    }

    void unchangedCompanyDoesNothing()
    {
        QFETCH(bool, choose);
        signIn();
        if (QTest::currentTestFailed())
            return;
        TFMain *main = m_bench->Main();
        const QString name = main->LblCompNm->Caption();
        QCOMPARE(main->EdtCompCD->text(), QStringLiteral("10"));
        m_onLookup = [choose](QDialog *dialog, QLineEdit *filter) {
            if (!choose)
                return int(QDialog::Rejected);
            QTest::keyClick(filter, Qt::Key_Return);
            return dialog->result();
        };
        QTest::keyClick(main->EdtCompCD, Qt::Key_F1);
        QCOMPARE(m_lookups, 1);
        QCOMPARE(main->EdtCompCD->text(), QStringLiteral("10"));
        QCOMPARE(main->LblCompNm->Caption(), name);
        QCOMPARE(sysParam("COMPCD"), QStringLiteral("10"));
        QCOMPARE(m_bench->TabPrograms(), (QStringList{QStringLiteral("SY01010"), QStringLiteral("PS02010")}));
        QVERIFY2(m_bench->Messages.isEmpty(), qPrintable(m_bench->Messages.join(u'\n')));
    }

    // The session belongs to the company signed in for, so the server
    // refuses the other company's menu: the error is shown, the tabs are
    // closed, and the shell goes on with its own company and menu.
    void otherCompanyRefusedByTheSession()
    {
        signIn();
        if (QTest::currentTestFailed())
            return;
        TFMain *main = m_bench->Main();
        const QString name = main->LblCompNm->Caption();
        m_onLookup = [](QDialog *dialog, QLineEdit *filter) {
            filter->setText(QStringLiteral("11"));
            QTest::keyClick(filter, Qt::Key_Return);
            return dialog->result();
        };
        QTest::keyClick(main->EdtCompCD, Qt::Key_F1);
        QCOMPARE(m_lookups, 1);
        QVERIFY2(m_bench->Messages.size() == 1 && m_bench->Messages.first().contains(QStringLiteral("company")),
                 qPrintable(m_bench->Messages.join(u'\n')));
        QVERIFY(m_bench->TabPrograms().isEmpty());
        QCOMPARE(main->EdtCompCD->text(), QStringLiteral("10"));
        QCOMPARE(main->LblCompNm->Caption(), name);
        QCOMPARE(sysParam("COMPCD"), QStringLiteral("10"));
        QCOMPARE(sysParam("COMPNM"), name);
        QVERIFY(m_bench->MenuEntry(QStringLiteral("PS02010")));
    }

    // The company's REMOTEURL from the sign-in opens in the browser.
    void remoteSupportButton()
    {
        signIn();
        if (QTest::currentTestFailed())
            return;
        UrlRecorder browser;
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
        const auto restore = qScopeGuard([] { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); });
        QTest::mouseClick(m_bench->Main()->BtnRmtCtrl, Qt::LeftButton);
        QCOMPARE(browser.opened, QList<QUrl>{QUrl(QStringLiteral("https://remote.example.com/"))});
        QVERIFY2(m_bench->Messages.isEmpty(), qPrintable(m_bench->Messages.join(u'\n')));
    }
};

int main(int argc, char *argv[])
{
    vrn::Application application(argc, argv);
    TestMainServices test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_mainservices.moc"
