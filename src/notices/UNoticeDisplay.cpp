/*
 * Brings the check's results to the user in the main window. A notice message makes Handle() run
 * Notice(), which reads the slots under FChkLock, passes fetched rows to the start program when
 * its tab is open, replaces the popup when a kind has news and, with PGMGB at "P", sets the
 * blinking of the status-bar buttons. A blink message takes a shorter path and changes a single
 * button. Clicks on the popup's labels come back to LblNoticeClick(), which recognises the label
 * by its object name.
 */
#include "UNoticeDisplay.h"

#include "ClientDataSet.h"
#include "DataSet.h"
#include "LiteButton.h"
#include "LiteLabel.h"
#include "LitePanel.h"
#include "NameValueList.h"
#include "NoticeRules.h"
#include "UChild.h"
#include "UICommon.h"
#include "UMain.h"
#include "UPopup.h"
#include "UShellMessages.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMetaObject>
#include <QMutexLocker>

#include <exception>

using namespace LiteUtils;

namespace {

const QString kStartProgram = QStringLiteral("SY01010");

// The earliest created match wins when several tabs show the program. The cast gives null for a
// tab whose widget is of another class, hence the check before PgmID().
TFChild *FindStartProgram(const QMdiArea &area)
{
    for (QMdiSubWindow *tab : area.subWindowList(QMdiArea::CreationOrder)) {
        auto *child = qobject_cast<TFChild *>(tab->widget());
        if (child && child->PgmID() == kStartProgram)
            return child;
    }
    return nullptr;
}

// The dataset's rows replaced by the check's, and its grids told.
void Feed(QObject *component, const QVariant &rows)
{
    auto *dataSet = dynamic_cast<vrn::ClientDataSet *>(component);
    if (!dataSet)
        return;
    dataSet->loadFrom(rows.value<vrn::DataSet>());
    // Called by name, so a rename of the method shows only at run time, as a failed call.
    QMetaObject::invokeMethod(component, "notifyContentsChanged");
}

} // namespace

TNoticeDisplay::TNoticeDisplay(TFMain &window)
    : QObject(&window)
    , FWindow(window)
{
}

// When the window's own child cleanup deletes this object, TFMain's members are already destroyed,
// so nothing here may use FWindow.
TNoticeDisplay::~TNoticeDisplay() = default;

TFPopup *TNoticeDisplay::Popup() const
{
    return FPopup;
}

bool TNoticeDisplay::Handle(quint32 message, vrn::WParam wParam, vrn::LParam lParam, vrn::LResult *result)
{
    switch (message) {
    case ShellMessage::Notice:
        Notice();
        break;
    case ShellMessage::NoticeBlink:
        NoticeBlink(wParam, lParam);
        break;
    default:
        return false;
    }
    *result = 0;
    return true;
}

bool TNoticeDisplay::IsPos() const
{
    return FWindow.SysParamList->value(QStringLiteral("PGMGB")) == QLatin1String("P");
}

