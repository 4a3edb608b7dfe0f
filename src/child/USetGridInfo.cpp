/*
 * Shows the saved layouts of one grid as an editable list in which the user saves edits, deletes
 * ticked rows or picks one to apply. The caller sets Common, calls OpenList, runs the window and
 * then reads ChosenSeqNo. CDS1 holds the rows being edited, and FLoaded keeps them as loaded so
 * that pending changes can be told apart. Save and delete send the dataset as text to server
 * procedures, whereas apply only closes the window with the OK result. A single edit in the
 * default column goes through CellChanged, which has the other defaults cleared.
 */
#include "USetGridInfo.h"

#include "ClientDataSet.h"
#include "DataGrid.h"
#include "DataGridModel.h"
#include "GridLayoutRules.h"
#include "GridColumn.h"
#include "GridLayoutWindow.h"
#include "LiteButton.h"
#include "LiteLabel.h"
#include "LitePanel.h"
#include "NameValueList.h"
#include "UICommon.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QTableView>

using namespace LiteUtils;

namespace {

constexpr int kClientWidth = 598;
constexpr int kClientHeight = 398;
constexpr int kBorder = 1;
// 598 less a border of one pixel on each side gives 596.
constexpr int kContentWidth = kClientWidth - 2 * kBorder;
constexpr int kHeaderHeight = 28;
constexpr int kInner = 7;
constexpr int kTitleHeight = 32;
constexpr int kHintHeight = 20;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 26;
constexpr int kButtonGap = 6;
// Red is the low byte of a TColor, the reverse of QRgb, as the 0x0000FF for red below shows.
constexpr TColor kTitleLine = 0x5B55E2;
constexpr TColor kHintRed = 0x0000FF;

const QString kChoice = QStringLiteral("CHOICE");
const QString kSeqNo = QStringLiteral("SEQNO");
const QString kGridAlias = QStringLiteral("GRIDALIAS");
const QString kDefault = QStringLiteral("DEFAULTYN");

TLiteLabel *NewHint(QWidget *parent, const char *name, const QRect &bounds, const QString &caption,
                    TAlignment alignment)
{
    auto *label = new TLiteLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(bounds);
    label->SetCaption(caption);
    label->SetAlignment(alignment);
    label->SetVerticalAlignment(taVerticalCenter);
    label->SetBevelEdges({});
    label->SetTransparent(true);
    label->SetFontColor(kHintRed);
    QFont font(QStringLiteral("Tahoma"));
    // Sized in pixels, so the text keeps fitting the hint strip of 20 pixels whatever the screen's
    // point scaling.
    font.setPixelSize(12);
    label->setFont(font);
    return label;
}

} // namespace

