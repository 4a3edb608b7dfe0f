#include "CommonServices.h"

#include "CommonTranslator.h"
#include "ControlTranslator.h"
#include "DataSetText.h"
#include "ExportSheet.h"
#include "Glyphs.h"
#include "GridExport.h"
#include "GridPrint.h"
#include "InitialLayouts.h"
#include "LocalWork.h"
#include "LookupDialog.h"
#include "MessageDialog.h"
#include "PivotExport.h"
#include "StreamText.h"
#include "TableTransfer.h"
#include "Translations.h"
#include "WaitGuard.h"
#include "XlsxExport.h"

#include <UModuleContract.h>
#include <UServerMethodsClient.h>
#include <UShellMessages.h>

#include <ClientDataSet.h>
#include <DataGrid.h>
#include <DataGridModel.h>
#include <DataSet.h>
#include <DynamicLibrary.h>
#include <Exception.h>
#include <Files.h>
#include <GridColumn.h>
#include <ModalRun.h>
#include <PivotGrid.h>
#include <ProviderConnection.h>
#include <SignedFile.h>
#include <SqlConnection.h>
#include <WindowMessages.h>

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QStandardPaths>
#include <QWidget>

namespace vrn::common {

namespace {

// The sheet is a snapshot of the grid, so the writing runs aside while the
// program stays live; the grid may even close meanwhile.
bool writeAside(LocalWork &work, const QString &path, const ExportSheet &sheet)
{
    std::atomic<qint64> rows = 0;
    bool written = false;
    work.runAside([&](const std::function<bool()> &goOn) { written = XlsxExport::write(path, sheet, goOn, &rows); },
                  [&rows] { return rows.load(); }, sheet.rows.size());
    return written;
}

// The result is a key for GetText(), not the caption itself; a kind not listed is shown as a
// notice.
QString kindCaptionKey(int kind)
{
    switch (kind) {
    case mkError:
        return QStringLiteral("Error");
    case mkQuestion:
        return QStringLiteral("Question");
    case mkInformation:
        return QStringLiteral("Information");
    default:
        return QStringLiteral("Notice");
    }
}

// The module form's caption names an export's sheet and proposed file; in
// the main window's document area the form is no window of its own, so the
// caption is the nearest one set.
QString formCaption(const QWidget *control)
{
    QString title;
    for (const QWidget *w = control; w && title.isEmpty(); w = w->parentWidget())
        title = w->windowTitle();
    return title;
}

// A field the user types a search value into; the line of a spin or combo
// box counts as its box.
bool isSearchEditor(const QWidget *control)
{
    if (qobject_cast<const QAbstractSpinBox *>(control) || qobject_cast<const QComboBox *>(control))
        return true;
    const auto *line = qobject_cast<const QLineEdit *>(control);
    const QWidget *parent = line ? line->parentWidget() : nullptr;
    return line && !qobject_cast<const QAbstractSpinBox *>(parent) && !qobject_cast<const QComboBox *>(parent);
}

} // namespace

CommonServices::CommonServices(NameValueList *sysParamList, ProviderConnection *dspConn,
                               Translations translations)
    : m_sysParams(sysParamList)
    , m_dspConn(dspConn)
    , m_translations(std::make_unique<Translations>(std::move(translations)))
    , m_initialLayouts(std::make_unique<InitialLayouts>())
{
    // Texts and server calls read this list, so a missing one is refused at once. A missing
    // connection is accepted here and reported only when withServer() needs it.
    if (!m_sysParams)
        throw Exception(QStringLiteral("The common services need the system parameter list"));
}

CommonServices::~CommonServices() = default;

void CommonServices::installTranslator(QCoreApplication *application)
{
    // A second call does nothing, so the translator is installed once at most.
    if (!application || m_translator)
        return;
    m_translator = std::make_unique<CommonTranslator>(*m_translations, *m_sysParams);
    // Qt does not take ownership; the member keeps the translator alive, and a QTranslator removes
    // itself from the application when it is destroyed.
    application->installTranslator(m_translator.get());
}

QString CommonServices::GetText(const QString &key)
{
    // The language is read anew for each text, so a changed LANGCD applies from the next call on.
    return m_translations->text(key, Translations::languageOf(GetSysParam(QStringLiteral("LANGCD"))));
}

QString CommonServices::GetSysParam(const QString &name)
{
    return m_sysParams->value(name);
}

void CommonServices::SetSysParam(const QString &name, const QString &value)
{
    m_sysParams->setValue(name, value);
}

QString CommonServices::GetInitialLayout(const QString &formKey, const QString &gridName)
{
    return m_initialLayouts->layout(formKey, gridName);
}

void CommonServices::RegisterModuleForm(const QString &formKey)
{
    // The loader registers the form it has just made and marked with its key,
    // before the form goes into its child window.
    QWidget *form = nullptr;
    // The first top-level widget with the key wins. Once the form sits inside another window it is
    // no longer in this list, hence the need to register early.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->property("Hint").toString() == formKey) {
            form = widget;
            break;
        }
    }
    // The form is null when no widget carried the key; the key is passed on all the same.
    m_initialLayouts->registerForm(formKey, form);
}

