/*
 * Test form whose button handlers record each call in the module's call log instead of working on
 * data. Most handlers write one line and return. Three go further: save can be made to throw, and
 * two of the extra buttons send a request to the main window and log a second line afterwards. The
 * order of lines in the log therefore shows what happened while a request was being handled.
 */
#include "UZZ00001.h"

#include "Exception.h"
#include "LitePanel.h"
#include "ModuleDataSet.h"
#include "ModuleGrid.h"
#include "ModuleMessages.h"
#include "TestModuleLog.h"
#include "TextEdit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

using vrn::modules::logCall;
using vrn::modules::logCommand;

namespace {

// One length shared by the four text fields of the form.
constexpr int FieldLength = 50;

} // namespace

TFZZ00001::TFZZ00001(ICommon *common, QWidget *parent)
    : TModuleForm(common, parent)
{
    setObjectName(QStringLiteral("FZZ00001"));

    PnlSearch = newPanel(QStringLiteral("PnlSearch"));
    EdtSearch = newTextEdit(QStringLiteral("EdtSearch"), FieldLength, PnlSearch);
    EdtCode = newTextEdit(QStringLiteral("EdtCode"), FieldLength, PnlSearch);
    auto *searchRow = new QHBoxLayout(PnlSearch);
    searchRow->setContentsMargins(12, 8, 12, 8);
    searchRow->addWidget(newCaption(QStringLiteral("SEARCH"), EdtSearch, PnlSearch));
    searchRow->addWidget(EdtSearch);
    searchRow->addSpacing(16);
    searchRow->addWidget(newCaption(QStringLiteral("CODE"), EdtCode, PnlSearch));
    searchRow->addWidget(EdtCode);
    searchRow->addStretch();

    CDSMain = new TModuleDataSet(QStringLiteral("CDSMain"), this);
    // The grid takes the dataset in its constructor, so CDSMain has to exist by now. No handler
    // below opens it.
    GridMain = new TModuleGrid(QStringLiteral("GridMain"), CDSMain, common, this);

    PnlEdit = newPanel(QStringLiteral("PnlEdit"));
    EdtName = newTextEdit(QStringLiteral("EdtName"), FieldLength, PnlEdit);
    EdtMemo = newTextEdit(QStringLiteral("EdtMemo"), FieldLength, PnlEdit);
    auto *entry = new QGridLayout(PnlEdit);
    entry->setContentsMargins(12, 8, 12, 8);
    entry->addWidget(newCaption(QStringLiteral("NAME"), EdtName, PnlEdit), 0, 0);
    entry->addWidget(EdtName, 0, 1);
    entry->addWidget(newCaption(QStringLiteral("MEMO"), EdtMemo, PnlEdit), 0, 2);
    entry->addWidget(EdtMemo, 0, 3);
    // Only the two field columns stretch, in the ratio 1 to 2: of 300 spare pixels, the name gets
    // about 100 and the memo about 200. The caption columns keep their own width.
    entry->setColumnStretch(1, 1);
    entry->setColumnStretch(3, 2);

    layOutScreen(PnlSearch, GridMain, PnlEdit);
}

// The log belongs to the library and not to the form, so this line can still be read after the
// form has gone.
TFZZ00001::~TFZZ00001()
{
    logCall(QStringLiteral("FormDestroyed"));
}

// A null sender is allowed; the log line then reads "BtnOpenClick null".
void TFZZ00001::BtnOpenClick(QObject *sender)
{
    logCommand("BtnOpenClick", sender);
}

void TFZZ00001::BtnNewClick(QObject *sender)
{
    logCommand("BtnNewClick", sender);
}

void TFZZ00001::BtnSaveClick(QObject *sender)
{
    // Logged before the possible throw, so the click is on record even when the save fails.
    logCommand("BtnSaveClick", sender);
    // The variable is read at every click, so the mode can change while the program runs. Any
    // value other than exactly "raise-save", or none, lets the handler return normally.
    if (qEnvironmentVariable("VRN_TESTMODULE_MODE") == u"raise-save")
        throw vrn::Exception(QStringLiteral("ZZ00001: BtnSaveClick failed (raise-save)"));
}

void TFZZ00001::BtnDeleteClick(QObject *sender)
{
    logCommand("BtnDeleteClick", sender);
}

void TFZZ00001::BtnExcelClick(QObject *sender)
{
    logCommand("BtnExcelClick", sender);
}

void TFZZ00001::BtnPrintClick(QObject *sender)
{
    logCommand("BtnPrintClick", sender);
}

void TFZZ00001::BtnCfmClick(QObject *sender)
{
    logCommand("BtnCfmClick", sender);
}

void TFZZ00001::BtnCfmCClick(QObject *sender)
{
    logCommand("BtnCfmCClick", sender);
}

void TFZZ00001::BtnInitClick(QObject *sender)
{
    logCommand("BtnInitClick", sender);
}

// Asks the main window to open PS05190 with paramInt 1, which that program takes as a search for
// goods whose name holds paramStr. Lines logged while the request is handled fall between
// "BtnETC1Click" and "BtnETC1Click sent".
void TFZZ00001::BtnETC1Click(QObject *sender)
{
    logCommand("BtnETC1Click", sender);
    vrn::OpenProgramRecord request;
    request.programId = QStringLiteral("PS05190");
    request.paramInt = 1;
    request.paramStr = QStringLiteral("재고 확인");
    request.calledByUser = false;
    request.toolbarVisible = true;
    vrn::sendOpenProgram(vrn::mainWindowHandle(), request);
    // The shell returns into the sender once it has handled the request.
    logCall(QStringLiteral("BtnETC1Click sent"));
}

// Sends the save command by its button name. If the shell answers by calling BtnSaveClick on this
// form before the send returns, that line appears between the two written here.
void TFZZ00001::BtnETC2Click(QObject *sender)
{
    logCommand("BtnETC2Click", sender);
    vrn::sendCommandButton(vrn::mainWindowHandle(), {QStringLiteral("btnsave"), 0});
    logCall(QStringLiteral("BtnETC2Click sent"));
}

void TFZZ00001::BtnETC3Click(QObject *sender)
{
    logCommand("BtnETC3Click", sender);
}

void TFZZ00001::BtnETC4Click(QObject *sender)
{
    logCommand("BtnETC4Click", sender);
}

void TFZZ00001::BtnETC5Click(QObject *sender)
{
    logCommand("BtnETC5Click", sender);
}

// Logs the click and reloads nothing.
void TFZZ00001::BtnRefreshClick(QObject *sender)
{
    logCommand("BtnRefreshClick", sender);
}
