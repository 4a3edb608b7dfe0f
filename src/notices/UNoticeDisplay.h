#pragma once

#include "WindowMessages.h"

#include <QObject>
#include <QPointer>

class TFMain;
class TFPopup;

// What the main window shows of the message check thread's results: on
// 0x419 the popup of the kinds with news, the rows fed to an open start
// program and the blinking of the status-bar buttons; on 0x41A a module's
// own switch of one button's blinking; and the clicks on the popup's lines.
class TNoticeDisplay : public QObject
{
    Q_OBJECT
public:
    explicit TNoticeDisplay(TFMain &window);
    ~TNoticeDisplay() override;

    // True when the message is 0x419 or 0x41A, with its answer 0.
    bool Handle(quint32 message, vrn::WParam wParam, vrn::LParam lParam, vrn::LResult *result);

    // 0x419: reads and clears the slots under the window's lock.
    void Notice();
    // 0x41A, only for PGMGB "P": wParam 1 BtnSY03030, 2 BtnSY03070, 3
    // BtnSY03080; blinking while lParam is above 0.
    void NoticeBlink(vrn::WParam wParam, vrn::LParam lParam);
    // Focuses the main window; LblMsg, LblAlm and LblAnn open SY03070,
    // SY03080 and SY03010. Errors are swallowed.
    void LblNoticeClick(QObject *Sender);

    // The popup of the last check with news while it is shown.
    TFPopup *Popup() const;

private:
    bool IsPos() const;
    void SetBlink(const QString &buttonName, bool on);

    TFMain &FWindow;
    QPointer<TFPopup> FPopup;
};
