/*
 * Shows a dataset as a table that can be sorted, grouped, filtered, rearranged and copied. Sort
 * keys, group columns and filters live in the model's row index; a method that changes them must
 * end in applyIndexSettings(), which rebuilds the model and brings the group-by box up to date.
 * Order, width and visibility of the columns live in the horizontal header, whose logical index is
 * the field's number and whose visual index is the place on screen. Row numbers also come in two
 * kinds, rows as shown and rows of the dataset, and the methods here translate between them.
 */
#include "DataGrid.h"

#include "DataGridModel.h"
#include "DataSet.h"
#include "GridFilterPopup.h"
#include "GridGroupByBox.h"
#include "GridView.h"
#include "GridLayout.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QGuiApplication>
#include <QHash>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace vrn {

namespace {

// Spreadsheets take a tab as the next cell and a line break as the next row.
QString plainCell(QString text)
{
    // Each such character becomes one space, so a carriage return with a line feed leaves two.
    for (QChar &c : text) {
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    }
    return text;
}

} // namespace

// Starts with the column menu as the only option set. The call to applyOptions() at the end brings
// the box and the selection mode in line with that.
DataGrid::DataGrid(QWidget *parent)
    : QWidget(parent)
    , m_model(new DataGridModel(this))
    , m_groupByBox(new GridGroupByBox(this))
    , m_view(new GridView(m_model, this))
    , m_options(QuickColumnCustomization)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_groupByBox);
    layout->addWidget(m_view);

    m_view->setObjectName(QStringLiteral("GridSite"));
    // Rows have one fixed height, so wrapped text would be cut off.
    m_view->setWordWrap(false);
    m_view->setAlternatingRowColors(true);
    m_view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);
    // Focus given to the grid goes to the view, which handles the keys.
    setFocusProxy(m_view);

    // Fixed row heights keep a million rows as cheap as ten.
    QHeaderView *rows = m_view->verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // A font 16 pixels high gives rows of 24. The font is measured once, here.
    rows->setDefaultSectionSize(m_view->fontMetrics().height() + 8);

    QHeaderView *header = m_view->horizontalHeader();
    // As tall as a row: the header's own hint counts the Latin face only and
    // cuts Hangul drawn in a taller fallback font.
    header->setMinimumHeight(rows->defaultSectionSize());
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    // Mouse events of a header go to its viewport, so a filter on the header itself would not see
    // them.
    header->viewport()->installEventFilter(this);

    connect(header, &QHeaderView::sectionClicked, this, &DataGrid::headerClicked);
    connect(header, &QHeaderView::customContextMenuRequested, this, &DataGrid::headerMenu);
    // Also emitted when code moves a section, so group captions follow the first shown column
    // after moveColumn() too.
    connect(header, &QHeaderView::sectionMoved, this, &DataGrid::updateGroupTextColumn);
    connect(m_view, &QAbstractItemView::clicked, this, &DataGrid::itemClicked);
    connect(m_groupByBox, &GridGroupByBox::columnDropped, this, &DataGrid::groupBy);
    connect(m_groupByBox, &GridGroupByBox::ungroupRequested, this, &DataGrid::ungroup);
    applyOptions();
}

DataGrid::~DataGrid() = default;

DataSet *DataGrid::dataSet() const
{
    return m_model->dataSet();
}

// Sort keys, groups and filters refer to columns by number, which would mean other fields in the
// new dataset, so they are dropped before the model gets it. Null is accepted; a layout that waits
// for data then goes on waiting.
void DataGrid::setDataSet(DataSet *dataSet)
{
    GridRowIndex &index = m_model->rowIndex();
    index.setSortKeys({});
    index.setGroupColumns({});
    index.clearFilters();
    m_model->setDataSet(dataSet);
    QHeaderView *header = m_view->horizontalHeader();
    for (int column = 0; column < m_model->columnCount(); ++column) {
        // Going from left to right, the places before this column are already final. The order 2,
        // 0, 1 becomes 0, 2, 1 after column 0 and 0, 1, 2 after column 1.
        header->moveSection(header->visualIndex(column), column);
        header->setSectionHidden(column, false);
        header->resizeSection(column, header->defaultSectionSize());
    }
    updateGroupByBox();
    updateGroupTextColumn();
    // The exchange clears the member first and passes the bytes on separately, as restoreLayout()
    // assigns that member itself.
    if (dataSet && !m_pendingLayout.isEmpty())
        restoreLayout(std::exchange(m_pendingLayout, QByteArray()));
}

