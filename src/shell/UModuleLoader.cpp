#include "UModuleLoader.h"

#include "AppPaths.h"
#include "Application.h"
#include "ClientDataSet.h"
#include "Desktop.h"
#include "DynamicLibrary.h"
#include "Exception.h"
#include "LiteButton.h"
#include "LiteLabel.h"
#include "LitePanel.h"
#include "ModalRun.h"
#include "NameValueList.h"
#include "SqlConnection.h"
#include "UChild.h"
#include "UICommon.h"
#include "UMDIManager.h"
#include "UMain.h"
#include "UMainMenu.h"
#include "UMainPictures.h"
#include "UModuleCall.h"
#include "UModuleContract.h"
#include "UShellMessages.h"
#include "WindowMessages.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScopeGuard>
#include <QTabBar>

#include <memory>
#include <optional>

using namespace LiteUtils;

namespace {

// This program skips the POS task check and the recent list, and its window shows the refresh
// button in place of the open button.
constexpr char kStartProgram[] = "SY01010";
constexpr char kAlreadyOpen[] = "창이 이미 열려 있습니다.\r열려있는 창으로 이동하시겠습니까?";
constexpr int kAnswerYes = 6;
constexpr int kMsgError = 1;
constexpr int kMsgQuestion = 2;
// The popup's frame around the form and its header and command bar.
constexpr int kPopupExtraWidth = 10;
constexpr int kPopupExtraHeight = 16;
constexpr int kPopupHeaderGlyph = 2;

bool IsPos(const TFMain &window)
{
    return window.SysParamList->value(QStringLiteral("PGMGB")) == QLatin1String("P");
}

// A module's error, copied so that it stays readable once the module's
// library is unloaded: its type may be the module's, and its text a literal
// of the module's that a plain copy would still share.
std::unique_ptr<vrn::Exception> Detach(const std::exception &error)
{
    // Abort is itself a vrn::Exception, so it has to be tested first; otherwise it would come back
    // as an ordinary error.
    if (dynamic_cast<const vrn::Abort *>(&error))
        return std::make_unique<vrn::Abort>();
    // A more derived exception is reduced to a plain vrn::Exception here: its message survives,
    // its type and further data do not.
    if (const auto *own = dynamic_cast<const vrn::Exception *>(&error))
        return std::make_unique<vrn::Exception>(QString(own->message().constData(), own->message().size()));
    return std::make_unique<vrn::Exception>(QString::fromUtf8(error.what()));
}

// Runs a call into a module; its error, if any, comes back detached.
template <typename TCall>
std::unique_ptr<vrn::Exception> Guarded(TCall &&call)
{
    // The caught object is destroyed when its handler ends, before the caller receives the copy
    // and may unload the library. A null result means that the call succeeded.
    try {
        call();
    } catch (const std::exception &error) {
        return Detach(error);
    } catch (...) {
        return std::make_unique<vrn::Exception>(QStringLiteral("Unknown error"));
    }
    return nullptr;
}

// The picture's shape in one colour.
QImage Tinted(QImage picture, const QColor &color)
{
    picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&picture);
    // SourceIn keeps the alpha of what is already painted and replaces its colour, so transparent
    // parts stay transparent and soft edges stay soft.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(picture.rect(), color);
    return picture;
}

// A program id names its library file in the library folder and in the
// server's file store, so it must be a plain name: no folder, no way out.
bool IsPlainProgramId(const QString &pgmId)
{
    if (pgmId.isEmpty())
        return false;
    for (const QChar c : pgmId) {
        // isLetterOrNumber alone would also accept letters such as Hangul, hence the limit to
        // ASCII. "SY01010" passes, while "a.b" fails at the dot and "a/b" at the slash.
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != u'_' && c != u'-')
            return false;
    }
    return true;
}

// "%s" of a translated message replaced by its subject, as Format does with
// one argument.
QString Formatted(QString text, const QString &subject)
{
    // Just the first placeholder is replaced, and a text without one comes back unchanged, so the
    // subject is then lost from the message.
    const qsizetype at = text.indexOf(QLatin1String("%s"));
    if (at >= 0)
        text.replace(at, 2, subject);
    return text;
}

} // namespace

// The menu row of a program, copied: the menu may be rebuilt while a load
// processes events.
struct TModuleLoader::TProgramRow
{
    QList<vrn::FieldDef> Fields;
    vrn::DataRow Values;

