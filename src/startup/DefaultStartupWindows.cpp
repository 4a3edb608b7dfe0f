#include "DefaultStartupWindows.h"

QWidget *TDefaultStartupWindows::CreateMainWindow()
{
    return nullptr;
}

QDialog *TDefaultStartupWindows::CreateLoginWindow(QWidget *)
{
    return nullptr;
}

QWidget *TDefaultStartupWindows::CreateGridAliasWindow(QWidget *)
{
    return nullptr;
}

QWidget *TDefaultStartupWindows::CreateGridInfoWindow(QWidget *)
{
    return nullptr;
}
