#pragma once

#include "DynamicLibrary.h"

#include <QString>
#include <QWidget>

#include <memory>

class ICommon;

// One business module loaded from its <PGMID>.dll in the build's module
// folder, as the shell loads it, with the form its CreateChild made. The
// form goes before the library is unloaded.
class LoadedModule
{
public:
    static QString path(const QString &programId);

    explicit LoadedModule(const QString &programId);
    ~LoadedModule();

    vrn::DynamicLibrary &library() { return m_library; }
    // CreateChild with the application and the common services; the form is
    // kept here. Raises what CreateChild raises.
    QWidget *createChild(ICommon *common);
    QWidget *form() const { return m_form.get(); }
    // ExecuteParam as the loader calls it.
    void executeParam(qint32 paramInt, const QString &paramStr, bool autoOpen = false);
    // The command method as the child window calls it: with the sender, or
    // null. False when the form has no such method.
    bool command(const char *method, QObject *sender = nullptr);
    void releaseForm() { m_form.reset(); }

private:
    vrn::DynamicLibrary m_library;
    std::unique_ptr<QWidget> m_form;
};
