/*
 * Shows the bookmark editor, a frameless dialog with a tree of folders and programs, and keeps
 * that tree and the data set CDS1 in step. Init opens the rows and builds the nodes, each carrying
 * its SEQNO and state. Adding, renaming and deleting change rows and tree at once, whereas a drag
 * moves the node alone; its new place reaches the rows when BtnSaveClick walks the tree, renumbers
 * them and sends them to the server. TBookTreeView and TBookDelegate pass edits and drags to the
 * dialog's TreeMenu handlers, which ask TBookmarkRules for the decisions.
 */
#include "UBookConf.h"

#include "BookmarkRules.h"
#include "ClientDataSet.h"
#include "GridLayoutWindow.h"
#include "LiteButton.h"
#include "LitePanel.h"
#include "NameValueList.h"
#include "UICommon.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <optional>

using namespace LiteUtils;

namespace {

constexpr int kClientWidth = 678;
constexpr int kClientHeight = 418;
constexpr int kBorder = 1;
// 678 less a border pixel on either side leaves 676.
constexpr int kContentWidth = kClientWidth - 2 * kBorder;
constexpr int kHeaderHeight = 28;
constexpr int kTitleHeight = 32;
constexpr int kTreeButtonWidth = 91;
constexpr int kButtonMargin = 8;
constexpr QSize kSideButton(75, 28);
constexpr QSize kSaveButton(80, 24);
constexpr int kTreeTopMargin = 6;
constexpr int kIndent = 23;
constexpr int kPictureSize = 24;
constexpr TColor kTitleLine = 0x5B55E2;
constexpr TColor kTitleEnd = 0xF2EEEC;
constexpr TColor kButtonLine = 0xD8D8D8;

const QColor kDropTargetFill(0xDC, 0xEB, 0xFA);
const QColor kDropTargetFrame(0x5B, 0x8F, 0xD0);

// Both values sit in column 0 of a node under these roles: NewNode writes them, SeqNoOf and
// StateOf read them. The two numbers must stay different.
constexpr int kSeqNoRole = Qt::UserRole;
constexpr int kStateRole = Qt::UserRole + 1;

// The eight tree pictures: a folder, then the program kinds (1 system,
// 2 sales, 3 stock, 4 notices, 5 development, 6 and 7 other programs).
QIcon MenuPicture(int index)
{
    QPixmap pixmap(kPictureSize, kPictureSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Draws the page with rounded corners that several of the pictures start from; the caller then
    // sets its own pen for the marks on it.
    const auto sheet = [&p](const QColor &fill, const QColor &line) {
        p.setPen(QPen(line, 1.2));
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(4.5, 2.5, 15, 19), 2, 2);
    };
    switch (index) {
    case 0: {
        p.setPen(QPen(QColor(0xC8, 0x96, 0x1E), 1.2));
        p.setBrush(QColor(0xF6, 0xCB, 0x5A));
        // The step from y 6.5 down to 8.5 forms the tab; the paler rectangle drawn afterwards
        // covers the lower part as the folder's front.
        QPainterPath tab;
        tab.moveTo(2.5, 6.5);
        tab.lineTo(9.5, 6.5);
        tab.lineTo(11.5, 8.5);
        tab.lineTo(21.5, 8.5);
        tab.lineTo(21.5, 19.5);
        tab.lineTo(2.5, 19.5);
        tab.closeSubpath();
        p.drawPath(tab);
        p.setBrush(QColor(0xFB, 0xDC, 0x84));
        p.drawRect(QRectF(2.5, 10.5, 19, 9));
        break;
    }
    case 2:
        sheet(QColor(0xE3, 0xF4, 0xE6), QColor(0x2E, 0x8B, 0x57));
        p.setPen(QPen(QColor(0x2E, 0x8B, 0x57), 1.6));
        for (int y : {8, 12, 16})
            p.drawLine(QPointF(8, y), QPointF(16, y));
        break;
    case 3:
        p.setPen(QPen(QColor(0x8B, 0x5A, 0x2B), 1.2));
        p.setBrush(QColor(0xE8, 0xC3, 0x8E));
        p.drawRect(QRectF(3.5, 7.5, 17, 13));
        p.drawLine(QPointF(3.5, 11.5), QPointF(20.5, 11.5));
        p.drawLine(QPointF(12, 7.5), QPointF(12, 11.5));
        break;
    case 4:
        p.setPen(QPen(QColor(0xC0, 0x6A, 0x12), 1.2));
        p.setBrush(QColor(0xF8, 0xB1, 0x4A));
        // Angles count in sixteenths of a degree, so this is the upper half of the ellipse. Its
        // flat side lies at y 13.5, 3.5 plus half of 20, where the rectangle below begins.
        p.drawChord(QRectF(5.5, 3.5, 13, 20), 0, 180 * 16);
        p.drawRect(QRectF(5.5, 13.5, 13, 4));
        p.drawEllipse(QRectF(10, 17.5, 4, 4));
        break;
    case 5:
        sheet(QColor(0xEE, 0xE6, 0xF8), QColor(0x6A, 0x3D, 0xA8));
        p.setPen(QPen(QColor(0x6A, 0x3D, 0xA8), 1.6));
        p.drawPolyline(QPolygonF({QPointF(10, 8), QPointF(7.5, 12), QPointF(10, 16)}));
        p.drawPolyline(QPolygonF({QPointF(14, 8), QPointF(16.5, 12), QPointF(14, 16)}));
        break;
    default: {
        // Pictures 1, 6 and 7 share one drawing and differ in the line colour: blue, teal and
        // grey.
        const QColor line = index == 1 ? QColor(0x2B, 0x57, 0x9A) : index == 6 ? QColor(0x2A, 0x8A, 0x8A)
                                                                               : QColor(0x70, 0x70, 0x70);
        sheet(QColor(0xFF, 0xFF, 0xFF), line);
        p.setPen(QPen(line, 1.4));
        p.drawLine(QPointF(8, 8), QPointF(16, 8));
        p.drawLine(QPointF(8, 12), QPointF(16, 12));
        p.drawLine(QPointF(8, 16), QPointF(13, 16));
        break;
    }
    }
    // Painting must end before the pixmap is handed to the icon.
    p.end();
    // The selected picture is the normal one.
    QIcon icon(pixmap);
    // Without a pixmap of its own for this mode, Qt would derive a tinted one for the selected
    // row.
    icon.addPixmap(pixmap, QIcon::Selected);
    return icon;
}

// Gives a white panel without caption or edges, owned by its parent; the constructor then switches
// on what a particular panel needs, such as a single edge line.
TLitePanel *NewPlainPanel(QWidget *parent, const char *name, const QRect &bounds)
{
    auto *panel = new TLitePanel(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setGeometry(bounds);
    panel->SetColor(clWhite);
    panel->SetColorEnd(clWhite);
    panel->SetShowCaption(false);
    panel->SetBevelEdges({});
    return panel;
}

// The tree of the editor: its in-place edits go through the editor's
// Editing and Edited handlers, its drags through DragOver and DragDrop,
// and the node under a drag that may drop shows as the drop target.
class TBookTreeView : public QTreeWidget
{
public:
    TBookTreeView(QWidget *parent, TFBookConf &editor)
        : QTreeWidget(parent)
        , FEditor(editor)
    {
    }

    QTreeWidgetItem *ItemOf(const QModelIndex &index) const { return itemFromIndex(index); }

    void SetDropTarget(QTreeWidgetItem *item)
    {
        // A persistent index follows its node when rows shift and turns invalid when the node
        // goes, so no dangling item pointer is kept. A null item gives an invalid index, meaning
        // no target.
        const QPersistentModelIndex target = item ? QPersistentModelIndex(indexFromItem(item)) : QPersistentModelIndex();
        // Drag moves arrive in quick succession; the tree is repainted only when the target
        // changes.
        if (target == FDropTarget)
            return;
        FDropTarget = target;
        viewport()->update();
    }
    QTreeWidgetItem *DropTarget() const { return FDropTarget.isValid() ? itemFromIndex(FDropTarget) : nullptr; }

    // Starts an in-place edit of the node, which the editor may refuse.
    void StartEdit(QTreeWidgetItem *node) { edit(indexFromItem(node), AllEditTriggers, nullptr); }

    // Ends an open in-place edit as Enter would, keeping the typed text.
    void EndEdit()
    {
        if (state() != EditingState)
            return;
        // The open editor is found through the current node. commitData runs
        // TBookDelegate::setModelData, so the row and then the node get the text before the editor
        // closes.
        if (QWidget *editor = indexWidget(currentIndex())) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }

protected:
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override
    {
        // F2, a click on the selected node and StartEdit all come through here, so this one check
        // keeps programs from being renamed. An invalid index gives a null item, which is refused
        // as well.
        if (!FEditor.TreeMenuEditing(itemFromIndex(index)))
            return false;
        return QTreeWidget::edit(index, trigger, event);
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        // A right press makes the node under the pointer current before the base class sees the
        // event; over empty space this step changes nothing.
        if (event->button() == Qt::RightButton) {
            if (QTreeWidgetItem *item = itemAt(event->position().toPoint()))
                setCurrentItem(item);
        }
        QTreeWidget::mousePressEvent(event);
    }

    void dragEnterEvent(QDragEnterEvent *event) override
    {
        // A drag from another application has no source object, so the cast gives null and the
        // drag is turned away.
        if (qobject_cast<QTreeView *>(event->source()))
            event->acceptProposedAction();
        else
            event->ignore();
    }

    void dragMoveEvent(QDragMoveEvent *event) override
    {
        // The base class is left out, so acceptance rests on the editor's answer alone, which also
        // sets or clears the highlighted target.
        if (FEditor.TreeMenuDragOver(event->source(), event->position().toPoint()))
            event->accept();
        else
            event->ignore();
    }

    void dragLeaveEvent(QDragLeaveEvent *event) override
    {
        // Once the pointer has left, no further move or drop comes to clear the highlight.
        SetDropTarget(nullptr);
        QTreeWidget::dragLeaveEvent(event);
    }

    // The editor moves the node itself; the drag then reports a copy, so
    // that the view removes nothing.
    void dropEvent(QDropEvent *event) override
    {
        FEditor.TreeMenuDragDrop(event->source(), event->position().toPoint());
        // This holds for a refused drop as well: the handler then changes nothing, and the drag
        // still ends as a copy.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }

    void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Apart from the selection, which is the dragged node.
        if (FDropTarget.isValid() && index == FDropTarget) {
            QStyleOptionViewItem target = option;
            // With these flags left on, the style could paint its selection or hover colour over
            // the fill.
            target.state &= ~(QStyle::State_Selected | QStyle::State_MouseOver);
            // A one-pixel pen draws the right and bottom lines just outside the rectangle's size:
            // a row of 100 by 24 is cut to 99 by 23 so that its frame fills exactly 100 by 24.
            const QRect row = option.rect.adjusted(0, 0, -1, -1);
            painter->fillRect(row, kDropTargetFill);
            painter->setPen(kDropTargetFrame);
            painter->drawRect(row);
            QTreeWidget::drawRow(painter, target, index);
            return;
        }
        QTreeWidget::drawRow(painter, option, index);
    }

private:
    TFBookConf &FEditor;
    QPersistentModelIndex FDropTarget;
};

// Hands the typed text to the editor's Edited handler before the node
// takes it.
class TBookDelegate : public QStyledItemDelegate
{
public:
    // The view becomes the delegate's parent and deletes it, since setItemDelegate takes no
    // ownership.
    TBookDelegate(TBookTreeView &view, TFBookConf &editor)
        : QStyledItemDelegate(&view)
        , FView(view)
        , FEditor(editor)
    {
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        auto *edit = qobject_cast<QLineEdit *>(editor);
        QTreeWidgetItem *node = FView.ItemOf(index);
        // Without a line edit or a node there is nothing to report, and Qt's own transfer applies.
        if (!edit || !node) {
            QStyledItemDelegate::setModelData(editor, model, index);
            return;
        }
        QString text = edit->text();
        // This must come before setData: the handler compares the typed text with the node's old
        // one. It takes the text by reference, and whatever the text holds afterwards is stored.
        FEditor.TreeMenuEdited(node, text);
        model->setData(index, text, Qt::EditRole);
    }

private:
    TBookTreeView &FView;
    TFBookConf &FEditor;
};

// The cast holds because the constructor makes TreeMenu a TBookTreeView; a plain QTreeWidget must
// not be passed.
TBookTreeView *View(QTreeWidget *tree)
{
    return static_cast<TBookTreeView *>(tree);
}

// The node's place from the top level down.
TBookmarkRules::TPath PathOf(const QTreeWidgetItem *node)
{
    TBookmarkRules::TPath path;
    // Climbs from the node to the top and puts each index in front: the first child of the third
    // top-level node gives {2, 0}. A null node gives an empty path.
    for (; node; node = node->parent()) {
        const QTreeWidgetItem *parent = node->parent();
        path.prepend(parent ? parent->indexOfChild(const_cast<QTreeWidgetItem *>(node))
                            : node->treeWidget()->indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(node)));
    }
    return path;
}

// Every node in display order (parent before children) with its depth.
void Walk(QTreeWidgetItem *node, int depth, QList<std::pair<QTreeWidgetItem *, int>> &order)
{
    order.append({node, depth});
    for (int i = 0; i < node->childCount(); ++i)
        Walk(node->child(i), depth + 1, order);
}

// Collapsed nodes are included, so deleting and saving do not depend on which folders are open.
QList<std::pair<QTreeWidgetItem *, int>> DisplayOrder(const QTreeWidget *tree)
{
    QList<std::pair<QTreeWidgetItem *, int>> order;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        Walk(tree->topLevelItem(i), 0, order);
    return order;
}

// A moved node loses the expanded states of its subtree; they are put back.
void Expanded(QTreeWidgetItem *node, QList<std::pair<QTreeWidgetItem *, bool>> &states)
{
    // The pointers stay valid through a move, because taking a node out of the tree does not
    // delete it.
    states.append({node, node->isExpanded()});
    for (int i = 0; i < node->childCount(); ++i)
        Expanded(node->child(i), states);
}

} // namespace

