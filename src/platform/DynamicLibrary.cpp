/*
 * Wraps one dlopen handle: loading stores it, symbol lookups use it, and unloading or destruction
 * gives it back. A null handle means nothing is loaded, and moving passes the handle on so that a
 * single object closes it.
 */
#include "DynamicLibrary.h"

#include "Exception.h"

#include <QFile>

#include <dlfcn.h>
#include <utility>

namespace vrn {

namespace {

// dlerror() hands out the last message and clears it, so it is called once per failure; the
// fallback covers a loader that gives none.
QString loaderError(const QString &fallback)
{
    const char *text = ::dlerror();
    return text ? QString::fromLocal8Bit(text) : fallback;
}

} // namespace

DynamicLibrary::~DynamicLibrary()
{
    unload();
}

DynamicLibrary::DynamicLibrary(DynamicLibrary &&other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr))
    , m_path(std::move(other.m_path))
    , m_error(std::move(other.m_error))
{
}

DynamicLibrary &DynamicLibrary::operator=(DynamicLibrary &&other) noexcept
{
    if (this != &other) {
        unload();
        m_handle = std::exchange(other.m_handle, nullptr);
        m_path = std::move(other.m_path);
        m_error = std::move(other.m_error);
    }
    return *this;
}

void DynamicLibrary::load(const QString &path)
{
    unload();
    m_error.clear();
    m_path = path;
    // A name without a folder would make the loader search its own paths
    // rather than open this file.
    QString file = path;
    // "Common.dll" becomes "./Common.dll", relative to the current directory, while "sub/a.so"
    // stays as it is.
    if (!file.contains(u'/'))
        file.prepend(QStringLiteral("./"));
    ::dlerror();
    m_handle = ::dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        m_error = loaderError(QStringLiteral("unknown error"));
        throw Exception(QStringLiteral("Cannot load %1: %2").arg(path, m_error));
    }
}

void *DynamicLibrary::resolve(const char *name)
{
    if (!m_handle) {
        m_error = QStringLiteral("No library is loaded");
        return nullptr;
    }
    ::dlerror();
    void *address = ::dlsym(m_handle, name);
    // A successful lookup leaves an older m_error in place, so callers go by the returned pointer.
    if (!address)
        m_error = loaderError(QStringLiteral("%1: no export %2").arg(m_path, QLatin1String(name)));
    return address;
}

bool DynamicLibrary::unload()
{
    if (!m_handle)
        return true;
    // The handle is forgotten before closing, so the destructor does not try a refused close
    // again.
    void *handle = std::exchange(m_handle, nullptr);
    ::dlerror();
    if (::dlclose(handle) != 0) {
        m_error = loaderError(QStringLiteral("unknown error"));
        return false;
    }
    return true;
}

} // namespace vrn
