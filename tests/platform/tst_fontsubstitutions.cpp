/*
 * Checks that the font families Windows programs ask for resolve to installed fonts able to draw
 * the sample texts. The substitutions are installed once before the first test, and each family is
 * then resolved by Qt and tested character by character.
 */
#include "FontSubstitutions.h"

#include <QApplication>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QRawFont>
#include <QTest>

class TestFontSubstitutions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { vrn::installFontSubstitutions(); }

    void windowsFamiliesResolve_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("sample");
        QTest::newRow("GulimChe Korean") << QStringLiteral("GulimChe") << QStringLiteral("서버에 접속할 수 없습니다");
        QTest::newRow("Malgun Gothic Korean") << QStringLiteral("맑은 고딕") << QStringLiteral("(주)V&R 판매");
        QTest::newRow("Arial Latin") << QStringLiteral("Arial") << QStringLiteral("Login OK");
        QTest::newRow("Tahoma Latin") << QStringLiteral("Tahoma") << QStringLiteral("Application Error");
    }

    // A family that the machine does not have must still land on an installed
    // one that holds every character of the sample, or Hangul shows as boxes.
    void windowsFamiliesResolve()
    {
        QFETCH(QString, family);
        QFETCH(QString, sample);
        QFont font(family, 9);
        const QFontInfo info(font);
        QVERIFY2(!info.family().isEmpty(), qPrintable(family));
        // A raw font is one physical font without Qt's fallback merging, so a character missing
        // from it is reported instead of being borrowed from another font.
        const QRawFont raw = QRawFont::fromFont(font);
        QVERIFY(raw.isValid());
        for (QChar c : sample) {
            if (c.isSpace())
                continue;
            QVERIFY2(raw.supportsCharacter(c),
                     qPrintable(QStringLiteral("%1 lacks %2 (resolved to %3)")
                                    .arg(family, QString(c), raw.familyName())));
        }
    }

    void installingTwiceKeepsOneList()
    {
        // This is the second installation, after the one in initTestCase, so a list that grew on
        // each call would hold the name twice.
        vrn::installFontSubstitutions();
        const QStringList subs = QFont::substitutes(QStringLiteral("GulimChe"));
        QCOMPARE(subs.filter(QStringLiteral("NanumGothicCoding"), Qt::CaseInsensitive).size(), 1);
    }
};

// Font lookup needs a GUI application object, so the guiless main would not do.
QTEST_MAIN(TestFontSubstitutions)
#include "tst_fontsubstitutions.moc"
