/*
 * Fills an in-memory table from another one and searches it by moving its cursor.
 */
#include "ClientDataSet.h"

namespace vrn {

ClientDataSet::~ClientDataSet() = default;

void ClientDataSet::loadFrom(const DataSet &source)
{
    close();
    // Assigns the DataSet part only, so the provider name survives.
    static_cast<DataSet &>(*this) = source;
    acceptChanges();
    open();
}

void ClientDataSet::loadFrom(DataSet &&source)
{
    close();
    static_cast<DataSet &>(*this) = std::move(source);
    // A moved-from object is in no defined state; this makes it truly empty.
    source = DataSet();
    acceptChanges();
    open();
}

bool ClientDataSet::locate(const QString &fieldName, const QVariant &value)
{
    const int field = fieldIndex(fieldName);
    if (field < 0 || !active())
        return false;
    const QString wanted = value.toString();
    const int here = recNo();
    first();
    for (; !eof(); next()) {
        if (DataSet::value(field).toString() == wanted)
            return true;
    }
    // Puts the cursor back by counting: with here at 3, three steps from the first row.
    first();
    for (int i = 0; i < here; ++i)
        next();
    return false;
}

} // namespace vrn
