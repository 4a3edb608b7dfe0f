/*
 * Feeds a flat Qt table from a dataset, with group rows mixed in among the data rows. A shown row
 * number goes through the row index first: it is either a group row, which gets a built text, or
 * it maps to a dataset row whose cell is read on demand. Per-column settings are stored by field
 * name and resolved into a list by column number, which the cell functions index directly. That
 * list and the row index must match the dataset's fields and rows, so a change of either needs
 * rebuild() before the cells are read again.
 */
#include "DataGridModel.h"

#include "DataSet.h"
#include "DataSetModel.h"

#include <QDateTime>
#include <QFont>

#include <optional>

namespace vrn {

namespace {

// Case folding makes "Name" and "NAME" meet in one entry, both when options are stored and when
// they are looked up.
QString optionsKey(const QString &fieldName)
{
    return fieldName.toCaseFolded();
}

// The value in the field's type; nothing when it does not read as one. An
// empty text clears the cell.
std::optional<QVariant> converted(FieldType type, const QVariant &value)
{
    // A null QVariant inside the optional counts as success and empties the cell, while nullopt
    // makes setData() refuse the edit. This comes before the switch, so an empty text clears a
    // number or date field instead of failing to convert.
    if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty()))
        return QVariant();
    QVariant result = value;
    bool ok = true;
    switch (type) {
    case FieldType::Integer:
        // The text "12" becomes 12; "abc" or "1.5" clears ok, and the function then returns
        // nothing.
        result = value.toLongLong(&ok);
        break;
    case FieldType::Float:
        result = value.toDouble(&ok);
        break;
    case FieldType::Boolean:
        // Takes no ok flag, so this case always succeeds: the texts "0" and "false" give false,
        // other non-empty texts true.
        result = value.toBool();
        break;
    case FieldType::DateTime:
        result = value.toDateTime();
        // toDateTime() reports no failure of its own; an unreadable text shows only as an invalid
        // date.
        ok = result.toDateTime().isValid();
        break;
    case FieldType::String:
        result = value.toString();
        break;
    case FieldType::Bytes:
        result = value.toByteArray();
        break;
    }
    if (!ok)
        return std::nullopt;
    return result;
}

} // namespace

DataGridModel::DataGridModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

DataGridModel::~DataGridModel() = default;

void DataGridModel::setDataSet(DataSet *dataSet)
{
    beginResetModel();
    m_dataSet = dataSet;
    m_index.setDataSet(dataSet);
    // Reads m_dataSet, so it must follow the assignment above. All of it stays within the reset,
    // so that views do not read cells while columns and rows disagree.
    resolveColumns();
    m_index.rebuild();
    endResetModel();
}

void DataGridModel::rebuild()
{
    beginResetModel();
    resolveColumns();
    m_index.rebuild();
    endResetModel();
}

void DataGridModel::setColumnOptions(const QString &fieldName, const ColumnOptions &options)
{
    // Stored even without a dataset or a field of that name; resolveColumns() picks it up once
    // such a field appears.
    m_options.insert(optionsKey(fieldName), options);
    resolveColumns();
    if (columnCount() > 0) {
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }
}

DataGridModel::ColumnOptions DataGridModel::columnOptions(int column) const
{
    // A column out of range yields default options: no caption, editable, no check box, sortable.
    return m_columns.value(column);
}

DataGridModel::ColumnOptions DataGridModel::columnOptions(const QString &fieldName) const
{
    return m_options.value(optionsKey(fieldName));
}

QString DataGridModel::caption(int column) const
{
    if (!m_dataSet || column < 0 || column >= m_dataSet->fieldCount())
        return QString();
    const QString &own = m_columns.at(column).caption;
    return own.isEmpty() ? m_dataSet->fields().at(column).name : own;
}

