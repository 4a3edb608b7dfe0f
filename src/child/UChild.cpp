/*
 * Builds and runs the window that hosts one program module: a header, a command bar, a scroll area
 * for the module's form and a context menu for its grids. A click or function key passes through
 * BtnOpenClick to ExecMethod, which finds the form's slot by the button's object name and invokes
 * it; Enter takes its own path through FormKeyPress. Module calls are counted, and a close asked
 * for during one is held back until the last has ended. Both ways of closing lead to
 * FormCloseQuery, which must delete the form before its library is unloaded.
 */
#include "UChild.h"

#include "DataGrid.h"
#include "PivotGrid.h"
#include "PivotView.h"
#include "DataSet.h"
#include "Desktop.h"
#include "DynamicLibrary.h"
#include "Exception.h"
#include "GridTools.h"
#include "LiteButton.h"
#include "LiteLabel.h"
#include "LitePanel.h"
#include "ModalRun.h"
#include "SqlConnection.h"
#include "TextEdit.h"
#include "UChildPictures.h"
#include "UGridLayoutStore.h"
#include "UICommon.h"
#include "UMain.h"
#include "UMainPictures.h"
#include "UModuleCall.h"
#include "UShellMessages.h"
#include "WindowMessages.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextEdit>
#include <QVBoxLayout>

#include <exception>
#include <utility>

using namespace LiteUtils;

