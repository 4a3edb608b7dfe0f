/*
 * Shows a fixed notice label above a second label that stays empty until BtnRefreshClick puts the
 * current time into it.
 */
#include "UZZ00002.h"

#include <QLabel>
#include <QTime>
#include <QVBoxLayout>

TFZZ00002::TFZZ00002(ICommon *common, QWidget *parent)
    : TModuleForm(common, parent)
{
    setObjectName(QStringLiteral("FZZ00002"));
    LblNotice = new QLabel(QStringLiteral("MSG_M07"), this);
    LblNotice->setObjectName(QStringLiteral("LblNotice"));
    LblNotice->setAlignment(Qt::AlignCenter);
    LblRefreshed = new QLabel(this);
    LblRefreshed->setObjectName(QStringLiteral("LblRefreshed"));
    LblRefreshed->setAlignment(Qt::AlignCenter);
    auto *form = new QVBoxLayout(this);
    // The stretches above and below keep the two labels together in the middle of the form's
    // height.
    form->addStretch();
    form->addWidget(LblNotice);
    form->addWidget(LblRefreshed);
    form->addStretch();
}

TFZZ00002::~TFZZ00002() = default;

void TFZZ00002::BtnRefreshClick(QObject *)
{
    LblRefreshed->setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
}