TFSetGridInfo::TFSetGridInfo(QWidget *owner, QWidget *centreOn)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
    , CDS1(std::make_unique<vrn::ClientDataSet>())
{
    setObjectName(QStringLiteral("FSetGridInfo"));
    GridLayoutWindow::SetUpFrame(this, kClientWidth, kClientHeight);

    PnlHeader = GridLayoutWindow::NewHeader(this, kContentWidth, QStringLiteral("SETGRIDINFO"), ImgHeaderIcon,
                                            BtnClose, ResultCancel);
    // The icon is a widget of its own and gets its own mouse events, so both need the filter for
    // the window to be dragged by either.
    PnlHeader->installEventFilter(this);
    ImgHeaderIcon->installEventFilter(this);
    connect(BtnClose, &TLiteButton::OnClick, this, &TFSetGridInfo::BtnCloseClick);

    // 398 - 2 - 28 leaves 368 pixels below the header.
    const int gridHeight = kClientHeight - 2 * kBorder - kHeaderHeight;
    PnlGrid = new TLitePanel(this);
    PnlGrid->setObjectName(QStringLiteral("PnlGrid"));
    PnlGrid->setGeometry(kBorder, kBorder + kHeaderHeight, kContentWidth, gridHeight);
    PnlGrid->SetColor(clWhite);
    PnlGrid->SetColorEnd(clWhite);
    PnlGrid->SetShowCaption(false);
    PnlGrid->SetBevelEdges({});

    const int innerWidth = kContentWidth - 2 * kInner;
    PnlTitle = new TLitePanel(PnlGrid);
    PnlTitle->setObjectName(QStringLiteral("PnlTitle"));
    PnlTitle->setGeometry(kInner, kInner, innerWidth, kTitleHeight);
    PnlTitle->SetColor(clWhite);
    PnlTitle->SetColorEnd(clWhite);
    PnlTitle->SetCaption(QStringLiteral("SETGRIDINFO"));
    PnlTitle->SetAlignment(taLeftJustify);
    PnlTitle->SetBevelOuter(TLitePanel::bvRaised);
    PnlTitle->SetBevelEdges(beBottom);
    PnlTitle->SetColorFrame(kTitleLine);
    QFont bold = font();
    bold.setBold(true);
    PnlTitle->setFont(bold);

    // 32 - 6 - 26 is 0: the buttons touch the top of the title panel and leave the gap below them,
    // clear of its bottom line.
    const int buttonTop = kTitleHeight - kButtonGap - kButtonHeight;
    int right = innerWidth;
    // Places buttons from the right edge inwards, so the order of the calls is the order from
    // right to left. With an inner width of 582, delete starts at 502, save at 416 and apply at
    // 330.
    const auto placeButton = [&](TLiteButton *button) {
        right -= kButtonWidth;
        button->setGeometry(right, buttonTop, kButtonWidth, kButtonHeight);
        right -= kButtonGap;
    };
    BtnDelete = GridLayoutWindow::NewButton(PnlTitle, "BtnDelete", QStringLiteral("BtnDelete"));
    placeButton(BtnDelete);
    BtnSave = GridLayoutWindow::NewButton(PnlTitle, "BtnSave", QStringLiteral("BtnSave"));
    placeButton(BtnSave);
    BtnApply = GridLayoutWindow::NewButton(PnlTitle, "BtnApply", QStringLiteral("CHOICEGRID"));
    placeButton(BtnApply);
    connect(BtnDelete, &TLiteButton::OnClick, this, &TFSetGridInfo::BtnDeleteClick);
    connect(BtnSave, &TLiteButton::OnClick, this, &TFSetGridInfo::BtnSaveClick);
    connect(BtnApply, &TLiteButton::OnClick, this, &TFSetGridInfo::BtnApplyClick);

    PnlGrid1 = new TLitePanel(PnlGrid);
    PnlGrid1->setObjectName(QStringLiteral("PnlGrid1"));
    PnlGrid1->setGeometry(kInner, kInner + kTitleHeight, innerWidth, kHintHeight);
    PnlGrid1->SetColor(clWhite);
    PnlGrid1->SetColorEnd(clWhite);
    PnlGrid1->SetShowCaption(false);
    PnlGrid1->SetBevelEdges({});
    // The two hints share one strip: this one takes 291 + 40 = 331 pixels and the next starts at
    // 331 with the other 251.
    LblCode = NewHint(PnlGrid1, "LblCode", {0, 0, innerWidth / 2 + 40, kHintHeight},
                      QStringLiteral("※ 삭제 : 체크박스 선택 후 삭제작업을 수행하십시오."), taLeftJustify);
    LiteLabel1 = NewHint(PnlGrid1, "LiteLabel1", {innerWidth / 2 + 40, 0, innerWidth / 2 - 40, kHintHeight},
                         QStringLiteral("※ 기본그리드 설정 : 디폴트여부 선택"), taRightJustify);

    DBGrid1 = new vrn::DataGrid(PnlGrid);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // 7 + 32 + 20 puts the grid at 59, which leaves it 368 - 59 - 7 = 302 pixels of height.
    const int gridTop = kInner + kTitleHeight + kHintHeight;
    DBGrid1->setGeometry(kInner, gridTop, innerWidth, gridHeight - gridTop - kInner);
    SetUpGrid();

    GridLayoutWindow::CentreOn(this, centreOn);
}

// Members are destroyed before QDialog deletes its child widgets, so CDS1 would go first if the
// grid were left to its parent.
TFSetGridInfo::~TFSetGridInfo()
{
    // The grid reads the dataset until it goes.
    delete DBGrid1;
}

