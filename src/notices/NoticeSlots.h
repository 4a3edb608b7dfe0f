#pragma once

#include <QVariant>

class QMutex;

// The main window's three notice slots of each kind and the lock that
// guards them, as the message check thread writes them: the thread takes
// the lock for each write of one kind's three values.
struct TNoticeSlots
{
    QMutex *Lock = nullptr;
    int (*UnreadCnt)[3] = nullptr;
    int (*NewTrdCnt)[3] = nullptr;
    // Null or a vrn::DataSet.
    QVariant (*ThreadData)[3] = nullptr;
};