void DataGridModel::setGroupTextColumn(int column)
{
    if (column == m_groupTextColumn)
        return;
    const int before = m_groupTextColumn;
    m_groupTextColumn = column;
    // Without group rows no cell shows the group text, so nothing needs repainting. Otherwise the
    // text leaves one column and appears in another, and both are announced, each only if it is an
    // existing column.
    if (m_index.groupCount() > 0 && rowCount() > 0) {
        for (int c : {before, column}) {
            if (c >= 0 && c < columnCount())
                emit dataChanged(index(0, c), index(rowCount() - 1, c));
        }
    }
}

void DataGridModel::resolveColumns()
{
    m_columns.clear();
    if (!m_dataSet)
        return;
    for (const FieldDef &field : m_dataSet->fields())
        m_columns.append(m_options.value(optionsKey(field.name)));
}

QVariant DataGridModel::cell(int dataRow, int column) const
{
    return m_dataSet->cell(dataRow, column);
}

void DataGridModel::setGroupExpanded(int row, bool expanded)
{
    const int group = m_index.groupIndex(row);
    if (group < 0 || m_index.group(group).expanded == expanded)
        return;
    // The rows that open or close are those right below the group row.
    const int before = m_index.rowCount();
    // Qt wants the affected range announced before the rows change, but the count is known only
    // after the change. So the group is switched, counted and switched back, then switched for
    // real between the begin and end calls. Opening row 2 while the count goes from 10 to 15
    // inserts rows 3 to 7; closing it again removes the same rows.
    m_index.setExpanded(group, expanded);
    const int after = m_index.rowCount();
    m_index.setExpanded(group, !expanded);
    if (expanded) {
        beginInsertRows(QModelIndex(), row + 1, row + after - before);
        m_index.setExpanded(group, expanded);
        endInsertRows();
    } else {
        beginRemoveRows(QModelIndex(), row + 1, row + before - after);
        m_index.setExpanded(group, expanded);
        endRemoveRows();
    }
    // The group row itself stays, but its text starts with an arrow that shows the new state.
    const QModelIndex groupCell = index(row, m_groupTextColumn);
    emit dataChanged(groupCell, groupCell);
}

void DataGridModel::expandAll()
{
    // Rows come and go in many places at once, so a reset replaces single insertions; views drop
    // their selection with it.
    beginResetModel();
    m_index.expandAll();
    endResetModel();
}

void DataGridModel::collapseAll()
{
    beginResetModel();
    m_index.collapseAll();
    endResetModel();
}

bool DataGridModel::setColumnChecked(int column, bool checked)
{
    if (!m_dataSet || column < 0 || column >= m_columns.size() || !m_columns.at(column).checkBox
        || m_columns.at(column).readOnly)
        return false;
    const QVariant value = checked ? QStringLiteral("Y") : QStringLiteral("N");
    // Writes straight to the dataset instead of through setData(), so that one dataChanged covers
    // the whole column rather than one for each row.
    for (int row : m_index.orderedRows())
        m_dataSet->setValue(row, column, value);
    if (rowCount() > 0)
        emit dataChanged(index(0, column), index(rowCount() - 1, column));
    return true;
}

// An open group of 3 rows with caption "City" and value "Oslo" reads "▾ City: Oslo (3)"; closed,
// it starts with "▸".
QString DataGridModel::groupText(int group) const
{
    const GridRowIndex::Group &g = m_index.group(group);
    const QString value = DataSetModel::displayText(m_index.groupValue(group)).toString();
    return QStringLiteral("%1 %2: %3 (%4)")
        .arg(QChar(g.expanded ? u'\u25BE' : u'\u25B8'))
        .arg(caption(g.column), value)
        .arg(g.rowCount);
}

QString DataGridModel::dataCellText(int dataRow, int column) const
{
    return DataSetModel::displayText(cell(dataRow, column)).toString();
}

QString DataGridModel::cellText(int row, int column) const
{
    const int group = m_index.groupIndex(row);
    if (group >= 0)
        return column == m_groupTextColumn ? groupText(group) : QString();
    return dataCellText(m_index.dataRow(row), column);
}

