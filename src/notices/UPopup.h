#pragma once

#include <QHash>
#include <QWidget>

#include <functional>

class TLiteLabel;
class TLitePanel;

// The notice popup above the main window's status bar: a bold "Notice" line
// and a blue line for each kind with news. It lives until it first loses
// the activation, then frees itself; it is never reused.
class TFPopup : public QWidget
{
    Q_OBJECT
public:
    // A borderless window of AOwner, which it remembers as FOwner.
    explicit TFPopup(QWidget *AOwner);
    ~TFPopup() override;

    // A click on the label runs the handler with the label.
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

    QHash<QObject *, std::function<void(QObject *)>> FOnClick;
};