namespace {

// Packs a colour with red in the lowest byte, so rgb(0x2B, 0x57, 0x9A) gives 0x9A572B.
constexpr TColor rgb(int r, int g, int b)
{
    return TColor(r) | TColor(g) << 8 | TColor(b) << 16;
}

constexpr char kWindowName[] = "FChild";
constexpr int kHeaderHeight = 28;
constexpr int kCommandBarHeight = 28;
constexpr int kMenuLocationWidth = 400;
constexpr QSize kDesignSize(800, 600);
// The module form scrolls once the window is smaller than it by more than this.
constexpr int kScrollSlackWidth = 30;
constexpr int kScrollSlackHeight = 50;
// VCL's mrCancel, which the button hands to the modal run.
constexpr int kModalResultCancel = 2;

constexpr TColor kHeaderColor = rgb(0x2B, 0x57, 0x9A);
constexpr TColor kButtonFrame = rgb(0xD0, 0xD0, 0xD0);
constexpr TColor kButtonDisabledFrame = rgb(0xD8, 0xD8, 0xD8);
constexpr TColor kButtonDown = rgb(0xF9, 0xE7, 0xE7);
constexpr TColor kButtonDownFrame = rgb(0xE4, 0x55, 0x5B);
constexpr int kButtonHeight = 24;
constexpr int kButtonMinWidth = 72;
constexpr int kButtonMaxWidth = 120;
constexpr QMargins kButtonMargins(0, 4, 6, 0);

// One row per command button. CreateCommandBar builds the buttons from the rows, FormKeyDown finds
// shortcuts in them and FormCreate fills FCmdBtnArr from them.
struct TCommandButtonDef
{
    // A pointer to member, so that the table can be constant and shared while each window fills
    // and reads its own button through this->*Member.
    TLiteButton *TFChild::*Member;
    // Becomes the object name, from which ExecMethod derives the slot to call: BtnSave leads to
    // BtnSaveClick(QObject*). A changed name cuts the button off from the module's handler.
    const char *Name;
    const char *Hint;
    // The plain function key that triggers the button; 0 means none, and FormKeyDown skips such
    // rows.
    int Key;
    // Kept on the button as its Tag; ExecMethod reads it there to decide whether the main window
    // shows its working window during the command.
    bool WorkingWindow;
    // The row in ImgListToolbarSmall, which need not match the place in this table: BtnInit stands
    // at index 8 but takes picture 13.
    int ImageIndex;
};

// In the order of FCmdBtnArr.
const TCommandButtonDef kCommandButtons[TFChild::CommandButtonCount] = {
    {&TFChild::BtnOpen, "BtnOpen", "Open(F3)", Qt::Key_F3, true, 0},
    {&TFChild::BtnNew, "BtnNew", "New(F4)", Qt::Key_F4, true, 1},
    {&TFChild::BtnSave, "BtnSave", "Save(F5)", Qt::Key_F5, true, 2},
    {&TFChild::BtnDelete, "BtnDelete", "Delete(F6)", Qt::Key_F6, true, 3},
    {&TFChild::BtnExcel, "BtnExcel", "Excel(F7)", Qt::Key_F7, false, 4},
    {&TFChild::BtnPrint, "BtnPrint", "Print(F8)", Qt::Key_F8, false, 5},
    {&TFChild::BtnCfm, "BtnCfm", "", 0, true, 6},
    {&TFChild::BtnCfmC, "BtnCfmC", "", 0, true, 7},
    {&TFChild::BtnInit, "BtnInit", "", Qt::Key_F12, false, 13},
    {&TFChild::BtnETC1, "BtnETC1", "", 0, true, 8},
    {&TFChild::BtnETC2, "BtnETC2", "", 0, true, 9},
    {&TFChild::BtnETC3, "BtnETC3", "", 0, true, 10},
    {&TFChild::BtnETC4, "BtnETC4", "", 0, true, 11},
    {&TFChild::BtnETC5, "BtnETC5", "", 0, true, 12},
    {&TFChild::BtnRefresh, "BtnRefresh", "", 0, false, 14},
};

// The flow panel places its first child at its right edge, so the bar reads
// Open .. Refresh from the left, flush right.
constexpr int kFlowOrder[TFChild::CommandButtonCount] = {14, 8, 13, 12, 11, 10, 9, 7, 6, 5, 4, 3, 2, 1, 0};

// Shift is let through, as is the keypad flag that the numeric Enter carries; Ctrl, Alt or Meta
// make it some other key.
bool IsEnterKey(const QKeyEvent *event)
{
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
           && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

// The editor that a focused control belongs to: the control itself, or the
// spin box or combo box whose line it is; null for anything else.
QWidget *OwningEditor(QWidget *control)
{
    if (!control)
        return nullptr;
    if (qobject_cast<QLineEdit *>(control)) {
        QWidget *parent = control->parentWidget();
        // A spin box or combo box keeps its text in an inner line edit, which may be the widget
        // with the focus. Its parent is the control that carries the Tag and the value.
        if (qobject_cast<QAbstractSpinBox *>(parent) || qobject_cast<QComboBox *>(parent))
            return parent;
        return control;
    }
    if (qobject_cast<QAbstractSpinBox *>(control) || qobject_cast<QComboBox *>(control)
        || qobject_cast<QTextEdit *>(control) || qobject_cast<QPlainTextEdit *>(control))
        return control;
    return nullptr;
}

// Looks for an item view among the ancestors, up to but not including the window. An editor found
// there was opened in place inside a grid cell, and Enter stays with the grid.
bool InItemView(const QWidget *editor, const QWidget *window)
{
    for (const QWidget *parent = editor->parentWidget(); parent && parent != window;
         parent = parent->parentWidget()) {
        if (qobject_cast<const QAbstractItemView *>(parent))
            return true;
    }
    return false;
}

// Lets the edit's own key hook see Enter first. The hook is given the typed
// character whatever the key, so a probe without a key code reaches it
// without the edit's own Enter handling; the edit accepts the probe exactly
// when the hook changed the key.
bool KeyHookTakesEnter(vrn::TextEdit *edit)
{
    QKeyEvent probe(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("\r"));
    // A key event starts out accepted, so it is ignored first; otherwise the result would be true
    // even when nothing handled the probe.
    probe.ignore();
    // Calling event() directly delivers the probe to the edit alone: it passes no event filter, so
    // this window's own key preview does not see it. The cast reaches the public declaration in
    // QObject.
    static_cast<QObject *>(edit)->event(&probe);
    return probe.isAccepted();
}

// The services may name the editor itself, a container around it or the inner line of a spin or
// combo box; each counts as the same field. A null control matches nothing.
bool Covers(QWidget *control, const QWidget *editor)
{
    return control && (control == editor || control->isAncestorOf(editor) || OwningEditor(control) == editor);
}

TLitePanel *NewPanel(QWidget *parent, const char *name)
{
    auto *panel = new TLitePanel(parent);
    panel->setObjectName(QLatin1String(name));
    panel->SetShowCaption(false);
    return panel;
}

} // namespace

// The order of the steps matters: the pictures must exist before the command bar, whose buttons
// take their glyphs from them, and the buttons before FormCreate, which collects them.
TFChild::TFChild(TFMain *mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , FMainWindow(mainWindow)
{
    setObjectName(QLatin1String(kWindowName));
    setWindowTitle(QLatin1String(kWindowName));
    // Closing frees the window (FormClose).
    setAttribute(Qt::WA_DeleteOnClose);
    resize(kDesignSize);

    FLayout = new QVBoxLayout(this);
    FLayout->setContentsMargins(0, 0, 0, 0);
    FLayout->setSpacing(0);
    ImgListToolbarSmall = ChildPictures::CreateToolbarImages(this);
    CreateHeader();
    CreateCommandBar();
    FFormArea = new QScrollArea(this);
    FFormArea->setObjectName(QStringLiteral("FormArea"));
    FFormArea->setFrameShape(QFrame::NoFrame);
    FFormArea->setWidgetResizable(true);
    FLayout->addWidget(PnlHeader);
    FLayout->addWidget(PnlChildButton);
    // The only item with a stretch factor, so the form area takes all the height that the two
    // fixed bars leave.
    FLayout->addWidget(FFormArea, 1);
    CreatePopupMenu();
    FormCreate();

    // Key preview: the window sees every key before the focused control.
    qApp->installEventFilter(this);
}

// The filter goes first, so that no event of the application reaches a window that is being taken
// apart.
TFChild::~TFChild()
{
    qApp->removeEventFilter(this);
    disconnect(FSubWindowActivation);
    // The module form's code lives in the library, so it goes first.
    FormCloseQuery();
    // Deleted later rather than at once, because the host is still the parent of this window while
    // the destructor runs.
    if (auto *host = qobject_cast<QMdiSubWindow *>(parentWidget()))
        host->deleteLater();
}

void TFChild::FormCreate()
{
    FObjList.clear();
    FCmdBtnArr.clear();
    // Copies the pointers in table order. CreateCommandBar must have run, since it is what sets
    // the members.
    for (const TCommandButtonDef &def : kCommandButtons)
        FCmdBtnArr.append(this->*def.Member);
    LblMenuLocation->resize(kMenuLocationWidth, LblMenuLocation->height());
}

void TFChild::CreateHeader()
{
    PnlHeader = NewPanel(this, "PnlHeader");
    PnlHeader->setFixedHeight(kHeaderHeight);
    // The width is set before the close button is placed, as the button's position is reckoned
    // from the right edge: 800 - 35 = 765, and with its width of 33 it ends 2 pixels short of the
    // edge, which is its right margin.
    PnlHeader->resize(kDesignSize.width(), kHeaderHeight);
    PnlHeader->SetBevelEdges({});
    PnlHeader->SetColor(kHeaderColor);
    PnlHeader->SetColorEnd(kHeaderColor);
    PnlHeader->SetFontColor(clWhite);
    PnlHeader->SetAlignment(taLeftJustify);

    Image1 = new QLabel(PnlHeader);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setGeometry(0, 0, 32, kHeaderHeight);
    Image1->setProperty("Align", int(alLeft));

    BtnClose = new TLiteButton(PnlHeader);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    BtnClose->SetGlyph(MainPictures::FrameGlyph(MainPictures::fgClose, Qt::white));
    BtnClose->SetGlyphAlign(blGlyphCenter);
    BtnClose->SetBevelEdges({});
    BtnClose->SetTransparent(TLiteButton::tmAlways);
    BtnClose->SetOverColor(rgb(0xE0, 0x48, 0x48));
    BtnClose->SetOverColorEnd(rgb(0xE0, 0x48, 0x48));
    BtnClose->SetDownColor(rgb(0xC4, 0x2B, 0x2B));
    BtnClose->SetDownColorEnd(rgb(0xC4, 0x2B, 0x2B));
    BtnClose->SetModalResult(kModalResultCancel);
    BtnClose->setGeometry(PnlHeader->width() - 35, 2, 33, 24);
    BtnClose->SetMargins(QMargins(0, 2, 2, 2));
    BtnClose->SetAlignWithMargins(true);
    BtnClose->SetAlign(alRight);
    // The header starts hidden. While it is shown, a left press on it or on its icon moves the
    // window (eventFilter).
    PnlHeader->hide();
}

void TFChild::CreateCommandBar()
{
    PnlChildButton = NewPanel(this, "PnlChildButton");
    PnlChildButton->setFixedHeight(kCommandBarHeight);
    PnlChildButton->resize(kDesignSize.width(), kCommandBarHeight);
    PnlChildButton->SetColor(clWhite);
    PnlChildButton->SetColorEnd(clWhite);
    PnlChildButton->SetColorFrame(clBtnFace);

    LblMenuLocation = new TLiteLabel(PnlChildButton);
    LblMenuLocation->setObjectName(QStringLiteral("LblMenuLocation"));
    LblMenuLocation->SetTransparent(true);
    LblMenuLocation->SetBevelEdges({});
    LblMenuLocation->SetAlignment(taLeftJustify);
    LblMenuLocation->SetVerticalAlignment(taVerticalCenter);
    LblMenuLocation->setGeometry(3, 9, kMenuLocationWidth, kCommandBarHeight - 12);
    LblMenuLocation->SetMargins(QMargins(3, 9, 3, 3));
    LblMenuLocation->SetAlignWithMargins(true);
    LblMenuLocation->SetAlign(alLeft);

    PnlFlowButton = NewPanel(PnlChildButton, "PnlFlowButton");
    PnlFlowButton->SetBevelEdges({});
    PnlFlowButton->SetParentColor(true);
    PnlFlowButton->SetFlowPanelStyle(true);
    PnlFlowButton->SetFlowStyle(TLitePanel::fsRightLeftTopBottom);
    PnlFlowButton->SetAutoWrap(true);
    // Starts where the label ends, with its left and right margins of 3 counted in: 400 + 6 = 406,
    // which leaves 394 of the 800 pixels.
    PnlFlowButton->setGeometry(kMenuLocationWidth + 6, 0, kDesignSize.width() - kMenuLocationWidth - 6,
                               kCommandBarHeight);
    PnlFlowButton->SetAlign(alClient);

    // The order of creation decides the place in the flow panel, so the loop follows kFlowOrder
    // and not the table. Each index must occur once, or a button member would stay unset or be
    // made twice.
    for (const int index : kFlowOrder) {
        const TCommandButtonDef &def = kCommandButtons[index];
        this->*def.Member = NewCommandButton(def.Name, def.Hint, def.ImageIndex, def.WorkingWindow);
    }
}

// Makes one button of the bar, with its look, picture and click handler. ImgListToolbarSmall must
// be filled already.
TLiteButton *TFChild::NewCommandButton(const char *name, const char *hint, int imageIndex, bool workingWindow)
{
    auto *button = new TLiteButton(PnlFlowButton);
    button->setObjectName(QLatin1String(name));
    // The Tag carries the working window choice to ExecMethod, which sees only the button and not
    // its table row.
    button->setProperty("Tag", workingWindow ? WorkingWindowTag : 0);
    button->setMinimumSize(kButtonMinWidth, kButtonHeight);
    button->setMaximumSize(kButtonMaxWidth, kButtonHeight);
    button->SetMargins(kButtonMargins);
    button->SetAlignWithMargins(true);
    button->setCursor(Qt::PointingHandCursor);
    button->SetHint(QLatin1String(hint));
    button->SetShowHint(true);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    button->setFont(font);
    button->SetFontColor(clBlack);
    button->SetFontDownColor(clBlack);
    button->SetFontOverColor(clBlack);
    // Normal, hovered and disabled faces are all white and differ only in their frames; the
    // pressed look is set apart below.
    for (const auto &[face, faceEnd, frame] :
         {std::tuple{TLiteButton::ciColor, TLiteButton::ciColorEnd, kButtonFrame},
          std::tuple{TLiteButton::ciOverColor, TLiteButton::ciOverColorEnd, kButtonFrame},
          std::tuple{TLiteButton::ciDisabledColor, TLiteButton::ciDisabledColorEnd, kButtonDisabledFrame}}) {
        button->SetColor(face, clWhite);
        button->SetColor(faceEnd, clWhite);
        // Relies on the frame's index coming two after the face's in the button's colour list.
        // Reordering those enumerators would paint the wrong part.
        button->SetColor(face + 2, frame);
    }
    button->SetDownColor(kButtonDown);
    button->SetDownColorEnd(kButtonDown);
    button->SetDownColorFrame(kButtonDownFrame);
    button->SetImages(ImgListToolbarSmall);
    button->SetImageIndex(imageIndex);
    // The picture is taken from the image list's model: the row is the image index and the
    // decoration role holds the image.
    const QImage picture = ImgListToolbarSmall->index(imageIndex, 0).data(Qt::DecorationRole).value<QImage>();
    button->SetGlyph(picture);
    button->SetGlyphDown(picture);
    // The width follows the caption, within the limits of 72 and 120 pixels set above.
    button->SetAutoSize(true);
    // The object name stands in as the caption until another is set.
    button->SetCaption(QLatin1String(name));
    Arm(button);
    return button;
}

// Makes the items and connects them. Their enabled and ticked states are worked out anew in
// ChildPopupPopup at each opening, so what is set here holds only until then.
void TFChild::CreatePopupMenu()
{
    ChildPopup = new QMenu(this);
    ChildPopup->setObjectName(QStringLiteral("ChildPopup"));
    const auto item = [this](const char *name, const char *caption) {
        QAction *action = ChildPopup->addAction(QLatin1String(caption));
        action->setObjectName(QLatin1String(name));
        // Most items act on a grid of the module form; the menu sets them
        // as it opens.
        action->setEnabled(false);
        return action;
    };
    MenuExcel = item("MenuExcel", "Excel");
    ChildPopup->addSeparator();
    MenuCopyItem = item("MenuCopyItem", "CopyItem");
    MenuCopyRecord = item("MenuCopyRecord", "CopyRecord");
    MenuCopyGrid = item("MenuCopyGrid", "CopyGrid");
    ChildPopup->addSeparator();
    MenuGroupByBox = item("MenuGroupByBox", "GroupByBox");
    MenuGroupByBox->setCheckable(true);
    MenuExpandAll = item("MenuExpandAll", "ExpandAll");
    MenuCollapsAll = item("MenuCollapsAll", "CollapsAll");
    MenuFiltering = item("MenuFiltering", "Filtering");
    MenuFiltering->setCheckable(true);
    ChildPopup->addSeparator();
    MenuPrint = item("MenuPrint", "Print");
    MenuScreenCapture = item("MenuScreenCapture", "ScreenCapture");
    ChildPopup->addSeparator();
    MenuSaveSetGrid = item("MenuSaveSetGrid", "SaveSetGrid");
    MenuOpenSetGrid = item("MenuOpenSetGrid", "OpenSetGrid");
    MenuInitSetGrid = item("MenuInitSetGrid", "InitSetGrid");
    // The three layout items each make a TGridLayoutStore for the one click, so nothing of it is
    // kept between clicks.
    connect(MenuSaveSetGrid, &QAction::triggered, this,
            [this] { TGridLayoutStore(this, FMainWindow).MenuSaveSetGridClick(); });
    connect(MenuOpenSetGrid, &QAction::triggered, this,
            [this] { TGridLayoutStore(this, FMainWindow).MenuOpenSetGridClick(); });
    connect(MenuInitSetGrid, &QAction::triggered, this,
            [this] { TGridLayoutStore(this, FMainWindow).MenuInitSetGridClick(); });
    MenuBestFit = item("MenuBestFit", "ApplyBestFit");
    ChildPopup->addSeparator();
    MenuClose = item("MenuClose", "Close");
    MenuClose->setEnabled(true);
    MenuScreenCapture->setEnabled(true);

    connect(ChildPopup, &QMenu::aboutToShow, this, &TFChild::ChildPopupPopup);
    connect(MenuExcel, &QAction::triggered, this, &TFChild::MenuExcelClick);
    // One handler serves the three copy items; the captured action tells it which was chosen.
    for (QAction *copy : {MenuCopyItem, MenuCopyRecord, MenuCopyGrid})
        connect(copy, &QAction::triggered, this, [this, copy] { MenuCopyItemClick(copy); });
    connect(MenuGroupByBox, &QAction::triggered, this, &TFChild::MenuGroupByBoxClick);
    connect(MenuExpandAll, &QAction::triggered, this, &TFChild::MenuExpandAllClick);
    connect(MenuCollapsAll, &QAction::triggered, this, &TFChild::MenuCollapsAllClick);
    connect(MenuFiltering, &QAction::triggered, this, &TFChild::MenuFilteringClick);
    connect(MenuPrint, &QAction::triggered, this, &TFChild::MenuPrintClick);
    connect(MenuScreenCapture, &QAction::triggered, this, &TFChild::MenuScreenCaptureClick);
    connect(MenuBestFit, &QAction::triggered, this, &TFChild::MenuBestFitClick);
    connect(MenuClose, &QAction::triggered, this, &TFChild::MenuCloseClick);
}

// Connects the click handler once. The check matters because a second connection would run the
// command twice for one click.
void TFChild::Arm(TLiteButton *button)
{
    if (!FClickHandlers.contains(button))
        FClickHandlers.insert(button, connect(button, &TLiteButton::OnClick, this, &TFChild::BtnOpenClick));
}

// Takes the connection out of the map and cuts it. For a button that is not armed, take() yields
// an empty connection and nothing happens.
void TFChild::Disarm(TLiteButton *button)
{
    disconnect(FClickHandlers.take(button));
}

// Whether a click would be handled now. FormKeyDown asks this so that a function key cannot start
// a command again while its button is disarmed.
bool TFChild::IsArmed(const TLiteButton *button) const
{
    return FClickHandlers.contains(button);
}

// Runs a command from a click or a function key. The button is disarmed for the duration and armed
// again afterwards, also when the command threw.
void TFChild::BtnOpenClick(QObject *Sender)
{
    auto *button = qobject_cast<TLiteButton *>(Sender);
    if (!button)
        return;
    // The command may let events in, and those may destroy the window or the button. Both are
    // therefore checked before any member is touched again.
    const QPointer<TFChild> alive(this);
    const QPointer<TLiteButton> buttonAlive(button);
    Disarm(button);
    // The clean-up lets events through, so it runs outside of any unwinding.
    std::exception_ptr error;
    try {
        if (ICommon *common = FMainWindow->Common)
            common->BeforeCommand();
        // Asked only after BeforeCommand, which runs foreign code: a button that is disabled or
        // hidden by then does not start its command.
        if (button->isEnabled() && !button->isHidden())
            ExecMethod(button, false);
    } catch (...) {
        error = std::current_exception();
    }
    // Clicks made while the command ran are dropped before the button is armed again; in the other
    // order they would start it once more.
    vrn::discardPendingMouseInput();
    if (alive && buttonAlive)
        Arm(button);
    // Only locals are used from here on, so the error reaches the caller even if the window is
    // gone.
    if (error)
        std::rethrow_exception(error);
}

// Calls the module form's slot that belongs to the button. Nothing happens without a form, without
// such a slot or once a close is pending; the slot runs to its end before this returns.
void TFChild::ExecMethod(TLiteButton *Sender, bool NilParam)
{
    if (!FDLLForm || !Sender || FClosePending)
        return;
    // For BtnOpen this gives "BtnOpenClick(QObject*)". The lookup compares the whole signature, so
    // the module must declare its slot with exactly this parameter.
    const QByteArray signature = Sender->objectName().toLatin1() + "Click(QObject*)";
    const QMetaObject *meta = FDLLForm->metaObject();
    const int index = meta->indexOfMethod(signature.constData());
    if (index < 0)
        return;
    // Open lets events in while it reads (its working window, the rows as
    // they arrive); an Open asked for meanwhile would read them again under
    // it and close its working window.
    if (Sender == BtnOpen && FOpenRunning)
        return;
    // The flag stays set when another command runs inside an Open: true || false is still true.
    // The rollback then restores the earlier value, so only the outermost Open clears it.
    const QScopedValueRollback openRunning(FOpenRunning, FOpenRunning || Sender == BtnOpen);
    const QMetaMethod method = meta->method(index);

    const bool working = Sender->property("Tag").toInt() == WorkingWindowTag;
    const vrn::WindowHandle mainWindow = FMainWindow->Handle();
    vrn::SqlConnection *connection = FMainWindow->SQLConn;
    // From the working window on: it lets events in that may close the window.
    const TModuleCall call(this);
    if (working)
        vrn::sendMessage(mainWindow, ShellMessage::Working, WorkingRequest::Show, 0);
    // Runs on return and on an exception alike. As the guard is declared after the module call, it
    // is destroyed first: the connection is closed and the working window removed before the call
    // counts as ended.
    const auto cleanUp = qScopeGuard([&] {
        if (connection->connected())
            connection->close();
        if (working)
            vrn::sendMessage(mainWindow, ShellMessage::Working, WorkingRequest::Destroy, 0);
    });
    // Only Open finds the connection opened for it. For the other commands it is merely closed
    // afterwards if they left it open.
    if (Sender == BtnOpen)
        connection->open();
    QObject *argument = NilParam ? nullptr : Sender;
    // A direct connection makes this a plain call in the same thread, which the guards above
    // depend on.
    method.invoke(FDLLForm, Qt::DirectConnection, Q_ARG(QObject *, argument));
}

// Searches the whole tree below the module form, without regard to case, and returns the first
// match. The form itself is not among the candidates; null means no form, an empty name or no
// match.
QObject *TFChild::FindDllComponent(const QString &AName) const
{
    if (!FDLLForm || AName.isEmpty())
        return nullptr;
    const QList<QObject *> components = FDLLForm->findChildren<QObject *>();
    for (QObject *component : components) {
        if (component->objectName().compare(AName, Qt::CaseInsensitive) == 0)
            return component;
    }
    return nullptr;
}

// Puts the module form into the scroll area and returns its designed size, which the caller can
// use to size the window.
QSize TFChild::EmbedForm(QWidget *AForm)
{
    // Read before the form is embedded, because the scroll area resizes its widget to fit and the
    // designed size would be lost.
    const QSize designed = AForm->size();
    FDLLForm = AForm;
    // The form was a window of its own; as a plain widget it can live inside the scroll area.
    AForm->setWindowFlags(Qt::Widget);
    FFormArea->setWidget(AForm);
    // The area shrinks the form down to this minimum and scrolls below it. A form designed at 1000
    // x 700 gets 970 x 650; max keeps a very small form from asking for a negative size.
    AForm->setMinimumSize(std::max(0, designed.width() - kScrollSlackWidth),
                          std::max(0, designed.height() - kScrollSlackHeight));
    AForm->show();
    // As a Tab posted to the form: once the window is set up, its first
    // control takes the focus.
    QMetaObject::invokeMethod(
        this,
        [this, form = QPointer<QWidget>(AForm)] {
            // The call is queued, so the form may have been deleted before it runs.
            if (!form)
                return;
            for (QWidget *next = form->nextInFocusChain(); next && next != form; next = next->nextInFocusChain()) {
                if (form->isAncestorOf(next) && TakesTabFocus(next)) {
                    next->setFocus(Qt::TabFocusReason);
                    return;
                }
            }
        },
        Qt::QueuedConnection);
    return designed;
}

// Shows this program in the main window's labels, which all child windows share, so it has to run
// at each activation. A program "Orders" with the ID "A100" reads "Orders (A100)".
void TFChild::FormActivate()
{
    FMainWindow->LblPgmRemark->SetCaption(FChildInfo.PgmRemark);
    FMainWindow->LblMenuLocation->SetCaption(FChildInfo.PgmNm + QStringLiteral(" (") + FChildInfo.PgmID
                                             + QStringLiteral(")"));
    LblMenuLocation->SetCaption(FChildInfo.MenuLocation);
}

// The focus lies on the grid's inner table view, so the grid is its parent. The last comparison
// rejects any other table view inside the grid. With an in-place editor focused the result is
// null.
vrn::DataGrid *TFChild::FocusedDataGrid() const
{
    auto *view = qobject_cast<QTableView *>(focusWidget());
    auto *grid = view ? qobject_cast<vrn::DataGrid *>(view->parentWidget()) : nullptr;
    return grid && grid->view() == view ? grid : nullptr;
}

vrn::PivotGrid *TFChild::FocusedPivotGrid() const
{
    auto *view = qobject_cast<vrn::PivotView *>(focusWidget());
    auto *grid = view ? qobject_cast<vrn::PivotGrid *>(view->parentWidget()) : nullptr;
    return grid && grid->view() == view ? grid : nullptr;
}

// Describes the focused grid to GridTools::popupStates and applies the answer to the items. With
// neither kind of grid focused, the situation keeps its defaults apart from the Excel button's
// state.
void TFChild::ChildPopupPopup()
{
    GridTools::Situation situation;
    situation.ExcelButtonEnabled = BtnExcel->isEnabled();
    if (vrn::DataGrid *grid = FocusedDataGrid()) {
        situation.Control = GridTools::FocusedControl::GridView;
        situation.HasData = grid->dataSet() && !grid->dataSet()->isEmpty();
        situation.Filtering = grid->options().testFlag(vrn::DataGrid::ColumnFiltering);
        situation.GroupByBoxShown = grid->options().testFlag(vrn::DataGrid::GroupByBox);
        situation.QuickColumnCustomization = grid->options().testFlag(vrn::DataGrid::QuickColumnCustomization);
    } else if (vrn::PivotGrid *pivot = FocusedPivotGrid()) {
        situation.Control = GridTools::FocusedControl::PivotGrid;
        situation.HasData = pivot->dataSet() && !pivot->dataSet()->isEmpty();
        situation.Filtering = pivot->options().testFlag(vrn::PivotGrid::Filtering);
    }
    const GridTools::States states = GridTools::popupStates(situation);
    const std::pair<QAction *, GridTools::Item> items[] = {
        {MenuExcel, GridTools::Excel},
        {MenuCopyItem, GridTools::CopyItem},
        {MenuCopyRecord, GridTools::CopyRecord},
        {MenuCopyGrid, GridTools::CopyGrid},
        {MenuGroupByBox, GridTools::GroupByBox},
        {MenuExpandAll, GridTools::ExpandAll},
        {MenuCollapsAll, GridTools::CollapsAll},
        {MenuFiltering, GridTools::Filtering},
        {MenuPrint, GridTools::Print},
        {MenuScreenCapture, GridTools::ScreenCapture},
        {MenuSaveSetGrid, GridTools::SaveSetGrid},
        {MenuOpenSetGrid, GridTools::OpenSetGrid},
        {MenuInitSetGrid, GridTools::InitSetGrid},
        {MenuBestFit, GridTools::BestFit},
        {MenuClose, GridTools::Close},
    };
    for (const auto &[action, item] : items) {
        action->setEnabled(states.Enabled.testFlag(item));
        if (action->isCheckable())
            action->setChecked(states.Checked.testFlag(item));
    }
}

void TFChild::MenuExcelClick()
{
    vrn::DataGrid *grid = FocusedDataGrid();
    ICommon *common = FMainWindow->Common;
    if (grid && common)
        common->ExportGridToExcel(grid, 0, 0);
    else if (vrn::PivotGrid *pivot = FocusedPivotGrid(); pivot && common)
        common->ExportPivotToExcel(pivot);
}

void TFChild::MenuCopyItemClick(QAction *Sender)
{
    // A pivot grid can only be copied as a whole; the item and record commands do nothing there.
    if (vrn::PivotGrid *pivot = FocusedPivotGrid()) {
        if (Sender == MenuCopyGrid)
            pivot->copyToClipboard();
        return;
    }
    // Rows are copied whether the view selects cells or whole rows, as no
    // shipped screen selects cells; the cell needs a focused column.
    vrn::DataGrid *grid = FocusedDataGrid();
    if (!grid)
        return;
    if (Sender == MenuCopyItem && grid->focusedColumn() >= 0)
        grid->copyFocusedCellToClipboard();
    else if (Sender == MenuCopyRecord)
        grid->copyToClipboard(false);
    else if (Sender == MenuCopyGrid)
        grid->copyToClipboard(true);
}

void TFChild::MenuGroupByBoxClick()
{
    // The item ticks itself as it is triggered.
    if (vrn::DataGrid *grid = FocusedDataGrid())
        grid->setOption(vrn::DataGrid::GroupByBox, MenuGroupByBox->isChecked());
}

void TFChild::MenuExpandAllClick()
{
    if (vrn::DataGrid *grid = FocusedDataGrid())
        grid->expandAll();
}

void TFChild::MenuCollapsAllClick()
{
    if (vrn::DataGrid *grid = FocusedDataGrid())
        grid->collapseAll();
}

void TFChild::MenuFilteringClick()
{
    if (vrn::DataGrid *grid = FocusedDataGrid())
        grid->setOption(vrn::DataGrid::ColumnFiltering, MenuFiltering->isChecked());
    else if (vrn::PivotGrid *pivot = FocusedPivotGrid())
        pivot->setOption(vrn::PivotGrid::Filtering, MenuFiltering->isChecked());
}

void TFChild::MenuPrintClick()
{
    vrn::DataGrid *grid = FocusedDataGrid();
    ICommon *common = FMainWindow->Common;
    if (grid && common)
        common->PrintControl(grid, windowTitle(), 1);
    else if (vrn::PivotGrid *pivot = FocusedPivotGrid(); pivot && common)
        common->PrintControl(pivot, windowTitle(), 1);
}

// Saves a picture of the main window as a PNG file. Cancelling the dialog writes nothing; a failed
// write is raised as an exception that names the path.
void TFChild::MenuScreenCaptureClick()
{
    // The area the closed menu covered is painted again first.
    QCoreApplication::processEvents();
    // Taken before the dialog opens, so the picture shows the window as it was when the item was
    // chosen.
    const QPixmap picture = FMainWindow->grab();
    QFileDialog dialog(this, MenuScreenCapture->text());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("PNG (*.png)"));
    // Added when the user types no extension: "shot" becomes "shot.png".
    dialog.setDefaultSuffix(QStringLiteral("png"));
    if (vrn::runModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    if (!picture.save(path, "PNG"))
        throw vrn::Exception(QStringLiteral("The picture could not be written to %1").arg(path));
}

void TFChild::MenuBestFitClick()
{
    if (vrn::DataGrid *grid = FocusedDataGrid())
        grid->bestFit();
    else if (vrn::PivotGrid *pivot = FocusedPivotGrid())
        pivot->bestFit();
}

void TFChild::MenuCloseClick()
{
    close();
}

// Starts the command whose function key was pressed. With Shift, Ctrl or Alt held the key is left
// alone, so Ctrl+F4 does not act as New; so it is while a mouse button is down.
void TFChild::FormKeyDown(QKeyEvent *event)
{
    if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        return;
    if (QGuiApplication::mouseButtons() != Qt::NoButton)
        return;
    for (const TCommandButtonDef &def : kCommandButtons) {
        if (def.Key == 0 || def.Key != event->key())
            continue;
        TLiteButton *button = this->*def.Member;
        if (button->isEnabled() && !button->isHidden() && IsArmed(button))
            BtnOpenClick(button);
        // The keys in the table are distinct, so the search ends at the first match even if its
        // button could not be used.
        return;
    }
}

// Handles Enter for the editors and radio buttons of the window and returns true when the key is
// used up. In the search panel's search field it runs Open; elsewhere it moves the focus on, like
// Tab.
bool TFChild::FormKeyPress(QWidget *focused)
{
    auto *radio = qobject_cast<QRadioButton *>(focused);
    QWidget *editor = radio ? focused : OwningEditor(focused);
    if (!editor || InItemView(editor, this))
        return false;
    // While the module runs (a command, its start) an Enter would start Open
    // under it or move the focus it works with.
    if (ModuleCallInProgress())
        return true;
    if (auto *edit = qobject_cast<vrn::TextEdit *>(editor); edit && KeyHookTakesEnter(edit))
        return true;
    // A spin or date box takes the text typed into it, as the editors of the
    // system do when Enter confirms them.
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(editor))
        spin->interpretText();

    auto *searchPanel = qobject_cast<QWidget *>(FindDllComponent(QStringLiteral("PnlSearch")));
    // Both tests are needed: other fields inside PnlSearch pass Enter on to the next control, and
    // without such a panel no field starts Open.
    if (searchPanel && searchPanel->isAncestorOf(focused) && IsSearchField(searchPanel, editor)) {
        // An editor with this Tag uses up the Enter without starting Open.
        if (editor->property("Tag").toInt() != SwallowEnterTag)
            ExecMethod(BtnOpen, false);
        return true;
    }
    FocusNextControl(focused);
    return true;
}

bool TFChild::IsSearchField(QWidget *searchPanel, QWidget *editor) const
{
    // An error of the services continues to the application's handler, and
    // the Enter with it.
    ICommon *common = FMainWindow->Common;
    return common && Covers(common->GetSearchControl(searchPanel), editor);
}

// Whether Tab could land on the control. isVisibleTo asks about visibility relative to this
// window, so it also holds before the window is shown. A control with a focus proxy is passed
// over, since the proxy would get the focus in its place.
bool TFChild::TakesTabFocus(const QWidget *control) const
{
    return control != this && isAncestorOf(control) && (control->focusPolicy() & Qt::TabFocus) == Qt::TabFocus
           && !control->focusProxy() && control->isVisibleTo(this) && control->isEnabled();
}

// The focus chain is a ring, so the walk ends when it comes back to its start; if no other control
// qualifies, the focus stays where it is.
void TFChild::FocusNextControl(QWidget *from)
{
    for (QWidget *next = from->nextInFocusChain(); next && next != from; next = next->nextInFocusChain()) {
        if (TakesTabFocus(next)) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

// Calls can nest, as when a command lets events in that start another, hence a counter and not a
// flag. Each Begin needs its End, or the window could no longer close.
void TFChild::BeginModuleCall()
{
    ++FModuleCalls;
}

// Only the outermost call carries out a waiting close: with two nested calls the count goes from 2
// to 1, where nothing happens, and then to 0.
void TFChild::EndModuleCall()
{
    if (--FModuleCalls > 0 || !FClosePending)
        return;
    // Not from inside the call's caller, which may still reach the window.
    QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
}

// Returns true when the close has to wait because module code is still on the stack; unloading the
// library then would pull that code away. From here on ExecMethod starts no further command.
bool TFChild::DeferClose()
{
    if (FModuleCalls == 0)
        return false;
    FClosePending = true;
    FCmdBtnArr.clear();
    return true;
}

// Releases the module: first its services, then the form, then the library. The form's destructor
// is code of that library, so unloading earlier would crash.
void TFChild::FormCloseQuery()
{
    FCmdBtnArr.clear();
    // done, closeEvent and the destructor all come here; the first to arrive does the work and the
    // others return.
    if (std::exchange(FModuleReleased, true))
        return;
    // This also runs from the destructor, which must not let an exception out, and a failed
    // release must not keep the form and library from being freed.
    try {
        if (ICommon *common = FMainWindow->Common)
            common->ReleaseModuleForm(FChildInfo.DllFormNm);
    } catch (const std::exception &) {
    }
    delete FDLLForm.data();
    FDLLForm = nullptr;
    if (FDLLHandle) {
        FDLLHandle->unload();
        FDLLHandle.reset();
    }
}

// As a tab the window sits in an MDI subwindow, which would stay behind empty; as a window of its
// own it has no such parent and nothing happens.
void TFChild::CloseHost()
{
    if (auto *host = qobject_cast<QMdiSubWindow *>(parentWidget()))
        host->close();
}

// Ties FormActivate to the MDI subwindow that now holds the window. It runs at each change of
// parent, so the link to the former host is cut first.
void TFChild::FollowSubWindow()
{
    disconnect(FSubWindowActivation);
    auto *host = qobject_cast<QMdiSubWindow *>(parentWidget());
    if (!host)
        return;
    FSubWindowActivation =
        connect(host, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates before, Qt::WindowStates now) {
            // The signal comes for every change of state, such as maximizing; only the step from
            // inactive to active counts.
            if (!(before & Qt::WindowActive) && (now & Qt::WindowActive))
                FormActivate();
        });
}

// The way out through a modal result, such as the header's close button. While a module call runs
// the result is dropped, and the close posted by EndModuleCall takes over.
void TFChild::done(int r)
{
    if (DeferClose())
        return;
    FormCloseQuery();
    QDialog::done(r);
    CloseHost();
}

// Catches the two events that decide how the window learns of its activation: a new parent, and
// activation as a window of its own.
bool TFChild::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
        FollowSubWindow();
        break;
    case QEvent::WindowActivate:
        // As a tab the window shares the main window's activation.
        if (isWindow())
            FormActivate();
        break;
    default:
        break;
    }
    return QDialog::event(event);
}

