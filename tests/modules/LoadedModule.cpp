/*
 * Loads a module library, resolves its exports by name at each call, and owns the form they
 * create. The form's code lives in the library, so it must be destroyed while that is still
 * loaded.
 */
#include "LoadedModule.h"

#include "Exception.h"
#include "UModuleContract.h"

#include <QApplication>
#include <QMetaObject>
#include <QVariant>

QString LoadedModule::path(const QString &programId)
{
    return QStringLiteral(VRN_MODULE_DIR "/%1.dll").arg(programId);
}

LoadedModule::LoadedModule(const QString &programId)
{
    m_library.load(path(programId));
}

LoadedModule::~LoadedModule()
{
    m_form.reset();
}

QWidget *LoadedModule::createChild(ICommon *common)
{
    const auto create = reinterpret_cast<TCreateChild>(m_library.resolve(kCreateChildExport));
    if (!create)
        throw vrn::Exception(QStringLiteral("no CreateChild in ") + m_library.path());
    // The new form is created before reset deletes an earlier one; if create throws, the earlier
    // form stays.
    m_form.reset(create(qApp, common));
    return m_form.get();
}

void LoadedModule::executeParam(qint32 paramInt, const QString &paramStr, bool autoOpen)
{
    const auto execute = reinterpret_cast<TExecuteParam>(m_library.resolve(kExecuteParamExport));
    if (!execute)
        throw vrn::Exception(QStringLiteral("no ExecuteParam in ") + m_library.path());
    QVariant result;
    execute(&result, paramInt, &paramStr, autoOpen);
}

bool LoadedModule::command(const char *method, QObject *sender)
{
    // The lookup needs the full signature: "Save" is sought as "Save(QObject*)".
    if (!m_form || m_form->metaObject()->indexOfMethod(QByteArray(method) + "(QObject*)") < 0)
        return false;
    // A direct connection runs the method before this returns.
    return QMetaObject::invokeMethod(m_form.get(), method, Qt::DirectConnection, Q_ARG(QObject *, sender));
}
