#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>

class TLiteLabel;
class TLitePanel;

// The notice popup above the main window's status bar: a bold "Notice" line
// and a blue line for each kind with news. It never takes the activation or
// the keyboard, so typing (or a scanner) goes on into the field that has
// the focus. It lives until the first mouse press anywhere in the program
// (its own lines included) or until another window than its owner takes the
// activation, then frees itself; it is never reused.
class TFPopup : public QWidget
{
    Q_OBJECT
public:
    // A borderless window of AOwner, which it remembers as FOwner; it
    // watches the whole application's mouse presses from then on.
    explicit TFPopup(QWidget *AOwner);
    ~TFPopup() override;

    // A click on the label closes the popup and runs the handler with the
    // label.
    void SetOnClick(TLiteLabel *ALabel, std::function<void(QObject *)> AHandler);

    QWidget *FOwner;
    TLitePanel *PnlPopup = nullptr;
    TLiteLabel *LblNotice = nullptr;
    TLiteLabel *LblMsg = nullptr;
    TLiteLabel *LblAlm = nullptr;
    TLiteLabel *LblAnn = nullptr;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    TLiteLabel *NewLabel(const char *name, const char *caption);
    void FocusWindowChanged(QWindow *window);

    QHash<QObject *, std::function<void(QObject *)>> FOnClick;
    // The window that had the activation when the popup came.
    QPointer<QWindow> FHandBack;
};
