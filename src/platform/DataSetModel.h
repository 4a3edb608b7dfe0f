#pragma once

#include "vrnplatform_export.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QString>

namespace vrn {

class DataSet;

// A read-only table over a dataset's rows: one column a field, headed by the
// field's name or a caption given for it. Cells show their value as text:
// dates as "yyyy-MM-dd" (with " HH:mm:ss" when the time is not midnight),
// numbers without the locale's grouping and right-aligned; a missing value
// shows nothing. The dataset is not owned and must outlive the model or be
// replaced first.
class VRNPLATFORM_EXPORT DataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DataSetModel(QObject *parent = nullptr);
    ~DataSetModel() override;

    DataSet *dataSet() const { return m_dataSet; }
    // Resets the model; call it again after the dataset was reloaded.
    void setDataSet(DataSet *dataSet);

    // Heads the field's column (name compared without regard to case); kept
    // across datasets. An empty caption brings back the field name.
    void setHeaderCaption(const QString &fieldName, const QString &caption);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The text a cell shows for a value.
    static QVariant displayText(const QVariant &value);

private:
    DataSet *m_dataSet = nullptr;
    QHash<QString, QString> m_captions;
};

} // namespace vrn
