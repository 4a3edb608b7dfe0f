#pragma once

#include "DataSet.h"

#include <QList>
#include <QString>

namespace vrn {
class NameValueList;
}

// What the saved grid layouts compute without a window: the parameter
// strings of the layout procedures and the rules over the rows of the
// layout list.
namespace GridLayoutRules {

// Whose layouts of which grid: company, user, module form key, grid name.
struct TGridKey
{
    QString CompCD;
    QString UserID;
    QString PgmID;
    QString GridNm;
};

// Each clears the list first and fills it in the procedure's order.
void ListParams(vrn::NameValueList &params, const TGridKey &key);
void SaveParams(vrn::NameValueList &params, const TGridKey &key, const QString &alias, const QString &content,
                const QString &updateID, const QString &updateIP);
// For the edit save and the delete, whose rows name their own form and grid.
void DataParams(vrn::NameValueList &params, const QString &compCD, const QString &userID, const QString &data,
                const QString &updateID, const QString &updateIP);

bool IsTicked(const QVariant &value);
// The rows whose DEFAULTYN goes to "N" when keptRow's mark changed: every
// other row, whatever keptRow now holds.
QList<int> OtherDefaultRows(const vrn::DataSet &rows, int keptRow);
bool AnyTicked(const vrn::DataSet &rows);
// Whether a row differs from the one loaded at its place.
bool HasPendingChanges(const vrn::DataSet &rows, const QList<vrn::DataRow> &loaded);
// Removes the rows whose CHOICE is "Y" from the list and from what was
// loaded, so that their removal is no pending change; the edits of the other
// rows stay pending. The cursor ends on the first row.
void RemoveTicked(vrn::DataSet &rows, QList<vrn::DataRow> &loaded);

} // namespace GridLayoutRules
