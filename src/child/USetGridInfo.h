#pragma once

#include "DataSet.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <memory>

class ICommon;
class QLabel;
class QModelIndex;
class TLiteButton;
class TLiteLabel;
class TLitePanel;

namespace vrn {
class ClientDataSet;
class DataGrid;
} // namespace vrn

// The saved layouts of one grid: the user ticks, renames and marks the
// default, saves those edits, deletes ticked layouts, and applies one. Ends
// with 1 (OK) on apply, which needs a row, or with 2 (cancel). Edits that
// were not saved are lost with the window.
class TFSetGridInfo : public QDialog
{
    Q_OBJECT
public:
    static constexpr int ResultOK = 1;
    static constexpr int ResultCancel = 2;

    TFSetGridInfo(QWidget *owner, QWidget *centreOn);
    ~TFSetGridInfo() override;

    // Loads the list with PKG_FMAIN.PROC_OPEN_GRIDINFO into CDS1; server
    // errors are raised.
    void OpenList(const QString &paramValue);
    // SEQNO of the list's current row as text; empty without one.
    QString ChosenSeqNo() const;
    // The rows as loaded less the deleted ones: what is not a pending change.
    const QList<vrn::DataRow> &LoadedRows() const { return FLoaded; }

    void BtnApplyClick();
    void BtnSaveClick();
    void BtnDeleteClick();
    void BtnCloseClick();
    void DBGridView1DblClick();
    void DBGridView1CellDblClick(const QModelIndex &index);
    // Hands the CHOICE column to Common.dll.
    void DBGridView1Column1HeaderClick();
    // The single default: every row but the edited one ends with "N".
    void DBGridView1Column4PropertiesEditValueChanged(int dataRow);

    // Copied from the main window's before use.
    ICommon *Common = nullptr;

    TLitePanel *PnlHeader = nullptr;
    QLabel *ImgHeaderIcon = nullptr;
    TLiteButton *BtnClose = nullptr;
    TLitePanel *PnlGrid = nullptr;
    TLitePanel *PnlTitle = nullptr;
    TLiteButton *BtnDelete = nullptr;
    TLiteButton *BtnSave = nullptr;
    TLiteButton *BtnApply = nullptr;
    TLitePanel *PnlGrid1 = nullptr;
    TLiteLabel *LblCode = nullptr;
    TLiteLabel *LiteLabel1 = nullptr;
    vrn::DataGrid *DBGrid1 = nullptr;
    std::unique_ptr<vrn::ClientDataSet> CDS1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SetUpGrid();
    void BindList();
    void PostEdit();
    void CellChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    QString SysParam(const char *name) const;

    QList<vrn::DataRow> FLoaded;
    bool FApplyingDefault = false;
};
