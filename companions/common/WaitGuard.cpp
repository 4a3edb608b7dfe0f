/*
 * Pushes a wait cursor onto Qt's override stack when constructed and pops it when destroyed.
 */
#include "WaitGuard.h"

#include <QCursor>
#include <QGuiApplication>

namespace vrn::common {

WaitGuard::WaitGuard()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitGuard::~WaitGuard()
{
    QGuiApplication::restoreOverrideCursor();
}

} // namespace vrn::common