// These column settings go by field name, so they can be made before a dataset is bound. Widths
// and visibility go by column index and have to wait for BindList.
void TFSetGridInfo::SetUpGrid()
{
    DBGrid1->setOptions({});
    QTableView *view = DBGrid1->view();
    view->setObjectName(QStringLiteral("DBGridView1"));
    view->setFrameShape(QFrame::NoFrame);
    view->setStyleSheet(QStringLiteral("QTableView { gridline-color: #DDDDDD; }"));
    view->setFocusPolicy(Qt::StrongFocus);
    view->verticalHeader()->setFixedWidth(40);
    DBGrid1->setColumnCheckBox(kChoice, true);
    DBGrid1->setColumnCheckBox(kDefault, true);
    DBGrid1->setColumnReadOnly(kSeqNo, true);
    DBGrid1->setColumnReadOnly(QStringLiteral("PGMID"), true);
    DBGrid1->setColumnReadOnly(QStringLiteral("GRIDNM"), true);
    // A click on this header is passed to Common's handler below, so it must not sort the list as
    // well.
    DBGrid1->setColumnSortable(kChoice, false);
    DBGrid1->setColumnSortable(kDefault, false);
    DBGrid1->setColumnCaption(kChoice, QStringLiteral("선택"));
    DBGrid1->setColumnCaption(kSeqNo, QStringLiteral("순번"));
    DBGrid1->setColumnCaption(kGridAlias, QStringLiteral("그리드 별칭"));
    DBGrid1->setColumnCaption(kDefault, QStringLiteral("디폴트여부"));
    connect(view, &QTableView::doubleClicked, this, &TFSetGridInfo::DBGridView1CellDblClick);
    // Mouse events reach the viewport rather than the view, so the filter for double-clicks has to
    // sit there.
    view->viewport()->installEventFilter(this);
    // The index is looked up at each click, since the dataset has no fields yet when this is
    // connected.
    connect(DBGrid1, &vrn::DataGrid::columnHeaderClicked, this, [this](int column) {
        if (column == CDS1->fieldIndex(kChoice))
            DBGridView1Column1HeaderClick();
    });
    connect(DBGrid1->model(), &QAbstractItemModel::dataChanged, this, &TFSetGridInfo::CellChanged);
}

void TFSetGridInfo::OpenList(const QString &paramValue)
{
    // If this throws, BindList is not reached and the error goes on to the caller before the
    // window is run.
    Common->OpenProcToDataSet(CDS1.get(), QStringLiteral("PKG_FMAIN.PROC_OPEN_GRIDINFO"), paramValue);
    BindList();
}

void TFSetGridInfo::BindList()
{
    // Taken before the grid is bound, so no edit can slip into the copy.
    FLoaded = CDS1->rows();
    DBGrid1->setDataSet(CDS1.get());
    const struct {
        const QString &name;
        int width;
    } widths[] = {{kChoice, 48}, {kSeqNo, 72}, {kGridAlias, 320}, {kDefault, 80}};
    for (const auto &[name, width] : widths) {
        // A field that the procedure did not return gives -1 and is skipped, here and for the
        // hidden columns below.
        const int column = CDS1->fieldIndex(name);
        if (column >= 0)
            DBGrid1->setColumnWidth(column, width);
    }
    for (const char *hidden : {"PGMID", "GRIDNM"}) {
        const int column = CDS1->fieldIndex(QLatin1String(hidden));
        if (column >= 0)
            DBGrid1->setColumnVisible(column, false);
    }
    // The alias takes the width the other columns leave, so the list ends at
    // the window's edge, with a scroll bar or without.
    const int alias = CDS1->fieldIndex(kGridAlias);
    if (alias >= 0)
        DBGrid1->view()->horizontalHeader()->setSectionResizeMode(alias, QHeaderView::Stretch);
    // Makes the first row current, so that apply has a row from the start. Without an alias field,
    // qMax turns the -1 into column 0.
    if (!CDS1->isEmpty())
        DBGrid1->view()->setCurrentIndex(DBGrid1->model()->index(0, qMax(0, CDS1->fieldIndex(kGridAlias))));
}

