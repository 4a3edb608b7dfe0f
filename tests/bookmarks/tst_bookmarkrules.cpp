/*
 * Checks the static functions of TBookmarkRules by themselves, with no window and no fake
 * services. Rows turns short strings into an open dataset, the rule under test reads or changes
 * it, and Described turns it back into strings to compare. Both helpers depend on one column
 * order, so a column moved in Rows must be moved in Described too. Where a slot has a partner
 * ending in _data, the partner fills a table and the slot runs once per line of it. The slots
 * share no state and can run in any order.
 */
#include "BookmarkRules.h"

#include <QTest>

namespace {

using TPath = TBookmarkRules::TPath;

// The editor's columns; a row "SEQNO MENUYN MENULEVEL PGMID UPPGMID
// SORTORD name", "-" a missing value.
vrn::DataSet Rows(const QStringList &rows)
{
    // The order fixes the indexes that Described reads: MENUYN is 1, PGMID 3, PGMNM 4, UPPGMID 6
    // and SORTORD 7.
    const QList<vrn::FieldDef> fields{{"SEQNO", vrn::FieldType::Integer},  {"MENUYN", vrn::FieldType::String},
                                      {"MENULEVEL", vrn::FieldType::Integer}, {"PGMID", vrn::FieldType::String},
                                      {"PGMNM", vrn::FieldType::String},   {"PGMKIND", vrn::FieldType::String},
                                      {"UPPGMID", vrn::FieldType::String}, {"SORTORD", vrn::FieldType::Integer}};
    QList<vrn::DataRow> values;
    for (const QString &row : rows) {
        // The name is the seventh word alone, so a name with a space is cut: "8 Y 1 M008 ROOT 8 새
        // 폴더" gives the name "새". A row needs at least seven words.
        const QStringList f = row.split(u' ');
        const auto value = [](const QString &text, bool number) {
            // A missing value becomes a null QVariant rather than an empty text or 0, so the rules
            // meet it as a database null.
            if (text == u"-")
                return QVariant();
            return number ? QVariant(text.toInt()) : QVariant(text);
        };
        // The values go in column order, not in the order of the string: the name (word 6) comes
        // before the parent (word 4). PGMKIND is "2" for every row, which is why programs in
        // nodesOfRows show picture 2.
        values.append({value(f.at(0), true), value(f.at(1), false), value(f.at(2), true), value(f.at(3), false),
                       value(f.at(6), false), QStringLiteral("2"), value(f.at(4), false), value(f.at(5), true)});
    }
    vrn::DataSet set(fields, values);
    set.open();
    return set;
}

// Each row as "PGMID UPPGMID SORTORD MENUYN name".
QStringList Described(const vrn::DataSet &rows)
{
    QStringList out;
    for (const vrn::DataRow &row : rows.rows()) {
        // SEQNO is left out, so two rows that differ in nothing else read the same; appendFolder
        // checks it separately.
        out.append(QStringList{row.at(3).toString(), row.at(6).toString(), row.at(7).toString(), row.at(1).toString(),
                               row.at(4).toString()}
                       .join(u' '));
    }
    return out;
}

} // namespace

