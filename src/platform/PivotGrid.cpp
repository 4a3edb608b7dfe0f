/*
 * Holds a pivot table's arrangement by field name, turns it into the field numbers the engine
 * needs, and offers it for editing in a strip of buttons above the view. Edits through the public
 * methods or the strip menus change m_layout and then call rebuild(), which resolves the names,
 * hands the settings to the engine, renews the strip and tells the view and listeners.
 * m_dataEntries, refilled on each rebuild, links the engine's data fields to their entries in
 * m_layout.data, so a change to that list must be followed by a rebuild before widths or menus use
 * it. Widths, captions and options skip the engine's rebuild and refresh just the strip or the
 * view.
 */
#include "PivotGrid.h"

#include "DataSet.h"
#include "GridFilterPopup.h"
#include "PivotView.h"

#include <QGuiApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace vrn {

namespace {

// Spreadsheets take a tab as the next cell and a line break as the next row.
QString plainCell(QString text)
{
    // Each character is replaced one for one, so "a\r\nb" becomes "a", two spaces and "b", and a
    // value can't shift the cells after it in the pasted text.
    for (QChar &c : text) {
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    }
    return text;
}

// Finds the first entry with the name, without regard to case, or -1. It serves the row, column
// and filter entries alike, as each has a name member.
template<typename Field>
qsizetype indexOfName(const QList<Field> &fields, const QString &name)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// The field a strip button stands for.
constexpr char fieldProperty[] = "pivotField";

struct AggregateName
{
    PivotAggregate aggregate;
    const char *text;
};

// The texts are only marked for translation here; fieldMenu() passes them to tr() when it builds a
// menu, so they follow the translator installed at that time. The context given must stay the
// class's own name, or tr() would not find them.
constexpr AggregateName aggregateNames[] = {{PivotAggregate::Sum, QT_TRANSLATE_NOOP("vrn::PivotGrid", "Sum")},
                                            {PivotAggregate::Count, QT_TRANSLATE_NOOP("vrn::PivotGrid", "Count")},
                                            {PivotAggregate::Average, QT_TRANSLATE_NOOP("vrn::PivotGrid", "Average")},
                                            {PivotAggregate::Min, QT_TRANSLATE_NOOP("vrn::PivotGrid", "Min")},
                                            {PivotAggregate::Max, QT_TRANSLATE_NOOP("vrn::PivotGrid", "Max")}};

struct IntervalName
{
    PivotInterval interval;
    const char *text;
};

// Offered by fieldMenu() for date fields only, in this order.
constexpr IntervalName intervalNames[] = {{PivotInterval::Value, QT_TRANSLATE_NOOP("vrn::PivotGrid", "By Value")},
                                          {PivotInterval::Year, QT_TRANSLATE_NOOP("vrn::PivotGrid", "By Year")},
                                          {PivotInterval::Month, QT_TRANSLATE_NOOP("vrn::PivotGrid", "By Month")},
                                          {PivotInterval::Day, QT_TRANSLATE_NOOP("vrn::PivotGrid", "By Day")}};

} // namespace

// The strip is initialized before its layout, which is built on it. No rebuild runs here, so
// tableChanged() is not emitted; the strip and the view are brought up to date directly.
PivotGrid::PivotGrid(QWidget *parent)
    : QWidget(parent)
    , m_strip(new QWidget(this))
    , m_stripLayout(new QHBoxLayout(m_strip))
    , m_view(new PivotView(this))
{
    m_strip->setObjectName(QStringLiteral("PivotFields"));
    m_stripLayout->setContentsMargins(4, 3, 4, 3);
    m_stripLayout->setSpacing(4);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_strip);
    layout->addWidget(m_view);
    // Focus given to the grid goes to the table, so keys reach the view.
    setFocusProxy(m_view);
    updateStrip();
    m_view->tableChanged();
}

PivotGrid::~PivotGrid() = default;

// The engine gets the new dataset before anything is rebuilt, since field numbers are resolved
// against it. The arrangement is kept by name, so it applies again to whichever of its fields the
// new dataset has.
void PivotGrid::setDataSet(DataSet *dataSet)
{
    m_dataSet = dataSet;
    m_engine.setDataSet(dataSet);
    if (dataSet && !m_pendingLayout.isEmpty()) {
        // The waiting layout is taken out before it is applied, so it is used once and a later
        // dataset does not bring it back. restoreLayout() rebuilds by itself, hence the return.
        restoreLayout(std::exchange(m_pendingLayout, QByteArray()));
        return;
    }
    rebuild();
}

