/*
 * Turns bookmark rows into tree nodes and writes the tree's order back into the rows, with the
 * rules for dragging, renaming and deleting in between. The functions keep no state: the caller
 * passes the data set, paths or depths each time. NodesOfRows serves loading and Renumber saving;
 * between them SEQNO ties a node to its row, so neither changes it. Columns are looked up by name,
 * and a missing one reads as null and is skipped on writing.
 */
#include "BookmarkRules.h"

#include <algorithm>

namespace {

const QString kRoot = QStringLiteral("ROOT");
const QString kYes = QStringLiteral("Y");

// Writes the cell when the rows have the column.
void SetCell(vrn::DataSet &rows, int row, const char *column, const QVariant &value)
{
    const int field = rows.fieldIndex(QLatin1String(column));
    if (field >= 0)
        rows.setValue(row, field, value);
}

// A null QVariant stands in for a missing column or a short row; callers then read it as 0 or an
// empty string.
QVariant Cell(const vrn::DataSet &rows, int row, int field)
{
    const vrn::DataRow &values = rows.rows().at(row);
    return field >= 0 && field < values.size() ? values.at(field) : QVariant();
}

} // namespace

QString TBookmarkRules::FolderId(int number)
{
    return QStringLiteral("M%1").arg(number, 3, 10, QLatin1Char('0'));
}

int TBookmarkRules::ProgramPicture(const QVariant &pgmKind)
{
    bool ok = false;
    // " 3 " gives 3 and "0" the folder picture, while "8", "x" and an empty cell fall back to 1.
    const int picture = pgmKind.toString().trimmed().toInt(&ok);
    return ok && picture >= 0 && picture < PictureCount ? picture : 1;
}

QList<TBookmarkRules::TRowNode> TBookmarkRules::NodesOfRows(const vrn::DataSet &rows, int &greatestSeqNo)
{
    const int seqNo = rows.fieldIndex(QStringLiteral("SEQNO"));
    const int menuYN = rows.fieldIndex(QStringLiteral("MENUYN"));
    const int menuLevel = rows.fieldIndex(QStringLiteral("MENULEVEL"));
    const int pgmNm = rows.fieldIndex(QStringLiteral("PGMNM"));
    const int pgmKind = rows.fieldIndex(QStringLiteral("PGMKIND"));
    QList<TRowNode> nodes;
    greatestSeqNo = 0;
    // Index in nodes of the folder that takes the next programs. A folder, a level 2 program, a
    // level 1 program and another level 2 program get the parents -1, 0, -1 and -1: level 1 closes
    // the folder until the next folder row.
    int folder = -1;
    for (int row = 0; row < rows.recordCount(); ++row) {
        TRowNode node;
        node.SeqNo = Cell(rows, row, seqNo).toInt();
        node.Text = Cell(rows, row, pgmNm).toString();
        greatestSeqNo = std::max(greatestSeqNo, node.SeqNo);
        if (Cell(rows, row, menuYN).toString() == kYes) {
            node.Picture = FolderPicture;
            node.State = FolderState;
            folder = int(nodes.size());
        } else {
            if (Cell(rows, row, menuLevel).toInt() == 1)
                folder = -1;
            node.Picture = ProgramPicture(Cell(rows, row, pgmKind));
            node.State = ProgramState;
            node.Parent = folder;
        }
        nodes.append(node);
    }
    return nodes;
}

void TBookmarkRules::AppendFolder(vrn::DataSet &rows, int seqNo, const QString &name)
{
    QList<vrn::DataRow> all = rows.rows();
    all.append(vrn::DataRow(rows.fieldCount()));
    // The rows are copied into a new data set with one blank row at the end, which replaces the
    // caller's set once it is filled.
    vrn::DataSet grown(rows.fields(), all);
    grown.open();
    const int row = grown.recordCount() - 1;
    SetCell(grown, row, "SEQNO", seqNo);
    SetCell(grown, row, "PGMID", FolderId(seqNo));
    SetCell(grown, row, "PGMNM", name);
    SetCell(grown, row, "UPPGMID", kRoot);
    SetCell(grown, row, "SORTORD", seqNo);
    SetCell(grown, row, "MENUYN", kYes);
    for (int i = 0; i < row; ++i)
        grown.next();
    rows = grown;
}