    // The row index must be valid, as it is not checked here; LoadLib passes one that FindMenuRow
    // has just found.
    TProgramRow(const vrn::DataSet &rows, int row)
        : Fields(rows.fields())
        , Values(rows.rows().at(row))
    {
    }

    // Empty for a missing column or value.
    QString Text(const QString &column) const
    {
        // A row may hold fewer values than there are fields, so both lengths bound the search.
        // Column names match in any case, which lets callers ask for "OpenYN" where the column is
        // "OPENYN".
        for (int i = 0; i < Fields.size() && i < Values.size(); ++i) {
            if (Fields.at(i).name.compare(column, Qt::CaseInsensitive) == 0)
                return Values.at(i).toString();
        }
        return QString();
    }
};

// The window's actions and buttons must exist before the loader is built. Both close-all actions
// share one handler, which tells them apart by the action that the lambda passes.
TModuleLoader::TModuleLoader(TFMain &window)
    : QObject(&window)
    , FWindow(window)
{
    connect(window.MenuClose, &QAction::triggered, this, &TModuleLoader::MenuCloseClick);
    connect(window.MenuCloseAllExceptThis, &QAction::triggered, this,
            [this] { MenuCloseAllClick(FWindow.MenuCloseAllExceptThis); });
    connect(window.MenuCloseAll, &QAction::triggered, this, [this] { MenuCloseAllClick(FWindow.MenuCloseAll); });
    connect(window.BtnClose, &TLiteButton::OnClick, this, &TModuleLoader::BtnCloseClick);
    connect(window.BtnEnableMemu, &TLiteButton::OnClick, this, &TModuleLoader::BtnEnableMemuClick);
}

TModuleLoader::~TModuleLoader() = default;

void TModuleLoader::LoadLib(const QString &DLLName, int ParamInt, const QString &ParamStr, bool CalledByUser,
                            bool Modal, bool ToolbarVisible)
{
    if (!IsPlainProgramId(DLLName))
        return;
    ++FLoads;
    const auto loaded = qScopeGuard([this] { --FLoads; });
    const auto usableRow = [this, &DLLName]() -> std::optional<TProgramRow> {
        const int index = FindMenuRow(*FWindow.CDSMenu, DLLName);
        if (index < 0)
            return std::nullopt;
        TProgramRow row(*FWindow.CDSMenu, index);
        if (row.Text(QStringLiteral("USEYN")) != u"Y")
            return std::nullopt;
        return row;
    };
    if (!usableRow())
        return;
    vrn::processMessages();
    const std::optional<TProgramRow> row = usableRow();
    if (!row || !Running())
        return;

    if (IsPos(FWindow)) {
        if (DLLName != QLatin1String(kStartProgram) && !FWindow.FTaskPgmList.isEmpty()) {
            const auto closeList = qScopeGuard([this] { FWindow.CDSList->close(); });
            QString taskName;
            const bool pending = FWindow.CheckTaskControl(&taskName);
            if (pending && !FWindow.FTaskPgmList.contains(DLLName) && !FWindow.FTaskPgmListEx.contains(DLLName)) {
                FWindow.ShowTaskBlockedMessage(taskName);
                return;
            }
        }
        // A POS user always goes to the open copy.
        CalledByUser = false;
    }
    const bool autoOpen = row->Text(QStringLiteral("AUTOOPENYN")) == u"Y";

    QList<QPointer<QMdiSubWindow>> tabs;
    for (QMdiSubWindow *tab : Tabs())
        tabs.append(tab);
    for (const QPointer<QMdiSubWindow> &tab : std::as_const(tabs)) {
        const QPointer<TFChild> child = tab ? qobject_cast<TFChild *>(tab->widget()) : nullptr;
        if (!child || child->PgmID() != DLLName)
            continue;
        if (CalledByUser) {
            if (FWindow.Common->ShowMsg(QString::fromUtf8(kAlreadyOpen), kMsgQuestion, QString()) == kAnswerYes)
                CalledByUser = false;
            if (!Running())
                return;
        }
        // Declined, or closed (or closing) while the question was open.
        if (CalledByUser || !child || !tab || child->ClosePending())
            continue;
        {
            const TModuleCall call(child);
            FWindow.Common->PassModuleParam(child->FDLLHandle.get(), ParamInt, ParamStr, autoOpen);
        }
        if (tab)
            FWindow.MDIManager->setActiveSubWindow(tab);
        return;
    }

    OpenNewCopy(*row, ParamInt, ParamStr, autoOpen, Modal, ToolbarVisible);
}

