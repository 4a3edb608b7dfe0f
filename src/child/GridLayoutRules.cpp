/*
 * Fills the parameter lists for the stored layouts and applies the tick and default rules to the
 * rows of a layout list. It keeps no state of its own: the caller holds the loaded copy, which is
 * matched to the rows by position. CHOICE and DEFAULTYN are looked up by name, and a list without
 * the field gives an empty or false result or is left untouched.
 */
#include "GridLayoutRules.h"

#include "NameValueList.h"

namespace GridLayoutRules {

namespace {

const QString kChoice = QStringLiteral("CHOICE");
const QString kDefault = QStringLiteral("DEFAULTYN");

} // namespace

void ListParams(vrn::NameValueList &params, const TGridKey &key)
{
    params.clear();
    params.setValue(QStringLiteral("P_COMPCD"), key.CompCD);
    params.setValue(QStringLiteral("P_USERID"), key.UserID);
    params.setValue(QStringLiteral("P_PGMID"), key.PgmID);
    params.setValue(QStringLiteral("P_GRIDNM"), key.GridNm);
}

void SaveParams(vrn::NameValueList &params, const TGridKey &key, const QString &alias, const QString &content,
                const QString &updateID, const QString &updateIP)
{
    // Has to come first: ListParams clears the list and would wipe whatever was set before it.
    ListParams(params, key);
    params.setValue(QStringLiteral("P_GRIDALIAS"), alias);
    params.setValue(QStringLiteral("P_GRIDCONTENT"), content);
    params.setValue(QStringLiteral("P_UPDATEID"), updateID);
    params.setValue(QStringLiteral("P_UPDATEIP"), updateIP);
}

void DataParams(vrn::NameValueList &params, const QString &compCD, const QString &userID, const QString &data,
                const QString &updateID, const QString &updateIP)
{
    params.clear();
    params.setValue(QStringLiteral("P_COMPCD"), compCD);
    params.setValue(QStringLiteral("P_USERID"), userID);
    params.setValue(QStringLiteral("P_DATA"), data);
    params.setValue(QStringLiteral("P_UPDATEID"), updateID);
    params.setValue(QStringLiteral("P_UPDATEIP"), updateIP);
}

bool IsTicked(const QVariant &value)
{
    // The match is exact, so "y", an empty text and a null value all count as not ticked.
    return value.toString() == QLatin1String("Y");
}

QList<int> OtherDefaultRows(const vrn::DataSet &rows, int keptRow)
{
    QList<int> result;
    if (rows.fieldIndex(kDefault) < 0)
        return result;
    for (int row = 0; row < rows.recordCount(); ++row) {
        if (row != keptRow)
            result.append(row);
    }
    return result;
}

bool AnyTicked(const vrn::DataSet &rows)
{
    const int choice = rows.fieldIndex(kChoice);
    if (choice < 0)
        return false;
    for (const vrn::DataRow &row : rows.rows()) {
        // A row may hold fewer values than there are fields; the size test keeps at() in range.
        if (choice < row.size() && IsTicked(row.at(choice)))
            return true;
    }
    return false;
}

bool HasPendingChanges(const vrn::DataSet &rows, const QList<vrn::DataRow> &loaded)
{
    return rows.rows() != loaded;
}

void RemoveTicked(vrn::DataSet &rows, QList<vrn::DataRow> &loaded)
{
    if (rows.fieldIndex(kChoice) < 0)
        return;
    rows.first();
    while (!rows.eof()) {
        if (IsTicked(rows.value(kChoice))) {
            // Done before deleteRecord, while recNo still names the ticked row; a row past the end
            // of loaded has no partner there to remove.
            if (rows.recNo() < loaded.size())
                loaded.removeAt(rows.recNo());
            rows.deleteRecord();
        } else {
            // Moves on only after a kept row. After a deletion the loop tests the cursor's
            // position again, so two ticked rows in a row are both caught.
            rows.next();
        }
    }
    rows.first();
}

} // namespace GridLayoutRules