bool TBookmarkRules::AcceptsDrop(const std::optional<TPath> &target, const TPath &dragged, bool fromTreeView)
{
    // Dragging {1} onto {1, 0} is refused, as the target's first index equals the whole dragged
    // path; dragging {1, 2} onto {1, 0} is accepted.
    if (!target || !fromTreeView)
        return false;
    // The target lies at or below the dragged node when the dragged node's
    // path starts the target's.
    return target->size() < dragged.size() || target->mid(0, dragged.size()) != dragged;
}

// A folder dropped on a folder lands before it, not inside it.
TBookmarkRules::TDropPlace TBookmarkRules::DropPlace(int targetState, int draggedState)
{
    return targetState == FolderState && draggedState != FolderState ? TDropPlace::FirstChild : TDropPlace::Before;
}

QList<int> TBookmarkRules::DeleteWalk(const QList<int> &depths, int selected)
{
    QList<int> walk;
    if (selected < 0 || selected >= depths.size())
        return walk;
    walk.append(selected);
    // Depths 0, 1, 1, 0 with the first node selected give 0, 1, 2; the walk stops at the next node
    // that is no deeper.
    for (int i = selected + 1; i < depths.size() && depths.at(i) > depths.at(selected); ++i)
        walk.append(i);
    return walk;
}

int TBookmarkRules::RowOfSeqNo(const vrn::DataSet &rows, int seqNo)
{
    const int field = rows.fieldIndex(QStringLiteral("SEQNO"));
    for (int row = 0; row < rows.recordCount(); ++row) {
        const QVariant value = Cell(rows, row, field);
        // A null SEQNO would convert to 0 and match a search for 0, so it is ruled out first.
        if (!value.isNull() && value.toInt() == seqNo)
            return row;
    }
    return -1;
}

bool TBookmarkRules::RenameRow(vrn::DataSet &rows, int seqNo, const QString &name)
{
    const int row = RowOfSeqNo(rows, seqNo);
    if (row < 0)
        return false;
    SetCell(rows, row, "PGMNM", name);
    return true;
}

bool TBookmarkRules::DeleteRow(vrn::DataSet &rows, int seqNo)
{
    const int row = RowOfSeqNo(rows, seqNo);
    if (row < 0)
        return false;
    // deleteRecord works on the cursor's record, so the cursor is stepped to the row from the
    // first one.
    rows.first();
    for (int i = 0; i < row; ++i)
        rows.next();
    rows.deleteRecord();
    return true;
}

// A folder, a program in it and a top-level program get SORTORD 1, 2 and 3; the folder becomes
// M001, and the programs take M001 and ROOT as UPPGMID. A program keeps its own PGMID and PGMNM.
void TBookmarkRules::Renumber(const QList<TWalkNode> &displayOrder, vrn::DataSet &rows)
{
    const int menuYN = rows.fieldIndex(QStringLiteral("MENUYN"));
    int counter = 0;
    QString parentId;
    for (const TWalkNode &node : displayOrder) {
        const int row = RowOfSeqNo(rows, node.SeqNo);
        // The count does not move for a node without a row, so the numbers stay without gaps.
        if (row < 0)
            continue;
        ++counter;
        if (Cell(rows, row, menuYN).toString() == kYes) {
            parentId = FolderId(counter);
            SetCell(rows, row, "PGMID", parentId);
            SetCell(rows, row, "PGMNM", node.Text);
            SetCell(rows, row, "UPPGMID", kRoot);
            SetCell(rows, row, "SORTORD", counter);
            SetCell(rows, row, "MENUYN", kYes);
        } else {
            if (node.TopLevel)
                parentId = kRoot;
            SetCell(rows, row, "UPPGMID", parentId);
            SetCell(rows, row, "SORTORD", counter);
            SetCell(rows, row, "MENUYN", QStringLiteral("N"));
        }
    }
}