void PivotGrid::refresh()
{
    rebuild();
}

// Only the strip depends on the options: its menus have filter entries just while Filtering is
// set. Filters already set stay in force.
void PivotGrid::setOptions(Options options)
{
    m_options = options;
    updateStrip();
}

void PivotGrid::setOption(Option option, bool on)
{
    m_options.setFlag(option, on);
    updateStrip();
}

// Removing the name from both lists first keeps it unique over the two axes. Adding a field that
// is already in the rows therefore moves it to the innermost place, with the given interval and
// its width unset (-1).
void PivotGrid::addRowField(const QString &name, PivotInterval interval)
{
    m_layout.columns.removeIf([&](const PivotLayout::AxisField &f) { return f.name.compare(name, Qt::CaseInsensitive) == 0; });
    m_layout.rows.removeIf([&](const PivotLayout::AxisField &f) { return f.name.compare(name, Qt::CaseInsensitive) == 0; });
    m_layout.rows.append({name, interval, -1});
    rebuild();
}

void PivotGrid::addColumnField(const QString &name, PivotInterval interval)
{
    m_layout.rows.removeIf([&](const PivotLayout::AxisField &f) { return f.name.compare(name, Qt::CaseInsensitive) == 0; });
    m_layout.columns.removeIf([&](const PivotLayout::AxisField &f) { return f.name.compare(name, Qt::CaseInsensitive) == 0; });
    m_layout.columns.append({name, interval, -1});
    rebuild();
}

// Always appends, even if the field is there already, so one field can be shown with several
// aggregates, such as the sum and the average of the same amounts.
void PivotGrid::addDataField(const QString &name, PivotAggregate aggregate)
{
    m_layout.data.append({name, aggregate, -1});
    rebuild();
}

void PivotGrid::removeField(const QString &name)
{
    const auto named = [&name](const auto &f) { return f.name.compare(name, Qt::CaseInsensitive) == 0; };
    m_layout.rows.removeIf(named);
    m_layout.columns.removeIf(named);
    m_layout.data.removeIf(named);
    rebuild();
}

// Filters, captions and the totals settings stay; only the three field lists are emptied.
void PivotGrid::clearFields()
{
    m_layout.rows.clear();
    m_layout.columns.clear();
    m_layout.data.clear();
    rebuild();
}

void PivotGrid::setTotalsShown(PivotAxis axis, bool shown)
{
    (axis == PivotAxis::Rows ? m_layout.rowTotals : m_layout.columnTotals) = shown;
    rebuild();
}

// Kept twice: here, under the case-folded name, for the strip's buttons and menus, and in the
// engine. Captions change no numbers or lines, so a repaint is enough and nothing is rebuilt.
void PivotGrid::setFieldCaption(const QString &name, const QString &caption)
{
    m_captions.insert(name.toCaseFolded(), caption);
    m_engine.setFieldCaption(name, caption);
    updateStrip();
    m_view->viewport()->update();
}

GridColumnFilter PivotGrid::fieldFilter(const QString &name) const
{
    const qsizetype i = indexOfName(m_layout.filters, name);
    return i < 0 ? GridColumnFilter() : m_layout.filters.at(i).filter;
}

// The old entry goes first, so a field has at most one filter here. An inactive filter is not
// stored, which makes passing a default one the way to clear it, as the Clear Filter menu entry
// does.
void PivotGrid::setFieldFilter(const QString &name, const GridColumnFilter &filter)
{
    const qsizetype i = indexOfName(m_layout.filters, name);
    if (i >= 0)
        m_layout.filters.removeAt(i);
    if (filter.isActive())
        m_layout.filters.append({name, filter});
    rebuild();
}

void PivotGrid::clearFilters()
{
    m_layout.filters.clear();
    rebuild();
}

int PivotGrid::fieldIndex(const QString &name) const
{
    return m_dataSet ? m_dataSet->fieldIndex(name) : -1;
}

// The values are asked for with the interval the field has in the engine now, so a date grouped by
// year lists years, in line with its headers. A field on neither axis is listed by value.
QStringList PivotGrid::fieldValues(const QString &name) const
{
    const int field = fieldIndex(name);
    return field < 0 ? QStringList() : m_engine.fieldValues(field, m_engine.intervalOf(field));
}

