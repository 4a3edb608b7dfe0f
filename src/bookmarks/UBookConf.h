#pragma once

#include <QDialog>
#include <QIcon>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class ICommon;
class QLabel;
class QPoint;
class QTreeWidget;
class QTreeWidgetItem;
class TLiteButton;
class TLitePanel;

namespace vrn {
class ClientDataSet;
}

// The bookmark tree editor: folders at the top level holding program
// bookmarks, and programs beside them. The user adds, renames (folders
// only), deletes and drags entries; the save sends the whole list back
// and may be repeated. Closing without saving drops the edits.
class TFBookConf : public QDialog
{
    Q_OBJECT
public:
    // Centred on the owner.
    explicit TFBookConf(QWidget *owner);
    ~TFBookConf() override;

    // Loads the bookmarks with PKG_FMAIN.PROC_OPEN_BOOKCONF and builds the
    // tree; server errors are raised. Common must be set.
    void Init();

    void BtnAddMenuClick();
    void BtnDelMenuClick();
    void BtnRenameClick();
    void BtnSaveClick();
    void BtnCloseClick();
    // Whether the node's text may be edited in place: folders only.
    bool TreeMenuEditing(QTreeWidgetItem *Node);
    // The new text of a node; a changed one renames its row.
    void TreeMenuEdited(QTreeWidgetItem *Node, QString &S);
    // Whether a drag from Source may drop at the point (in the tree's
    // viewport); the node there shows as the drop target while it may.
    bool TreeMenuDragOver(QObject *Source, const QPoint &Pos);
    // Moves the selected node to the node at the point.
    void TreeMenuDragDrop(QObject *Source, const QPoint &Pos);
    // Esc closes the window without saving.
    void FormKeyPress(QChar &Key);

    // The node's row number, the data it carries.
    static int SeqNoOf(const QTreeWidgetItem *Node);
    static int StateOf(const QTreeWidgetItem *Node);

    // Set by the creator before Init.
    ICommon *Common = nullptr;
    // Run after each save, before its message: the creator rebuilds the
    // main window's bookmark menu.
    std::function<void()> OnSaved;

    // The greatest SEQNO in use; each new folder takes the next.
    int FSeq = 0;

    TLitePanel *PnlHeader = nullptr;
    QLabel *ImgHeaderIcon = nullptr;
    TLiteButton *BtnClose = nullptr;
    TLitePanel *PnlTitle = nullptr;
    TLiteButton *BtnSave = nullptr;
    TLitePanel *PnlBookMark = nullptr;
    TLitePanel *PnlTreeButton = nullptr;
    TLiteButton *BtnAddMenu = nullptr;
    TLiteButton *BtnDelMenu = nullptr;
    TLiteButton *BtnRename = nullptr;
    QTreeWidget *TreeMenu = nullptr;
    // Picture 0 a folder, the others the program kinds.
    QList<QIcon> MenuImageList;
    std::unique_ptr<vrn::ClientDataSet> CDS1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QTreeWidgetItem *NewNode(QTreeWidgetItem *parent, const QString &text, int seqNo, int picture, int state);
    QString SysParam(const char *name) const;
};
