/*
 * Exports CreateChild, through which the loader gets a new TFZZ00002 without a parent.
 */
#include "UZZ00002.h"
#include "module_export.h"

#include <UModuleContract.h>

#include <type_traits>

extern "C" MODULE_EXPORT QWidget *CreateChild(QApplication *, ICommon *common)
{
    static_assert(std::is_same_v<decltype(&CreateChild), TCreateChild>);
    return new TFZZ00002(common);
}
