/*
 * Sets up TNoticeForm for board notices with the procedures of package PKG_FSY03030.
 */
#include "USY03030.h"

#include "ModuleMessages.h"

TFSY03030::TFSY03030(ICommon *common, QWidget *parent)
    : TNoticeForm(common, QStringLiteral("PKG_FSY03030"), vrn::BoardNoticeButton, parent)
{
    setObjectName(QStringLiteral("FSY03030"));
}

TFSY03030::~TFSY03030() = default;
