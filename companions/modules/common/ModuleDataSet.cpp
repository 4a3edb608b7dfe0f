/*
 * Ties a client dataset to a Qt signal, so that views can follow when its rows are replaced or
 * changed.
 */
#include "ModuleDataSet.h"

TModuleDataSet::TModuleDataSet(const QString &name, QObject *owner)
    : QObject(owner)
{
    setObjectName(name);
}

TModuleDataSet::~TModuleDataSet() = default;

void TModuleDataSet::reload(const vrn::DataSet &source)
{
    loadFrom(source);
    notifyContentsChanged();
}

void TModuleDataSet::notifyContentsChanged()
{
    emit contentsChanged();
}

QString TModuleDataSet::textAt(int record, const QString &fieldName) const
{
    const int field = fieldIndex(fieldName);
    // Checked first because at() does not accept a row out of range.
    if (record < 0 || record >= recordCount() || field < 0)
        return {};
    return rows().at(record).value(field).toString();
}
