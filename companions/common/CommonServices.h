#pragma once

#include <UICommon.h>

#include <NameValueList.h>

#include <QString>

#include <functional>
#include <memory>

class QCoreApplication;
class TServerMethodsClient;

namespace vrn {
class SqlConnection;
}

namespace vrn::common {

class CommonTranslator;
class InitialLayouts;
class Translations;

// The ICommon object of Common.dll. It works on the system parameter list
// and the provider connection that the main window owns; server calls go
// through the connection's client connection with the company, language
// and user of the system parameters.
class CommonServices : public ICommon
{
public:
    // sysParamList is the main window's list itself, not a copy; dspConn may
    // be null, and server calls then raise.
    CommonServices(vrn::NameValueList *sysParamList, vrn::ProviderConnection *dspConn,
                   Translations translations);
    ~CommonServices() override;

    CommonServices(const CommonServices &) = delete;
    CommonServices &operator=(const CommonServices &) = delete;

    // The catalogue answers the application's tr() look-ups, so that the
    // platform's own texts follow the user's language, until these services
    // are deleted.
    void installTranslator(QCoreApplication *application);

    QString GetText(const QString &key) override;
    QString GetSysParam(const QString &name) override;
    void SetSysParam(const QString &name, const QString &value) override;
    QString GetInitialLayout(const QString &formKey, const QString &gridName) override;
    void RegisterModuleForm(const QString &formKey) override;
    void ReleaseModuleForm(const QString &formKey) override;
    QVariant ShowLookup(QWidget *edit, const QString &targets, const QString &procName,
                        const QString &paramValue, int option, const QString &fields, int columns,
                        int width, int height, int flags) override;
    int ShowMsg(const QString &text, int kind, const QString &detail) override;
    std::unique_ptr<IWaitGuard> BeginWait() override;
    QString DataSetToText(vrn::DataSet *dataSet, int option, const QString &fields,
                          bool changedOnly) override;
    QString OpenProcToDataSet(vrn::ClientDataSet *dataSet, const QString &procName,
                              const QString &paramValue) override;
    QString RunProc(const QString &procName, const QString &paramValue) override;
    // Empty text when the file was written, else the reason; the file at the
    // path is then left as it was.
    QString FetchFile(const QString &url, const QString &localPath, int option) override;
    // The connection's own time-outs apply; timeout is not used.
    void RunProcEx(int option, const QString &procName, const QString &paramValue, QString &outValue,
                   int timeout) override;
    void PrepareControls(QWidget *control, bool moduleForm, bool recursive) override;
    void PassModuleParam(void *libraryHandle, qint32 paramInt, const QString &paramStr,
                         bool autoOpen) override;
    void ExportGridToExcel(vrn::DataGrid *grid, int option, int sheet) override;
    void ExportPivotToExcel(vrn::PivotGrid *grid) override;
    void ColumnHeaderClick(vrn::GridColumn *column) override;
    // The search panel's field whose Enter runs Open: the shown editor named
    // "EdtSearch..." first in tab order, else the panel's last shown editor,
    // so that Enter walks through the others first; null without one.
    QWidget *GetSearchControl(QWidget *panel) override;
    // Ends the edit in progress, so that the command sees the edited value.
    void BeforeCommand() override;
    vrn::NameValueList *Params() override;
    void LoadGlyph(QPixmap *picture, int index) override;
    QString StreamToText(QIODevice *stream) override;
    void TextToStream(const QString &text, QIODevice *stream) override;
    void PrintControl(QWidget *control, const QString &title, int option) override;

private:
    // Runs the call on the connection, opened for it when it was closed and
    // then closed again; while a call runs aside on it, on a connection of
    // its own.
    void withServer(const std::function<void(TServerMethodsClient &client)> &call);
    void sendProgress(int percent) const;
    // The file the user picks in a save dialog; empty when cancelled.
    QString chooseExportFile(QWidget *control, const QString &title);
    // Raises the translated refusal when a worksheet cannot hold the rows.
    void refuseRowsOverSheet(qsizetype rows);
    // Tells the user where the export went, or that it was cancelled.
    void reportExport(bool written, const QString &path);

    vrn::NameValueList *m_sysParams;
    vrn::ProviderConnection *m_dspConn;
    std::unique_ptr<Translations> m_translations;
    vrn::NameValueList m_params;
    std::unique_ptr<InitialLayouts> m_initialLayouts;
    // A call runs on a thread of its own while events run (a table's rows).
    bool m_callAside = false;
    // Last, so that it leaves the application before what it reads goes.
    std::unique_ptr<CommonTranslator> m_translator;
};

} // namespace vrn::common
