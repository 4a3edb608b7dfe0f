#pragma once

#include "DataSet.h"

#include <QList>
#include <QString>

#include <optional>

// What the bookmark editor decides without a window: the tree the rows
// make, where a dragged node may go, which rows a delete removes, and how
// the save numbers the rows from the tree. Rows are found by SEQNO, the
// data of their node; a node whose row is missing is passed over.
class TBookmarkRules
{
public:
    // A node's state index tells its role; it has no picture of its own.
    static constexpr int FolderState = 0;
    static constexpr int ProgramState = 1;
    static constexpr int PictureCount = 8;
    static constexpr int FolderPicture = 0;

    // "M" and the number with at least three digits: 7 gives M007, 1234 M1234.
    static QString FolderId(int number);
    // PGMKIND read as a number, 1 when it is none or names no picture.
    static int ProgramPicture(const QVariant &pgmKind);

    struct TRowNode
    {
        int SeqNo = 0;
        QString Text;
        int Picture = 0;
        int State = ProgramState;
        // Index of the folder in the list, -1 at the top level.
        int Parent = -1;
    };
    // The nodes of the rows in display order: a folder at the top level, a
    // program in the folder read last before it unless its MENULEVEL is 1.
    // greatestSeqNo gets the greatest SEQNO of the rows (0 without rows),
    // whatever their order: new folders are numbered after it.
    static QList<TRowNode> NodesOfRows(const vrn::DataSet &rows, int &greatestSeqNo);

    // Appends the row of a new folder numbered seqNo; the cursor ends on it.
    static void AppendFolder(vrn::DataSet &rows, int seqNo, const QString &name);

    // A node's place: the index under its parent, from the top level down.
    using TPath = QList<int>;
    // A drop needs a node under the pointer, a drag from a tree view, and a
    // target that is neither the dragged node nor below it.
    static bool AcceptsDrop(const std::optional<TPath> &target, const TPath &dragged, bool fromTreeView);
    enum class TDropPlace { FirstChild, Before };
    // A program dropped on a folder becomes its first entry; anything else
    // goes just before the target, under the target's parent.
    static TDropPlace DropPlace(int targetState, int draggedState);

    // Of the nodes in display order given by their depths, the selected one
    // and those after it that lie deeper: the nodes a delete removes.
    static QList<int> DeleteWalk(const QList<int> &depths, int selected);
    // The index of the first row with that SEQNO, -1 without one.
    static int RowOfSeqNo(const vrn::DataSet &rows, int seqNo);
    // PGMNM of the row with that SEQNO; false when there is none.
    static bool RenameRow(vrn::DataSet &rows, int seqNo, const QString &name);
    // Deletes the row with that SEQNO; false when there is none.
    static bool DeleteRow(vrn::DataSet &rows, int seqNo);

    struct TWalkNode
    {
        int SeqNo = 0;
        QString Text;
        bool TopLevel = true;
    };
    // The save's numbering over the nodes in display order: each node whose
    // row exists counts one; a folder row (MENUYN "Y") takes the folder id of
    // its count, its node's text and the top level; a program row takes the
    // folder id read last, or "ROOT" when its node stands at the top level.
    static void Renumber(const QList<TWalkNode> &displayOrder, vrn::DataSet &rows);
};
