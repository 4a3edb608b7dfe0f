#pragma once

#include "NoticeForm.h"

// 공지사항: the announcements for the user's shop, read in the pane beside the list.
class TFSY03030 : public TNoticeForm
{
    Q_OBJECT
public:
    explicit TFSY03030(ICommon *common, QWidget *parent = nullptr);
    ~TFSY03030() override;
};
