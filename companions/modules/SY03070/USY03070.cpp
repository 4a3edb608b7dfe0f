/*
 * Sets up TNoticeForm for message notices with the procedures of package PKG_FSY03070.
 */
#include "USY03070.h"

#include "ModuleMessages.h"

TFSY03070::TFSY03070(ICommon *common, QWidget *parent)
    : TNoticeForm(common, QStringLiteral("PKG_FSY03070"), vrn::MessageNoticeButton, parent)
{
    setObjectName(QStringLiteral("FSY03070"));
}

TFSY03070::~TFSY03070() = default;
