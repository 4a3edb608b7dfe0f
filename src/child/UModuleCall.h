#pragma once

#include <QPointer>

class TFChild;

// A call into a child window's module (a command, ExecuteParam, a parameter
// passed on, a message the module sent), counted for as long as the guard
// lives: the window keeps its module form and library until the last one
// has returned, since the module's code is on the stack below. The window
// may be gone when the guard ends.
class TModuleCall
{
public:
    explicit TModuleCall(TFChild *child);
    ~TModuleCall();
    TModuleCall(TModuleCall &&other) noexcept;
    TModuleCall(const TModuleCall &) = delete;
    TModuleCall &operator=(const TModuleCall &) = delete;
    TModuleCall &operator=(TModuleCall &&) = delete;

private:
    QPointer<TFChild> FChild;
};
