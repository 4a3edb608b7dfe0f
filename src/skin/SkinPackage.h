#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace vrn {
class DynamicLibrary;
}

// The skin package as the shell starts it: loaded from the first folder
// that holds it, its register routine run; the unregister routine runs when
// this object goes. A package that is missing or lacks the routines leaves
// the application's default style, and nothing fails.
class SkinPackage
{
public:
    static QString libraryName();
    // The executable's folder and the one above it, the folders its run path
    // names; empty before the application object exists.
    static QStringList defaultFolders();

    explicit SkinPackage(const QStringList &folders = defaultFolders());
    ~SkinPackage();
    SkinPackage(const SkinPackage &) = delete;
    SkinPackage &operator=(const SkinPackage &) = delete;

    bool isRegistered() const { return m_unregister != nullptr; }
    // Why the skin is not registered.
    const QString &errorString() const { return m_error; }

private:
    std::unique_ptr<vrn::DynamicLibrary> m_library;
    void (*m_unregister)() = nullptr;
    QString m_error;
};
