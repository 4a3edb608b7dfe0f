/*
 * Builds a start page with a welcome header and three notice grids, each over its own dataset. The
 * constructor only lays out the page and sets up the columns; no rows are read there. ExecuteParam
 * with 0 and the refresh button both lead to refresh, which runs one procedure per dataset, one
 * after the other. The header texts are taken from the system parameters once, at construction,
 * and a refresh does not renew them.
 */
#include "USY01010.h"

#include "LitePanel.h"
#include "ModuleDataSet.h"
#include "ModuleGrid.h"
#include "NameValueList.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

TFSY01010::TFSY01010(ICommon *common, QWidget *parent)
    : TModuleForm(common, parent)
{
    setObjectName(QStringLiteral("FSY01010"));

    TLitePanel *header = newPanel(QStringLiteral("PnlHeader"));
    // The user id stands in when no user name is set.
    const QString user = sysParam(QStringLiteral("USERNM")).isEmpty() ? sysParam(QStringLiteral("USERID"))
                                                                        : sysParam(QStringLiteral("USERNM"));
    // The user is put in place of %s in the translated text; a text without %s shows no name.
    LblWelcome = new QLabel(text(QStringLiteral("WELCOME")).replace(QStringLiteral("%s"), user), header);
    LblWelcome->setObjectName(QStringLiteral("LblWelcome"));
    QFont bold = LblWelcome->font();
    bold.setBold(true);
    LblWelcome->setFont(bold);
    const QString shop = sysParam(QStringLiteral("ORGANNM"));
    const QString businessDate = sysParam(QStringLiteral("LOGINDT"));
    // Only the parts that have a value are collected, so the separator appears just between two of
    // them. Shop A with date D reads as A, the bar, then the caption and D; with the date missing
    // it is A alone, and with both missing the label is empty.
    QStringList details;
    if (!shop.isEmpty())
        details.append(shop);
    if (!businessDate.isEmpty())
        details.append(text(QStringLiteral("LOGINDT")) + QStringLiteral(" ") + businessDate);
    LblLoginDt = new QLabel(details.join(QStringLiteral("  |  ")), header);
    LblLoginDt->setObjectName(QStringLiteral("LblLoginDt"));
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 10, 12, 10);
    headerRow->addWidget(LblWelcome);
    headerRow->addStretch();
    headerRow->addWidget(LblLoginDt);

    // CDS4 holds the messages, CDS5 the alarms and CDS2 the announcements; the numbers do not
    // follow the order on the page.
    CDS4 = new TModuleDataSet(QStringLiteral("CDS4"), this);
    CDS5 = new TModuleDataSet(QStringLiteral("CDS5"), this);
    CDS2 = new TModuleDataSet(QStringLiteral("CDS2"), this);
    GridMessage = new TModuleGrid(QStringLiteral("GridMessage"), CDS4, common, this);
    GridAlarm = new TModuleGrid(QStringLiteral("GridAlarm"), CDS5, common, this);
    GridBoard = new TModuleGrid(QStringLiteral("GridBoard"), CDS2, common, this);

    // Makes a bold label owned by the form; the caller places it in the layout.
    const auto listCaption = [this](const QString &name, const QString &key) {
        auto *label = new QLabel(key, this);
        label->setObjectName(name);
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
        return label;
    };
    // Two columns: messages and alarms stand side by side, while the header and the announcements
    // span both. Rows 2 and 4 have the same stretch, so the upper pair and the board share spare
    // height equally, and the caption rows keep their own.
    auto *form = new QGridLayout(this);
    form->setContentsMargins(8, 8, 8, 8);
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(6);
    form->addWidget(header, 0, 0, 1, 2);
    form->addWidget(listCaption(QStringLiteral("LblMessage"), QStringLiteral("Message")), 1, 0);
    form->addWidget(listCaption(QStringLiteral("LblAlarm"), QStringLiteral("Alarm")), 1, 1);
    form->addWidget(GridMessage, 2, 0);
    form->addWidget(GridAlarm, 2, 1);
    form->addWidget(listCaption(QStringLiteral("LblBoard"), QStringLiteral("Announce")), 3, 0, 1, 2);
    form->addWidget(GridBoard, 4, 0, 1, 2);
    form->setRowStretch(2, 1);
    form->setRowStretch(4, 1);

    for (TModuleGrid *grid : {GridMessage, GridAlarm, GridBoard}) {
        // Hiding affects the grid's columns only; the number stays in the dataset to identify the
        // notice.
        grid->hideField(QStringLiteral("NOTICENO"));
        // The shell's notice check feeds its rows with these two besides.
        grid->hideField(QStringLiteral("READCNT"));
        grid->hideField(QStringLiteral("UPDATEDT"));
        grid->setStretchField(QStringLiteral("TITLE"));
    }
}

TFSY01010::~TFSY01010() = default;

void TFSY01010::ExecuteParam(qint32 paramInt, const QString &, bool)
{
    // autoOpen is not looked at, so the lists load on every call with 0.
    if (paramInt == 0)
        refresh();
}

void TFSY01010::BtnRefreshClick(QObject *)
{
    refresh();
}

// The parameters are cleared before each call, so each procedure gets just the values set for it
// here. P_SHOPCD goes to the board procedure alone.
void TFSY01010::refresh()
{
    const QString compCd = sysParam(QStringLiteral("COMPCD"));
    const QString userId = sysParam(QStringLiteral("USERID"));
    vrn::NameValueList *params = clearedParams();
    params->setValue(QStringLiteral("P_COMPCD"), compCd);
    params->setValue(QStringLiteral("P_USERID"), userId);
    openProc(CDS4, QStringLiteral("PKG_FSY01010.PROC_OPEN_MESSAGE"), params);

    params = clearedParams();
    params->setValue(QStringLiteral("P_COMPCD"), compCd);
    params->setValue(QStringLiteral("P_USERID"), userId);
    openProc(CDS5, QStringLiteral("PKG_FSY01010.PROC_OPEN_ALARM"), params);

    params = clearedParams();
    params->setValue(QStringLiteral("P_COMPCD"), compCd);
    params->setValue(QStringLiteral("P_USERID"), userId);
    params->setValue(QStringLiteral("P_SHOPCD"), sysParam(QStringLiteral("SHOPCD")));
    openProc(CDS2, QStringLiteral("PKG_FSY01010.PROC_OPEN_BOARD"), params);
}