// Builds the shown rows anew from the dataset under the present sorting, grouping and filters.
void DataGrid::refresh()
{
    applyIndexSettings();
}

void DataGrid::setOptions(Options options)
{
    m_options = options;
    applyOptions();
}

void DataGrid::setOption(Option option, bool on)
{
    m_options.setFlag(option, on);
    applyOptions();
}

// Can be called at any time, as it only sets widget states from the flags. The options for
// filtering and for the column menu need nothing here, since they are read when the menu or the
// popup is opened.
void DataGrid::applyOptions()
{
    m_groupByBox->setVisible(m_options.testFlag(GroupByBox));
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setSelectionBehavior(m_options.testFlag(CellSelection) ? QAbstractItemView::SelectItems
                                                                   : QAbstractItemView::SelectRows);
}

// Reads the column's options, changes one and writes all of them back, so that the others are
// kept; the setters below do the same. Only the caption also appears in the group-by box, which is
// why this one updates it.
void DataGrid::setColumnCaption(const QString &fieldName, const QString &caption)
{
    DataGridModel::ColumnOptions options = m_model->columnOptions(fieldName);
    options.caption = caption;
    m_model->setColumnOptions(fieldName, options);
    updateGroupByBox();
}

void DataGrid::setColumnReadOnly(const QString &fieldName, bool readOnly)
{
    DataGridModel::ColumnOptions options = m_model->columnOptions(fieldName);
    options.readOnly = readOnly;
    m_model->setColumnOptions(fieldName, options);
}

void DataGrid::setColumnCheckBox(const QString &fieldName, bool checkBox)
{
    DataGridModel::ColumnOptions options = m_model->columnOptions(fieldName);
    options.checkBox = checkBox;
    m_model->setColumnOptions(fieldName, options);
}

void DataGrid::setColumnSortable(const QString &fieldName, bool sortable)
{
    DataGridModel::ColumnOptions options = m_model->columnOptions(fieldName);
    options.sortable = sortable;
    m_model->setColumnOptions(fieldName, options);
}

bool DataGrid::setColumnChecked(int column, bool checked)
{
    return m_model->setColumnChecked(column, checked);
}

QList<GridSortKey> DataGrid::sortKeys() const
{
    return m_model->rowIndex().sortKeys();
}

void DataGrid::setSortKeys(const QList<GridSortKey> &keys)
{
    m_model->rowIndex().setSortKeys(keys);
    applyIndexSettings();
}

// With A ascending as the only key, A again gives A descending and B gives B alone. With add, B
// gives A then B, and A again flips A in its place. Without add, a column that is one of several
// keys becomes the only one and starts ascending.
void DataGrid::sortByColumn(int column, bool add)
{
    QList<GridSortKey> keys = sortKeys();
    // This iterator points into keys, so it must not be used after the list has been appended to
    // or replaced.
    const auto own = std::find_if(keys.begin(), keys.end(),
                                  [column](const GridSortKey &k) { return k.column == column; });
    const auto flipped = [](Qt::SortOrder order) {
        return order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    };
    if (add && own != keys.end())
        own->order = flipped(own->order);
    else if (add)
        keys.append({column, Qt::AscendingOrder});
    else if (keys.size() == 1 && own != keys.end())
        own->order = flipped(own->order);
    else
        keys = {{column, Qt::AscendingOrder}};
    setSortKeys(keys);
}

QList<int> DataGrid::groupColumns() const
{
    return m_model->rowIndex().groupColumns();
}

void DataGrid::setGroupColumns(const QList<int> &columns)
{
    m_model->rowIndex().setGroupColumns(columns);
    applyIndexSettings();
}

