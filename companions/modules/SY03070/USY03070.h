#pragma once

#include "NoticeForm.h"

// 메시지: the user's messages, read in the pane beside the list.
class TFSY03070 : public TNoticeForm
{
    Q_OBJECT
public:
    explicit TFSY03070(ICommon *common, QWidget *parent = nullptr);
    ~TFSY03070() override;
};