void CommonServices::ReleaseModuleForm(const QString &formKey)
{
    m_initialLayouts->releaseForm(formKey);
}

QVariant CommonServices::ShowLookup(QWidget *edit, const QString &targets, const QString &procName,
                                    const QString &paramValue, int, const QString &fields, int columns, int, int,
                                    int)
{
    if (!edit)
        throw Exception(QStringLiteral("ShowLookup needs an edit"));
    ClientDataSet rows;
    {
        // The guard ends with this block, so the wait covers the server call and not the time the
        // user spends in the dialog.
        const auto wait = BeginWait();
        OpenProcToDataSet(&rows, procName, paramValue);
    }
    return LookupDialog::run(*edit, targets, rows, fields, columns, [this](const QString &key) { return GetText(key); });
}

int CommonServices::ShowMsg(const QString &text, int kind, const QString &detail)
{
    // The dialog gets finished texts, so they are translated here, the caption according to the
    // kind.
    const MessageDialog::Texts texts{GetText(kindCaptionKey(kind)), GetText(QStringLiteral("OK")),
                                     GetText(QStringLiteral("Yes")), GetText(QStringLiteral("No")),
                                     GetText(QStringLiteral("Detail"))};
    MessageDialog dialog(text, kind, detail, texts, QApplication::activeWindow());
    const int result = runModal(&dialog);
    // Closed by the window system rather than by a button.
    return result == QDialog::Rejected ? dialog.escapeResult() : result;
}

std::unique_ptr<IWaitGuard> CommonServices::BeginWait()
{
    return std::make_unique<WaitGuard>();
}

QString CommonServices::DataSetToText(DataSet *dataSet, int, const QString &fields, bool changedOnly)
{
    if (!dataSet)
        throw Exception(QStringLiteral("DataSetToText needs a dataset"));
    return dataSetToText(*dataSet, fields, changedOnly);
}