// Builds the widgets and connects the buttons, but reads no data; the tree stays empty and CDS1
// without rows until Init runs.
TFBookConf::TFBookConf(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
    , CDS1(std::make_unique<vrn::ClientDataSet>())
{
    setObjectName(QStringLiteral("FBookConf"));
    GridLayoutWindow::SetUpFrame(this, kClientWidth, kClientHeight);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(12);
    setFont(tahoma);

    PnlHeader = GridLayoutWindow::NewHeader(this, kContentWidth, QStringLiteral("ConfigBookmark"), ImgHeaderIcon,
                                            BtnClose, QDialog::Rejected);
    // Header and icon both report to eventFilter, so the frameless window can be dragged by
    // either.
    PnlHeader->installEventFilter(this);
    ImgHeaderIcon->installEventFilter(this);
    connect(BtnClose, &TLiteButton::OnClick, this, &TFBookConf::BtnCloseClick);

    PnlTitle = NewPlainPanel(this, "PnlTitle", {kBorder, kBorder + kHeaderHeight, kContentWidth, kTitleHeight});
    PnlTitle->SetColorEnd(kTitleEnd);
    PnlTitle->SetGradientMode(gmForwardDiagonal);
    PnlTitle->SetShowCaption(true);
    PnlTitle->SetCaption(QStringLiteral("Bookmark"));
    PnlTitle->SetAlignment(taLeftJustify);
    PnlTitle->SetSpacing(kButtonMargin);
    PnlTitle->SetBevelOuter(TLitePanel::bvRaised);
    PnlTitle->SetBevelEdges(beBottom);
    PnlTitle->SetColorFrame(kTitleLine);
    QFont bold = font();
    bold.setBold(true);
    PnlTitle->setFont(bold);

    BtnSave = GridLayoutWindow::NewButton(PnlTitle, "BtnSave", QStringLiteral("SAVEYN"));
    // The button ends up at x 588 (676 - 8 - 80) and y 4 ((32 - 24) / 2), centred in the title
    // bar.
    BtnSave->setGeometry(kContentWidth - kButtonMargin - kSaveButton.width(), (kTitleHeight - kSaveButton.height()) / 2,
                         kSaveButton.width(), kSaveButton.height());
    connect(BtnSave, &TLiteButton::OnClick, this, &TFBookConf::BtnSaveClick);

    // The body starts at 1 + 28 + 32 = 61 and is 418 - 1 - 61 = 356 high, which leaves the bottom
    // border free.
    const int bodyTop = kBorder + kHeaderHeight + kTitleHeight;
    const int bodyHeight = kClientHeight - kBorder - bodyTop;
    PnlBookMark = NewPlainPanel(this, "PnlBookMark", {kBorder, bodyTop, kContentWidth, bodyHeight});
    PnlTreeButton = NewPlainPanel(PnlBookMark, "PnlTreeButton", {0, 0, kTreeButtonWidth, bodyHeight});
    PnlTreeButton->SetBevelOuter(TLitePanel::bvRaised);
    PnlTreeButton->SetBevelEdges(beRight);
    PnlTreeButton->SetColorFrame(kButtonLine);
    int top = kButtonMargin;
    // Each call moves top on by 28 + 8, so the order of the calls is the order on screen: the
    // buttons sit at y 8, 44 and 80.
    const auto sideButton = [&](const char *name, const char *caption) {
        TLiteButton *button = GridLayoutWindow::NewButton(PnlTreeButton, name, QLatin1String(caption));
        button->setGeometry(kButtonMargin, top, kSideButton.width(), kSideButton.height());
        top += kSideButton.height() + kButtonMargin;
        return button;
    };
    BtnAddMenu = sideButton("BtnAddMenu", "NEWFOLDER");
    BtnDelMenu = sideButton("BtnDelMenu", "DELETE");
    BtnRename = sideButton("BtnRename", "RENAME");
    connect(BtnAddMenu, &TLiteButton::OnClick, this, &TFBookConf::BtnAddMenuClick);
    connect(BtnDelMenu, &TLiteButton::OnClick, this, &TFBookConf::BtnDelMenuClick);
    connect(BtnRename, &TLiteButton::OnClick, this, &TFBookConf::BtnRenameClick);

    // The list position is the picture number that NewNode looks up, so the pictures must be added
    // in this order.
    for (int i = 0; i < TBookmarkRules::PictureCount; ++i)
        MenuImageList.append(MenuPicture(i));

    auto *tree = new TBookTreeView(PnlBookMark, *this);
    TreeMenu = tree;
    TreeMenu->setObjectName(QStringLiteral("TreeMenu"));
    // One pixel stays free beside the button panel: the tree starts at x 92 and is 584 wide.
    TreeMenu->setGeometry(kTreeButtonWidth + 1, kTreeTopMargin, kContentWidth - kTreeButtonWidth - 1,
                          bodyHeight - kTreeTopMargin);
    TreeMenu->setFrameShape(QFrame::NoFrame);
    TreeMenu->setHeaderHidden(true);
    TreeMenu->setColumnCount(1);
    TreeMenu->setIndentation(kIndent);
    TreeMenu->setIconSize(QSize(kPictureSize, kPictureSize));
    TreeMenu->setMouseTracking(true);
    TreeMenu->setAttribute(Qt::WA_Hover);
    TreeMenu->setItemDelegate(new TBookDelegate(*tree, *this));
    // These triggers apply to every node; TBookTreeView::edit then turns programs away.
    TreeMenu->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    // With one selectable node, the current item can stand for the dragged one in the drag
    // handlers.
    TreeMenu->setSelectionMode(QAbstractItemView::SingleSelection);
    TreeMenu->setDragEnabled(true);
    TreeMenu->setAcceptDrops(true);
    TreeMenu->setDragDropMode(QAbstractItemView::DragDrop);
    // Qt's line between rows is switched off, as drawRow marks the whole target row instead.
    TreeMenu->setDropIndicatorShown(false);
    QPalette palette = TreeMenu->palette();
    palette.setColor(QPalette::Base, Qt::white);
    // The selection stays visible when the tree loses the focus.
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    TreeMenu->setPalette(palette);

    GridLayoutWindow::CentreOn(this, owner);
}

// Defined here, where ClientDataSet is a complete type, as the unique_ptr needs for deleting it.
TFBookConf::~TFBookConf() = default;

QString TFBookConf::SysParam(const char *name) const
{
    return Common->GetSysParam(QLatin1String(name));
}

void TFBookConf::Init()
{
    setContextMenuPolicy(Qt::NoContextMenu);
    vrn::NameValueList *params = Common->Params();
    // The list comes from Common, so it is emptied first; entries left from an earlier call would
    // otherwise go along with this one.
    params->clear();
    params->setValue(QStringLiteral("P_COMPCD"), SysParam("COMPCD"));
    params->setValue(QStringLiteral("P_LANGCD"), SysParam("LANGCD"));
    params->setValue(QStringLiteral("P_USERID"), SysParam("USERID"));
    params->setValue(QStringLiteral("P_MENUGB"), SysParam("MENUGB"));
    Common->OpenProcToDataSet(CDS1.get(), QStringLiteral("PKG_FMAIN.PROC_OPEN_BOOKCONF"), params->commaText());

    // Painting is held back until the tree is complete.
    TreeMenu->setUpdatesEnabled(false);
    TreeMenu->clear();
    QList<QTreeWidgetItem *> nodes;
    // Also sets FSeq to the greatest SEQNO read, from which BtnAddMenuClick counts on.
    for (const TBookmarkRules::TRowNode &node : TBookmarkRules::NodesOfRows(*CDS1, FSeq)) {
        // nodes grows in step with the list from NodesOfRows, and a folder stands before its
        // programs there, so Parent always points at a node already made.
        QTreeWidgetItem *parent = node.Parent >= 0 ? nodes.at(node.Parent) : nullptr;
        nodes.append(NewNode(parent, node.Text, node.SeqNo, node.Picture, node.State));
    }
    TreeMenu->setUpdatesEnabled(true);
    if (QTreeWidgetItem *first = TreeMenu->topLevelItem(0))
        first->setExpanded(true);
}

QTreeWidgetItem *TFBookConf::NewNode(QTreeWidgetItem *parent, const QString &text, int seqNo, int picture, int state)
{
    // Both constructors append the node as the last one under its parent, so the tree keeps the
    // order of the rows.
    auto *node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(TreeMenu);
    node->setText(0, text);
    node->setData(0, kSeqNoRole, seqNo);
    node->setData(0, kStateRole, state);
    // A picture number outside the list falls back to picture 1.
    node->setIcon(0, MenuImageList.value(picture, MenuImageList.value(1)));
    node->setFlags(node->flags() | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
    return node;
}

int TFBookConf::SeqNoOf(const QTreeWidgetItem *Node)
{
    return Node ? Node->data(0, kSeqNoRole).toInt() : 0;
}

// A missing node counts as a program, so it is neither edited nor given children.
int TFBookConf::StateOf(const QTreeWidgetItem *Node)
{
    return Node ? Node->data(0, kStateRole).toInt() : TBookmarkRules::ProgramState;
}

void TFBookConf::BtnAddMenuClick()
{
    // An empty data set is refused like a closed one.
    if (!CDS1->active() || CDS1->isEmpty())
        return;
    const QString name = Common->GetText(QStringLiteral("NewFolder"));
    // With 12 as the greatest SEQNO the new folder gets 13 and the id M013. The counter does not
    // go back on a delete, so a number is not given twice until Init runs again.
    ++FSeq;
    // The row has to exist before the edit opens, since the typed name is written to the row found
    // by this SEQNO.
    TBookmarkRules::AppendFolder(*CDS1, FSeq, name);
    QTreeWidgetItem *node = NewNode(nullptr, name, FSeq, TBookmarkRules::FolderPicture, TBookmarkRules::FolderState);
    TreeMenu->setCurrentItem(node);
    TreeMenu->setFocus();
    View(TreeMenu)->StartEdit(node);
}

void TFBookConf::BtnDelMenuClick()
{
    QTreeWidgetItem *selected = TreeMenu->currentItem();
    if (!CDS1->active() || CDS1->isEmpty() || !selected)
        return;
    // The answer 7 leaves everything as it is; any other answer goes on to delete.
    if (Common->ShowMsg(Common->GetText(QStringLiteral("MSG_D02")), 2, QString()) == 7)
        return;
    const QList<std::pair<QTreeWidgetItem *, int>> order = DisplayOrder(TreeMenu);
    QList<int> depths;
    // Position of the selected node in display order. If it were not found, -1 would make
    // DeleteWalk return an empty list.
    int at = -1;
    for (const auto &[node, depth] : order) {
        if (node == selected)
            at = int(depths.size());
        depths.append(depth);
    }
    // Rows are found by SEQNO, not position, because each deletion shifts the rows after it. This
    // has to precede the delete below, as the numbers are read from the nodes.
    for (int index : TBookmarkRules::DeleteWalk(depths, at))
        TBookmarkRules::DeleteRow(*CDS1, SeqNoOf(order.at(index).first));
    // Deleting the item takes it out of the tree together with its children, matching the rows
    // just removed.
    delete selected;
}

void TFBookConf::BtnRenameClick()
{
    QTreeWidgetItem *selected = TreeMenu->currentItem();
    if (!CDS1->active() || !selected)
        return;
    TreeMenu->setFocus();
    // For a program nothing opens, as TreeMenuEditing refuses it.
    View(TreeMenu)->StartEdit(selected);
}

bool TFBookConf::TreeMenuEditing(QTreeWidgetItem *Node)
{
    return Node && StateOf(Node) == TBookmarkRules::FolderState;
}

void TFBookConf::TreeMenuEdited(QTreeWidgetItem *Node, QString &S)
{
    // The node still holds its old text here, so an edit that changes nothing leaves the row
    // untouched.
    if (!Node || S == Node->text(0))
        return;
    TBookmarkRules::RenameRow(*CDS1, SeqNoOf(Node), S);
}

bool TFBookConf::TreeMenuDragOver(QObject *Source, const QPoint &Pos)
{
    // Over empty space this is null; the path is then passed as nullopt, and the drop is refused.
    QTreeWidgetItem *target = TreeMenu->itemAt(Pos);
    QTreeWidgetItem *dragged = TreeMenu->currentItem();
    const bool fromTree = qobject_cast<QTreeView *>(Source) != nullptr;
    const bool accepted = dragged && TBookmarkRules::AcceptsDrop(
                                         target ? std::optional(PathOf(target)) : std::nullopt, PathOf(dragged), fromTree);
    // The highlight follows the answer, so a node that refuses the drop is not marked.
    View(TreeMenu)->SetDropTarget(accepted ? target : nullptr);
    return accepted;
}

void TFBookConf::TreeMenuDragDrop(QObject *Source, const QPoint &Pos)
{
    View(TreeMenu)->SetDropTarget(nullptr);
    QTreeWidgetItem *target = TreeMenu->itemAt(Pos);
    QTreeWidgetItem *dragged = TreeMenu->currentItem();
    const bool fromTree = qobject_cast<QTreeView *>(Source) != nullptr;
    // The rule is checked again for the place of the drop itself; past this point target is not
    // null and lies outside the dragged subtree, so taking that out leaves target in the tree.
    if (!dragged || !TBookmarkRules::AcceptsDrop(target ? std::optional(PathOf(target)) : std::nullopt,
                                                 PathOf(dragged), fromTree))
        return;

    QList<std::pair<QTreeWidgetItem *, bool>> expanded;
    Expanded(dragged, expanded);
    // The node is detached before the target's index is read. Dragging sibling 0 onto sibling 3
    // moves the target to 2, and inserting at 2 puts the dragged node right before it. An index
    // read earlier would land one place too far.
    if (QTreeWidgetItem *parent = dragged->parent())
        parent->takeChild(parent->indexOfChild(dragged));
    else
        TreeMenu->takeTopLevelItem(TreeMenu->indexOfTopLevelItem(dragged));

    if (TBookmarkRules::DropPlace(StateOf(target), StateOf(dragged)) == TBookmarkRules::TDropPlace::FirstChild) {
        target->insertChild(0, dragged);
        target->setExpanded(true);
    } else if (QTreeWidgetItem *parent = target->parent()) {
        parent->insertChild(parent->indexOfChild(target), dragged);
    } else {
        TreeMenu->insertTopLevelItem(TreeMenu->indexOfTopLevelItem(target), dragged);
    }
    // This has to wait until the node is back in the tree, because the expanded state is kept by
    // the view.
    for (const auto &[node, open] : expanded)
        node->setExpanded(open);
    // Taking the node out moved the current item elsewhere; the buttons act on the current item,
    // so it is set back.
    TreeMenu->setCurrentItem(dragged);
}

void TFBookConf::BtnSaveClick()
{
    if (!CDS1->active()) {
        Common->ShowMsg(Common->GetText(QStringLiteral("MSG_S01")), 3, QString());
        return;
    }
    // The guard lives until the function returns, so it spans the save and the closing message.
    const std::unique_ptr<IWaitGuard> wait = Common->BeginWait();
    // A name still being typed must reach its row and node before the walk reads them.
    if (TreeMenu->currentItem())
        View(TreeMenu)->EndEdit();

    QList<TBookmarkRules::TWalkNode> walk;
    // Depth 0 becomes TopLevel, which makes Renumber file a program under ROOT instead of under
    // the folder before it.
    for (const auto &[node, depth] : DisplayOrder(TreeMenu))
        walk.append({SeqNoOf(node), node->text(0), depth == 0});
    TBookmarkRules::Renumber(walk, *CDS1);

    vrn::NameValueList *params = Common->Params();
    params->clear();
    params->setValue(QStringLiteral("P_COMPCD"), SysParam("COMPCD"));
    // Every row goes, not the changed ones only: the server replaces the
    // user's bookmarks with what it is sent, and rows the walk passed over
    // must stay.
    params->setValue(QStringLiteral("P_DATA"), Common->DataSetToText(CDS1.get(), 0, QString(), false));
    params->setValue(QStringLiteral("P_UPDATEID"), SysParam("USERID"));
    params->setValue(QStringLiteral("P_UPDATEIP"), SysParam("USERIP"));
    Common->RunProc(QStringLiteral("PKG_FMAIN.PROC_SAVE_BOOKCONF"), params->commaText());

    // The callback is optional and runs before the message is shown.
    if (OnSaved)
        OnSaved();
    Common->ShowMsg(Common->GetText(QStringLiteral("MSG_S03")), 0, QString());
}

void TFBookConf::BtnCloseClick()
{
    // The result is Rejected even after a save; the caller learns of a save through OnSaved.
    done(QDialog::Rejected);
}

void TFBookConf::FormKeyPress(QChar &Key)
{
    if (Key != QChar(27))
        return;
    // Key is passed by reference; clearing it tells the caller that the key is used up.
    Key = QChar();
    BtnCloseClick();
}

void TFBookConf::keyPressEvent(QKeyEvent *event)
{
    // Escape goes through FormKeyPress and stops here, so QDialog does not handle it a second
    // time.
    if (event->key() == Qt::Key_Escape) {
        QChar key(27);
        FormKeyPress(key);
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TFBookConf::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true keeps an event that starts a window drag from the header; other events go on
    // as usual.
    if ((watched == PnlHeader || watched == ImgHeaderIcon) && GridLayoutWindow::StartsHeaderDrag(this, event))
        return true;
    return QDialog::eventFilter(watched, event);
}
