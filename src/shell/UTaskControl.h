#pragma once

#include <QString>
#include <QStringList>

namespace vrn {
class DataSet;
}

// The server's task control answer for a shop: the programs that are always
// allowed, and while a task is pending, the programs allowed during it.
struct TTaskControl
{
    QStringList AllowedAlways;   // FTaskPgmListEx
    bool Pending = false;
    QStringList AllowedPending;  // FTaskPgmList; empty when nothing is pending
    QString TaskName;

    // From the output parameters of "PKG_FMAIN.PROC_OPEN_CHKTASKCONTROL"
    // (P_EXPGMID, a comma list of program ids) and its first row (TASKCNT,
    // PGMID as one program id a line, TASKNM). No row means no task. Moves
    // the dataset to its first row; raises when a column is missing.
    static TTaskControl Read(const QString &outputParams, vrn::DataSet &rows);
};