void TModuleLoader::OpenNewCopy(const TProgramRow &row, int ParamInt, const QString &ParamStr, bool autoOpen,
                                bool Modal, bool ToolbarVisible)
{
    const vrn::WindowHandle handle = FWindow.Handle();
    vrn::sendMessage(handle, ShellMessage::Working, WorkingRequest::Show, 0);
    const auto closeWorking = qScopeGuard(
        [handle] { vrn::sendMessage(handle, ShellMessage::Working, WorkingRequest::Destroy, 0); });
    FWindow.LockClientWindowUpdate();
    const auto unlock = qScopeGuard([this] { FWindow.UnlockClientWindowUpdate(); });
    if (!Running())
        return;

    const QString pgmId = row.Text(QStringLiteral("PGMID"));
    // The name on disk keeps the system's ".dll".
    const QString libraryPath = FWindow.Paths().LibPath + pgmId + QStringLiteral(".dll");
    if (FWindow.FDownloadYN) {
        try {
            FWindow.Common->FetchFile(FWindow.SysParamList->value(QStringLiteral("DOWNURL")) + pgmId
                                          + QStringLiteral(".dll"),
                                      libraryPath, 0);
        } catch (const std::exception &) {
        }
        if (!Running())
            return;
    }

    auto library = std::make_unique<vrn::DynamicLibrary>();
    try {
        library->load(libraryPath);
    } catch (const vrn::Exception &) {
        ShowMsgC05(pgmId);
        return;
    }
    const auto createChild = reinterpret_cast<TCreateChild>(library->resolve(kCreateChildExport));
    if (!createChild) {
        library->unload();
        ShowMsgC05(QStringLiteral("CreateChild Address"));
        return;
    }

    ICommon *common = FWindow.Common;
    QPointer<QWidget> form;
    std::unique_ptr<vrn::Exception> failure = Guarded([&] {
        form = createChild(qobject_cast<QApplication *>(QCoreApplication::instance()), common);
        if (!form)
            throw vrn::Exception(QStringLiteral("%1: CreateChild made no form").arg(pgmId));
    });
    QString formKey;
    if (!failure) {
        failure = Guarded([&] {
            if (!Running())
                throw vrn::Abort();
            formKey = pgmId + u'.' + form->objectName().left(8);
            form->setProperty("Hint", formKey);
            common->RegisterModuleForm(formKey);
            common->PrepareControls(form, true, true);
        });
    }
    if (failure) {
        // The form's code lives in the library, so the form goes first.
        delete form.data();
        library->unload();
        Report(*failure);
        return;
    }

    // From here on the child window owns the form and the library.
    QPointer<TFChild> child = new TFChild(&FWindow);
    child->FDLLForm = form;
    child->FDLLHandle = std::move(library);
    TChildInfo &info = child->FChildInfo;
    info.PgmID = pgmId;
    info.PgmNm = row.Text(QStringLiteral("PGMNM"));
    info.PgmType = row.Text(QStringLiteral("PGMTYPE"));
    info.PgmKind = row.Text(QStringLiteral("PGMKIND"));
    info.DllFormNm = formKey;
    info.PgmRemark = row.Text(QStringLiteral("REMARK"));

    QMdiSubWindow *tab = nullptr;
    failure = Guarded([&] {
        ConfigureCommandButtons(child, row);
        vrn::ClientDataSet *menu = FWindow.CDSMenu;
        const int index = FindMenuRow(*menu, pgmId);
        info.MenuLocation = index >= 0 ? MenuPath(*menu, index) : u' ' + info.PgmNm;
        menu->first();

        child->setWindowTitle(u' ' + info.PgmNm);
        FWindow.SetPopupMenuCaption(child->ChildPopup);
        child->FormActivate();
        const QSize formSize = child->EmbedForm(form);
        if (Modal) {
            ShowAsPopup(child, formSize, ToolbarVisible);
        } else {
            tab = FWindow.MDIManager->addSubWindow(child);
            child->show();
            tab->showMaximized();
            // A hidden main window reports no activation of it.
            ActiveFormChange();
        }
    });
    if (failure) {
        delete tab;
        delete child.data();
        Report(*failure);
        return;
    }

    const auto execute = reinterpret_cast<TExecuteParam>(child->FDLLHandle->resolve(kExecuteParamExport));
    if (execute) {
        const QString pgmNm = info.PgmNm;
        vrn::SqlConnection *connection = FWindow.SQLConn;
        connection->open();
        const auto disconnect = qScopeGuard([connection] {
            if (connection->connected())
                connection->close();
        });
        // Each call is counted on the child, so that a close that the module
        // lets in waits until its code has returned.
        const QString init = QStringLiteral("Init");
        failure = Guarded([&] {
            const TModuleCall call(child);
            QVariant result;
            execute(&result, 0, &init, autoOpen);
        });
        if (failure) {
            Discard(child);
            Report(*failure);
            return;
        }
        // Closed during its start: it goes now, without more calls.
        if (!child || child->ClosePending())
            return;
        // Recorded once the module has started, so that a failed record
        // leaves no tab whose module was never started.
        if (pgmId != QLatin1String(kStartProgram)) {
            failure = Guarded([&] { SaveRecentPgm(pgmId, pgmNm); });
            if (failure)
                Report(*failure);
            if (!child || child->ClosePending())
                return;
        }
        if (ParamInt != 0) {
            failure = Guarded([&] {
                const TModuleCall call(child);
                QVariant result;
                execute(&result, ParamInt, &ParamStr, autoOpen);
            });
            if (failure) {
                // A popup that is not going to be shown has nothing to stay for.
                if (Modal)
                    Discard(child);
                Report(*failure);
                return;
            }
        }
    }
    if (Modal && child && !child->ClosePending())
        vrn::runModal(child);
}