void TNoticeDisplay::Notice()
{
    ICommon *common = FWindow.Common;
    if (!common)
        return;
    // Held to the end of the method, so a writer that needs this lock waits until the popup and
    // the buttons are done.
    QMutexLocker locker(&FWindow.FChkLock);
    TFChild *startProgram = FindStartProgram(*FWindow.MDIManager);
    // The shared list serves as scratch space for the lines, by kind.
    vrn::NameValueList *lines = common->Params();
    lines->clear();
    int kindsWithNews = 0;
    for (int kind = 0; kind < NoticeRules::KindCount; ++kind) {
        if (FWindow.FChkNewTrdCnt[kind] <= 0)
            continue;
        ++kindsWithNews;
        lines->setValue(QString::number(kind),
                        NoticeRules::NoticeLine(common->GetText(NoticeRules::KindNameKey(kind)),
                                                FWindow.FChkNewTrdCnt[kind]));
        QVariant &rows = FWindow.FChkThreadData[kind];
        if (startProgram && !rows.isNull()) {
            if (QObject *dataSet = startProgram->FindDllComponent(NoticeRules::StartProgramDataSet(kind)))
                Feed(dataSet, rows);
            // Rows are dropped once the open start program has had its turn, so they are not fed
            // twice. With no start program open they stay in the slot for a later notice, unless
            // replaced by then.
            rows = QVariant();
        }
    }

    if (kindsWithNews > 0) {
        if (FPopup)
            FPopup->close();
        auto *popup = new TFPopup(&FWindow);
        FPopup = popup;
        popup->setFont(FWindow.font());
        popup->setGeometry(NoticeRules::PopupGeometry(FWindow.PnlStatusBar->mapToGlobal(QPoint(0, 0)), kindsWithNews));
        const auto click = [this](QObject *sender) { LblNoticeClick(sender); };
        QFont bold = popup->LblNotice->font();
        bold.setBold(true);
        popup->LblNotice->setFont(bold);
        popup->LblNotice->SetCaption(common->GetText(popup->LblNotice->Caption()));
        // This label's name matches no kind in LblNoticeClick(), so a click on it only activates
        // the main window.
        popup->SetOnClick(popup->LblNotice, click);
        TLiteLabel *const kindLabels[] = {popup->LblMsg, popup->LblAlm, popup->LblAnn};
        for (TLiteLabel *label : kindLabels)
            label->hide();
        for (int entry = 0; entry < lines->count(); ++entry) {
            bool ok = false;
            // The entry's name is the kind index as text: "2" leads to LblAnn. A name that is not
            // a number becomes -1 and is skipped by the range check.
            int kind = lines->nameAt(entry).toInt(&ok);
            if (!ok)
                kind = -1;
            if (kind < 0 || kind >= NoticeRules::KindCount)
                continue;
            TLiteLabel *label = kindLabels[kind];
            label->SetFontColor(clBlue);
            label->SetCaption(lines->valueAt(entry));
            popup->SetOnClick(label, click);
            label->show();
        }
        // Shown without the activation: the keys go on to the field that
        // has them.
        popup->show();
        popup->raise();
    }

    // This does not depend on news and goes by the unread count: a kind with 4 unread and 0 new
    // gets no popup line, yet its button blinks, until a notice finds 0 unread.
    if (IsPos()) {
        for (int kind = 0; kind < NoticeRules::KindCount; ++kind)
            SetBlink(NoticeRules::BlinkButtonName(kind), FWindow.FChkUnreadCnt[kind] > 0);
    }
}

void TNoticeDisplay::NoticeBlink(vrn::WParam wParam, vrn::LParam lParam)
{
    if (!IsPos())
        return;
    const QString button = NoticeRules::BlinkButtonOfRequest(wParam);
    if (!button.isEmpty())
        SetBlink(button, lParam > 0);
}

void TNoticeDisplay::SetBlink(const QString &buttonName, bool on)
{
    if (auto *button = FWindow.findChild<TLiteButton *>(buttonName))
        button->SetBlink(on);
}

void TNoticeDisplay::LblNoticeClick(QObject *Sender)
{
    FWindow.activateWindow();
    FWindow.setFocus();
    if (!Sender)
        return;
    const QString name = Sender->objectName();
    int kind = -1;
    if (name == u"LblMsg")
        kind = NoticeRules::KindMessage;
    else if (name == u"LblAlm")
        kind = NoticeRules::KindAlarm;
    else if (name == u"LblAnn")
        kind = NoticeRules::KindAnnounce;
    if (kind < 0)
        return;
    try {
        FWindow.LoadLib(NoticeRules::ProgramOfKind(kind), 1, FWindow.SysParamList->value(QStringLiteral("LOGINDT")),
                        false, false, true);
    } catch (const std::exception &) {
        // A program that cannot open leaves the user where they were.
    }
}
