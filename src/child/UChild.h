#pragma once

#include <QDialog>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include <memory>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QScrollArea;
class QStandardItemModel;
class QVBoxLayout;
class TFMain;
class TLiteButton;
class TLiteLabel;
class TLitePanel;

namespace vrn {
class DataGrid;
class PivotGrid;
class DynamicLibrary;
}

// The program shown in a child window; the loader fills it from the
// program's menu row before the window is shown.
struct TChildInfo
{
    QString PgmID;
    QString PgmNm;
    QString PgmType;
    QString PgmKind;
    QString PgmRemark;
    // The module form's key: program id, "." and the first eight characters
    // of the module form's object name.
    QString DllFormNm;
    // " Top > Folder > Program".
    QString MenuLocation;
};

// The window around one business module: the command bar whose fifteen
// buttons and function keys call the module form's methods of the same name
// ("BtnOpenClick(QObject*)", found through the meta-object system), the
// Enter rule for editors, the program's texts in the status bar, and the
// ownership of the module form and its library.
//
// It is a dialog so that the loader can run it modally as a popup (header
// shown, vrn::runModal); as a tab it is the widget of a QMdiSubWindow and
// runs non-modally. Its activation follows the subwindow it sits in, or its
// own window as a popup. Closing it closes that subwindow. Once closed it
// frees itself (WA_DeleteOnClose; a modal run has deleted it when it
// returns), so others hold it by QPointer; deleted without closing, it still
// releases its module first. Buttons and editors carry their Tag as the
// dynamic property "Tag".
class TFChild : public QDialog
{
    Q_OBJECT
public:
    static constexpr int CommandButtonCount = 15;
    // The "Tag" property of a command button whose module method runs with
    // the working window shown.
    static constexpr int WorkingWindowTag = 9;
    // The "Tag" property of a search field whose Enter does nothing.
    static constexpr int SwallowEnterTag = 1949;

    explicit TFChild(TFMain *mainWindow);
    ~TFChild() override;

    // Runs Sender's module method with Sender, or with null when NilParam is
    // set; a missing module form or method does nothing. Open connects the
    // main window's server connection first; afterwards the connection is
    // closed and the working window of a Tag 9 button closed again, also when
    // the method raises, whose error then continues to the caller.
    void ExecMethod(TLiteButton *Sender, bool NilParam);
    // The module form's descendant of that object name, compared without
    // regard to case; null without one or without a module form.
    QObject *FindDllComponent(const QString &AName) const;
    // Makes the form the window's module form: borderless, filling the
    // window below the command bar, scrolling when the window is smaller than
    // its size less 30 by 50; shows it and moves the focus to its first
    // control. Returns the form's size from before.
    QSize EmbedForm(QWidget *AForm);
    // The program's texts in the main window's status bar and in the
    // command bar. Deactivation needs nothing: editors hand their values on
    // as they lose the focus.
    void FormActivate();

    const QString &PgmID() const { return FChildInfo.PgmID; }

    // A call into the module is running (TModuleCall): a close asked for
    // meanwhile waits, as the module's code is on the stack, and happens
    // from the event loop once the last call has returned.
    bool ModuleCallInProgress() const { return FModuleCalls > 0; }
    // Asked to close while a module call ran; it closes once that returns.
    bool ClosePending() const { return FClosePending; }
    void BeginModuleCall();
    void EndModuleCall();

    // The click handler of every command button.
    void BtnOpenClick(QObject *Sender);
    // The grid tools act on the focused grid view of a data grid; the menu
    // sets its items for it right before it opens.
    void ChildPopupPopup();
    void MenuExcelClick();
    // Shared by the three copy items, told apart by Sender.
    void MenuCopyItemClick(QAction *Sender);
    void MenuGroupByBoxClick();
    void MenuExpandAllClick();
    void MenuCollapsAllClick();
    void MenuFilteringClick();
    // Common.dll's print preview of the focused grid, under the window's
    // caption.
    void MenuPrintClick();
    // The main window's picture to a PNG file chosen in a save dialog.
    void MenuScreenCaptureClick();
    void MenuBestFitClick();
    void MenuCloseClick();
    // The data grid whose view has the window's focus; null for any other
    // control.
    vrn::DataGrid *FocusedDataGrid() const;
    // The pivot grid whose view has the focus; null when the focus is elsewhere.
    vrn::PivotGrid *FocusedPivotGrid() const;

