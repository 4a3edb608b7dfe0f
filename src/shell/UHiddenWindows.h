#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

// Keeps every top-level window of the program out of sight but one, for as
// long as it lives: those shown now are hidden, and so is any that shows
// later, except the kept window's own windows, modal windows (hiding one
// would block the kept window behind a window nobody sees) and tool tips.
// A window that is not mapped shows nothing under any window manager, with
// or without a compositor. On destruction each hidden window that is still
// there comes back in the state it had, owners before the windows they own,
// and the window that was active is active again.
class THiddenWindows : public QObject
{
    Q_OBJECT
public:
    explicit THiddenWindows(QWidget *keep);
    ~THiddenWindows() override;

    // Leaves the windows hidden from here on, for a program that ends
    // behind them.
    void Release();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct THidden
    {
        QPointer<QWidget> Window;
        Qt::WindowStates State;
    };

    void Hide(QWidget *window);

    QPointer<QWidget> FKeep;
    QPointer<QWidget> FActive;
    QList<THidden> FHidden;
};