int DataGridModel::rowCount(const QModelIndex &parent) const
{
    // Group rows are ordinary rows of a flat table, not parents, so a valid parent has no
    // children.
    return parent.isValid() || !m_dataSet ? 0 : m_index.rowCount();
}

int DataGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_dataSet ? 0 : m_dataSet->fieldCount();
}

QVariant DataGridModel::data(const QModelIndex &index, int role) const
{
    if (!m_dataSet || !index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return QVariant();
    const int column = index.column();
    const int group = m_index.groupIndex(index.row());
    if (group >= 0) {
        if (role == Qt::DisplayRole && column == m_groupTextColumn)
            return groupText(group);
        // Bold applies to the whole group row, though only one column has text. Other roles stay
        // empty, so a group row offers no check box and no edit value.
        if (role == Qt::FontRole) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return QVariant();
    }
    const QVariant &value = cell(m_index.dataRow(index.row()), column);
    const bool checkBox = m_columns.at(column).checkBox;
    switch (role) {
    case Qt::DisplayRole:
        // The tick stands for the value; returning the text too would draw "Y" or "N" beside the
        // box.
        return checkBox ? QVariant() : DataSetModel::displayText(value);
    case Qt::EditRole:
        return value;
    case Qt::CheckStateRole:
        if (!checkBox)
            return QVariant();
        // Only an exact "Y" is ticked; null, "N" and a lower-case "y" all show as clear.
        return value.toString() == QLatin1String("Y") ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole: {
        const FieldType type = m_dataSet->fields().at(column).type;
        if (type == FieldType::Integer || type == FieldType::Float)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    }
    default:
        return QVariant();
    }
}

bool DataGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_dataSet || !index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return false;
    const int column = index.column();
    const int dataRow = m_index.dataRow(index.row());
    const ColumnOptions &options = m_columns.at(column);
    if (dataRow < 0 || options.readOnly)
        return false;
    QVariant stored;
    if (options.checkBox) {
        if (role != Qt::CheckStateRole && role != Qt::EditRole)
            return false;
        // A partly checked state counts as clear. An edit value is compared as text, so what
        // data() returns for Qt::EditRole can be written back.
        const bool ticked = role == Qt::CheckStateRole
                                ? value.toInt() == Qt::Checked
                                : value.toString() == QLatin1String("Y");
        stored = ticked ? QStringLiteral("Y") : QStringLiteral("N");
    } else {
        if (role != Qt::EditRole)
            return false;
        // A value that does not fit the field's type leaves the cell as it was, and false tells
        // the caller so.
        const std::optional<QVariant> typed = converted(m_dataSet->fields().at(column).type, value);
        if (!typed)
            return false;
        stored = *typed;
    }
    m_dataSet->setValue(dataRow, column, stored);
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags DataGridModel::flags(const QModelIndex &index) const
{
    if (!m_dataSet || !index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_index.isGroupRow(index.row()))
        return result;
    const ColumnOptions &options = m_columns.at(index.column());
    // A check box column is not editable, so the view toggles it in place and opens no text
    // editor.
    if (options.checkBox)
        result |= Qt::ItemIsUserCheckable;
    else if (!options.readOnly)
        result |= Qt::ItemIsEditable;
    return result;
}

QVariant DataGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || !m_dataSet || section < 0
        || section >= m_dataSet->fieldCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    QString text = caption(section);
    const QList<GridSortKey> &keys = m_index.sortKeys();
    for (int i = 0; i < keys.size(); ++i) {
        if (keys.at(i).column != section)
            continue;
        // With two sort keys, the second one descending, its header reads "Caption ▼2"; a lone key
        // shows the arrow without a number.
        text += keys.at(i).order == Qt::AscendingOrder ? QStringLiteral(" \u25B2") : QStringLiteral(" \u25BC");
        if (keys.size() > 1)
            text += QString::number(i + 1);
    }
    // A mark of the Korean fonts' own symbols, so it never shows as a box.
    if (m_index.filters().contains(section))
        text += QStringLiteral(" \u25BD");
    return text;
}

} // namespace vrn