class TestBookmarkRules : public QObject
{
    Q_OBJECT

private slots:
    void folderId_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("id");
        QTest::newRow("one digit") << 7 << "M007";
        QTest::newRow("three digits") << 123 << "M123";
        // Three digits are the least, not the most: 7 is padded to M007, while 1234 keeps all its
        // digits.
        QTest::newRow("four digits") << 1234 << "M1234";
    }

    void folderId()
    {
        QFETCH(int, number);
        QTEST(TBookmarkRules::FolderId(number), "id");
    }

    void programPicture_data()
    {
        QTest::addColumn<QVariant>("kind");
        QTest::addColumn<int>("picture");
        QTest::newRow("a kind") << QVariant("3") << 3;
        QTest::newRow("a number") << QVariant(5) << 5;
        // Picture 1 is the fallback: a text that is no number, a null and a number without a
        // picture all end there instead of raising an error.
        QTest::newRow("not a number") << QVariant("POS") << 1;
        QTest::newRow("missing") << QVariant() << 1;
        QTest::newRow("no such picture") << QVariant("8") << 1;
    }

    void programPicture()
    {
        QFETCH(QVariant, kind);
        QTEST(TBookmarkRules::ProgramPicture(kind), "picture");
    }

    // Folders stand at the top; a program joins the folder read last unless
    // its level is 1, which also ends that folder for the programs after it.
    // The greatest SEQNO is found wherever it stands.
    void nodesOfRows()
    {
        // The greatest number, 9, stands in the middle, so neither the first nor the last row
        // gives the right answer. w has level 2 and names M003 as its parent, but z, with level 1,
        // has closed B before it; w therefore lands at the top. The level and the order of the
        // rows place a node, not UPPGMID.
        const vrn::DataSet rows = Rows({"1 Y 1 M001 ROOT 1 A", "2 N 2 PS02010 M001 2 x", "9 Y 1 M003 ROOT 3 B",
                                        "4 N 2 PS05190 M003 4 y", "3 N 1 SY01010 ROOT 5 z", "5 N 2 SY03030 M003 6 w"});
        int greatest = -1;
        QStringList nodes;
        for (const TBookmarkRules::TRowNode &n : TBookmarkRules::NodesOfRows(rows, greatest))
            nodes.append(QStringLiteral("%1 %2 %3 %4 %5").arg(n.Text).arg(n.SeqNo).arg(n.State).arg(n.Picture).arg(n.Parent));
        // The last number is the parent's index in this list, -1 for the top level: y has 2
        // because B is the third node. It is not a SEQNO, which for B is 9. State 0 marks a
        // folder, 1 a program.
        QCOMPARE(nodes, (QStringList{"A 1 0 0 -1", "x 2 1 2 0", "B 9 0 0 -1", "y 4 1 2 2", "z 3 1 2 -1", "w 5 1 2 -1"}));
        QCOMPARE(greatest, 9);

        // greatest still holds 9 from the call above, so this shows that an empty dataset sets it
        // to 0 rather than leaving it alone.
        TBookmarkRules::NodesOfRows(Rows({}), greatest);
        QCOMPARE(greatest, 0);
    }

    void appendFolder()
    {
        vrn::DataSet rows = Rows({"1 N 1 PS02010 ROOT 1 x"});
        // The number passed in is used as it is, for SEQNO and SORTORD and inside the id M008,
        // although the one row there has SEQNO 1. Choosing a free number is the caller's part.
        TBookmarkRules::AppendFolder(rows, 8, QStringLiteral("새 폴더"));
        QCOMPARE(Described(rows), (QStringList{"PS02010 ROOT 1 N x", "M008 ROOT 8 Y 새 폴더"}));
        // Read without naming a row, so this also shows that the appended folder is the current
        // record afterwards.
        QCOMPARE(rows.text(QStringLiteral("SEQNO")), QStringLiteral("8"));
    }

    // A drop needs a target that is neither the dragged node nor below it.
    void acceptsDrop_data()
    {
        QTest::addColumn<bool>("hasTarget");
        QTest::addColumn<TPath>("target");
        QTest::addColumn<TPath>("dragged");
        QTest::addColumn<bool>("fromTree");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("onto a sibling") << true << TPath{2} << TPath{0} << true << true;
        QTest::newRow("onto its own folder") << true << TPath{1} << TPath{1, 0} << true << true;
        QTest::newRow("onto a node in another folder") << true << TPath{0, 1} << TPath{1, 0} << true << true;
        // Paths are compared index by index. Compared as text, "10" would begin with "1" and the
        // target would wrongly count as lying below the dragged node.
        QTest::newRow("onto a node whose folder has a longer index") << true << TPath{10, 0} << TPath{1} << true << true;
        QTest::newRow("onto itself") << true << TPath{1, 0} << TPath{1, 0} << true << false;
        QTest::newRow("onto its own entry") << true << TPath{1, 2} << TPath{1} << true << false;
        QTest::newRow("onto a deeper descendant") << true << TPath{1, 2, 0} << TPath{1} << true << false;
        QTest::newRow("onto no node") << false << TPath{} << TPath{0} << true << false;
        QTest::newRow("from another control") << true << TPath{2} << TPath{0} << false << false;
    }

    void acceptsDrop()
    {
        QFETCH(bool, hasTarget);
        QFETCH(TPath, target);
        QFETCH(TPath, dragged);
        QFETCH(bool, fromTree);
        // The table's empty path is a placeholder; hasTarget decides whether the rule gets a path
        // or no target at all.
        const std::optional<TPath> under = hasTarget ? std::optional(target) : std::nullopt;
        QTEST(TBookmarkRules::AcceptsDrop(under, dragged, fromTree), "accepted");
    }

    void dropPlace_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("dragged");
        QTest::addColumn<bool>("firstChild");
        const int folder = TBookmarkRules::FolderState;
        const int program = TBookmarkRules::ProgramState;
        QTest::newRow("a program onto a folder") << folder << program << true;
        QTest::newRow("a folder onto a folder") << folder << folder << false;
        QTest::newRow("a program onto a program") << program << program << false;
        QTest::newRow("a folder onto a program") << program << folder << false;
    }

    void dropPlace()
    {
        QFETCH(int, target);
        QFETCH(int, dragged);
        QFETCH(bool, firstChild);
        // The comparison is with FirstChild alone, so the table says nothing about how other
        // places differ among themselves.
        QCOMPARE(TBookmarkRules::DropPlace(target, dragged) == TBookmarkRules::TDropPlace::FirstChild, firstChild);
    }

    // The selected node and the deeper ones after it, up to the first that
    // is not deeper.
    void deleteWalk_data()
    {
        QTest::addColumn<QList<int>>("depths");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QList<int>>("deleted");
        // Depths in display order. From index 3 (depth 0) the walk takes 4 (depth 1) and 5 (depth
        // 2) and stops at 6, whose depth is 0 again.
        const QList<int> tree{0, 1, 1, 0, 1, 2, 0};
        QTest::newRow("a folder with its entries") << tree << 0 << QList<int>{0, 1, 2};
        QTest::newRow("an entry") << tree << 1 << QList<int>{1};
        QTest::newRow("a folder holding a folder") << tree << 3 << QList<int>{3, 4, 5};
        QTest::newRow("the last node") << tree << 6 << QList<int>{6};
        QTest::newRow("nothing selected") << tree << -1 << QList<int>{};
    }

    void deleteWalk()
    {
        QFETCH(QList<int>, depths);
        QFETCH(int, selected);
        QTEST(TBookmarkRules::DeleteWalk(depths, selected), "deleted");
    }

    void rowsBySeqNo()
    {
        // The third row has no SEQNO. A null turned into an integer reads 0, so the delete of
        // number 0 below must report failure and leave this row in place.
        vrn::DataSet rows = Rows({"4 Y 1 M001 ROOT 1 A", "7 N 2 PS02010 M001 2 x", "- N 1 PS05190 ROOT 3 y"});
        QVERIFY(TBookmarkRules::RenameRow(rows, 4, QStringLiteral("매출")));
        QVERIFY(!TBookmarkRules::RenameRow(rows, 5, QStringLiteral("없음")));
        QVERIFY(TBookmarkRules::DeleteRow(rows, 7));
        QVERIFY(!TBookmarkRules::DeleteRow(rows, 7));
        QVERIFY(!TBookmarkRules::DeleteRow(rows, 0));
        QCOMPARE(Described(rows), (QStringList{"M001 ROOT 1 Y 매출", "PS05190 ROOT 3 N y"}));
    }

    // The save's numbering: the tree A{x}, B{y}, z gives A M001 and 1, x
    // M001 and 2, B M003 and 3, y M003 and 4, z ROOT and 5.
    void renumber_data()
    {
        // The first case has SEQNO 3, 1, 8, 2, 5 in walk order: they serve to find the rows, while
        // SORTORD and the folder ids count the walk. The third row's name turns into B because the
        // node's text is written to its row.
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("walk");
        QTest::addColumn<QStringList>("numbered");
        using Walk = QStringList;
        // A walk node is "SEQNO text top|in".
        QTest::newRow("two folders and a program")
            << QStringList{"3 Y 1 M010 ROOT 9 A", "1 N 2 PS02010 M010 8 x", "8 Y 1 M008 ROOT 8 새 폴더",
                           "2 N 1 PS05190 ROOT 7 y", "5 N 2 SY01010 M010 6 z"}
            << Walk{"3 A top", "1 x in", "8 B top", "2 y in", "5 z top"}
            << QStringList{"M001 ROOT 1 Y A", "PS02010 M001 2 N x", "M003 ROOT 3 Y B", "PS05190 M003 4 N y",
                           "SY01010 ROOT 5 N z"};
        // C is walked third and becomes M003 under ROOT although it hangs inside A. y comes after
        // it, so its parent changes from M001 to M003, even though in the tree it is still an
        // entry of A.
        QTest::newRow("a folder dropped inside a folder stays at the top, its followers take its id")
            << QStringList{"1 Y 1 M001 ROOT 1 A", "2 N 2 PS02010 M001 2 x", "3 Y 1 M003 ROOT 3 C",
                           "4 N 2 PS05190 M003 4 w", "5 N 2 SY01010 M001 5 y"}
            << Walk{"1 A top", "2 x in", "3 C in", "4 w in", "5 y in"}
            << QStringList{"M001 ROOT 1 Y A", "PS02010 M001 2 N x", "M003 ROOT 3 Y C", "PS05190 M003 4 N w",
                           "SY01010 M003 5 N y"};
        // Number 6 finds no row, so it uses up no position: A still gets 1 and M001, not 2 and
        // M002.
        QTest::newRow("a node without a row is not counted")
            << QStringList{"1 Y 1 M001 ROOT 1 A", "2 N 2 PS02010 M001 2 x"}
            << Walk{"6 gone top", "1 A top", "2 x in"}
            << QStringList{"M001 ROOT 1 Y A", "PS02010 M001 2 N x"};
    }

    void renumber()
    {
        QFETCH(QStringList, rows);
        QFETCH(QStringList, walk);
        vrn::DataSet set = Rows(rows);
        QList<TBookmarkRules::TWalkNode> nodes;
        for (const QString &w : walk) {
            const QStringList f = w.split(u' ');
            nodes.append({f.at(0).toInt(), f.at(1), f.at(2) == u"top"});
        }
        TBookmarkRules::Renumber(nodes, set);
        QTEST(Described(set), "numbered");
    }
};

// This main creates a QCoreApplication and no GUI, so the rules have to stay free of widgets to be
// tested here.
QTEST_GUILESS_MAIN(TestBookmarkRules)
#include "tst_bookmarkrules.moc"
