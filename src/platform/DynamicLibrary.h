#pragma once

#include "vrnplatform_export.h"

#include <QString>

namespace vrn {

// A shared library loaded by path ("Common.dll" and the business modules are
// ordinary ELF files under those names). Unloaded when destroyed.
class VRNPLATFORM_EXPORT DynamicLibrary
{
public:
    DynamicLibrary() = default;
    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary &) = delete;
    DynamicLibrary &operator=(const DynamicLibrary &) = delete;
    DynamicLibrary(DynamicLibrary &&other) noexcept;
    DynamicLibrary &operator=(DynamicLibrary &&other) noexcept;

    // Loads the file, resolving all its symbols now so that a missing one is
    // reported here rather than at the first call. Unloads a library loaded
    // before. A failure raises vrn::Exception with the loader's reason.
    void load(const QString &path);
    // The address of an export; nullptr when the library has none of that
    // name (errorString() then says why) or nothing is loaded.
    void *resolve(const char *name);
    // Releases the library; its code is gone once no other load holds it.
    // False, with errorString() set, when the loader refuses.
    bool unload();

    bool isLoaded() const { return m_handle != nullptr; }
    const QString &path() const { return m_path; }
    const QString &errorString() const { return m_error; }

private:
    void *m_handle = nullptr;
    QString m_path;
    QString m_error;
};

} // namespace vrn