void TModuleLoader::Discard(TFChild *child)
{
    if (!child)
        return;
    // A call that its start let in is still running: the close waits for it.
    if (child->ModuleCallInProgress()) {
        child->close();
        return;
    }
    // The subwindow takes its child window, the form and the library with it.
    if (auto *host = qobject_cast<QMdiSubWindow *>(child->parentWidget()))
        delete host;
    else
        delete child;
}

// The first three letters of a button's name are dropped to get its menu columns: a button named
// "BtnOpen" is granted by "OpenYN" and captioned from "Open". A missing or empty grant column
// hides and disables the button; an empty caption column falls back to the button's own name.
void TModuleLoader::ConfigureCommandButtons(TFChild *child, const TProgramRow &row)
{
    ICommon *common = FWindow.Common;
    const QString pgmId = row.Text(QStringLiteral("PGMID"));
    const bool startProgram = pgmId == QLatin1String(kStartProgram);
    for (TLiteButton *button : std::as_const(child->FCmdBtnArr)) {
        const QString name = button->objectName();
        const QString menuKey = name.mid(3);
        const bool granted = row.Text(menuKey + QStringLiteral("YN")) == u"Y";
        button->setEnabled(granted);
        button->setVisible(granted);
        // The design caption is the button's name.
        const QString captionKey = row.Text(menuKey);
        button->SetCaption(u' ' + common->GetText(captionKey.isEmpty() ? name : captionKey) + QStringLiteral("  "));
        // These overrides come after the grant in each pass, so they win wherever the two buttons
        // stand in the array.
        if (startProgram || pgmId == u"SY01020") {
            child->BtnOpen->setEnabled(false);
            child->BtnOpen->setVisible(false);
        }
        if (startProgram) {
            child->BtnRefresh->setEnabled(true);
            child->BtnRefresh->setVisible(true);
        }
    }
}

