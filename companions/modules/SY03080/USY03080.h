#pragma once

#include "NoticeForm.h"

// 알람: the user's alarms, read in the pane beside the list.
class TFSY03080 : public TNoticeForm
{
    Q_OBJECT
public:
    explicit TFSY03080(ICommon *common, QWidget *parent = nullptr);
    ~TFSY03080() override;
};
