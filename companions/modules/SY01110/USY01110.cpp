/*
 * Lets the user search the menu's programs and open one from the result grid. loadCatalogue reads
 * the menu into CDSMenu and keeps the usable programs in FPrograms; search ranks FPrograms against
 * the search field and puts the hits into CDSResult, which the grid shows. Searching thus works on
 * the list in memory, with no server call of its own. Activating a grid record sends an open
 * request to the main window.
 */
#include "USY01110.h"

#include "DataSet.h"
#include "LitePanel.h"
#include "ModuleDataSet.h"
#include "ModuleGrid.h"
#include "ModuleMessages.h"
#include "NameValueList.h"
#include "TextEdit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

TFSY01110::TFSY01110(ICommon *common, QWidget *parent)
    : TModuleForm(common, parent)
{
    setObjectName(QStringLiteral("FSY01110"));

    PnlSearch = newPanel(QStringLiteral("PnlSearch"));
    EdtSearch = new vrn::TextEdit(PnlSearch);
    EdtSearch->setObjectName(QStringLiteral("EdtSearch"));
    EdtSearch->setMaxLength(100);
    EdtSearch->setFixedWidth(300);
    // Without this filter, eventFilter would not see the keys typed in the search field.
    EdtSearch->installEventFilter(this);
    LblCount = new QLabel(PnlSearch);
    LblCount->setObjectName(QStringLiteral("LblCount"));
    auto *searchRow = new QHBoxLayout(PnlSearch);
    searchRow->setContentsMargins(12, 8, 12, 8);
    searchRow->addWidget(newCaption(QStringLiteral("Search Program"), EdtSearch, PnlSearch));
    searchRow->addWidget(EdtSearch);
    searchRow->addSpacing(16);
    searchRow->addWidget(LblCount);
    searchRow->addStretch();

    CDSMenu = new TModuleDataSet(QStringLiteral("CDSMenu"), this);
    CDSResult = new TModuleDataSet(QStringLiteral("CDSResult"), this);
    GridProgram = new TModuleGrid(QStringLiteral("GridProgram"), CDSResult, common, this);
    GridProgram->setStretchField(QStringLiteral("PGMNM"));
    connect(GridProgram, &TModuleGrid::recordActivated, this, &TFSY01110::openProgram);

    auto *form = new QVBoxLayout(this);
    form->setContentsMargins(8, 8, 8, 8);
    form->setSpacing(6);
    form->addWidget(PnlSearch);
    form->addWidget(GridProgram, 1);
}

TFSY01110::~TFSY01110() = default;

void TFSY01110::ExecuteParam(qint32 paramInt, const QString &paramStr, bool)
{
    // 0 only loads the catalogue and shows no results yet. 1 searches FPrograms as it stands, so
    // the catalogue has to be loaded by then for anything to be found.
    if (paramInt == 0) {
        loadCatalogue();
        return;
    }
    if (paramInt == 1) {
        EdtSearch->setText(paramStr);
        search();
    }
}

void TFSY01110::BtnOpenClick(QObject *)
{
    // The catalogue is read again only while it is empty; otherwise the loaded list is reused.
    if (FPrograms.isEmpty())
        loadCatalogue();
    search();
}

bool TFSY01110::eventFilter(QObject *watched, QEvent *event)
{
    // Down in the search field goes on to the results, so the keyboard
    // alone finds and opens a program.
    if (watched == EdtSearch && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down && CDSResult->recordCount() > 0) {
        // Returning true after the focus change keeps the key from the field. With no results,
        // Down takes the normal path through the base class.
        GridProgram->setFocus();
        return true;
    }
    return TModuleForm::eventFilter(watched, event);
}

void TFSY01110::loadCatalogue()
{
    vrn::NameValueList *params = clearedParams();
    // Each name serves twice: as the system parameter to read and, with P_ in front, as the
    // procedure's parameter.
    for (const char *name : {"COMPCD", "LANGCD", "PGMGB", "MENUGB", "USERID"})
        params->setValue(QStringLiteral("P_") + QLatin1String(name), sysParam(QLatin1String(name)));
    openProc(CDSMenu, QStringLiteral("PKG_FMAIN.PROC_OPEN_MENULIST"), params);
    // FPrograms is a copy taken from CDSMenu, so it has to be rebuilt after each open of that
    // dataset.
    FPrograms = vrn::modules::searchablePrograms(*CDSMenu);
}

void TFSY01110::search()
{
    const QList<vrn::modules::ProgramEntry> found = vrn::modules::rankPrograms(FPrograms, EdtSearch->text());
    QList<vrn::DataRow> rows;
    rows.reserve(found.size());
    // The values must stay in the order of the columns declared for CDSResult below: id, name,
    // folder.
    for (const vrn::modules::ProgramEntry &program : found)
        rows.append({program.id, program.name, program.folder});
    CDSResult->reload(vrn::DataSet({{QStringLiteral("PGMID")}, {QStringLiteral("PGMNM")}, {QStringLiteral("FOLDERNM")}},
                                   rows));
    LblCount->setText(text(QStringLiteral("MSG_M06")).replace(QStringLiteral("%s"), QString::number(found.size())));
    // The first row is the best match. Record 0 does not exist when nothing was found.
    if (!found.isEmpty())
        GridProgram->selectRecord(0);
}

void TFSY01110::openProgram(int record)
{
    if (record < 0)
        return;
    vrn::OpenProgramRecord request;
    // The record number counts rows of the ranked result, not of FPrograms, so the id is read from
    // CDSResult.
    request.programId = CDSResult->textAt(record, QStringLiteral("PGMID"));
    request.calledByUser = true;
    request.toolbarVisible = true;
    vrn::sendOpenProgram(vrn::mainWindowHandle(), request);
}
