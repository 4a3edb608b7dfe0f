/*
 * Polls the server on a background thread: run() alternates Check() with an interruptible wait,
 * and a failed check only ends that round. Each check opens the connection, fetches and counts
 * kind by kind, stores the results in the owner's slots and posts one message at the end.
 * FStopLock guards the stop flag and is held during the slot writes and the post, so neither can
 * begin once TerminateThread() has set the flag. Where both locks are needed, FStopLock is taken
 * before the slots' lock.
 */
#include "UChkMsgThread.h"

#include "ClientDataSet.h"
#include "NameValueList.h"
#include "NoticeRules.h"
#include "SqlConnection.h"
#include "UServerMethodsClient.h"
#include "UShellMessages.h"

#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QScopeGuard>

#include <exception>
#include <utility>

TChkMsgThread::TChkMsgThread(const QString &Host, const QString &Port, QObject *parent)
    : QThread(parent)
    , FCDS(std::make_unique<vrn::ClientDataSet>())
    , FSQLConn(std::make_unique<vrn::SqlConnection>())
{
    setObjectName(QStringLiteral("ChkMsgThread"));
    vrn::NameValueList &params = FSQLConn->params();
    params.setValue(QStringLiteral("DriverName"), QStringLiteral("DataSnap"));
    params.setValue(QStringLiteral("CommunicationProtocol"), QStringLiteral("tcp/ip"));
    params.setValue(QStringLiteral("DatasnapContext"), QStringLiteral("datasnap/"));
    params.setValue(QStringLiteral("HostName"), Host);
    params.setValue(QStringLiteral("Port"), Port);
}

TChkMsgThread::~TChkMsgThread()
{
    if (!TerminateThread())
        wait();
}

void TChkMsgThread::run()
{
    while (!Terminated()) {
        try {
            Check();
        } catch (const std::exception &) {
            // Silently, to be tried again at the next interval: the user
            // works on, the counts stay as they were.
        }
        if (!WaitInterval())
            return;
    }
}

void TChkMsgThread::Check()
{
    // One deadline covers the opening and all fetches together. The clamp matters because
    // QDeadlineTimer reads -1 as never expiring; here it gives a timer that has already expired.
    FSQLConn->setDeadline(QDeadlineTimer(std::max(FCheckTime, 0)));
    FSQLConn->open();
    const auto disconnect = qScopeGuard([this] { FSQLConn->close(); });
    for (int kind = 0; kind < NoticeRules::KindCount; ++kind) {
        if (NoticeRules::KindChecked(kind, FUserGB))
            FetchAndCount(kind);
    }
    // Not once told to stop: the window may be gone.
    QMutexLocker locker(&FStopLock);
    if (!FTerminated)
        vrn::postMessage(FNotifyWindow, ShellMessage::Notice, 0, 0);
}

void TChkMsgThread::FetchAndCount(int kind)
{
    const NoticeRules::TNoticeCall call = NoticeRules::NoticeCall(kind, FCompCD, FUserID, FShopCD);
    QString params = call.Params;
    {
        TServerMethodsClient client(FSQLConn.get());
        const vrn::DataSet *rows = client.OpenData(FCompCD, FLangCD, FUserID, call.ProcName, params);
        if (rows)
            FCDS->loadFrom(*rows);
        else
            FCDS->loadFrom(vrn::DataSet());
    }
    const NoticeRules::TNoticeCount count = NoticeRules::CountNotices(kind, FUserGB, *FCDS, FLastUpdated[kind]);
    FLastUpdated[kind] = count.LastUpdated;
    // The cast makes the variant hold a plain vrn::DataSet, the type UNoticeDisplay.cpp reads back
    // with value(); without it the variant would carry the derived type.
    Store(kind, count.Unread, count.New,
          count.HandOver ? QVariant::fromValue(static_cast<const vrn::DataSet &>(*FCDS)) : QVariant());
}

void TChkMsgThread::Store(int kind, int unread, int news, const QVariant &data)
{
    if (!FSlots.Lock)
        return;
    // Held while the slots are written, so that once the stop has been
    // told nothing touches the owner's slots, which may be gone.
    QMutexLocker stopLocker(&FStopLock);
    if (FTerminated)
        return;
    QMutexLocker locker(FSlots.Lock);
    (*FSlots.UnreadCnt)[kind] = unread;
    (*FSlots.NewTrdCnt)[kind] = news;
    (*FSlots.ThreadData)[kind] = data;
}

bool TChkMsgThread::WaitInterval()
{
    QMutexLocker locker(&FStopLock);
    const QDeadlineTimer deadline(std::max(FInterval, 0));
    while (!FTerminated) {
        // The wait releases FStopLock while it sleeps, so TerminateThread() can set the flag. The
        // deadline is a fixed point in time, so a stray wake-up does not lengthen the interval.
        if (!FWake.wait(&FStopLock, deadline))
            break;
    }
    return !FTerminated;
}

bool TChkMsgThread::Terminated()
{
    QMutexLocker locker(&FStopLock);
    return FTerminated;
}

bool TChkMsgThread::TerminateThread()
{
    {
        QMutexLocker locker(&FStopLock);
        FTerminated = true;
        FWake.wakeAll();
    }
    if (FSQLConn)
        FSQLConn->abort();
    // FStopLock must be free by now, as the thread takes it on its way out. The dataset and the
    // connection are freed only after the thread has ended, since it uses them without a lock; on
    // a timeout they stay.
    if (!wait(QDeadlineTimer(StopTime)))
        return false;
    FCDS.reset();
    FSQLConn.reset();
    return true;
}
