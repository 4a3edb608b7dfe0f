/*
 * Lets the user pick one row of a data set and writes its values into the controls of a form. run
 * resolves the field names, opens the dialog with the edit's present text as the filter, and
 * copies the chosen row's values once the dialog is accepted. Inside, applyFilter rebuilds the
 * shown rows whenever the text changes, and m_matches leads from a shown row back to its row in
 * the full set. choose relies on that, so the two have to be replaced together.
 */
#include "LookupDialog.h"

#include "LookupFilter.h"

#include <DataGrid.h>
#include <DataGridModel.h>
#include <Exception.h>
#include <ModalRun.h>

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace vrn::common {

namespace {

constexpr int kRowsInSight = 12;
constexpr int kMinWidth = 380;
// Room for a short head and a code, however narrow the contents.
constexpr int kMinColumnWidth = 72;

// The text property a control shows: the custom controls' Caption, else the
// widgets' own text.
QMetaProperty textProperty(const QObject *control)
{
    // A property that cannot be written is passed over, so a control with a read-only Caption is
    // still served through its text.
    const QMetaObject *meta = control->metaObject();
    for (const char *name : {"Caption", "text"}) {
        const int index = meta->indexOfProperty(name);
        if (index >= 0 && meta->property(index).isWritable())
            return meta->property(index);
    }
    // The invalid property makes controlText return empty text and setControlText do nothing.
    return QMetaProperty();
}

QString controlText(const QObject *control)
{
    const QMetaProperty property = textProperty(control);
    return property.isValid() ? property.read(control).toString() : QString();
}

void setControlText(QObject *control, const QString &text)
{
    const QMetaProperty property = textProperty(control);
    if (property.isValid())
        property.write(control, text);
}

// "NAME, CITY" gives NAME and CITY. Empty items are kept because positions matter for the targets
// in run; an empty text gives one empty item.
QStringList commaList(const QString &text)
{
    QStringList items = text.split(u',');
    for (QString &item : items)
        item = item.trimmed();
    return items;
}

} // namespace

LookupDialog::LookupDialog(const DataSet &rows, int shownColumns, const QString &filter, const TextOf &textOf,
                           QWidget *parent)
    : QDialog(parent)
    , m_rows(rows)
    , m_shown(rows.fields(), {})
    , m_filter(new QLineEdit(this))
    , m_grid(new DataGrid(this))
    , m_emptyLine(new QLabel(textOf(QStringLiteral("MSG_LOOKUP_EMPTY")), this))
{
    setObjectName(QStringLiteral("LookupDialog"));
    setWindowTitle(textOf(QStringLiteral("Lookup")));
    const int fieldCount = m_rows.fieldCount();
    // Zero or less shows all fields, and a larger number than there are fields is cut: 5 asked of
    // 3 shows 3.
    const int count = shownColumns > 0 ? std::min(shownColumns, fieldCount) : fieldCount;
    for (int column = 0; column < count; ++column)
        m_columns.append(column);

    auto *filterLabel = new QLabel(textOf(QStringLiteral("SEARCH")), this);
    filterLabel->setBuddy(m_filter);
    m_filter->setObjectName(QStringLiteral("EdtFilter"));
    m_filter->setClearButtonEnabled(true);
    m_filter->installEventFilter(this);
    auto *filterRow = new QHBoxLayout;
    filterRow->addWidget(filterLabel);
    filterRow->addWidget(m_filter, 1);

    m_grid->setObjectName(QStringLiteral("GrdLookup"));
    // The grid is tied to m_shown once. applyFilter assigns new contents to the same object, so
    // the pointer given here stays valid.
    m_shown.open();
    m_grid->setDataSet(&m_shown);
    for (int column = 0; column < fieldCount; ++column) {
        const QString name = m_rows.fields().at(column).name;
        m_grid->setColumnCaption(name, textOf(name));
        // The fields that are not shown stay in the grid as hidden columns, which keeps column
        // numbers equal to field numbers.
        m_grid->setColumnVisible(column, m_columns.contains(column));
    }
    QTableView *view = m_grid->view();
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->horizontalHeader()->setStretchLastSection(true);
    connect(view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &cell) {
        if (cell.isValid())
            choose();
    });

    m_emptyLine->setObjectName(QStringLiteral("LblEmpty"));
    m_emptyLine->setAlignment(Qt::AlignCenter);

    auto *ok = new QPushButton(textOf(QStringLiteral("OK")), this);
    ok->setObjectName(QStringLiteral("BtnOK"));
    auto *cancel = new QPushButton(textOf(QStringLiteral("Cancel")), this);
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    connect(ok, &QPushButton::clicked, this, &LookupDialog::choose);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filterRow);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_emptyLine);
    layout->addLayout(buttons);

    // The text is set before the signal is connected and the filter is then applied by hand. The
    // first pass so runs exactly once, even for an empty text that would signal no change.
    m_filter->setText(filter);
    applyFilter(m_filter->text());
    connect(m_filter, &QLineEdit::textChanged, this, &LookupDialog::applyFilter);
    // Comes after the first filter, so the columns are fitted to the rows shown at the start;
    // later filtering leaves the size of the dialog alone.
    fitToColumns();
    m_filter->setFocus(Qt::OtherFocusReason);
}

LookupDialog::~LookupDialog() = default;

