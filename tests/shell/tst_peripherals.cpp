/*
 * Checks how short date texts are completed from a business date, how a date editor uses that
 * parsing, when the RFID settings file is written, and which remote support addresses are accepted
 * and opened. Qt Test runs the private slots as tests; a slot whose name ends in _data fills a
 * table, and its partner runs once per row, reading the columns with QFETCH. The date editor's
 * parsing function and the URL handlers are shared by the whole process, so the tests that replace
 * them put them back through scope guards.
 */
#include "AppPaths.h"
#include "DateEdit.h"
#include "Exception.h"
#include "NameValueList.h"
#include "UIdro.h"
#include "UMain.h"
#include "URemoteSupport.h"
#include "USmartDate.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

// Stands in for the browser: records each address handed to it.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;

public slots:
    // QDesktopServices finds this slot by the name "open" given at registration, so renaming it
    // means changing that string too.
    void open(const QUrl &url) { opened.append(url); }
};

class TestPeripherals : public QObject
{
    Q_OBJECT

private slots:
    void smartDateAgainstTheBusinessDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Must equal the date passed to ParseSmartDate in the test body, because rows with
        // unreadable text expect it back.
        const QString business = QStringLiteral("2024-03-15");
        QTest::newRow("day") << "5" << "2024-03-05";
        QTest::newRow("two-digit day") << "31" << "2024-03-31";
        QTest::newRow("month and day, three") << "405" << "2024-04-05";
        QTest::newRow("month and day, four") << "0405" << "2024-04-05";
        // The digits given replace the end of the business year: 5 turns 2024 into 2025, and 124
        // in the row "three year digits" turns it into 2124.
        QTest::newRow("one year digit") << "50405" << "2025-04-05";
        QTest::newRow("two year digits") << "240405" << "2024-04-05";
        QTest::newRow("three year digits") << "1240405" << "2124-04-05";
        QTest::newRow("whole date") << "20240405" << "2024-04-05";
        QTest::newRow("with dashes") << "2024-04-05" << "2024-04-05";
        QTest::newRow("blanks around") << "  0405 " << "2024-04-05";
        QTest::newRow("empty") << "" << business;
        QTest::newRow("letters") << "abc" << business;
        QTest::newRow("slashes") << "2024/04/05" << business;
        QTest::newRow("month 13") << "1345" << business;
        // Reads as month 4, day 31; the result is the business date, not the last day of April.
        QTest::newRow("day 31 of a 30-day month") << "431" << business;
        QTest::newRow("nine digits") << "202404051" << business;
        // This number still fits in a signed 32-bit integer, so it has to be refused for its
        // length, not for overflow.
        QTest::newRow("ten digits") << "2024040512" << business;
        QTest::newRow("beyond 32 bits") << "20240405123" << business;
        QTest::newRow("sign") << "+5" << business;
        // Valid only because the year comes from the business date and 2024 is a leap year.
        QTest::newRow("leap day") << "0229" << "2024-02-29";
        QTest::newRow("no leap day") << "20230229" << business;
    }

    void smartDateAgainstTheBusinessDate()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QDate date;
        // The result is true even for text that falls back to the business date, so callers can't
        // use it to detect bad input.
        QVERIFY(ParseSmartDate(text, date, QStringLiteral("2024-03-15")));
        QCOMPARE(date.toString(QStringLiteral("yyyy-MM-dd")), expected);
    }

    void smartDateWithoutABusinessDateGivesNone()
    {
        QDate date;
        QVERIFY(!ParseSmartDate(QStringLiteral("abc"), date, QString()));
        QVERIFY(!date.isValid());
    }

    void everyDateEditorReadsShortText()
    {
        const auto previous = vrn::DateEdit::setSmartTextToDateFunc([](const QString &text, QDate &date) {
            return ParseSmartDate(text, date, QStringLiteral("2024-03-15"));
        });
        // A failing QCOMPARE returns from the slot at once; the guard still restores the earlier
        // function for later tests.
        const auto restore = qScopeGuard([&] { vrn::DateEdit::setSmartTextToDateFunc(previous); });
        vrn::DateEdit edit;
        QCOMPARE(edit.dateFromText(QStringLiteral("405")), QDate(2024, 4, 5));
        QCOMPARE(edit.dateFromText(QStringLiteral("1345")), QDate(2024, 3, 15));
    }

    void rfidSettingsWrittenOnlyWhenMissing()
    {
        QTemporaryDir dir;
        const QString appPath = dir.path() + u'/';
        CreateRfidSettingsFile(appPath);
        QFile file(appPath + QStringLiteral("MI900RWICFG.ini"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file is opened without text translation, so a carriage return would stay in its line
        // and fail the comparison. Skipping empty parts ignores the final newline.
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
        file.close();
        QCOMPARE(lines, (QStringList{QStringLiteral("[CONFIG]"), QStringLiteral("Power=150"),
                                     QStringLiteral("SleepTime=400"), QStringLiteral("ReportTime=2"),
                                     QStringLiteral("Continue=0"), QStringLiteral("AutoStart=1")}));

        // Leaves a file with a changed value and most keys absent. The second call must neither
        // reset Power to 150 nor add the other keys.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[CONFIG]\nPower=90\n");
        file.close();
        CreateRfidSettingsFile(appPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("[CONFIG]\nPower=90\n"));
    }

    void remoteSupportAddress_data()
    {
        QTest::addColumn<QString>("text");
        // An empty value means that RemoteSupportUrl must throw for this text.
        QTest::addColumn<QString>("accepted");
        QTest::newRow("https") << "https://remote.example.com/" << "https://remote.example.com/";
        QTest::newRow("http with path and query") << "http://help.example.com/s?id=7" << "http://help.example.com/s?id=7";
        // Blanks are trimmed and the scheme comes back in lower case.
        QTest::newRow("scheme in capitals, blanks around") << "  HTTPS://remote.example.com/ " << "https://remote.example.com/";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("blanks") << "   " << "";
        QTest::newRow("local file") << "file:///etc/passwd" << "";
        QTest::newRow("ftp") << "ftp://remote.example.com/" << "";
        QTest::newRow("script") << "javascript:alert(1)" << "";
        QTest::newRow("no scheme") << "remote.example.com" << "";
        QTest::newRow("no host") << "https://" << "";
        QTest::newRow("not an address") << "https://exa mple.com/" << "";
    }

    void remoteSupportAddress()
    {
        QFETCH(QString, text);
        QFETCH(QString, accepted);
        if (accepted.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(vrn::Exception, RemoteSupportUrl(text));
            return;
        }
        QCOMPARE(RemoteSupportUrl(text).toString(), accepted);
    }

    // The button opens REMOTEURL in the browser; another kind of address or
    // none is an error for the error display and opens nothing.
    void remoteSupportButton_data()
    {
        QTest::addColumn<QString>("remoteUrl");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https address") << "https://remote.example.com/" << true;
        QTest::newRow("local file") << "file:///etc/passwd" << false;
        QTest::newRow("none") << "" << false;
    }

    void remoteSupportButton()
    {
        QFETCH(QString, remoteUrl);
        QFETCH(bool, opens);
        UrlRecorder browser;
        // "file" is captured too, so a local address opened by mistake is recorded instead of
        // reaching the desktop.
        for (const char *scheme : {"http", "https", "file"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), &browser, "open");
        // Declared after browser and so destroyed before it, which removes the handlers while
        // their receiver still exists.
        const auto restore = qScopeGuard([] {
            for (const char *scheme : {"http", "https", "file"})
                QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
        });
        const TAppPaths paths = TAppPaths::ForApplication(QStringLiteral("VRN_POS"));
        TFMain window(paths, QStringLiteral("VRN_POS"));
        // The window lives on the stack, so Qt must not delete it on close.
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.SysParamList->setValue(QStringLiteral("REMOTEURL"), remoteUrl);
        if (opens) {
            window.BtnRmtCtrlClick();
            QCOMPARE(browser.opened, QList<QUrl>{QUrl(remoteUrl)});
        } else {
            QVERIFY_THROWS_EXCEPTION(vrn::Exception, window.BtnRmtCtrlClick());
            QVERIFY(browser.opened.isEmpty());
        }
    }
};

QTEST_MAIN(TestPeripherals)
#include "tst_peripherals.moc"