// Ignores a column that does not exist or is grouped already, so the list holds no duplicate from
// here. A new column goes to the end of the list.
void DataGrid::groupBy(int column)
{
    if (column < 0 || column >= m_model->columnCount() || groupColumns().contains(column))
        return;
    setGroupColumns(groupColumns() << column);
}

void DataGrid::ungroup(int column)
{
    QList<int> columns = groupColumns();
    // A column that was not grouped causes no rebuild.
    if (columns.removeAll(column) > 0)
        setGroupColumns(columns);
}

// A column without a filter gives a default-constructed one.
GridColumnFilter DataGrid::columnFilter(int column) const
{
    return m_model->rowIndex().filters().value(column);
}

void DataGrid::setColumnFilter(int column, const GridColumnFilter &filter)
{
    m_model->rowIndex().setFilter(column, filter);
    applyIndexSettings();
}

void DataGrid::clearFilters()
{
    m_model->rowIndex().clearFilters();
    applyIndexSettings();
}

// Goes through all rows of the dataset and not just those shown, so values that a filter hides at
// the moment can still be chosen. Values count as equal when their displayed texts are; the first
// row with a text stands for it in the sort.
QStringList DataGrid::columnValues(int column) const
{
    const DataSet *data = dataSet();
    if (!data || column < 0 || column >= data->fieldCount())
        return {};
    QHash<QString, int> firstRow;
    QList<QPair<QString, int>> values;
    for (int row = 0; row < data->recordCount(); ++row) {
        const QString text = m_model->dataCellText(row, column);
        if (!firstRow.contains(text)) {
            firstRow.insert(text, row);
            values.append({text, row});
        }
    }
    const FieldType type = data->fields().at(column).type;
    // Compares the cells and not their texts, so that 2 comes before 10, which as text would be
    // the other way round. Values that compare equal keep the order in which they were found.
    std::stable_sort(values.begin(), values.end(), [&](const auto &a, const auto &b) {
        return GridRowIndex::compareValues(type, data->cell(a.second, column), data->cell(b.second, column)) < 0;
    });
    QStringList texts;
    for (const auto &value : std::as_const(values))
        texts.append(value.first);
    return texts;
}

// Gives null when filtering is switched off or the column does not exist. The popup deletes itself
// when closed, so a caller must not keep the pointer beyond that.
GridFilterPopup *DataGrid::showFilterPopup(int column)
{
    if (!m_options.testFlag(ColumnFiltering) || column < 0 || column >= m_model->columnCount())
        return nullptr;
    auto *popup = new GridFilterPopup(this);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setValues(columnValues(column), columnFilter(column));
    connect(popup, &GridFilterPopup::applied, this,
            [this, column](const GridColumnFilter &filter) { setColumnFilter(column, filter); });
    // The section's position in the viewport takes scrolling into account, so the popup opens at
    // the left edge of the column as seen, just under the header.
    const QHeaderView *header = m_view->horizontalHeader();
    const QPoint below(header->sectionViewportPosition(column), header->height());
    popup->move(header->mapToGlobal(below));
    popup->show();
    return popup;
}

void DataGrid::expandAll()
{
    m_model->expandAll();
}

void DataGrid::collapseAll()
{
    m_model->collapseAll();
}

void DataGrid::setGroupExpanded(int row, bool expanded)
{
    m_model->setGroupExpanded(row, expanded);
}

