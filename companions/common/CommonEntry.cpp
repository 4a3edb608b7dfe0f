#include "CommonServices.h"
#include "Translations.h"
#include "common_export.h"

#include <UModuleContract.h>

#include <type_traits>

// The application object is Qt's one instance, reachable without being kept.
extern "C" VRNCOMMON_EXPORT void CreateCommon(ICommon **common, QApplication *, vrn::NameValueList *sysParamList,
                                             vrn::ProviderConnection *dspConn)
{
    static_assert(std::is_same_v<decltype(&CreateCommon), TCreateCommon>);
    *common = new vrn::common::CommonServices(
        sysParamList, dspConn, vrn::common::Translations::load(QStringLiteral(":/vrn/common/translations.tsv")));
}
