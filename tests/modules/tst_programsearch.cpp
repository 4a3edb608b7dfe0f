/*
 * Tests the search over the program menu as plain functions on data, with no module, form or
 * server. Ranking runs over a fixed catalogue in menu order and is judged by the ids that come
 * back, in order. The reduction of Hangul to initial consonants, on which searches such as "ㅁㅊ"
 * rest, is tested by itself, and so is the step that turns the menu's rows into searchable entries
 * with the name of their group.
 */
#include "DataSet.h"
#include "ProgramSearch.h"

#include <QTest>

using vrn::modules::ProgramEntry;

namespace {

// Menu order; ids and names chosen so that each rank meets the others.
const QList<ProgramEntry> Catalogue{
    {QStringLiteral("SY01010"), QStringLiteral("시작 화면"), {}},
    {QStringLiteral("SY01110"), QStringLiteral("프로그램 검색"), {}},
    {QStringLiteral("PS05165"), QStringLiteral("일별 매출 현황"), {}},
    {QStringLiteral("PS02010"), QStringLiteral("매출 조회"), {}},
    {QStringLiteral("PS05190"), QStringLiteral("재고 현황"), {}},
    {QStringLiteral("PS051901"), QStringLiteral("재고 현황 상세"), {}},
    {QStringLiteral("PR00100"), QStringLiteral("PS 단말 설정"), {}},
    {QStringLiteral("SY03070"), QStringLiteral("메시지 함"), {}},
};

// Keeps the order, so comparing the ids checks the ranking as well as the matches.
QStringList idsOf(const QList<ProgramEntry> &programs)
{
    QStringList ids;
    for (const ProgramEntry &program : programs)
        ids.append(program.id);
    return ids;
}

} // namespace

class TestProgramSearch : public QObject
{
    Q_OBJECT

private slots:
    void ranking_data();
    void ranking();
    void hangulInitials_data();
    void hangulInitials();
    void searchablePrograms();
};

void TestProgramSearch::ranking_data()
{
    QTest::addColumn<QString>("searchText");
    QTest::addColumn<QStringList>("expected");

    // "매출 조회" has the initials "ㅁㅊ ㅈㅎ" and starts with the text; "일별 매출 현황" has "ㅇㅂ ㅁㅊ ㅎㅎ" and
    // holds it further in. So PS02010 comes first, though PS05165 precedes it in the menu.
    QTest::newRow("initials find the name first, inside a name after")
        << QStringLiteral("ㅁㅊ") << QStringList{"PS02010", "PS05165"};
    // Typed without the blank, it still has to match "ㅁㅊ ㅈㅎ".
    QTest::newRow("initials across a blank") << QStringLiteral("ㅁㅊㅈㅎ") << QStringList{"PS02010"};
    QTest::newRow("syllables and initials mixed") << QStringLiteral("매ㅊ") << QStringList{"PS02010", "PS05165"};
    QTest::newRow("name prefix before substring") << QStringLiteral("매출") << QStringList{"PS02010", "PS05165"};
    QTest::newRow("name with its blank") << QStringLiteral("재고 현황") << QStringList{"PS05190", "PS051901"};
    QTest::newRow("exact id before id prefix, any case")
        << QStringLiteral("ps05190") << QStringList{"PS05190", "PS051901"};
    // PR00100 matches by its name "PS 단말 설정" alone, and so follows the four ids that start with
    // PS.
    QTest::newRow("id prefixes in menu order, then the name prefix")
        << QStringLiteral("PS") << QStringList{"PS05165", "PS02010", "PS05190", "PS051901", "PR00100"};
    QTest::newRow("id substring") << QStringLiteral("0519") << QStringList{"PS05190", "PS051901"};
    QTest::newRow("name substring in menu order")
        << QStringLiteral("현황") << QStringList{"PS05165", "PS05190", "PS051901"};
    // "프로그램 검색" gives "ㅍㄹㄱㄹ ㄱㅅ" and "재고" gives "ㅈㄱ". No name starts with the consonant, so menu
    // order decides.
    QTest::newRow("a consonant inside names") << QStringLiteral("ㄱ") << QStringList{"SY01110", "PS05190", "PS051901"};
    // The syllable 램 starts with ㄹ and ends in ㅁ, but only its first sound counts, so "프로그램" is no
    // match.
    QTest::newRow("a consonant is no syllable's later sound") << QStringLiteral("ㄹㅁ") << QStringList{};
    QTest::newRow("surrounding blanks") << QStringLiteral("  SY01010 ") << QStringList{"SY01010"};
    QTest::newRow("nothing matches") << QStringLiteral("없음") << QStringList{};
    QTest::newRow("empty text offers all")
        << QString() << QStringList{"SY01010", "SY01110", "PS05165", "PS02010", "PS05190", "PS051901", "PR00100",
                                    "SY03070"};
    QTest::newRow("blank text offers all")
        << QStringLiteral("   ") << QStringList{"SY01010", "SY01110", "PS05165", "PS02010", "PS05190", "PS051901",
                                                "PR00100", "SY03070"};
}