QString TFSetGridInfo::ChosenSeqNo() const
{
    const int seqNo = CDS1->fieldIndex(kSeqNo);
    if (!CDS1->active() || CDS1->isEmpty() || seqNo < 0)
        return QString();
    const QModelIndex current = DBGrid1->view()->currentIndex();
    // Sorting can make the row on screen differ from the row in CDS1, so the view's row is
    // translated first. If the list is sorted so that dataset row 3 is on top, view row 0 gives 3.
    int dataRow = current.isValid() ? DBGrid1->model()->rowIndex().dataRow(current.row()) : -1;
    // With rows present but no usable current cell, the first dataset row counts as chosen.
    if (dataRow < 0)
        dataRow = 0;
    const vrn::DataRow &row = CDS1->rows().at(dataRow);
    return seqNo < row.size() ? row.at(seqNo).toString() : QString();
}

QString TFSetGridInfo::SysParam(const char *name) const
{
    return Common->GetSysParam(QLatin1String(name));
}

// Needed because TLiteButton sets itself to take no focus: a click on save or delete would leave a
// cell editor open and its text out of CDS1.
void TFSetGridInfo::PostEdit()
{
    // An open cell editor hands its text to the list as it loses the focus.
    QWidget *focused = QApplication::focusWidget();
    QTableView *view = DBGrid1->view();
    // Acts only when the focus is inside the view but not on the view itself, which is where an
    // open editor sits.
    if (focused && focused != view && view->isAncestorOf(focused)) {
        focused->clearFocus();
        view->setFocus(Qt::OtherFocusReason);
    }
}

// Neither posts nor saves edits. An empty list keeps the window open, so the OK result comes only
// with at least one row.
void TFSetGridInfo::BtnApplyClick()
{
    if (CDS1->active() && !CDS1->isEmpty())
        done(ResultOK);
}

void TFSetGridInfo::BtnSaveClick()
{
    if (!CDS1->active())
        return;
    // Has to come before the dataset is turned into text, or the cell still being edited would be
    // sent with its old value.
    PostEdit();
    if (CDS1->isEmpty()) {
        Common->ShowMsg(Common->GetText(QStringLiteral("MSG_S01")), 3, QString());
        return;
    }
    vrn::NameValueList &params = *Common->Params();
    GridLayoutRules::DataParams(params, SysParam("COMPCD"), SysParam("USERID"),
                                Common->DataSetToText(CDS1.get(), 0, QString(), false), SysParam("USERID"),
                                SysParam("USERIP"));
    Common->RunProc(QStringLiteral("PKG_FMAIN.PROC_SAVE_EDITINGGRIDINFO"), params.commaText());
    Common->ShowMsg(Common->GetText(QStringLiteral("MSG_S03")), 0, QString());
}

void TFSetGridInfo::BtnDeleteClick()
{
    if (!CDS1->active())
        return;
    PostEdit();
    const QString nothingChosen = QStringLiteral("MSG_D01");
    // Two checks share one message: this one stops when the list is unchanged since loading,
    // AnyTicked below when there are edits but no ticked row.
    if (!GridLayoutRules::HasPendingChanges(*CDS1, FLoaded)) {
        Common->ShowMsg(Common->GetText(nothingChosen), 3, QString());
        return;
    }
    QTableView *view = DBGrid1->view();
    view->setUpdatesEnabled(false);
    // Turns painting back on for the early returns below and when the server call throws.
    const auto resume = qScopeGuard([view] { view->setUpdatesEnabled(true); });
    if (!GridLayoutRules::AnyTicked(*CDS1)) {
        Common->ShowMsg(Common->GetText(nothingChosen), 3, QString());
        return;
    }
    // Any answer but 6 ends the command before anything is sent.
    if (Common->ShowMsg(Common->GetText(QStringLiteral("MSG_D02")), 2, QString()) != 6)
        return;
    vrn::NameValueList &params = *Common->Params();
    // Only four fields are sent, so edits to the alias or the default are not saved by a delete.
    GridLayoutRules::DataParams(params, SysParam("COMPCD"), SysParam("USERID"),
                                Common->DataSetToText(CDS1.get(), 0, QStringLiteral("CHOICE,PGMID,GRIDNM,SEQNO"), false),
                                SysParam("USERID"), SysParam("USERIP"));
    QString output;
    Common->RunProcEx(0, QStringLiteral("PKG_FMAIN.PROC_DELETE_GRIDINFO"), params.commaText(), output, -1);
    // Runs after the server call, so an error there leaves the rows in the list. FLoaded is passed
    // along so that a deleted row does not count as a pending change afterwards.
    GridLayoutRules::RemoveTicked(*CDS1, FLoaded);
    DBGrid1->refresh();
    if (!CDS1->isEmpty())
        view->setCurrentIndex(DBGrid1->model()->index(0, qMax(0, CDS1->fieldIndex(kGridAlias))));
    // Painting resumes before the message appears, so the shortened list is already visible behind
    // it. The guard's later call then changes nothing.
    view->setUpdatesEnabled(true);
    Common->ShowMsg(Common->GetText(QStringLiteral("MSG_D03")), 3, QString());
}