    // Fields, in the system's order. FCmdBtnArr lists the buttons in the
    // order of their module methods (Open .. Refresh) and is emptied when the
    // window starts to close. FDLLHandle is unloaded after FDLLForm is
    // deleted.
    std::vector<std::unique_ptr<QObject>> FObjList;
    TChildInfo FChildInfo;
    QList<TLiteButton *> FCmdBtnArr;
    QPointer<QWidget> FDLLForm;
    std::unique_ptr<vrn::DynamicLibrary> FDLLHandle;

    // Controls. PnlHeader is shown only in popup mode.
    TLitePanel *PnlHeader = nullptr;
    QLabel *Image1 = nullptr;
    TLiteButton *BtnClose = nullptr;
    TLitePanel *PnlChildButton = nullptr;
    TLiteLabel *LblMenuLocation = nullptr;
    TLitePanel *PnlFlowButton = nullptr;
    TLiteButton *BtnOpen = nullptr;
    TLiteButton *BtnNew = nullptr;
    TLiteButton *BtnSave = nullptr;
    TLiteButton *BtnDelete = nullptr;
    TLiteButton *BtnExcel = nullptr;
    TLiteButton *BtnPrint = nullptr;
    TLiteButton *BtnCfm = nullptr;
    TLiteButton *BtnCfmC = nullptr;
    TLiteButton *BtnInit = nullptr;
    TLiteButton *BtnETC1 = nullptr;
    TLiteButton *BtnETC2 = nullptr;
    TLiteButton *BtnETC3 = nullptr;
    TLiteButton *BtnETC4 = nullptr;
    TLiteButton *BtnETC5 = nullptr;
    TLiteButton *BtnRefresh = nullptr;
    // Fifteen 16 by 16 pictures, one a row under Qt::DecorationRole.
    QStandardItemModel *ImgListToolbarSmall = nullptr;
    // Captions are translation keys, translated by the loader.
    QMenu *ChildPopup = nullptr;
    QAction *MenuExcel = nullptr;
    QAction *MenuCopyItem = nullptr;
    QAction *MenuCopyRecord = nullptr;
    QAction *MenuCopyGrid = nullptr;
    QAction *MenuGroupByBox = nullptr;
    QAction *MenuExpandAll = nullptr;
    QAction *MenuCollapsAll = nullptr;
    QAction *MenuFiltering = nullptr;
    QAction *MenuPrint = nullptr;
    QAction *MenuScreenCapture = nullptr;
    QAction *MenuSaveSetGrid = nullptr;
    QAction *MenuOpenSetGrid = nullptr;
    QAction *MenuInitSetGrid = nullptr;
    QAction *MenuBestFit = nullptr;
    QAction *MenuClose = nullptr;

public slots:
    // Ends a modal run; the window releases its module first.
    void done(int r) override;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate();
    void CreateHeader();
    void CreateCommandBar();
    void CreatePopupMenu();
    TLiteButton *NewCommandButton(const char *name, const char *hint, int imageIndex, bool workingWindow);
    // A disarmed button's clicks and function key do nothing.
    void Arm(TLiteButton *button);
    void Disarm(TLiteButton *button);
    bool IsArmed(const TLiteButton *button) const;
    // F3 to F8 and F12 click their buttons; the key goes on to the control.
    void FormKeyDown(QKeyEvent *event);
    // The Enter rule for the focused control; true when it took the key.
    bool FormKeyPress(QWidget *focused);
    bool IsSearchField(QWidget *searchPanel, QWidget *editor) const;
    bool TakesTabFocus(const QWidget *control) const;
    void FocusNextControl(QWidget *from);
    // True when a module call is running: the close is remembered and the
    // command buttons are no longer reached by name.
    bool DeferClose();
    // Empties FCmdBtnArr; the first time also releases the module form,
    // deletes it and unloads its library, swallowing errors.
    void FormCloseQuery();
    // A tab closes with the subwindow that holds it.
    void CloseHost();
    void FollowSubWindow();

    TFMain *FMainWindow;
    QVBoxLayout *FLayout = nullptr;
    QScrollArea *FFormArea = nullptr;
    QHash<const TLiteButton *, QMetaObject::Connection> FClickHandlers;
    QMetaObject::Connection FSubWindowActivation;
    // The key last seen by the key preview and where it went.
    const QEvent *FPreviewedKey = nullptr;
    const QObject *FPreviewedReceiver = nullptr;
    bool FModuleReleased = false;
    int FModuleCalls = 0;
    bool FClosePending = false;
    bool FOpenRunning = false;
    bool FPlaced = false;
};
