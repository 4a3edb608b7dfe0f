#pragma once

#include "NoticeForm.h"

// 공지사항 조회: the announcements for the user's shop, opened from the
// notice popup to read what is new; the reading pane takes the most room.
class TFSY03010 : public TNoticeForm
{
    Q_OBJECT
public:
    explicit TFSY03010(ICommon *common, QWidget *parent = nullptr);
    ~TFSY03010() override;

    // A ParamInt of 1 (the popup's, with the business date) opens the
    // newest unread announcement of the list at once; 2 with a notice
    // number opens that announcement alone. "Init" only reads the list, so
    // that the popup's call after it does not find the first one read.
    void ExecuteParam(qint32 paramInt, const QString &paramStr, bool autoOpen) override;
};
