#pragma once

#include "NoticeSlots.h"
#include "WindowMessages.h"

#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <memory>

namespace vrn {
class ClientDataSet;
class SqlConnection;
} // namespace vrn

// The background check for messages, alarms and (for a user of kind "P")
// announcements: it connects its own server connection, fetches and counts
// each kind into the notice slots, posts message 0x419 to the notify window,
// disconnects and waits Interval milliseconds, until it is told to stop. A
// failed check is tried again at the next interval. It touches no
// user-interface object.
class TChkMsgThread : public QThread
{
    Q_OBJECT
public:
    // Not started; the connection is set for Host and Port.
    TChkMsgThread(const QString &Host, const QString &Port, QObject *parent = nullptr);
    // Stops the thread first when it still runs.
    ~TChkMsgThread() override;

    // Written by the owner before the thread starts.
    QString CompCD() const { return FCompCD; }
    void SetCompCD(const QString &value) { FCompCD = value; }
    QString LangCD() const { return FLangCD; }
    void SetLangCD(const QString &value) { FLangCD = value; }
    QString UserID() const { return FUserID; }
    void SetUserID(const QString &value) { FUserID = value; }
    QString UserGB() const { return FUserGB; }
    void SetUserGB(const QString &value) { FUserGB = value; }
    QString ShopCD() const { return FShopCD; }
    void SetShopCD(const QString &value) { FShopCD = value; }
    int Interval() const { return FInterval; }
    void SetInterval(int value) { FInterval = value; }
    // The time one check may take in all, in milliseconds, however slowly
    // the server answers.
    int CheckTime() const { return FCheckTime; }
    void SetCheckTime(int value) { FCheckTime = value; }
    void SetNoticeSlots(const TNoticeSlots &value) { FSlots = value; }
    void SetNotifyWindow(vrn::WindowHandle handle) { FNotifyWindow = handle; }

    // The thread's own connection, for the owner to give it the sign-in's
    // session token and transport settings before the start; null once the
    // thread is stopped.
    vrn::SqlConnection *Connection() const { return FSQLConn.get(); }

    // One check (connect, fetch and count each kind, post, disconnect)
    // within CheckTime; raises the error of a failed one, with the
    // connection closed. Runs on the thread; callable directly while the
    // thread does not run.
    void Check();

    // Stops the thread: wakes it when it waits, aborts a check in progress
    // and waits for the thread's end at most StopTime milliseconds; then,
    // once it has ended, frees the connection and the dataset. False when
    // the thread has not ended in that time: it stores and posts nothing
    // more, but the object must outlive it.
    static constexpr int StopTime = 3000;
    bool TerminateThread();

protected:
    // The thread body: checks until told to stop.
    void run() override;

private:
    void FetchAndCount(int kind);
    void Store(int kind, int unread, int news, const QVariant &data);
    // False when told to stop meanwhile.
    bool WaitInterval();
    bool Terminated();

    std::unique_ptr<vrn::ClientDataSet> FCDS;
    std::unique_ptr<vrn::SqlConnection> FSQLConn;
    QString FCompCD;
    QString FLangCD;
    QString FUserID;
    int FInterval = 600000;
    int FCheckTime = 30000;
    QString FShopCD;
    QString FUserGB;
    QString FLastUpdated[3];
    TNoticeSlots FSlots;
    vrn::WindowHandle FNotifyWindow = 0;

    QMutex FStopLock;
    QWaitCondition FWake;
    bool FTerminated = false;
};
