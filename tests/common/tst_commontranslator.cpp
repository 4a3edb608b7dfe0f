#include "CommonLibrary.h"

#include <DataSet.h>
#include <GridFilterPopup.h>
#include <GridGroupByBox.h>
#include <NameValueList.h>
#include <PivotEngine.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using vrn::DataSet;
using vrn::FieldType;

namespace {

// The texts a data grid and a pivot grid of the platform show of their own,
// made now: the group-by box's hint, the filter popup's edit and buttons,
// and a small pivot table with its data caption and totals, cells joined
// by "|".
QStringList PlatformTexts()
{
    QStringList texts;
    vrn::GridGroupByBox box;
    const QLabel *hint = box.findChild<QLabel *>();
    texts.append(hint ? hint->text() : QStringLiteral("no hint"));

    vrn::GridFilterPopup popup;
    const QLineEdit *contains = popup.findChild<QLineEdit *>(QStringLiteral("FilterContains"));
    texts.append(contains ? contains->placeholderText() : QStringLiteral("no edit"));
    QStringList buttons;
    for (const QPushButton *button : popup.findChildren<QPushButton *>())
        buttons.append(button->text());
    buttons.sort();
    texts.append(buttons.join(u'|'));

    DataSet rows({{QStringLiteral("SHOP")}, {QStringLiteral("KIND")}, {QStringLiteral("AMOUNT"), FieldType::Integer}},
                 {{QStringLiteral("A"), QStringLiteral("x"), 10}, {QStringLiteral("A"), QStringLiteral("y"), 20}});
    rows.open();
    vrn::PivotEngine engine(&rows);
    engine.setRowFields({{0}, {1}});
    engine.setDataFields({{2}});
    engine.rebuild();
    for (int row = 0; row < engine.tableRowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < engine.tableColumnCount(); ++column) {
            const vrn::PivotEngine::Cell cell = engine.cell(row, column);
            cells.append(cell.repeated ? QString() : cell.text);
        }
        texts.append(cells.join(u'|'));
    }
    return texts;
}

const QStringList kEnglish{"Drag a column header here to group by that column",
                           "Contains",
                           "All|None|OK|Reset",
                           "SHOP|KIND|Sum of AMOUNT",
                           "A|x|10",
                           "|y|20",
                           "A Total||30",
                           "Grand Total||30"};
const QStringList kKorean{"열 머리글을 여기로 끌어 오면 그 열로 묶습니다",
                          "포함",
                          "모두 선택|모두 해제|초기화|확인",
                          "SHOP|KIND|AMOUNT 합계",
                          "A|x|10",
                          "|y|20",
                          "A 소계||30",
                          "총합계||30"};

} // namespace

// Common.dll, as the shell loads it, puts the platform's own texts into the
// user's language for as long as its object lives.
class TestCommonTranslator : public QObject
{
    Q_OBJECT

private:
    vrn::NameValueList m_sysParams;

private slots:
    void init()
    {
        m_sysParams.clear();
        m_sysParams.setValue(QStringLiteral("LANGCD"), QStringLiteral("1"));
    }

    void textsInTheUsersLanguage_data()
    {
        QTest::addColumn<QString>("langCd");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("Korean") << "1" << kKorean;
        QTest::newRow("English") << "2" << kEnglish;
        QTest::newRow("Japanese")
            << "4"
            << QStringList{"列見出しをここにドラッグすると、その列でグループ化します",
                           "含む",
                           "OK|すべて解除|すべて選択|リセット",
                           "SHOP|KIND|AMOUNT の合計",
                           "A|x|10",
                           "|y|20",
                           "A 小計||30",
                           "総計||30"};
    }

    void textsInTheUsersLanguage()
    {
        QFETCH(QString, langCd);
        QFETCH(QStringList, texts);
        vrn::test::CommonLibrary library;
        library.create(&m_sysParams, nullptr);
        m_sysParams.setValue(QStringLiteral("LANGCD"), langCd);
        QCOMPARE(PlatformTexts(), texts);
    }

    // Without Common.dll the platform speaks English; a released library
    // takes its translator along, and a new one brings it back.
    void englishAfterRelease()
    {
        QCOMPARE(PlatformTexts(), kEnglish);
        auto library = std::make_unique<vrn::test::CommonLibrary>();
        library->create(&m_sysParams, nullptr);
        QCOMPARE(PlatformTexts(), kKorean);
        library.reset();
        QCOMPARE(PlatformTexts(), kEnglish);

        library = std::make_unique<vrn::test::CommonLibrary>();
        library->create(&m_sysParams, nullptr);
        QCOMPARE(PlatformTexts(), kKorean);
        // A second object of the same library answers once, and alone after
        // the first has gone.
        library->create(&m_sysParams, nullptr);
        QCOMPARE(PlatformTexts(), kKorean);
    }

    // Only a catalogue key spelled exactly is translated, whatever the
    // context asks.
    void lookups_data()
    {
        QTest::addColumn<QByteArray>("context");
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QString>("text");
        QTest::newRow("a platform text") << QByteArray("vrn::PivotEngine") << QByteArray("Grand Total") << "총합계";
        QTest::newRow("a text of Qt's own") << QByteArray("QPlatformTheme") << QByteArray("Cancel") << "취소";
        QTest::newRow("a key in another case") << QByteArray("vrn::PivotEngine") << QByteArray("grand total")
                                               << "grand total";
        QTest::newRow("not a key") << QByteArray("vrn::DataGrid") << QByteArray("Freeze Panes") << "Freeze Panes";
        QTest::newRow("an argument kept") << QByteArray("vrn::PivotEngine") << QByteArray("Max of %1") << "%1 최대";
    }

    void lookups()
    {
        QFETCH(QByteArray, context);
        QFETCH(QByteArray, source);
        QFETCH(QString, text);
        vrn::test::CommonLibrary library;
        library.create(&m_sysParams, nullptr);
        QCOMPARE(QCoreApplication::translate(context.constData(), source.constData()), text);
    }
};

QTEST_MAIN(TestCommonTranslator)
#include "tst_commontranslator.moc"
