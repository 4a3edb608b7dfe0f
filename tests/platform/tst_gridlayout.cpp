/*
 * Checks how a grid's layout is stored as JSON and applied again to a grid whose columns may have
 * changed. One group of tests sends layouts through toJson() and fromJson() and feeds the reader
 * hand-written text, good and malformed. The other gives shownOrder() the stored columns and the
 * design's column names and expects design indices in display order.
 */
#include "Exception.h"
#include "GridLayout.h"

#include <QObject>
#include <QTest>

using namespace vrn;

class TestGridLayout : public QObject
{
    Q_OBJECT

private slots:
    void everyFieldSurvivesTheStream()
    {
        GridLayout layout;
        layout.columns = {{QStringLiteral("SEQNO"), 72, true},
                          {QStringLiteral("GRIDALIAS"), 320, false},
                          {QStringLiteral("상품명"), -1, true}};
        layout.sorting = {{QStringLiteral("GRIDALIAS"), Qt::DescendingOrder}, {QStringLiteral("SEQNO"), Qt::AscendingOrder}};
        layout.grouping = {QStringLiteral("DEFAULTYN"), QStringLiteral("상품명")};
        // The three filters cover different shapes: a value list that includes the empty text, a
        // search text with quotes and a backslash that JSON must escape, and a value list that is
        // switched on but empty. The last must not come back as a filter without a list.
        layout.filters = {{QStringLiteral("SEQNO"), {true, {QStringLiteral("1"), QString()}, QString()}},
                          {QStringLiteral("GRIDALIAS"), {false, {}, QStringLiteral("\"기본\" \\ 'x'")}},
                          {QStringLiteral("DEFAULTYN"), {true, {}, QStringLiteral("Y")}}};
        layout.groupByBoxShown = true;

        const QByteArray json = layout.toJson();
        // The stored form has to stay on one line.
        QVERIFY(!json.contains('\n'));
        QCOMPARE(GridLayout::fromJson(json), layout);

        // A layout with nothing set must survive as well.
        GridLayout plain;
        QCOMPARE(GridLayout::fromJson(plain.toJson()), plain);
    }

    void columnsComeInTheirOrder()
    {
        // The order numbers decide, not the position in the list: B, C, A with 2, 0, 1 become C,
        // A, B. A missing width reads as -1 and a missing visible as true.
        const GridLayout layout = GridLayout::fromJson(
            R"({"version":1,"columns":[{"name":"B","order":2},{"name":"C","order":0,"width":40},{"name":"A","order":1,"visible":false}]})");
        const QList<GridLayout::Column> expected{{QStringLiteral("C"), 40, true},
                                                 {QStringLiteral("A"), -1, false},
                                                 {QStringLiteral("B"), -1, true}};
        QCOMPARE(layout.columns, expected);
    }

    void malformedLayoutsRaise_data()
    {
        QTest::addColumn<QByteArray>("json");

        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not JSON") << QByteArray("version=1");
        QTest::newRow("a list") << QByteArray("[1]");
        QTest::newRow("no version") << QByteArray(R"({"columns":[]})");
        QTest::newRow("version as text") << QByteArray(R"({"version":"1"})");
        QTest::newRow("later version") << QByteArray(R"({"version":2})");
        // Must be refused, not cut down to version 1.
        QTest::newRow("fractional version") << QByteArray(R"({"version":1.5})");
        // From here on the version is valid, so the exception has to come from the part the row is
        // named after.
        QTest::newRow("columns not a list") << QByteArray(R"({"version":1,"columns":{}})");
        QTest::newRow("column without name") << QByteArray(R"({"version":1,"columns":[{"width":3}]})");
        QTest::newRow("column not an object") << QByteArray(R"({"version":1,"columns":["A"]})");
        QTest::newRow("width as text") << QByteArray(R"({"version":1,"columns":[{"name":"A","width":"9"}]})");
        QTest::newRow("visible as number") << QByteArray(R"({"version":1,"columns":[{"name":"A","visible":1}]})");
        QTest::newRow("sort key without column") << QByteArray(R"({"version":1,"sorting":[{"descending":true}]})");
        QTest::newRow("grouping by a number") << QByteArray(R"({"version":1,"grouping":[3]})");
        QTest::newRow("filter values not a list") << QByteArray(R"({"version":1,"filters":[{"column":"A","values":"x"}]})");
        QTest::newRow("filter value a number") << QByteArray(R"({"version":1,"filters":[{"column":"A","values":[1]}]})");
        QTest::newRow("group-by box as text") << QByteArray(R"({"version":1,"groupByBox":"yes"})");
    }

    void malformedLayoutsRaise()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(Exception, GridLayout::fromJson(json));
    }

    void shownOrderKeepsNewColumnsAtTheirDesignPlace_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("design");
        // Each entry is an index into the design list, and its position is the place on screen.
        QTest::addColumn<QList<int>>("order");

        const QStringList design{"A", "B", "C", "D"};
        QTest::newRow("same columns, moved") << QStringList{"D", "A", "C", "B"} << design << QList<int>{3, 0, 2, 1};
        QTest::newRow("names without regard to case") << QStringList{"d", "c", "b", "a"} << design
                                                      << QList<int>{3, 2, 1, 0};
        QTest::newRow("a dropped column is ignored") << QStringList{"C", "X", "A", "B", "D"} << design
                                                     << QList<int>{2, 0, 1, 3};
        // Known columns first keep their stored order, D, C, A. B has design index 1 and goes in
        // at position 1, giving D, B, C, A, which is 3, 1, 2, 0.
        QTest::newRow("an added column at its place") << QStringList{"D", "C", "A"} << design
                                                      << QList<int>{3, 1, 2, 0};
        // A goes to position 0, its design index, and not next to B, its design neighbour; that
        // would give C, A, B, D.
        QTest::newRow("added at the front") << QStringList{"C", "B", "D"} << design << QList<int>{0, 2, 1, 3};
        QTest::newRow("added past the end") << QStringList{"B"} << QStringList{"A", "B", "C"}
                                            << QList<int>{0, 1, 2};
        // OLD is dropped before NEW is placed: D, B remain, and NEW goes in at position 1.
        QTest::newRow("added and dropped") << QStringList{"D", "OLD", "B"} << QStringList{"B", "NEW", "D"}
                                           << QList<int>{2, 1, 0};
        // Only the first B counts, so the result holds each design column once: B, A.
        QTest::newRow("a name twice counts once") << QStringList{"B", "B", "A"} << QStringList{"A", "B"}
                                                  << QList<int>{1, 0};
        QTest::newRow("no stored columns") << QStringList{} << design << QList<int>{0, 1, 2, 3};
    }

    void shownOrderKeepsNewColumnsAtTheirDesignPlace()
    {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, design);
        QFETCH(QList<int>, order);

        GridLayout layout;
        // Width and visibility are the same for all columns, since only the names and their order
        // matter here.
        for (const QString &name : stored)
            layout.columns.append({name, 10, true});
        QCOMPARE(layout.shownOrder(design), order);
    }
};

QTEST_GUILESS_MAIN(TestGridLayout)
#include "tst_gridlayout.moc"
