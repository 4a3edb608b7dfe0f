/*
 * Exports the two C functions through which a host creates this form and passes it parameters.
 */
#include "USY03070.h"
#include "module_export.h"

#include <UModuleContract.h>

#include <QString>

#include <type_traits>

extern "C" MODULE_EXPORT QWidget *CreateChild(QApplication *, ICommon *common)
{
    // Stops the build if the signature departs from the contract's type.
    static_assert(std::is_same_v<decltype(&CreateChild), TCreateChild>);
    return new TFSY03070(common);
}

extern "C" MODULE_EXPORT void ExecuteParam(QVariant *, qint32 paramInt, const QString *paramStr, bool autoOpen)
{
    static_assert(std::is_same_v<decltype(&ExecuteParam), TExecuteParam>);
    // A null paramStr is passed on as empty text.
    TModuleForm::executeParamOnNewest(paramInt, paramStr ? *paramStr : QString(), autoOpen);
}