// The popup deletes itself when closed, so the returned pointer must not be kept beyond that. What
// it applies comes back through setFieldFilter() by name, which still fits if the fields were
// rearranged meanwhile.
GridFilterPopup *PivotGrid::showFilterPopup(const QString &name)
{
    if (!m_options.testFlag(Filtering) || fieldIndex(name) < 0)
        return nullptr;
    auto *popup = new GridFilterPopup(this);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setValues(fieldValues(name), fieldFilter(name));
    connect(popup, &GridFilterPopup::applied, this,
            [this, name](const GridColumnFilter &filter) { setFieldFilter(name, filter); });
    // Below the field's button in the strip, else over the table's corner.
    QPoint at = m_view->mapToGlobal(QPoint(0, 0));
    for (const QToolButton *button : m_strip->findChildren<QToolButton *>()) {
        // Only the row and column buttons carry this property; a field that is just in the data,
        // or not in use, leaves the popup at the table's corner.
        if (button->property(fieldProperty).toString().compare(name, Qt::CaseInsensitive) == 0)
            at = button->mapToGlobal(QPoint(0, button->height()));
    }
    popup->move(at);
    popup->show();
    return popup;
}

// Header columns take their width from a row entry, value columns from a data entry. A width of
// zero or less counts as unset and gives the default.
int PivotGrid::columnWidth(int column) const
{
    const int headers = m_engine.headerColumnCount();
    if (column < headers) {
        const QList<PivotAxisField> &rows = m_engine.rowFields();
        // There can be a header column without a row field behind it, which has no entry to hold a
        // width.
        if (column >= rows.size() || !m_dataSet)
            return defaultHeaderWidth;
        // Looked up by name because the two lists can differ in place: with rows A, X and B in the
        // layout and no X in the dataset, the engine's row field 1 is B, which is entry 2 of the
        // layout.
        const qsizetype i = indexOfName(m_layout.rows, m_dataSet->fields().at(rows.at(column).field).name);
        const int own = i < 0 ? -1 : m_layout.rows.at(i).width;
        return own > 0 ? own : defaultHeaderWidth;
    }
    const int data = m_engine.dataOfColumn(column);
    const int own = data < 0 ? -1 : m_layout.data.at(m_dataEntries.at(data)).width;
    return own > 0 ? own : defaultValueWidth;
}

// The width is stored in the layout entry, so it is saved with the layout. For a value column it
// goes to the data field's entry and so changes each column of that data field at once.
void PivotGrid::setColumnWidth(int column, int width)
{
    const int headers = m_engine.headerColumnCount();
    if (column < headers) {
        const QList<PivotAxisField> &rows = m_engine.rowFields();
        if (column >= rows.size() || !m_dataSet)
            return;
        const qsizetype i = indexOfName(m_layout.rows, m_dataSet->fields().at(rows.at(column).field).name);
        if (i >= 0)
            m_layout.rows[i].width = width;
    } else if (const int data = m_engine.dataOfColumn(column); data >= 0) {
        m_layout.data[m_dataEntries.at(data)].width = width;
    }
    m_view->tableChanged();
}

// Measures the widest text of each table column, then stores one width per row field and one per
// data field. The engine's cells are measured as they stand; nothing is recomputed.
void PivotGrid::bestFit()
{
    // A table of many lines is measured on its first ones and its totals at
    // the end, which are the widest numbers.
    constexpr int measuredLines = 2000;
    const int headerRows = m_engine.headerRowCount();
    const int rowCount = m_engine.tableRowCount();
    const int columnCount = m_engine.tableColumnCount();
    QFont boldFont = m_view->font();
    boldFont.setBold(true);
    const QFontMetrics plain(m_view->font());
    const QFontMetrics bold(boldFont);
    std::vector<int> widths(size_t(columnCount), 0);
    const auto measure = [&](int row) {
        for (int column = 0; column < columnCount; ++column) {
            const PivotEngine::Cell cell = m_engine.cell(row, column);
            // A header that runs over several columns needs none of them wide.
            if (cell.text.isEmpty() || cell.repeated
                || (cell.role == PivotEngine::Cell::ColumnHeader && column + 1 < columnCount
                    && m_engine.cell(row, column + 1).repeated))
                continue;
            const QFontMetrics &metrics = cell.total || cell.role == PivotEngine::Cell::Corner ? bold : plain;
            widths[size_t(column)] = std::max(widths[size_t(column)], metrics.horizontalAdvance(cell.text) + 12);
        }
    };
    for (int row = 0; row < rowCount; ++row) {
        // With 2 header rows and 10000 rows in all, rows 0 to 2001 are measured, then row 2002
        // jumps to 9800 and the last 200 follow. With 2100 rows the jump would lead backwards, so
        // the second condition fails and every row is measured.
        if (row >= headerRows + measuredLines && row < rowCount - measuredLines / 10)
            row = rowCount - measuredLines / 10;
        measure(row);
    }
    const int headers = m_engine.headerColumnCount();
    // The columns of one data field share a width, so the widest is collected first; setting each
    // in turn would leave that of the last column. Columns needing 70 and 95 both get 95.
    std::vector<int> dataWidths(size_t(m_dataEntries.size()), 0);
    for (int column = 0; column < columnCount; ++column) {
        const int width = std::max(widths[size_t(column)], 40);
        if (column < headers)
            setColumnWidth(column, width);
        else if (const int data = m_engine.dataOfColumn(column); data >= 0)
            dataWidths[size_t(data)] = std::max(dataWidths[size_t(data)], width);
    }
    for (size_t d = 0; d < dataWidths.size(); ++d) {
        // Written straight to the layout, as setColumnWidth() takes a table column and not a data
        // field. The view is told once afterwards.
        if (dataWidths[d] > 0)
            m_layout.data[m_dataEntries.at(qsizetype(d))].width = dataWidths[d];
    }
    m_view->tableChanged();
}

