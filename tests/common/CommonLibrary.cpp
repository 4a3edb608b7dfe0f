/*
 * Loads the common library on the first create and keeps it loaded, while each create replaces the
 * ICommon object.
 */
#include "CommonLibrary.h"

#include <UICommon.h>
#include <UModuleContract.h>

#include <Exception.h>

#include <QApplication>

namespace vrn::test {

CommonLibrary::~CommonLibrary()
{
    delete m_common;
}

QString CommonLibrary::path()
{
    return QStringLiteral(VRN_COMMON_DLL);
}

ICommon *CommonLibrary::create(vrn::NameValueList *sysParamList, vrn::ProviderConnection *dspConn)
{
    // A pointer from an earlier call dies here. The null keeps the destructor from deleting it
    // twice if a later step throws.
    delete m_common;
    m_common = nullptr;
    if (!m_library.isLoaded())
        m_library.load(path());
    const auto createCommon = reinterpret_cast<TCreateCommon>(m_library.resolve(kCreateCommonExport));
    if (!createCommon)
        throw vrn::Exception(m_library.errorString());
    createCommon(&m_common, qApp, sysParamList, dspConn);
    if (!m_common)
        throw vrn::Exception(QStringLiteral("CreateCommon made no object"));
    return m_common;
}

} // namespace vrn::test
