/*
 * Runs a callback once no input has arrived for a set number of minutes. An event filter on the
 * application restarts a single-shot timer at each input event; with 10 minutes, a key press at
 * minute 9 moves the callback to minute 19. Pause keeps input from restarting the timer until
 * Restart is called.
 */
#include "UIdleLock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <chrono>
#include <utility>

TIdleLock::TIdleLock(int minutes, std::function<void()> onIdle, QObject *parent)
    : QObject(parent)
    , FOnIdle(std::move(onIdle))
{
    // Without a timer no filter is installed either, so eventFilter can use FTimer unchecked.
    if (minutes <= 0)
        return;
    FTimer = new QTimer(this);
    FTimer->setObjectName(QStringLiteral("TimerIdleLock"));
    FTimer->setSingleShot(true);
    FTimer->setInterval(std::chrono::minutes(minutes));
    connect(FTimer, &QTimer::timeout, this, [this] {
        if (FOnIdle)
            FOnIdle();
    });
    QCoreApplication::instance()->installEventFilter(this);
    FTimer->start();
}

TIdleLock::~TIdleLock()
{
    if (FTimer)
        QCoreApplication::instance()->removeEventFilter(this);
}

bool TIdleLock::IsActive() const
{
    return FTimer && FTimer->isActive();
}

void TIdleLock::Restart()
{
    FPaused = false;
    if (FTimer)
        FTimer->start();
}

void TIdleLock::Pause()
{
    // Stopping the timer alone would not do, since the next mouse move would start it again.
    FPaused = true;
    if (FTimer)
        FTimer->stop();
}

bool TIdleLock::IsInputEvent(int type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TabletPress:
        return true;
    default:
        return false;
    }
}

bool TIdleLock::eventFilter(QObject *watched, QEvent *event)
{
    if (!FPaused && IsInputEvent(event->type()))
        FTimer->start();
    // The base class returns false, so input is only observed and still reaches its receiver.
    return QObject::eventFilter(watched, event);
}