// Measures only the rows in sight, so the cost does not grow with the table. Rows further down may
// hold wider text that the new width cuts off.
void DataGrid::bestFit()
{
    const int rowCount = m_model->rowCount();
    int first = m_view->rowAt(0);
    int last = m_view->rowAt(m_view->viewport()->height() - 1);
    if (first < 0)
        first = 0;
    // rowAt() gives -1 below the last row. In a viewport 240 pixels high with rows of 24, a long
    // table ends at row 9, while a table of 5 rows gives -1 and so row 4. An empty table gives -1
    // again and the loop measures no row.
    if (last < 0)
        last = rowCount - 1;
    QHeaderView *header = m_view->horizontalHeader();
    const QFontMetrics metrics = m_view->fontMetrics();
    // The delegate's hint can fall short of text in a fallback font (Hangul
    // in a Latin face), so the text's own advance counts too.
    const int margins = 2 * (m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 1) + 2;
    // The grid line is drawn inside the section, so a cell needs one pixel more than its content.
    const int gridLine = m_view->showGrid() ? 1 : 0;
    for (int column = 0; column < m_model->columnCount(); ++column) {
        // A hidden column keeps the width it will have when it is shown again.
        if (header->isSectionHidden(column))
            continue;
        // Starts from the header's own hint, so that narrow cells do not cut the caption.
        int width = header->sectionSizeHint(column);
        for (int row = first; row <= last && row < rowCount; ++row) {
            // A group's caption runs across the row, over every column.
            if (m_model->rowIndex().isGroupRow(row))
                continue;
            const QModelIndex cell = m_model->index(row, column);
            const int text = metrics.horizontalAdvance(m_model->data(cell).toString()) + margins;
            width = std::max({width, m_view->sizeHintForIndex(cell).width() + gridLine, text + gridLine});
        }
        header->resizeSection(column, width);
    }
}

void DataGrid::setColumnVisible(int column, bool visible)
{
    m_view->horizontalHeader()->setSectionHidden(column, !visible);
    // Hiding a section emits no sectionMoved, so the column for the group captions has to be
    // updated here.
    updateGroupTextColumn();
}

bool DataGrid::isColumnVisible(int column) const
{
    return !m_view->horizontalHeader()->isSectionHidden(column);
}

void DataGrid::setColumnWidth(int column, int width)
{
    m_view->horizontalHeader()->resizeSection(column, width);
}

// The header gives 0 for a hidden column.
int DataGrid::columnWidth(int column) const
{
    return m_view->horizontalHeader()->sectionSize(column);
}

// The column is a field number and the position a place on screen counted from the left, hidden
// columns included.
void DataGrid::moveColumn(int column, int position)
{
    QHeaderView *header = m_view->horizontalHeader();
    header->moveSection(header->visualIndex(column), position);
}

// Field numbers of the visible columns in their order on screen, from left to right.
QList<int> DataGrid::shownColumns() const
{
    const QHeaderView *header = m_view->horizontalHeader();
    QList<int> columns;
    for (int position = 0; position < header->count(); ++position) {
        const int column = header->logicalIndex(position);
        if (!header->isSectionHidden(column))
            columns.append(column);
    }
    return columns;
}

int DataGrid::focusedColumn() const
{
    const QModelIndex current = m_view->currentIndex();
    return current.isValid() ? current.column() : -1;
}

QString DataGrid::focusedCellText() const
{
    const QModelIndex current = m_view->currentIndex();
    // cellText() takes a row as shown, unlike dataCellText(), which takes a row of the dataset.
    return current.isValid() ? m_model->cellText(current.row(), current.column()) : QString();
}

// The result follows the order on screen and names each row once. Cells selected in the shown rows
// 3, 1 and 3 give the data rows behind 1 and 3.
QList<int> DataGrid::selectedDataRows() const
{
    QList<int> shown;
    for (const QModelIndex &index : m_view->selectionModel()->selectedIndexes())
        shown.append(index.row());
    std::sort(shown.begin(), shown.end());
    shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
    QList<int> rows;
    for (int row : std::as_const(shown)) {
        const int dataRow = m_model->rowIndex().dataRow(row);
        // A negative number means that no data row lies behind the shown one, so it is left out.
        if (dataRow >= 0)
            rows.append(dataRow);
    }
    return rows;
}

