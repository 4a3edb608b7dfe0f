#pragma once

#include <QObject>

class TFMain;

// The main window's own frame, as it has no system border: the maximize,
// minimize and close buttons of its header, the double click on the header,
// and dragging the window by its header.
class TMainFrame : public QObject
{
    Q_OBJECT
public:
    // Connects to the header controls, which must exist.
    explicit TMainFrame(TFMain &window);
    ~TMainFrame() override;

    // With the tabbed area's drawing suspended: restores a maximized window,
    // else maximizes it, and gives the maximize button the symbol of what
    // the next click does (the common services library's picture 0 or 1).
    // A hidden window takes the state when it is next shown.
    void BtnMaximizeClick();
    void BtnMinimizeClick();
    // Closes the window with its normal teardown.
    void BtnPgmCloseClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TFMain &FWindow;
};
