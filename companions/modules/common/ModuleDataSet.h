#pragma once

#include "ClientDataSet.h"

#include <QObject>

namespace vrn {
class DataSet;
}

// A client dataset of a module form that others find by its object name
// ("CDS4"): a child object of the form that is a vrn::ClientDataSet too, so
// dynamic_cast<vrn::ClientDataSet *> of the found object reaches the rows.
// Whoever replaces the rows from outside calls reload(), or
// notifyContentsChanged() after changing them, so the views follow.
class TModuleDataSet : public QObject, public vrn::ClientDataSet
{
    Q_OBJECT
public:
    TModuleDataSet(const QString &name, QObject *owner);
    ~TModuleDataSet() override;

    // loadFrom() and the change notice in one.
    void reload(const vrn::DataSet &source);

    Q_INVOKABLE void notifyContentsChanged();

    // The field of a row as text; empty for a missing value, an unknown
    // field or a row out of range.
    QString textAt(int record, const QString &fieldName) const;

signals:
    void contentsChanged();
};
