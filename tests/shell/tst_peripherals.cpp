#include "DateEdit.h"
#include "UIdro.h"
#include "USmartDate.h"

#include <QApplication>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

class TestPeripherals : public QObject
{
    Q_OBJECT

private slots:
    void smartDateAgainstTheBusinessDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const QString business = QStringLiteral("2024-03-15");
        QTest::newRow("day") << "5" << "2024-03-05";
        QTest::newRow("two-digit day") << "31" << "2024-03-31";
        QTest::newRow("month and day, three") << "405" << "2024-04-05";
        QTest::newRow("month and day, four") << "0405" << "2024-04-05";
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
        QTest::newRow("day 31 of a 30-day month") << "431" << business;
        QTest::newRow("nine digits") << "202404051" << business;
        QTest::newRow("ten digits") << "2024040512" << business;
        QTest::newRow("beyond 32 bits") << "20240405123" << business;
        QTest::newRow("sign") << "+5" << business;
        QTest::newRow("leap day") << "0229" << "2024-02-29";
        QTest::newRow("no leap day") << "20230229" << business;
    }

    void smartDateAgainstTheBusinessDate()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QDate date;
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
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
        file.close();
        QCOMPARE(lines, (QStringList{QStringLiteral("[CONFIG]"), QStringLiteral("Power=150"),
                                     QStringLiteral("SleepTime=400"), QStringLiteral("ReportTime=2"),
                                     QStringLiteral("Continue=0"), QStringLiteral("AutoStart=1")}));

        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[CONFIG]\nPower=90\n");
        file.close();
        CreateRfidSettingsFile(appPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("[CONFIG]\nPower=90\n"));
    }
};

QTEST_MAIN(TestPeripherals)
#include "tst_peripherals.moc"