// Returns a new object that the caller owns. The caption line comes first even when there are no
// rows, and the columns are the visible ones in screen order. The columns No and Name with one row
// 7, Kim give the text "No\tName\n7\tKim\n"; the HTML form carries the same cells.
QMimeData *DataGrid::copyData(bool allRows) const
{
    QList<int> rows;
    if (allRows) {
        const std::vector<int> &ordered = m_model->rowIndex().orderedRows();
        rows = QList<int>(ordered.begin(), ordered.end());
    } else {
        rows = selectedDataRows();
    }
    const QList<int> columns = shownColumns();
    QStringList lines;
    QString html = QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body><table><tr>");
    QStringList cells;
    for (int column : columns) {
        cells.append(plainCell(m_model->caption(column)));
        html += QStringLiteral("<th>%1</th>").arg(m_model->caption(column).toHtmlEscaped());
    }
    lines.append(cells.join(u'\t'));
    html += QStringLiteral("</tr>");
    for (int row : std::as_const(rows)) {
        cells.clear();
        html += QStringLiteral("<tr>");
        for (int column : columns) {
            const QString text = m_model->dataCellText(row, column);
            cells.append(plainCell(text));
            // Each cell fills a pattern of its own that is then appended, so a "%1" in the data
            // stays as it is. Escaping keeps characters such as < from being read as markup.
            html += QStringLiteral("<td>%1</td>").arg(text.toHtmlEscaped());
        }
        lines.append(cells.join(u'\t'));
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table></body></html>");
    auto *mime = new QMimeData;
    mime->setText(lines.join(u'\n') + u'\n');
    mime->setHtml(html);
    return mime;
}

void DataGrid::copyFocusedCellToClipboard() const
{
    QGuiApplication::clipboard()->setText(focusedCellText());
}

void DataGrid::copyToClipboard(bool allRows) const
{
    // The clipboard takes ownership of the data.
    QGuiApplication::clipboard()->setMimeData(copyData(allRows));
}

// Columns are written by field name and not by number, so a layout still fits when the dataset's
// fields come in another order. Without a dataset only the state of the group-by box is written.
QByteArray DataGrid::saveLayout() const
{
    GridLayout layout;
    const DataSet *data = dataSet();
    // May be called only when there is a dataset.
    const auto name = [data](int column) { return data->fields().at(column).name; };
    if (data) {
        const QHeaderView *header = m_view->horizontalHeader();
        for (int position = 0; position < header->count(); ++position) {
            const int column = header->logicalIndex(position);
            // A hidden column is written with width 0, which restoreLayout() takes as no width.
            layout.columns.append({name(column), header->sectionSize(column), !header->isSectionHidden(column)});
        }
        for (const GridSortKey &key : sortKeys())
            layout.sorting.append({name(key.column), key.order});
        for (int column : groupColumns())
            layout.grouping.append(name(column));
        const QHash<int, GridColumnFilter> &filters = m_model->rowIndex().filters();
        // Walks the fields and not the hash, whose order is not defined, so that equal filters are
        // written in the same order.
        for (int column = 0; column < data->fieldCount(); ++column) {
            if (filters.contains(column))
                layout.filters.append({name(column), filters.value(column)});
        }
    }
    layout.groupByBoxShown = m_options.testFlag(GroupByBox);
    return layout.toJson();
}

// Without a dataset the names cannot be matched to fields, so only the group-by box is set and the
// JSON waits for setDataSet(). With one, names that the dataset does not know are skipped and the
// rest of the layout still applies.
void DataGrid::restoreLayout(const QByteArray &json)
{
    const GridLayout layout = GridLayout::fromJson(json);
    setOption(GroupByBox, layout.groupByBoxShown);
    const DataSet *data = dataSet();
    m_pendingLayout = data ? QByteArray() : json;
    if (!data)
        return;
    QStringList design;
    for (const FieldDef &field : data->fields())
        design.append(field.name);
    const QList<int> order = layout.shownOrder(design);
    QHeaderView *header = m_view->horizontalHeader();
    // Filled from left to right as in setDataSet(), so that a later move does not disturb a place
    // already set.
    for (int position = 0; position < order.size(); ++position)
        header->moveSection(header->visualIndex(order.at(position)), position);
    for (const GridLayout::Column &column : layout.columns) {
        const int field = data->fieldIndex(column.name);
        if (field < 0)
            continue;
        // A column saved while hidden has width 0; it keeps its present width for when it is
        // shown.
        if (column.width > 0)
            header->resizeSection(field, column.width);
        header->setSectionHidden(field, !column.visible);
    }

    GridRowIndex &index = m_model->rowIndex();
    QList<GridSortKey> keys;
    for (const GridLayout::SortKey &key : layout.sorting) {
        const int field = data->fieldIndex(key.column);
        if (field >= 0)
            keys.append({field, key.order});
    }
    QList<int> groups;
    for (const QString &column : layout.grouping) {
        const int field = data->fieldIndex(column);
        // A field named twice is grouped only once, as groupBy() also ensures.
        if (field >= 0 && !groups.contains(field))
            groups.append(field);
    }
    // Goes to the index directly and not through the public setters, each of which would rebuild
    // the model; one rebuild at the end covers all three. The old filters are cleared first, or
    // those of columns missing from the layout would remain.
    index.setSortKeys(keys);
    index.setGroupColumns(groups);
    index.clearFilters();
    for (const GridLayout::Filter &filter : layout.filters) {
        const int field = data->fieldIndex(filter.column);
        if (field >= 0)
            index.setFilter(field, filter.filter);
    }
    applyIndexSettings();
}

// Changes to the row index show only after the rebuild, so it comes before the updates of the box
// and the caption column.
void DataGrid::applyIndexSettings()
{
    m_model->rebuild();
    updateGroupByBox();
    updateGroupTextColumn();
}

void DataGrid::updateGroupByBox()
{
    QList<QPair<int, QString>> columns;
    for (int column : groupColumns())
        columns.append({column, m_model->caption(column)});
    m_groupByBox->setColumns(columns);
}

// The group caption starts in the leftmost visible column, whichever field that is. With all
// columns hidden it falls back to column 0.
void DataGrid::updateGroupTextColumn()
{
    const QList<int> columns = shownColumns();
    m_model->setGroupTextColumn(columns.isEmpty() ? 0 : columns.first());
}

// The signal goes out for any clicked column, sortable or not, and before the sorting changes.
// Shift adds the column to the present keys.
void DataGrid::headerClicked(int column)
{
    emit columnHeaderClicked(column);
    if (m_model->columnOptions(column).sortable)
        sortByColumn(column, QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier));
}