void LookupDialog::applyFilter(const QString &text)
{
    // Matches are row numbers of the full set: if rows 2, 5 and 9 match, they become the shown
    // rows 0, 1 and 2.
    m_matches = lookupMatches(m_rows, m_columns, text);
    QList<DataRow> rows;
    rows.reserve(m_matches.size());
    for (const int row : std::as_const(m_matches))
        rows.append(m_rows.rows().at(row));
    m_shown = DataSet(m_rows.fields(), rows);
    m_shown.open();
    m_grid->refresh();
    m_emptyLine->setVisible(m_shown.isEmpty());
    // Makes the first match current, so that Enter in the filter chooses it without a step into
    // the grid. The column has to be a shown one.
    if (!m_shown.isEmpty() && !m_columns.isEmpty())
        m_grid->view()->setCurrentIndex(m_grid->model()->index(0, m_columns.first()));
}

void LookupDialog::choose()
{
    const QModelIndex current = m_grid->view()->currentIndex();
    // Two steps lead back to the full set: from the view's row to a data row of m_shown, then
    // through m_matches. With the matches 2, 5 and 9, data row 1 gives 5. Without a current row
    // nothing is chosen and the dialog stays open.
    const int dataRow = current.isValid() ? m_grid->model()->rowIndex().dataRow(current.row()) : -1;
    if (dataRow < 0 || dataRow >= m_matches.size())
        return;
    m_chosen = m_matches.at(dataRow);
    accept();
}

void LookupDialog::fitToColumns()
{
    QTableView *view = m_grid->view();
    const int rowHeight = view->verticalHeader()->defaultSectionSize();
    const int frame = 2 * view->frameWidth();
    // Twelve rows of 24 pixels, a header of 26 and a frame of 2 together need 316 pixels.
    const int gridHeight = view->horizontalHeader()->sizeHint().height() + kRowsInSight * rowHeight + frame;
    m_grid->setMinimumHeight(gridHeight);
    resize(kMinWidth, sizeHint().height());
    // Applies the new geometry at once instead of on the next event, so that bestFit works on a
    // grid that already has its size.
    layout()->activate();
    m_grid->bestFit();

    int columns = 0;
    for (const int column : std::as_const(m_columns)) {
        // Widened columns have to be counted at their new width, so this comes before the sum.
        if (m_grid->columnWidth(column) < kMinColumnWidth)
            m_grid->setColumnWidth(column, kMinColumnWidth);
        columns += m_grid->columnWidth(column);
    }
    const QMargins margins = layout()->contentsMargins();
    const int scrollBar = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
    // Columns of 300 and 200, a frame of 2, a scroll bar of 16 and margins of 9 on either side
    // make 536. The scroll bar is always allowed for, so that its appearance does not cover the
    // last column.
    int width = std::max(kMinWidth, columns + frame + scrollBar + margins.left() + margins.right());
    QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
    const QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    QRect area = screen ? screen->availableGeometry() : QRect();
    // Wide contents stop at nine tenths of the screen: 1152 of 1280 pixels.
    if (area.isValid())
        width = std::min(width, area.width() * 9 / 10);
    resize(width, sizeHint().height());
    // Until here the area was the screen, as a limit for the width; now it becomes the place to
    // centre on. Without an owner it remains the screen.
    if (owner)
        area = owner->frameGeometry();
    if (area.isValid())
        move(area.center() - rect().center());
}

bool LookupDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The arrow and page keys in the filter move through the rows.
    if (watched == m_filter && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // The focus stays in the filter, so typing can go on between the moves. Returning true
            // keeps the line edit from handling the key as well.
            QCoreApplication::sendEvent(m_grid->view(), event);
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void LookupDialog::keyPressEvent(QKeyEvent *event)
{
    // A focused button takes Enter itself; here it comes from the filter or
    // the grid, and chooses rather than pressing a default button.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        choose();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

// The first field belongs to the edit and is also the result; the following fields go to the
// targets in order. Field names are resolved before the dialog opens, so an unknown one raises at
// once and no control has been changed.
QVariant LookupDialog::run(QWidget &edit, const QString &targets, const DataSet &rows, const QString &fields,
                           int shownColumns, const TextOf &textOf)
{
    QList<int> fieldIndexes;
    for (const QString &name : commaList(fields)) {
        if (name.isEmpty())
            continue;
        const int index = rows.fieldIndex(name);
        if (index < 0)
            throw Exception(QStringLiteral("The look-up rows have no field %1").arg(name));
        fieldIndexes.append(index);
    }
    // Without any field name the first field of the rows is taken.
    if (fieldIndexes.isEmpty() && rows.fieldCount() > 0)
        fieldIndexes.append(0);

    LookupDialog dialog(rows, shownColumns, controlText(&edit), textOf, edit.window());
    // A null value tells the caller that nothing was chosen; no control has been written to in
    // that case.
    if (runModal(&dialog) != QDialog::Accepted || dialog.chosenRow() < 0 || fieldIndexes.isEmpty())
        return QVariant();
    const DataRow &chosen = rows.rows().at(dialog.chosenRow());
    // A row may hold fewer values than there are fields; the missing ones count as null and clear
    // their control's text.
    const auto valueOf = [&chosen](int field) { return field < chosen.size() ? chosen.at(field) : QVariant(); };

    setControlText(&edit, valueOf(fieldIndexes.first()).toString());
    const QStringList targetNames = commaList(targets);
    QWidget *window = edit.window();
    // With the fields NAME, CITY, ZIP and the targets EdtCity, EdtZip, field 1 goes to target 0
    // and field 2 to target 1. Surplus fields or targets are ignored, and an empty or unknown
    // target skips its value without shifting the others.
    for (int i = 1; i < fieldIndexes.size() && i - 1 < targetNames.size(); ++i) {
        const QString &name = targetNames.at(i - 1);
        QWidget *target = name.isEmpty() ? nullptr : window->findChild<QWidget *>(name);
        if (target)
            setControlText(target, valueOf(fieldIndexes.at(i)).toString());
    }
    // The value keeps its own type here, while the edit got it as text.
    return valueOf(fieldIndexes.first());
}

} // namespace vrn::common
