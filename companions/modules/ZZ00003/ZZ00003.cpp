#include "module_export.h"

#include <UModuleContract.h>

#include <QString>

#include <type_traits>

// A test module without CreateChild, which the loader refuses before it
// would ever call this.
extern "C" MODULE_EXPORT void ExecuteParam(QVariant *, qint32, const QString *, bool)
{
    static_assert(std::is_same_v<decltype(&ExecuteParam), TExecuteParam>);
}
