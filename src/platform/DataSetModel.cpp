/*
 * Shows a DataSet to Qt views as a flat table, reading cells by row and column so that painting
 * never moves the dataset's cursor. Nothing is cached: each call asks the dataset again, and
 * data() turns the cell into text through displayText(). Edits made directly on the dataset send
 * no signal from here, so views learn of them through another setDataSet().
 */
#include "DataSetModel.h"

#include "DataSet.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

namespace vrn {

namespace {

// Storing and looking up a caption must both use this key, so that "Amount" and "AMOUNT" meet in
// one entry.
QString captionKey(const QString &fieldName)
{
    return fieldName.toCaseFolded();
}

bool isNumeric(FieldType type)
{
    return type == FieldType::Integer || type == FieldType::Float;
}

} // namespace

DataSetModel::DataSetModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

DataSetModel::~DataSetModel() = default;

void DataSetModel::setDataSet(DataSet *dataSet)
{
    beginResetModel();
    m_dataSet = dataSet;
    endResetModel();
}

void DataSetModel::setHeaderCaption(const QString &fieldName, const QString &caption)
{
    if (caption.isEmpty())
        m_captions.remove(captionKey(fieldName));
    else
        m_captions.insert(captionKey(fieldName), caption);
    // Without a dataset, or with one lacking the field, the caption is only stored; headerData()
    // finds it once a matching dataset is set.
    const int column = m_dataSet ? m_dataSet->fieldIndex(fieldName) : -1;
    if (column >= 0)
        emit headerDataChanged(Qt::Horizontal, column, column);
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() || !m_dataSet ? 0 : m_dataSet->recordCount();
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_dataSet ? 0 : m_dataSet->fieldCount();
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    // Refuses indexes out of range or of another model; DataSet::cell() leaves the row check to
    // its caller.
    if (!m_dataSet || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return displayText(m_dataSet->cell(index.row(), index.column()));
    case Qt::TextAlignmentRole:
        if (isNumeric(m_dataSet->fields().at(index.column()).type))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The base class answers the rest, such as row numbers counted from 1 in the vertical header.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || !m_dataSet || section < 0
        || section >= m_dataSet->fieldCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const QString &name = m_dataSet->fields().at(section).name;
    return m_captions.value(captionKey(name), name);
}

QVariant DataSetModel::displayText(const QVariant &value)
{
    if (value.isNull())
        return QVariant();
    switch (value.typeId()) {
    case QMetaType::QString:
        // Shared with the row, so a text cell costs no copy.
        return value;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return QString::number(value.toLongLong());
    // Kept apart from the signed types, since values above the signed 64-bit maximum would turn
    // negative there.
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
        return QString::number(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        // Fixed notation, as few digits as give the value back: no exponent
        // in an amount, no locale separators.
        return QString::number(value.toDouble(), 'f', QLocale::FloatingPointShortest);
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: {
        const QDateTime moment = value.toDateTime();
        // Compares the full time: half a second past midnight is not midnight and shows as
        // "00:00:00".
        if (moment.time() == QTime(0, 0))
            return moment.toString(QStringLiteral("yyyy-MM-dd"));
        return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    // Bytes show nothing, where the default branch would turn them into text.
    case QMetaType::QByteArray:
        return QVariant();
    default:
        return value.toString();
    }
}

} // namespace vrn
