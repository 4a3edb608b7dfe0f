#pragma once

#include "ModuleForm.h"

#include <QList>

class TModuleDataSet;
class TModuleGrid;

// The base of the shop screens: a search panel, the list of the shop's rows
// and the entry of one row below it, with the Open, New, Save, Delete and
// Excel commands. The stored procedures are the package's PROC_OPEN,
// PROC_SAVE and PROC_DELETE; a row is deleted by its key field, in its own
// shop when the list names the shop of its rows (SHOPCD), which only users
// without a shop of their own see.
class TShopForm : public TModuleForm
{
    Q_OBJECT
public:
    TShopForm(ICommon *common, const QString &package, const QString &keyField, QWidget *parent = nullptr);
    ~TShopForm() override;

    Q_INVOKABLE void BtnOpenClick(QObject *sender);
    Q_INVOKABLE void BtnNewClick(QObject *sender);
    Q_INVOKABLE void BtnSaveClick(QObject *sender);
    Q_INVOKABLE void BtnDeleteClick(QObject *sender);
    Q_INVOKABLE void BtnExcelClick(QObject *sender);

protected:
    struct EntryCell
    {
        int row;
        int column;
        QString captionKey;
        QWidget *editor;
    };

    TLitePanel *searchPanel() const { return PnlSearch; }
    TLitePanel *entryPanel() const { return PnlEdit; }
    QString listText(int record, const QString &field) const;

    // Builds the list and the entry panel below the search panel; call it
    // after the search editors are made, so the tab order follows the screen.
    void addListAndEntry(const QString &stretchField);
    // Captions and editors in three columns of the entry panel.
    void placeEntries(const QList<EntryCell> &cells);
    // Opens the list with the search and clears the entry.
    void openList();

private:
    // False, after telling the user, when the search cannot run.
    virtual bool searchAccepted();
    virtual void addSearch(vrn::NameValueList *params) const = 0;
    virtual void addEntry(vrn::NameValueList *params) const = 0;
    virtual bool entryAccepted() = 0;
    virtual void showRecord(int record) = 0;
    virtual void clearEntry() = 0;
    // The editor a new entry starts in.
    virtual QWidget *firstEntry() const = 0;

    vrn::NameValueList *shopParams() const;
    void runProc(const QString &proc, vrn::NameValueList *params, const QString &doneKey);

    QString FPackage;
    QString FKeyField;
    TLitePanel *PnlSearch;
    TModuleDataSet *CDSMain = nullptr;
    TModuleGrid *GridMain = nullptr;
    TLitePanel *PnlEdit = nullptr;
};
