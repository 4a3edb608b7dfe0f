#pragma once

#include <QString>
#include <QVariant>

#include <memory>

class QApplication;
class QIODevice;
class QPixmap;
class QWidget;

namespace vrn {
class ClientDataSet;
class DataGrid;
class DataSet;
class GridColumn;
class NameValueList;
class PivotGrid;
class ProviderConnection;
} // namespace vrn

// Held for the duration of a long task; the wait indication ends when it is
// destroyed.
class IWaitGuard
{
public:
    virtual ~IWaitGuard() = default;
};

// The common services object of Common.dll, handed to every business module.
// The shell calls the operations below, in this declaration order; the
// library releases its resources when the object is deleted.
class ICommon
{
public:
    virtual ~ICommon() = default;

    // Key -> text in the user's language; an unknown key comes back as the
    // library chooses to show it.
    virtual QString GetText(const QString &key) = 0;
    // The very system parameter list given to CreateCommon.
    virtual QString GetSysParam(const QString &name) = 0;
    virtual void SetSysParam(const QString &name, const QString &value) = 0;
    virtual QString GetInitialLayout(const QString &formKey, const QString &gridName) = 0;
    virtual void RegisterModuleForm(const QString &formKey) = 0;
    virtual void ReleaseModuleForm(const QString &formKey) = 0;
    virtual QVariant ShowLookup(QWidget *edit, const QString &targets, const QString &procName,
                                const QString &paramValue, int option, const QString &fields,
                                int columns, int width, int height, int flags) = 0;
    // Modal; kind 1 error, 2 yes/no question (6 yes, 7 no), 3 information, 0 notice.
    virtual int ShowMsg(const QString &text, int kind, const QString &detail) = 0;
    virtual std::unique_ptr<IWaitGuard> BeginWait() = 0;
    // The rows as P_DATA of a server procedure; fields selects and orders
    // the columns (empty: all), changedOnly keeps the rows with pending
    // changes.
    virtual QString DataSetToText(vrn::DataSet *dataSet, int option, const QString &fields,
                                  bool changedOnly) = 0;
    // Opens the dataset on the procedure's rows; returns the output
    // parameters in NAME=value comma form. Server errors are raised.
    virtual QString OpenProcToDataSet(vrn::ClientDataSet *dataSet, const QString &procName,
                                      const QString &paramValue) = 0;
    virtual QString RunProc(const QString &procName, const QString &paramValue) = 0;
    // The file lands at the path; errors are ignored.
    virtual QString FetchFile(const QString &url, const QString &localPath, int option) = 0;
    virtual void RunProcEx(int option, const QString &procName, const QString &paramValue,
                           QString &outValue, int timeout) = 0;
    // Captions in the user's language.
    virtual void PrepareControls(QWidget *control, bool moduleForm, bool recursive) = 0;
    // Reaches the module's ExecuteParam.
    virtual void PassModuleParam(void *libraryHandle, qint32 paramInt, const QString &paramStr,
                                 bool autoOpen) = 0;
    virtual void ExportGridToExcel(vrn::DataGrid *grid, int option, int sheet) = 0;
    virtual void ExportPivotToExcel(vrn::PivotGrid *grid) = 0;
    virtual void ColumnHeaderClick(vrn::GridColumn *column) = 0;
    virtual QWidget *GetSearchControl(QWidget *panel) = 0;
    virtual void BeforeCommand() = 0;
    // The same list each time: cleared, filled with P_ names, its comma text
    // passed on.
    virtual vrn::NameValueList *Params() = 0;
    // 0 maximize, 1 restore, 2 popup header symbol.
    virtual void LoadGlyph(QPixmap *picture, int index) = 0;
    virtual QString StreamToText(QIODevice *stream) = 0;
    virtual void TextToStream(const QString &text, QIODevice *stream) = 0;
    virtual void PrintControl(QWidget *control, const QString &title, int option) = 0;
};