// A click on a group row opens or closes the group. For other rows the group index is negative and
// nothing happens.
void DataGrid::itemClicked(const QModelIndex &index)
{
    const int group = m_model->rowIndex().groupIndex(index.row());
    if (group >= 0)
        setGroupExpanded(index.row(), !m_model->rowIndex().group(group).expanded);
}

// Beside the last section the column is -1, and only the entries that need no column are offered.
// The menu lives on the stack, as exec() returns only once it has closed.
void DataGrid::headerMenu(const QPoint &position)
{
    const int column = m_view->horizontalHeader()->logicalIndexAt(position);
    QMenu menu(this);
    if (column >= 0) {
        menu.addAction(tr("Sort Ascending"), this, [this, column] { setSortKeys({{column, Qt::AscendingOrder}}); });
        menu.addAction(tr("Sort Descending"), this, [this, column] { setSortKeys({{column, Qt::DescendingOrder}}); });
    }
    menu.addAction(tr("Clear Sorting"), this, [this] { setSortKeys({}); })->setEnabled(!sortKeys().isEmpty());
    menu.addSeparator();
    if (column >= 0 && groupColumns().contains(column))
        menu.addAction(tr("Remove From Grouping"), this, [this, column] { ungroup(column); });
    else if (column >= 0)
        menu.addAction(tr("Group By This Column"), this, [this, column] { groupBy(column); });
    QAction *box = menu.addAction(tr("Group-By Box"), this, [this](bool on) { setOption(GroupByBox, on); });
    box->setCheckable(true);
    // The lambda hangs on triggered(), which setChecked() does not emit, so showing the present
    // state here does not change the option.
    box->setChecked(m_options.testFlag(GroupByBox));
    if (!groupColumns().isEmpty()) {
        menu.addAction(tr("Expand All"), this, &DataGrid::expandAll);
        menu.addAction(tr("Collapse All"), this, &DataGrid::collapseAll);
    }
    menu.addSeparator();
    if (m_options.testFlag(ColumnFiltering) && column >= 0) {
        menu.addAction(tr("Filter..."), this, [this, column] { showFilterPopup(column); });
        menu.addAction(tr("Clear Filter"), this, [this, column] { setColumnFilter(column, {}); })
            ->setEnabled(columnFilter(column).isActive());
    }
    menu.addAction(tr("Best Fit"), this, &DataGrid::bestFit);
    if (m_options.testFlag(QuickColumnCustomization)) {
        QMenu *columns = menu.addMenu(tr("Columns"));
        // Lists hidden columns as well, since an unchecked entry is the way to bring one back.
        for (int c = 0; c < m_model->columnCount(); ++c) {
            QAction *item = columns->addAction(m_model->caption(c), this,
                                               [this, c](bool on) { setColumnVisible(c, on); });
            item->setCheckable(true);
            item->setChecked(isColumnVisible(c));
        }
    }
    menu.exec(m_view->horizontalHeader()->mapToGlobal(position));
}