void TFSetGridInfo::BtnCloseClick()
{
    done(ResultCancel);
}

void TFSetGridInfo::DBGridView1DblClick()
{
    BtnApplyClick();
}

void TFSetGridInfo::DBGridView1CellDblClick(const QModelIndex &)
{
    BtnApplyClick();
}

void TFSetGridInfo::DBGridView1Column1HeaderClick()
{
    // Lives only until this method returns, so the pointer handed over is good for the length of
    // the call.
    vrn::GridColumn column(DBGrid1, CDS1->fieldIndex(kChoice));
    Common->ColumnHeaderClick(&column);
}

void TFSetGridInfo::CellChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    const int column = CDS1->fieldIndex(kDefault);
    // Lets through only a change of one cell in the default column; changes reported for a larger
    // range are ignored. The flag matters because clearing the other rows goes through setData,
    // whose dataChanged signals come back here.
    if (FApplyingDefault || column < 0 || topLeft != bottomRight || topLeft.column() != column)
        return;
    const int dataRow = DBGrid1->model()->rowIndex().dataRow(topLeft.row());
    if (dataRow >= 0)
        DBGridView1Column4PropertiesEditValueChanged(dataRow);
}

// Takes a dataset row, not a row on screen, and writes "N" through the model so that the view
// follows. The flag, the current cell and painting are put back by the guard, also if a write
// throws.
void TFSetGridInfo::DBGridView1Column4PropertiesEditValueChanged(int dataRow)
{
    const int column = CDS1->fieldIndex(kDefault);
    if (column < 0)
        return;
    QTableView *view = DBGrid1->view();
    vrn::DataGridModel *model = DBGrid1->model();
    FApplyingDefault = true;
    view->setUpdatesEnabled(false);
    const QModelIndex remembered = view->currentIndex();
    const auto resume = qScopeGuard([&] {
        // Put back while painting is still off, so the walk of the current cell through the other
        // rows does not show.
        if (remembered.isValid())
            view->setCurrentIndex(remembered);
        view->setUpdatesEnabled(true);
        FApplyingDefault = false;
    });
    // Worked out once before the first write, so the loop does not depend on values it changes
    // itself.
    const QList<int> others = GridLayoutRules::OtherDefaultRows(*CDS1, dataRow);
    for (int row = 0; row < model->rowCount(); ++row) {
        // The list holds dataset rows while the loop counts view rows. If the list is {0} and
        // dataset row 0 is shown third, only the pass with row 2 writes.
        if (!others.contains(model->rowIndex().dataRow(row)))
            continue;
        const QModelIndex cell = model->index(row, column);
        view->setCurrentIndex(cell);
        model->setData(cell, QStringLiteral("N"), Qt::EditRole);
    }
}

bool TFSetGridInfo::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == PnlHeader || watched == ImgHeaderIcon) && GridLayoutWindow::StartsHeaderDrag(this, event))
        return true;
    // Handles double-clicks on the empty area only. One on a cell arrives through the
    // doubleClicked signal instead, so a double-click does not apply twice.
    if (watched == DBGrid1->view()->viewport() && event->type() == QEvent::MouseButtonDblClick
        && !DBGrid1->view()->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint()).isValid()) {
        DBGridView1DblClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