// Turns the child into a frameless dialog and styles it, but does not show it; OpenNewCopy runs it
// later. The window title must already be set, because the header takes its caption from it.
void TModuleLoader::ShowAsPopup(TFChild *child, const QSize &formSize, bool ToolbarVisible)
{
    const int commandBar = ToolbarVisible ? child->PnlChildButton->height() : 0;
    child->PnlChildButton->setVisible(ToolbarVisible);
    // Qt hides a widget when its window flags change, so this belongs before the window is shown.
    child->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    if (QLayout *layout = child->layout())
        layout->setContentsMargins(1, 1, 1, 1);
    // With a 30 pixel header, a 40 pixel command bar and an 800 by 600 form the popup becomes 810
    // by 686; without the toolbar it is 646 high.
    child->resize(formSize.width() + kPopupExtraWidth,
                  commandBar + child->PnlHeader->height() + formSize.height() + kPopupExtraHeight);
    // When the parameter yields no colour, the child keeps its palette.
    if (const std::optional<TColor> color = StringToColor(FWindow.SysParamList->value(QStringLiteral("POPUPFORMCOLOR")))) {
        QPalette palette = child->palette();
        palette.setColor(QPalette::Window, ToQColor(*color));
        child->setPalette(palette);
        child->setAutoFillBackground(true);
    }

    // A window of its own inherits no font from the main window.
    child->setFont(FWindow.font());

    TLitePanel *header = child->PnlHeader;
    const TLitePanel *main = FWindow.PnlMain;
    header->SetCaption(child->windowTitle());
    header->SetShowCaption(true);
    header->SetColor(main->Color());
    header->SetColorEnd(main->ColorEnd());
    header->SetFontColor(main->FontColor());
    // The header symbol and the close button are drawn for a dark header;
    // on the main window's colours they take its font colour.
    const QColor ink = ToQColor(main->FontColor());
    QPixmap glyph(16, 16);
    // A new pixmap has undefined content, and Tinted keeps the alpha it finds, so the pixels must
    // be cleared before the glyph is loaded.
    glyph.fill(Qt::transparent);
    FWindow.Common->LoadGlyph(&glyph, kPopupHeaderGlyph);
    header->SetGlyph(Tinted(glyph.toImage(), ink));
    header->SetGlyphAlign(blGlyphLeft);
    header->SetSpacing(6);
    child->BtnClose->SetGlyph(MainPictures::FrameGlyph(MainPictures::fgClose, ink));
    child->BtnClose->SetGlyphOver(MainPictures::FrameGlyph(MainPictures::fgClose, Qt::white));
    child->BtnClose->SetGlyphDown(MainPictures::FrameGlyph(MainPictures::fgClose, Qt::white));
    header->show();
}

void TModuleLoader::ShowMsgC05(const QString &subject)
{
    ICommon *common = FWindow.Common;
    common->ShowMsg(Formatted(common->GetText(QStringLiteral("MSG_C05")), subject), kMsgError, QString());
}

// The error must already be detached when it comes from a module, since callers may have unloaded
// the library by now. Without an application object nothing is reported.
void TModuleLoader::Report(const std::exception &error)
{
    if (vrn::Application *application = vrn::Application::instance())
        application->handleException(&FWindow, error);
}

// The window counts as running while it holds its common services object. Ask again after any step
// that may process events, before Common is used.
bool TModuleLoader::Running() const
{
    return FWindow.Common != nullptr;
}

QList<QMdiSubWindow *> TModuleLoader::Tabs() const
{
    QList<QMdiSubWindow *> tabs;
    // A closed subwindow can linger hidden until Qt deletes it; leaving hidden ones out keeps it
    // from being reused or counted as open.
    for (QMdiSubWindow *tab : FWindow.MDIManager->subWindowList(QMdiArea::CreationOrder)) {
        if (!tab->isHidden())
            tabs.append(tab);
    }
    return tabs;
}

// The server is told first and the submenu updated after, so an error raised by RunProc leaves the
// submenu as it was. Without a recent submenu nothing is saved at all.
void TModuleLoader::SaveRecentPgm(const QString &PgmID, const QString &PgmNm)
{
    if (!FWindow.FRecentMenuItem || PgmID.isEmpty())
        return;
    const vrn::NameValueList &sys = *FWindow.SysParamList;
    vrn::NameValueList *params = FWindow.Common->Params();
    // The parameter list belongs to Common and is not made for this call, so entries from earlier
    // use are cleared first.
    params->clear();
    params->setValue(QStringLiteral("P_COMPCD"), sys.value(QStringLiteral("COMPCD")));
    params->setValue(QStringLiteral("P_USERID"), sys.value(QStringLiteral("USERID")));
    params->setValue(QStringLiteral("P_PGMGB"), sys.value(QStringLiteral("PGMGB")));
    params->setValue(QStringLiteral("P_PGMID"), PgmID);
    params->setValue(QStringLiteral("P_UPDATEID"), sys.value(QStringLiteral("USERID")));
    params->setValue(QStringLiteral("P_UPDATEIP"), sys.value(QStringLiteral("USERIP")));
    // The package name contains the window's object name: a window named "FMain" calls
    // PKG_FMain.PROC_SAVE_RECENTPGM, so renaming the window changes the procedure called.
    FWindow.Common->RunProc(QStringLiteral("PKG_%1.PROC_SAVE_RECENTPGM").arg(FWindow.objectName()),
                            params->commaText());
    FWindow.MainMenu()->PutRecentProgram(PgmID, PgmNm);
}