// Proposes a file named after the title in the documents folder. A cancelled dialog gives an empty
// path, which the exports take as the sign to stop without an error.
QString CommonServices::chooseExportFile(QWidget *control, const QString &title)
{
    QFileDialog dialog(control->window(), GetText(QStringLiteral("ExportToExcel")));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("Excel (*.xlsx)"));
    dialog.setDefaultSuffix(QStringLiteral("xlsx"));
    dialog.setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    QString name = title.simplified();
    // Replaces the characters that Windows forbids in file names: "Sales: A/B" is proposed as
    // "Sales_ A_B.xlsx". A slash left in would also be read as a folder.
    name.replace(QRegularExpression(QStringLiteral(R"([\\/:*?"<>|])")), QStringLiteral("_"));
    // A control without any caption is proposed as "Export.xlsx".
    dialog.selectFile((name.isEmpty() ? QStringLiteral("Export") : name) + QStringLiteral(".xlsx"));
    if (runModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

void CommonServices::withServer(const std::function<void(TServerMethodsClient &client)> &call)
{
    SqlConnection *connection = m_dspConn ? m_dspConn->sqlConnection() : nullptr;
    if (!connection)
        throw Exception(QStringLiteral("There is no connection to the server"));
    if (m_callAside) {
        // A call made meanwhile (a timer, a click) cannot share the
        // connection, which serves one call at a time.
        SqlConnection side;
        side.params() = connection->params();
        side.setSessionToken(connection->sessionToken());
        TServerMethodsClient client(&side);
        call(client);
        return;
    }
    const bool openedHere = !connection->connected();
    if (openedHere)
        connection->open();
    const auto closeAgain = qScopeGuard([&] {
        if (openedHere)
            connection->close();
    });
    TServerMethodsClient client(connection);
    call(client);
}

QString CommonServices::OpenProcToDataSet(ClientDataSet *dataSet, const QString &procName,
                                          const QString &paramValue)
{
    if (!dataSet)
        throw Exception(QStringLiteral("OpenProcToDataSet needs a dataset"));
    // The rows come on a thread of their own into a table of the call's; the
    // dataset, which views may paint meanwhile, keeps its rows until the
    // call has succeeded, and a failed or cancelled call leaves them.
    const QString compCD = GetSysParam(QStringLiteral("COMPCD"));
    const QString langCD = GetSysParam(QStringLiteral("LANGCD"));
    const QString userID = GetSysParam(QStringLiteral("USERID"));
    QString output = paramValue;
    withServer([&](TServerMethodsClient &client) {
        DataSet *rows = nullptr;
        const auto open = [&] { rows = client.OpenData(compCD, langCD, userID, procName, output); };
        if (m_callAside) {
            open();
        } else {
            const QScopedValueRollback aside(m_callAside, true);
            TableTransfer(*client.DBXConnection()).run(open, GetText(QStringLiteral("MSG_CALLCANCELLED")));
        }
        // The client's table is freed with the client: its rows move over.
        dataSet->loadFrom(rows ? std::move(*rows) : DataSet());
    });
    return output;
}

// Works like OpenProcToDataSet() for a procedure whose rows are not wanted: only the output text
// comes back.
QString CommonServices::RunProc(const QString &procName, const QString &paramValue)
{
    QString output = paramValue;
    withServer([&](TServerMethodsClient &client) {
        client.OpenProc(GetSysParam(QStringLiteral("COMPCD")), GetSysParam(QStringLiteral("LANGCD")),
                        GetSysParam(QStringLiteral("USERID")), procName, output);
    });
    return output;
}

void CommonServices::RunProcEx(int, const QString &procName, const QString &paramValue, QString &outValue, int)
{
    // Assigned only after the procedure has returned, so outValue keeps its old text when the call
    // throws.
    outValue = RunProc(procName, paramValue);
}

void CommonServices::sendProgress(int percent) const
{
    // Without a main window there is nobody to show the progress, and the download goes on without
    // it.
    if (const WindowHandle main = mainWindowHandle())
        sendMessage(main, ShellMessage::Working, WorkingRequest::DownloadProgress, percent);
}

QString CommonServices::FetchFile(const QString &url, const QString &localPath, int)
{
    sendProgress(0);
    const auto done = qScopeGuard([this] { sendProgress(100); });
    try {
        if (localPath.isEmpty())
            throw Exception(QStringLiteral("No local path for %1").arg(url));
        QByteArray bytes;
        QByteArray signature;
        withServer([&](TServerMethodsClient &client) {
            const QVariant answer = client.DownloadFile(GetSysParam(QStringLiteral("COMPCD")),
                                                        GetSysParam(QStringLiteral("USERID")), url, false);
            if (answer.typeId() != QMetaType::QByteArray)
                throw Exception(QStringLiteral("The server sent no file for %1").arg(url));
            bytes = answer.toByteArray();
            signature = client.DownloadFileSignature();
        });
        // The library is loaded right after: what its publisher did not sign
        // never reaches the disk, and the file already there stays.
        const QString baseName = QFileInfo(localPath).fileName();
        try {
            TrustedKeys::load(trustedKeysFile(GetSysParam(QStringLiteral("APPPATH")))).verify(baseName, bytes, signature);
        } catch (const Exception &e) {
            throw Exception(QStringLiteral("The signature of %1 is refused: %2").arg(baseName, e.message()));
        }
        const QString folder = QFileInfo(localPath).absolutePath();
        if (!makePath(folder))
            throw Exception(QStringLiteral("Cannot create the folder %1").arg(folder));
        // What another user may change there would be loaded unchecked.
        requireTrustedLocation(folder);
        installFileAtomically(localPath, bytes, InstalledMode::Data);
    } catch (const Exception &e) {
        return e.message();
    }
    return QString();
}

void CommonServices::PrepareControls(QWidget *control, bool moduleForm, bool recursive)
{
    ControlTranslator([this](const QString &key) { return GetText(key); }).prepare(control, moduleForm, recursive);
}

void CommonServices::PassModuleParam(void *libraryHandle, qint32 paramInt, const QString &paramStr, bool autoOpen)
{
    // The handle must point to a DynamicLibrary: a cast from void * cannot check that.
    auto *library = static_cast<DynamicLibrary *>(libraryHandle);
    if (!library || !library->isLoaded())
        return;
    const auto execute = reinterpret_cast<TExecuteParam>(library->resolve(kExecuteParamExport));
    // A library without this export takes no parameters and is passed over silently.
    if (!execute)
        return;
    // The export writes its answer through a pointer, so it needs a place even though the answer
    // is not used here.
    QVariant result;
    execute(&result, paramInt, &paramStr, autoOpen);
}

void CommonServices::reportExport(bool written, const QString &path)
{
    ShowMsg(GetText(written ? QStringLiteral("MSG_EXPORTED") : QStringLiteral("MSG_EXPORTCANCELLED"))
                .replace(QLatin1String("%s"), QDir::toNativeSeparators(path)),
            mkInformation, QString());
}

// Before the file is asked for and the sheet built: a grid of more rows
// than a worksheet holds would be refused only after both.
void CommonServices::refuseRowsOverSheet(qsizetype rows)
{
    if (XlsxExport::holdsRows(rows))
        return;
    throw Exception(GetText(QStringLiteral("MSG_EXCELROWS"))
                        .replace(QLatin1String("%s"), QString::number(XlsxExport::maxRows)));
}

void CommonServices::ExportGridToExcel(DataGrid *grid, int, int)
{
    if (!grid)
        throw Exception(QStringLiteral("ExportGridToExcel needs a grid"));
    refuseRowsOverSheet(sheetRowCountOfGrid(*grid));
    const QString title = formCaption(grid);
    const QString path = chooseExportFile(grid, title);
    if (path.isEmpty())
        return;
    bool written = false;
    {
        LocalWork work;
        // At once, so that what the closed dialog covered is painted again.
        work.step(0, 1);
        written = writeAside(work, path, sheetOfGrid(*grid, title));
    }
    reportExport(written, path);
}

void CommonServices::ExportPivotToExcel(PivotGrid *grid)
{
    if (!grid)
        throw Exception(QStringLiteral("ExportPivotToExcel needs a pivot grid"));
    refuseRowsOverSheet(sheetRowCountOfPivot(*grid));
    const QString title = formCaption(grid);
    const QString path = chooseExportFile(grid, title);
    if (path.isEmpty())
        return;
    bool written = false;
    {
        LocalWork work;
        work.step(0, 1);
        written = writeAside(work, path, sheetOfPivot(*grid, title));
    }
    reportExport(written, path);
}

void CommonServices::ColumnHeaderClick(GridColumn *column)
{
    if (!column || !column->grid())
        throw Exception(QStringLiteral("ColumnHeaderClick needs a grid column"));
    // A click on any other kind of column is no error; it just changes nothing.
    if (!column->isCheckBox())
        return;
    // Ticked in every row that passes the filters: cleared; else all ticked.
    DataGrid *grid = column->grid();
    // Stays true until a row proves otherwise. Rows Y, N, Y stop at the second and get all ticked;
    // Y, Y are cleared; with no rows at all the column is set to unticked.
    bool allTicked = true;
    for (const int row : grid->model()->rowIndex().orderedRows()) {
        // Only the exact text "Y" counts as ticked; an empty cell or a small "y" does not.
        if (grid->model()->dataCellText(row, column->index()) != u'Y') {
            allTicked = false;
            break;
        }
    }
    grid->setColumnChecked(column->index(), !allTicked);
}

QWidget *CommonServices::GetSearchControl(QWidget *panel)
{
    if (!panel)
        return nullptr;
    // The panel's fields in tab order, as Enter walks through them.
    QWidget *last = nullptr;
    for (QWidget *w = panel->nextInFocusChain(); w && w != panel; w = w->nextInFocusChain()) {
        if (!panel->isAncestorOf(w) || !isSearchEditor(w) || !w->isEnabled() || !w->isVisibleTo(panel)
            || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        if (w->objectName().startsWith(QLatin1String("EdtSearch"), Qt::CaseInsensitive))
            return w;
        last = w;
    }
    return last;
}

// Makes the focused editor hand over its value before a command reads the data, by taking the
// focus away and then giving it back.
void CommonServices::BeforeCommand()
{
    QWidget *focused = QApplication::focusWidget();
    if (!focused)
        return;
    // Editors take their value when they lose the focus; an editor inside a
    // view hands it to the view's model and closes, so the focus then goes
    // to the view.
    QAbstractItemView *view = nullptr;
    // Starts at the parent, so a focused view is not mistaken for its own editor. The nearest view
    // above the editor ends the search.
    for (QWidget *w = focused->parentWidget(); w && !view; w = w->parentWidget())
        view = qobject_cast<QAbstractItemView *>(w);
    // Losing the focus may delete the editor; the QPointer then becomes null and no dead widget is
    // touched.
    const QPointer<QWidget> editor(focused);
    focused->clearFocus();
    if (view)
        view->setFocus(Qt::OtherFocusReason);
    else if (editor)
        editor->setFocus(Qt::OtherFocusReason);
}

NameValueList *CommonServices::Params()
{
    // The same list for every caller, so what one module sets another can read. It belongs to this
    // object and must not be deleted.
    return &m_params;
}

void CommonServices::LoadGlyph(QPixmap *picture, int index)
{
    if (!picture)
        throw Exception(QStringLiteral("LoadGlyph needs a picture"));
    loadGlyph(*picture, index);
}

QString CommonServices::StreamToText(QIODevice *stream)
{
    if (!stream)
        throw Exception(QStringLiteral("StreamToText needs a stream"));
    return streamToText(*stream);
}

void CommonServices::TextToStream(const QString &text, QIODevice *stream)
{
    if (!stream)
        throw Exception(QStringLiteral("TextToStream needs a stream"));
    textToStream(text, *stream);
}

void CommonServices::PrintControl(QWidget *control, const QString &title, int option)
{
    if (option != 1)
        throw Exception(QStringLiteral("PrintControl has no option %1").arg(option));
    // Child window captions start with a space that sets them off the icon,
    // and a main window joins a tab's caption to its own with " - ", which
    // doubles that space.
    const QString caption = title.simplified();
    const GridPrint print(printTableOf(control, caption));
    const auto confirm = [this](int pages) {
        return ShowMsg(GetText(QStringLiteral("MSG_PRINTPAGES")).replace(QLatin1String("%s"), QString::number(pages)),
                       mkQuestion, QString()) == mrYes;
    };
    if (print.preview(control->window(), GetText(QStringLiteral("Print")) + QStringLiteral(" - ") + caption, confirm) ==
        GridPrint::PreviewEnd::Cancelled)
        ShowMsg(GetText(QStringLiteral("MSG_PRINTCANCELLED")), mkInformation, QString());
}

} // namespace vrn::common
