/*
 * Splits the server's answer into lists, taking the always allowed programs before looking at the
 * rows, so they are filled even when no task is pending.
 */
#include "UTaskControl.h"

#include "DataSet.h"
#include "NameValueList.h"

TTaskControl TTaskControl::Read(const QString &outputParams, vrn::DataSet &rows)
{
    TTaskControl result;
    vrn::NameValueList output;
    output.setCommaText(outputParams);
    vrn::NameValueList always;
    // The parameter's value is itself a comma list, hence this second parse.
    always.setCommaText(output.value(QStringLiteral("P_EXPGMID")));
    result.AllowedAlways = always.entries();

    if (rows.isEmpty())
        return result;
    rows.first();
    if (rows.value(QStringLiteral("TASKCNT")).toInt() <= 0)
        return result;
    result.Pending = true;
    vrn::NameValueList pending;
    pending.setText(rows.text(QStringLiteral("PGMID")));
    result.AllowedPending = pending.entries();
    result.TaskName = rows.text(QStringLiteral("TASKNM"));
    return result;
}