// Builds both formats in one pass over the table, headers included. The caller owns the returned
// object.
QMimeData *PivotGrid::copyData() const
{
    const int rows = m_engine.tableRowCount();
    const int columns = m_engine.tableColumnCount();
    QStringList lines;
    QString html = QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body><table>");
    for (int row = 0; row < rows; ++row) {
        QStringList cells;
        html += QStringLiteral("<tr>");
        for (int column = 0; column < columns; ++column) {
            const PivotEngine::Cell cell = m_engine.cell(row, column);
            // A group's header is written at its first cell only and the repeats are left empty,
            // but their cells remain so that the columns still line up.
            const QString text = cell.repeated ? QString() : cell.text;
            cells.append(plainCell(text));
            const bool header = cell.role != PivotEngine::Cell::Value;
            // The HTML keeps tabs and line breaks, since the tags separate its cells, but must be
            // escaped so that a value such as "<b>" is shown and not read as markup.
            html += (header ? QStringLiteral("<th>%1</th>") : QStringLiteral("<td>%1</td>")).arg(text.toHtmlEscaped());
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

void PivotGrid::copyToClipboard() const
{
    // The clipboard takes ownership of the data.
    QGuiApplication::clipboard()->setMimeData(copyData());
}

QByteArray PivotGrid::saveLayout() const
{
    return m_layout.toJson();
}

void PivotGrid::restoreLayout(const QByteArray &json)
{
    // Parsed before any member is changed, so an exception leaves the grid as it was. That also
    // holds without a dataset: an unreadable layout is refused at once and not when the next
    // dataset arrives.
    const PivotLayout layout = PivotLayout::fromJson(json);
    if (!m_dataSet) {
        m_pendingLayout = json;
        m_layout = layout;
        return;
    }
    QStringList names;
    for (const FieldDef &field : m_dataSet->fields())
        names.append(field.name);
    // Here the layout is cut down for good to the fields of the dataset, whereas rebuild()
    // restricts only a copy and lets m_layout keep names the dataset lacks.
    m_layout = layout.restrictedTo(names);
    rebuild();
}

// Carries the arrangement over to the engine, recomputes the table and announces it. Without a
// dataset the engine gets empty field lists and no filters, while m_layout stays untouched for the
// next dataset.
void PivotGrid::rebuild()
{
    QList<PivotAxisField> rows;
    QList<PivotAxisField> columns;
    QList<PivotDataField> data;
    m_dataEntries.clear();
    // The engine's filters are set anew from the layout each time; without this, one removed from
    // the layout would go on working.
    m_engine.clearFilters();
    if (m_dataSet) {
        QStringList names;
        for (const FieldDef &field : m_dataSet->fields())
            names.append(field.name);
        // The row, column and filter names left after this are taken to exist, so their field
        // numbers are used below without a check for -1.
        const PivotLayout known = m_layout.restrictedTo(names);
        for (const PivotLayout::AxisField &f : known.rows)
            rows.append({m_dataSet->fieldIndex(f.name), f.interval});
        for (const PivotLayout::AxisField &f : known.columns)
            columns.append({m_dataSet->fieldIndex(f.name), f.interval});
        for (const PivotLayout::Filter &f : known.filters)
            m_engine.setFilter(m_dataSet->fieldIndex(f.name), f.filter);
        // Data fields may repeat a field, so they are matched by place.
        for (qsizetype i = 0; i < m_layout.data.size(); ++i) {
            const int field = m_dataSet->fieldIndex(m_layout.data.at(i).name);
            if (field >= 0) {
                data.append({field, m_layout.data.at(i).aggregate});
                // With data entries Amount, Gone and Price, and no Gone in the dataset, this list
                // becomes 0, 2: the engine's data field 1 is entry 2 of the layout.
                m_dataEntries.append(int(i));
            }
        }
    }
    m_engine.setRowFields(rows);
    m_engine.setColumnFields(columns);
    m_engine.setDataFields(data);
    m_engine.setTotalsShown(PivotAxis::Rows, m_layout.rowTotals);
    m_engine.setTotalsShown(PivotAxis::Columns, m_layout.columnTotals);
    m_engine.rebuild();
    // Has to come after the engine's rebuild and the refill of m_dataEntries, as the data buttons
    // are made from both. The signal comes last, so listeners find the engine, strip and view
    // already renewed.
    updateStrip();
    m_view->tableChanged();
    emit tableChanged();
}

QString PivotGrid::buttonText(const QString &name) const
{
    const QString own = m_captions.value(name.toCaseFolded());
    QString text = own.isEmpty() ? name : own;
    if (fieldFilter(name).isActive())
        text += QStringLiteral(" \u25BD");
    return text;
}

// Builds the menu of one strip button, which owns it as its parent. The position is an index into
// the layout's own list, counting entries the dataset lacks. It is captured by the actions and
// stays right because changes to the order of the lists are followed by a new strip with new
// menus.
QMenu *PivotGrid::fieldMenu(QWidget *owner, const QString &name, bool dataField, int position)
{
    auto *menu = new QMenu(owner);
    const int field = fieldIndex(name);
    if (dataField) {
        for (const AggregateName &a : aggregateNames) {
            QAction *item = menu->addAction(tr(a.text), this, [this, position, a] {
                m_layout.data[position].aggregate = a.aggregate;
                rebuild();
            });
            item->setCheckable(true);
            item->setChecked(m_layout.data.at(position).aggregate == a.aggregate);
        }
        menu->addSeparator();
        menu->addAction(tr("Remove"), this, [this, position] {
            m_layout.data.removeAt(position);
            rebuild();
        });
        return menu;
    }
    const bool inRows = indexOfName(m_layout.rows, name) >= 0;
    // The actions below capture this reference; it names a list inside m_layout, a member, so it
    // outlives the menu.
    QList<PivotLayout::AxisField> &axis = inRows ? m_layout.rows : m_layout.columns;
    if (m_options.testFlag(Filtering)) {
        menu->addAction(tr("Filter..."), this, [this, name] { showFilterPopup(name); });
        menu->addAction(tr("Clear Filter"), this, [this, name] { setFieldFilter(name, {}); })
            ->setEnabled(fieldFilter(name).isActive());
        menu->addSeparator();
    }
    // Intervals make sense for dates only, so other types are not offered them.
    if (field >= 0 && m_dataSet->fields().at(field).type == FieldType::DateTime) {
        for (const IntervalName &i : intervalNames) {
            QAction *item = menu->addAction(tr(i.text), this, [this, &axis, position, i] {
                axis[position].interval = i.interval;
                rebuild();
            });
            item->setCheckable(true);
            item->setChecked(axis.at(position).interval == i.interval);
        }
        menu->addSeparator();
    }
    // The first entry can't move left nor the last one right; the disabled actions are what keeps
    // both indexes of move() in range.
    menu->addAction(tr("Move Left"), this, [this, &axis, position] {
        axis.move(position, position - 1);
        rebuild();
    })->setEnabled(position > 0);
    menu->addAction(tr("Move Right"), this, [this, &axis, position] {
        axis.move(position, position + 1);
        rebuild();
    })->setEnabled(position + 1 < axis.size());
    // Handed on to the other axis, so a date grouped by month is still grouped by month after the
    // move.
    const PivotInterval interval = axis.at(position).interval;
    if (inRows)
        menu->addAction(tr("Move to Columns"), this, [this, name, interval] { addColumnField(name, interval); });
    else
        menu->addAction(tr("Move to Rows"), this, [this, name, interval] { addRowField(name, interval); });
    // Takes the field off the axes only. Unlike removeField(), it leaves data entries of the same
    // field in place.
    menu->addAction(tr("Remove"), this, [this, name] {
        m_layout.rows.removeIf([&](const PivotLayout::AxisField &f) { return f.name.compare(name, Qt::CaseInsensitive) == 0; });
        m_layout.columns.removeIf([&](const PivotLayout::AxisField &f) { return f.name.compare(name, Qt::CaseInsensitive) == 0; });
        rebuild();
    });
    return menu;
}

// Throws the strip away and builds it again from the layout, the engine's data captions and the
// options. Buttons are thus never updated in place, and their menus hold current positions.
void PivotGrid::updateStrip()
{
    while (QLayoutItem *item = m_stripLayout->takeAt(0)) {
        // This often runs from an action in a menu of one of these buttons, so deleting the button
        // at once would destroy the menu while it is still in use. Spacings have no widget, and
        // takeAt() hands over the layout item, which is deleted here.
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    const auto label = [this](const QString &text) {
        m_stripLayout->addWidget(new QLabel(text, m_strip));
    };
    const auto button = [this](const QString &text) {
        auto *b = new QToolButton(m_strip);
        b->setText(text);
        b->setPopupMode(QToolButton::InstantPopup);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        m_stripLayout->addWidget(b);
        return b;
    };
    const QStringList known = [this] {
        QStringList names;
        for (int f = 0; m_dataSet && f < m_dataSet->fieldCount(); ++f)
            names.append(m_dataSet->fields().at(f).name);
        return names;
    }();
    const auto axisButtons = [&](const QString &caption, const QList<PivotLayout::AxisField> &fields) {
        label(caption);
        for (int i = 0; i < fields.size(); ++i) {
            // Entries the dataset lacks get no button, but the index still counts them, as
            // fieldMenu() expects.
            if (!known.contains(fields.at(i).name, Qt::CaseInsensitive))
                continue;
            QToolButton *b = button(buttonText(fields.at(i).name));
            b->setProperty(fieldProperty, fields.at(i).name);
            b->setMenu(fieldMenu(b, fields.at(i).name, false, i));
        }
    };
    axisButtons(tr("Rows:"), m_layout.rows);
    m_stripLayout->addSpacing(8);
    axisButtons(tr("Columns:"), m_layout.columns);
    m_stripLayout->addSpacing(8);
    label(tr("Data:"));
    for (int d = 0; d < m_dataEntries.size(); ++d) {
        QToolButton *b = button(m_engine.dataCaption(d));
        // The caption goes by the engine's number, the menu by the layout's entry; the two differ
        // once an entry before it is unknown to the dataset.
        const int entry = m_dataEntries.at(d);
        b->setMenu(fieldMenu(b, m_layout.data.at(entry).name, true, entry));
    }
    m_stripLayout->addStretch();

    QToolButton *fieldsButton = button(tr("Fields"));
    auto *fields = new QMenu(fieldsButton);
    fieldsButton->setMenu(fields);
    for (const QString &name : known) {
        const QString own = m_captions.value(name.toCaseFolded());
        QMenu *sub = fields->addMenu(own.isEmpty() ? name : own);
        // The actions hold a copy of the name, since the list it comes from ends with this method.
        sub->addAction(tr("Add to Rows"), this, [this, name] { addRowField(name); });
        sub->addAction(tr("Add to Columns"), this, [this, name] { addColumnField(name); });
        sub->addAction(tr("Add to Data"), this, [this, name] { addDataField(name); });
        if (m_options.testFlag(Filtering))
            sub->addAction(tr("Filter..."), this, [this, name] { showFilterPopup(name); });
    }
    fields->addSeparator();
    QAction *rowTotals = fields->addAction(tr("Row Totals"), this, [this](bool on) { setTotalsShown(PivotAxis::Rows, on); });
    rowTotals->setCheckable(true);
    // Setting the check mark does not emit triggered(), which the action is connected to, so
    // building the strip does not set off another rebuild.
    rowTotals->setChecked(m_layout.rowTotals);
    QAction *columnTotals =
        fields->addAction(tr("Column Totals"), this, [this](bool on) { setTotalsShown(PivotAxis::Columns, on); });
    columnTotals->setCheckable(true);
    columnTotals->setChecked(m_layout.columnTotals);
}

} // namespace vrn
