/*
 * Fetches a requested number of sales rows and shows them on two tabs, a plain grid and a pivot
 * summary. Both pages are built over the one dataset CDSMain, so a single call to the server
 * supplies them both. The open button and the automatic opening share openRows, which checks the
 * row count before anything is sent. Export and print act on whichever tab is current.
 */
#include "UPS05165.h"

#include "EntryRules.h"
#include "LitePanel.h"
#include "ModuleDataSet.h"
#include "ModuleGrid.h"
#include "NameValueList.h"
#include "PivotGrid.h"
#include "SalesSummary.h"
#include "TextEdit.h"
#include "UICommon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

constexpr int DefaultRows = 100000;
// The most the server makes up in one call.
constexpr qint64 MaxRows = 10000000;

// The whole number check comes first because toLongLong yields 0 for text that is no number, and 0
// would slip under the upper limit. 10000000 is accepted, 10000001 is OutOfRange.
vrn::modules::EntryProblem checkRowCount(const QString &text)
{
    using vrn::modules::EntryProblem;
    const EntryProblem problem = vrn::modules::checkWholeNumber(text, 1, false);
    if (problem != EntryProblem::None)
        return problem;
    return text.trimmed().toLongLong() > MaxRows ? EntryProblem::OutOfRange : EntryProblem::None;
}

} // namespace

TFPS05165::TFPS05165(ICommon *common, QWidget *parent)
    : TModuleForm(common, parent)
{
    setObjectName(QStringLiteral("FPS05165"));

    TLitePanel *search = newPanel(QStringLiteral("PnlSearch"));
    EdtRows = newTextEdit(QStringLiteral("EdtRows"), 8, search);
    EdtRows->setAlignment(Qt::AlignRight);
    EdtRows->setFixedWidth(120);
    EdtRows->setText(QString::number(DefaultRows));
    auto *searchRow = new QHBoxLayout(search);
    searchRow->setContentsMargins(12, 8, 12, 8);
    searchRow->addWidget(newCaption(QStringLiteral("ROWCOUNT"), EdtRows, search));
    searchRow->addWidget(EdtRows);
    searchRow->addStretch();

    // Created before the pages, since the grid and the summary both receive this pointer in their
    // constructors.
    CDSMain = new TModuleDataSet(QStringLiteral("CDSMain"), this);
    PgcMain = new QTabWidget(this);
    PgcMain->setObjectName(QStringLiteral("PgcMain"));
    PgcMain->setDocumentMode(true);
    GridMain = new TModuleGrid(QStringLiteral("GridMain"), CDSMain, common, PgcMain);
    GridMain->setOptions(vrn::DataGrid::QuickColumnCustomization | vrn::DataGrid::ColumnFiltering);
    GridMain->setStretchField(QStringLiteral("GOODSNM"));
    PgcMain->addTab(GridMain, common->GetText(QStringLiteral("Sales")));
    PgSummary = new TSalesSummary(CDSMain, common, PgcMain);
    PgcMain->addTab(PgSummary, common->GetText(QStringLiteral("Summary")));

    auto *form = new QVBoxLayout(this);
    form->setContentsMargins(8, 8, 8, 8);
    form->setSpacing(6);
    form->addWidget(search);
    form->addWidget(PgcMain, 1);
}

TFPS05165::~TFPS05165() = default;

// The text is ignored, so any call with paramInt 0 and autoOpen set opens the rows, not just
// "Init".
void TFPS05165::ExecuteParam(qint32 paramInt, const QString &, bool autoOpen)
{
    if (paramInt == 0 && autoOpen)
        openRows();
}

void TFPS05165::BtnOpenClick(QObject *)
{
    openRows();
}

// Excel and Print take the grid of the page in sight.
void TFPS05165::BtnExcelClick(QObject *)
{
    if (PgcMain->currentWidget() == PgSummary)
        common()->ExportPivotToExcel(PgSummary->PvtSummary);
    else
        common()->ExportGridToExcel(GridMain, 0, 0);
}

void TFPS05165::BtnPrintClick(QObject *)
{
    // The two grids have different pointer types, so one arm is cast to QWidget to give the
    // conditional a common type.
    QWidget *grid = PgcMain->currentWidget() == PgSummary ? static_cast<QWidget *>(PgSummary->PvtSummary) : GridMain;
    common()->PrintControl(grid, window()->windowTitle().trimmed(), 1);
}

void TFPS05165::openRows()
{
    // A refused count returns before the parameters are touched, so the rows already shown stay.
    if (!acceptEntry(checkRowCount(EdtRows->text()), QStringLiteral("ROWCOUNT"), EdtRows))
        return;
    vrn::NameValueList *params = clearedParams();
    params->setValue(QStringLiteral("P_COMPCD"), sysParam(QStringLiteral("COMPCD")));
    // Converting to a number and back sends plain digits: "00500" goes out as "500".
    params->setValue(QStringLiteral("P_ROWS"), QString::number(EdtRows->text().trimmed().toLongLong()));
    // The grids take the rows in while the wait lasts.
    const auto wait = common()->BeginWait();
    // The wait object is a local that lives until the function returns, so it spans the whole
    // call.
    openProc(CDSMain, QStringLiteral("PKG_FPS05165.PROC_OPEN_BIGSALE"), params);
}
