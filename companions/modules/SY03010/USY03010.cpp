/*
 * Adapts TNoticeForm to announcements and decides which one a call opens: 2 is handled here alone,
 * other values go to the base first.
 */
#include "USY03010.h"

#include "ModuleGrid.h"
#include "ModuleMessages.h"

#include <QSplitter>

TFSY03010::TFSY03010(ICommon *common, QWidget *parent)
    : TNoticeForm(common, QStringLiteral("PKG_FSY03010"), vrn::BoardNoticeButton, parent)
{
    setObjectName(QStringLiteral("FSY03010"));
    splitter()->setStretchFactor(0, 2);
    splitter()->setStretchFactor(1, 3);
}

TFSY03010::~TFSY03010() = default;

void TFSY03010::ExecuteParam(qint32 paramInt, const QString &paramStr, bool autoOpen)
{
    if (paramInt == 2) {
        bool isNumber = false;
        const qint64 noticeNo = paramStr.trimmed().toLongLong(&isNumber);
        // Text that is no number, or a number below 1, leaves the form as it was.
        if (!isNumber || noticeNo < 1)
            return;
        openNotice(noticeNo);
        list()->selectRecord(0);
        return;
    }
    TNoticeForm::ExecuteParam(paramInt, paramStr, autoOpen);
    if (paramInt == 1)
        list()->selectRecord(firstUnread());
}
