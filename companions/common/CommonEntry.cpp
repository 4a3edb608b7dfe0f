#include "CommonServices.h"
#include "Translations.h"
#include "common_export.h"

#include <UModuleContract.h>

#include <QApplication>

#include <memory>
#include <type_traits>

// The application gets the catalogue as its translator for as long as the
// object lives; the shell deletes the object before it unloads the library.
extern "C" VRNCOMMON_EXPORT void CreateCommon(ICommon **common, QApplication *application,
                                             vrn::NameValueList *sysParamList, vrn::ProviderConnection *dspConn)
{
    static_assert(std::is_same_v<decltype(&CreateCommon), TCreateCommon>);
    auto services = std::make_unique<vrn::common::CommonServices>(
        sysParamList, dspConn, vrn::common::Translations::load(QStringLiteral(":/vrn/common/translations.tsv")));
    services->installTranslator(application);
    *common = services.release();
}