void TestProgramSearch::ranking()
{
    QFETCH(QString, searchText);
    QFETCH(QStringList, expected);
    QCOMPARE(idsOf(vrn::modules::rankPrograms(Catalogue, searchText)), expected);
}

void TestProgramSearch::hangulInitials_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("name") << QStringLiteral("매출 조회") << QStringLiteral("ㅁㅊ ㅈㅎ");
    // 가 and 힣 are the first and last precomposed syllables in Unicode, the two ends of the range
    // to convert.
    QTest::newRow("first syllable") << QStringLiteral("가") << QStringLiteral("ㄱ");
    QTest::newRow("last syllable") << QStringLiteral("힣") << QStringLiteral("ㅎ");
    // A double consonant is an initial of its own and isn't split into two single ones.
    QTest::newRow("double consonants") << QStringLiteral("까따빠싸짜") << QStringLiteral("ㄲㄸㅃㅆㅉ");
    QTest::newRow("other letters stay") << QStringLiteral("POS 설정 2") << QStringLiteral("POS ㅅㅈ 2");
    // These are single letters already, not syllables. The vowel stays as well as the consonant.
    QTest::newRow("letters of the consonant block stay") << QStringLiteral("ㄱㅏ") << QStringLiteral("ㄱㅏ");
}

void TestProgramSearch::hangulInitials()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(vrn::modules::hangulInitials(text), expected);
}

void TestProgramSearch::searchablePrograms()
{
    const QList<vrn::FieldDef> fields{{QStringLiteral("PGMID")},
                                      {QStringLiteral("PGMNM")},
                                      {QStringLiteral("MENULEVEL"), vrn::FieldType::Integer},
                                      {QStringLiteral("MENUYN")},
                                      {QStringLiteral("USEYN")}};
    // The rows are a menu tree in display order, with MENULEVEL as the depth. M100, M110 and M120
    // are menus and give no entry themselves; PS05190 drops out because its USEYN is "N". A MENUYN
    // of "y" or an empty one still makes a program, as PS05165 and PS05170 show.
    const QList<vrn::DataRow> rows{
        {"M100", "매장 관리", 0, "Y", "Y"},
        {"PS02010", "매출 조회", 1, "N", "Y"},
        {"M110", "-", 1, "Y", "Y"},
        {"PS05190", "재고 현황", 1, "N", "N"},
        {"M120", "재고", 1, "Y", "Y"},
        {"PS05165", "재고 이동", 2, "y", "Y"},
        {"PS05170", "재고 조사", 1, "", "Y"},
        {"SY01010", "시작 화면", 0, "N", "Y"},
    };
    // The group is the menu one level up, not the last one passed: PS05165 at level 2 belongs to
    // "재고", but PS05170, back at level 1, belongs to "매장 관리" although M120 stands nearer. At level
    // 0 SY01010 has no menu above it and gets an empty group.
    const QList<ProgramEntry> expected{
        {QStringLiteral("PS02010"), QStringLiteral("매출 조회"), QStringLiteral("매장 관리")},
        {QStringLiteral("PS05165"), QStringLiteral("재고 이동"), QStringLiteral("재고")},
        {QStringLiteral("PS05170"), QStringLiteral("재고 조사"), QStringLiteral("매장 관리")},
        {QStringLiteral("SY01010"), QStringLiteral("시작 화면"), QString()},
    };
    QCOMPARE(vrn::modules::searchablePrograms(vrn::DataSet(fields, rows)), expected);
}

// No widget is made here, so the test runs without a GUI application or a display.
QTEST_GUILESS_MAIN(TestProgramSearch)
#include "tst_programsearch.moc"
