#pragma once

#include <DynamicLibrary.h>

class ICommon;

namespace vrn {
class NameValueList;
class ProviderConnection;
} // namespace vrn

namespace vrn::test {

// Common.dll of the build, loaded as the main window loads it, and the
// ICommon object that its CreateCommon makes; the object is deleted before
// the library is unloaded.
class CommonLibrary
{
public:
    CommonLibrary() = default;
    ~CommonLibrary();

    CommonLibrary(const CommonLibrary &) = delete;
    CommonLibrary &operator=(const CommonLibrary &) = delete;

    // Raises vrn::Exception when the library does not load, lacks the
    // export or makes no object.
    ICommon *create(vrn::NameValueList *sysParamList, vrn::ProviderConnection *dspConn);

    static QString path();

private:
    vrn::DynamicLibrary m_library;
    ICommon *m_common = nullptr;
};

} // namespace vrn::test