void DataGrid::endHeaderMove(Qt::KeyboardModifiers modifiers)
{
    // The header moves the pressed section along with the mouse and shows a
    // picture of it there; the drag takes the release, so the header would
    // keep that picture on screen and move the section at the next release.
    // It is handed the press position (the section back in its place) and a
    // release left of every section (no click), which end its move.
    QWidget *viewport = m_view->horizontalHeader()->viewport();
    QMouseEvent back(QEvent::MouseMove, m_pressPosition, viewport->mapToGlobal(m_pressPosition), Qt::NoButton,
                     Qt::LeftButton, modifiers);
    // sendEvent() delivers at once and through eventFilter() too, so m_pressedSection must be -1
    // by now, or these events could be taken for the user's own.
    QCoreApplication::sendEvent(viewport, &back);
    const QPoint outside(-1, m_pressPosition.y());
    QMouseEvent release(QEvent::MouseButtonRelease, outside, viewport->mapToGlobal(outside), Qt::LeftButton,
                        Qt::NoButton, modifiers);
    QCoreApplication::sendEvent(viewport, &release);
}

// Presses and ordinary moves are only noted and passed on, so the header still sorts, resizes and
// moves its sections. Only the move that starts a drag is kept from it. With the group-by box
// switched off nothing is tracked.
bool DataGrid::eventFilter(QObject *watched, QEvent *event)
{
    // A header pulled up out of the header row goes to the group-by box.
    if (watched == m_view->horizontalHeader()->viewport() && m_options.testFlag(GroupByBox)) {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            // A press with another button or outside the sections gives -1, which rules out a drag
            // until the next press.
            m_pressedSection = mouse->button() == Qt::LeftButton
                                   ? m_view->horizontalHeader()->logicalIndexAt(mouse->position().toPoint())
                                   : -1;
            m_pressPosition = mouse->position().toPoint();
        } else if (event->type() == QEvent::MouseMove && m_pressedSection >= 0) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            const QPoint at = mouse->position().toPoint();
            // The pointer must be above the header and far enough from the press. With a drag
            // distance of 10, a press at (50, 10) and a move to (52, -3) give 2 + 13 = 15, which
            // starts the drag.
            if (mouse->buttons().testFlag(Qt::LeftButton) && at.y() < 0
                && (at - m_pressPosition).manhattanLength() >= QApplication::startDragDistance()) {
                const int column = m_pressedSection;
                // Cleared before the header's move is ended and the drag runs, so that neither can
                // start a second drag.
                m_pressedSection = -1;
                endHeaderMove(mouse->modifiers());
                auto *drag = new QDrag(this);
                drag->setMimeData(GridGroupByBox::columnDragData(this, column));
                // Returns only when the drag is over. A drop on the group-by box arrives through
                // its columnDropped signal at groupBy().
                drag->exec(Qt::MoveAction);
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            m_pressedSection = -1;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vrn