// Does nothing outside the POS variant. With a null Sender the check and the menu rebuild still
// run, but no message appears. CDSList is closed last because CreateMainMenu opens the recent list
// into it.
void TModuleLoader::BtnEnableMemuClick(QObject *Sender)
{
    if (!IsPos(FWindow))
        return;
    QString taskName;
    if (FWindow.CheckTaskControl(&taskName) && Sender)
        FWindow.ShowTaskBlockedMessage(taskName);
    FWindow.MainMenu()->CreateMainMenu();
    FWindow.CDSList->close();
}

TFChild *TModuleLoader::ActiveChild() const
{
    const QMdiSubWindow *tab = static_cast<TMDIManager *>(FWindow.MDIManager)->CurrentTab();
    return tab ? qobject_cast<TFChild *>(tab->widget()) : nullptr;
}

void TModuleLoader::MenuCloseClick()
{
    // Closing goes through the child's close event instead of a delete, so the child can refuse.
    if (TFChild *child = ActiveChild())
        child->close();
}

void TModuleLoader::BtnCloseClick()
{
    MenuCloseClick();
}

void TModuleLoader::MenuCloseAllClick(QAction *Sender)
{
    QMdiSubWindow *active = static_cast<TMDIManager *>(FWindow.MDIManager)->CurrentTab();
    if (!active)
        return;
    const QMdiSubWindow *keep = Sender == FWindow.MenuCloseAllExceptThis ? active : nullptr;
    FWindow.LockClientWindowUpdate();
    const auto unlock = qScopeGuard([this] { FWindow.UnlockClientWindowUpdate(); });
    // The area keeps its windows in the order of their tabs.
    QList<QPointer<QMdiSubWindow>> tabs;
    for (QMdiSubWindow *tab : Tabs())
        tabs.append(tab);
    for (qsizetype i = tabs.size() - 1; i >= 0; --i) {
        if (tabs.at(i) && tabs.at(i) != keep)
            tabs.at(i)->close();
    }
}

// The two labels are cleared only when no tab is left; otherwise their texts stay untouched.
// OpenNewCopy calls this directly after showing a tab.
void TModuleLoader::ActiveFormChange()
{
    const bool anyChild = !Tabs().isEmpty();
    if (!anyChild) {
        FWindow.LblPgmRemark->SetCaption(QString());
        FWindow.LblMenuLocation->SetCaption(QString());
    }
    FWindow.PnlCloseAll->setVisible(anyChild);
    if (anyChild)
        FWindow.PnlCloseAll->raise();
}

// Walks upwards from the row and takes the nearest earlier row of each next higher level. For the
// rows Sales (1), Orders (2), Returns (2), Entry (3), the last one gives " Sales > Returns >
// Entry": Returns matches level 2, Orders is skipped because level 1 is wanted by then.
QString TModuleLoader::MenuPath(const vrn::DataSet &menuRows, int row)
{
    const int name = menuRows.fieldIndex(QStringLiteral("PGMNM"));
    const int levelColumn = menuRows.fieldIndex(QStringLiteral("MENULEVEL"));
    const QList<vrn::DataRow> &rows = menuRows.rows();
    if (row < 0 || row >= rows.size())
        return QString();
    // A missing column or a short row gives an empty value, which reads as an empty name or level
    // 0.
    const auto cell = [](const vrn::DataRow &values, int column) {
        return column >= 0 && column < values.size() ? values.at(column) : QVariant();
    };
    const QString separator = QStringLiteral(" > ");
    QString path = separator + cell(rows.at(row), name).toString();
    int level = cell(rows.at(row), levelColumn).toInt();
    for (int i = row - 1; i >= 0; --i) {
        const int rowLevel = cell(rows.at(i), levelColumn).toInt();
        if (rowLevel != level - 1)
            continue;
        level = rowLevel;
        path.prepend(separator + cell(rows.at(i), name).toString());
    }
    // Removes the leading " >" but keeps the space after it, matching the fallback location in
    // OpenNewCopy, which also starts with a space.
    return path.mid(2);
}

// The id must match exactly, including case, and the first match wins. A missing PGMID column
// gives -1, the same as a program that is not in the menu.
int TModuleLoader::FindMenuRow(const vrn::DataSet &menuRows, const QString &pgmId)
{
    const int column = menuRows.fieldIndex(QStringLiteral("PGMID"));
    if (column < 0)
        return -1;
    const QList<vrn::DataRow> &rows = menuRows.rows();
    for (int i = 0; i < rows.size(); ++i) {
        if (column < rows.at(i).size() && rows.at(i).at(column).toString() == pgmId)
            return i;
    }
    return -1;
}
