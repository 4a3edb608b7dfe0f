#pragma once

#include "ModuleForm.h"
#include "ProgramSearch.h"

#include <QList>

class QLabel;
class TModuleDataSet;
class TModuleGrid;

namespace vrn {
class TextEdit;
}

// 프로그램 검색: finds programs of the user's menu by id, name or the initial
// consonants of the name, best matches first, and opens the chosen one.
class TFSY01110 : public TModuleForm
{
    Q_OBJECT
public:
    explicit TFSY01110(ICommon *common, QWidget *parent = nullptr);
    ~TFSY01110() override;

    // "Init" reads the menu catalogue; a ParamInt of 1 searches its text.
    void ExecuteParam(qint32 paramInt, const QString &paramStr, bool autoOpen) override;

    // Enter in the search field comes here too.
    Q_INVOKABLE void BtnOpenClick(QObject *sender);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadCatalogue();
    void search();
    void openProgram(int record);

    TLitePanel *PnlSearch;
    vrn::TextEdit *EdtSearch;
    QLabel *LblCount;
    TModuleDataSet *CDSMenu;
    TModuleDataSet *CDSResult;
    TModuleGrid *GridProgram;
    QList<vrn::modules::ProgramEntry> FPrograms;
};
