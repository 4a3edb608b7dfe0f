#pragma once

#include "ModuleForm.h"

class QLabel;
class QPlainTextEdit;
class QSplitter;
class TModuleDataSet;
class TModuleGrid;

namespace vrn {
class DateEdit;
}

// The base of the notice programs: the user's notices of one kind sent in a
// date range, newest first, and a reading pane for the chosen one. Choosing
// a notice that is not read yet sets its read mark on the server and tells
// the main window how many of the kind are left unread, so that the notice
// button blinks only while there are. The procedures are the package's
// PROC_OPEN and PROC_SAVE_READ.
class TNoticeForm : public TModuleForm
{
    Q_OBJECT
public:
    TNoticeForm(ICommon *common, const QString &package, int blinkButton, QWidget *parent = nullptr);
    ~TNoticeForm() override;

    // "Init" opens the last DefaultDays days; a ParamInt of 1 with a
    // "yyyy-MM-dd" date opens the notices from that day on (without a date
    // the last DefaultDays days again). The list is read again each time.
    void ExecuteParam(qint32 paramInt, const QString &paramStr, bool autoOpen) override;

    Q_INVOKABLE void BtnOpenClick(QObject *sender);
    Q_INVOKABLE void BtnRefreshClick(QObject *sender);
    // Marks every unread notice of the list read.
    Q_INVOKABLE void BtnETC1Click(QObject *sender);

    static constexpr int DefaultDays = 30;

protected:
    // Reads the list of the search range; false when the range is refused.
    bool openList();
    // Reads the one notice of that number (of the user's, or none).
    void openNotice(qint64 noticeNo);
    TModuleGrid *list() const { return GridMain; }
    // The first unread notice of the list; -1 when all are read.
    int firstUnread() const;
    QSplitter *splitter() const { return SplMain; }

private:
    void setRange(const QDate &from, const QDate &to);
    void showRecord(int record);
    // Returns the unread count of the kind that the server answers.
    qint64 markRead(int record);
    void blink(qint64 unreadCount) const;
    vrn::NameValueList *userParams() const;

    QString FPackage;
    int FBlinkButton;
    vrn::DateEdit *EdtFromDt;
    vrn::DateEdit *EdtToDt;
    TModuleDataSet *CDSMain;
    TModuleGrid *GridMain;
    QSplitter *SplMain;
    QLabel *LblTitle;
    QLabel *LblSender;
    QPlainTextEdit *MemContents;
};
