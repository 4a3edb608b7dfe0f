/*
 * Sets up TNoticeForm for alarm notices with the procedures of package PKG_FSY03080.
 */
#include "USY03080.h"

#include "ModuleMessages.h"

TFSY03080::TFSY03080(ICommon *common, QWidget *parent)
    : TNoticeForm(common, QStringLiteral("PKG_FSY03080"), vrn::AlarmNoticeButton, parent)
{
    setObjectName(QStringLiteral("FSY03080"));
}

TFSY03080::~TFSY03080() = default;
