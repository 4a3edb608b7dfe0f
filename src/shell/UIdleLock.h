#pragma once

#include <QObject>

#include <functional>

class QTimer;

// Locks the program after a spell without input: every key, mouse and
// touch event of the application starts the count again.
class TIdleLock : public QObject
{
    Q_OBJECT
public:
    // minutes 0 leaves it off. onIdle runs on the user-interface thread.
    TIdleLock(int minutes, std::function<void()> onIdle, QObject *parent = nullptr);
    ~TIdleLock() override;

    bool IsActive() const;
    // The count starts again, from now.
    void Restart();
    // No count until the next Restart, while the program is locked.
    void Pause();

    // Whether the event counts as the user's input.
    static bool IsInputEvent(int type);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTimer *FTimer = nullptr;
    std::function<void()> FOnIdle;
    bool FPaused = false;
};