// Installed on the application, so it sees the events of every object and has to pick out those of
// this window. True stops the event; false lets it go on.
bool TFChild::eventFilter(QObject *watched, QEvent *event)
{
    // A command changes the application's filters while they are being
    // walked (mouse input is dropped through a filter of its own), and the
    // walk then hands the same key to this filter once more.
    const bool again = event == FPreviewedKey && watched == FPreviewedReceiver;
    FPreviewedKey = nullptr;
    FPreviewedReceiver = nullptr;
    if (again)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *control = qobject_cast<QWidget *>(watched);
        // Qt offers a key that a control ignored to its parents in turn. Accepting only the
        // focused control makes the preview act once per key press.
        if (!control || control != focusWidget() || !(control == this || isAncestorOf(control)))
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (IsEnterKey(key))
            return FormKeyPress(control);
        FormKeyDown(key);
        // Noted only after FormKeyDown has returned, because events that ran during the command
        // passed through this filter too and cleared the note.
        FPreviewedKey = event;
        FPreviewedReceiver = watched;
        return false;
    }
    case QEvent::MouseButtonPress:
        if ((watched == PnlHeader || watched == Image1)
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            vrn::beginSystemMove(this);
            return true;
        }
        return false;
    default:
        return false;
    }
}

void TFChild::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the window open; EndModuleCall closes it once the module has
    // returned.
    if (DeferClose()) {
        event->ignore();
        return;
    }
    FormCloseQuery();
    event->accept();
    CloseHost();
}

void TFChild::contextMenuEvent(QContextMenuEvent *event)
{
    ChildPopup->exec(event->globalPos());
    event->accept();
}

// Escape and Enter are no dialog keys here: the Enter rule and the module
// form have them.
void TFChild::keyPressEvent(QKeyEvent *event)
{
    QWidget::keyPressEvent(event);
}

// Centres the window on the main window when it first shows as a window of its own.
void TFChild::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The order of the tests matters: shown as a tab, FPlaced is not set, so the window is still
    // centred if it later becomes a window of its own.
    if (!isWindow() || std::exchange(FPlaced, true))
        return;
    const QRect main = FMainWindow->frameGeometry();
    // With the main window at x = 100 and 1000 wide, a window 800 wide goes to 100 + (1000 - 800)
    // / 2 = 200.
    move(main.x() + (main.width() - width()) / 2, main.y() + (main.height() - height()) / 2);
}
