#include "TestModuleLog.h"
#include "UZZ00001.h"
#include "module_export.h"

#include "Exception.h"

#include <UModuleContract.h>

#include <QString>

#include <type_traits>

// The behaviour asked of the test module, read at each call from
// VRN_TESTMODULE_MODE: "" normal, "raise-create" (CreateChild fails),
// "raise-init" (ExecuteParam with "Init" fails), "raise-second" (ExecuteParam
// with the caller's values fails), "raise-save" (the Save command fails).
// Every call is logged before it fails;
// the form takes no parameters.
namespace {

QString mode()
{
    return qEnvironmentVariable("VRN_TESTMODULE_MODE");
}

} // namespace

extern "C" MODULE_EXPORT QWidget *CreateChild(QApplication *, ICommon *common)
{
    static_assert(std::is_same_v<decltype(&CreateChild), TCreateChild>);
    vrn::modules::logCall(QStringLiteral("CreateChild"));
    if (mode() == u"raise-create")
        throw vrn::Exception(QStringLiteral("ZZ00001: CreateChild failed (raise-create)"));
    return new TFZZ00001(common);
}

extern "C" MODULE_EXPORT void ExecuteParam(QVariant *, qint32 paramInt, const QString *paramStr, bool autoOpen)
{
    static_assert(std::is_same_v<decltype(&ExecuteParam), TExecuteParam>);
    const QString text = paramStr ? *paramStr : QString();
    vrn::modules::logCall(QStringLiteral("ExecuteParam %1 %2 %3").arg(paramInt)
                                .arg(text, autoOpen ? QStringLiteral("true") : QStringLiteral("false")));
    if (text == u"Init" && mode() == u"raise-init")
        throw vrn::Exception(QStringLiteral("ZZ00001: ExecuteParam Init failed (raise-init)"));
    if (paramInt != 0 && mode() == u"raise-second")
        throw vrn::Exception(QStringLiteral("ZZ00001: ExecuteParam %1 failed (raise-second)").arg(paramInt));
}

// The log of the calls, one UTF-8 line each.
extern "C" MODULE_EXPORT const char *TestModuleCallLog()
{
    return vrn::modules::callLogText();
}

extern "C" MODULE_EXPORT void TestModuleClearLog()
{
    vrn::modules::clearCallLog();
}
