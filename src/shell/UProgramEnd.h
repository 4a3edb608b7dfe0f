#pragma once

#include <QObject>

class QTimer;
class TFMain;

// The end of the main window, put off while code that it would unload may
// still be on the stack: a call into a child window's module, a load, a
// modal run, a nested event loop. Closing then would delete module forms
// and unload their libraries and Common.dll under that code. The open
// modal windows are asked to close so that their loops unwind, and the
// window's close is tried again until it ends from the outermost loop.
class TProgramEnd : public QObject
{
    Q_OBJECT
public:
    explicit TProgramEnd(TFMain &window);
    ~TProgramEnd() override;

    // Whether a close now would unload code that is still running.
    bool MustWait() const;
    // Closes the open modal windows and tries the window's close again
    // until it may end.
    void Defer();

private:
    void CloseModalWindows();
    void Retry();

    TFMain &FWindow;
    QTimer *FRetry = nullptr;
};
