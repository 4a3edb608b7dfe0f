/*
 * Finds the skin library in a list of folders, loads it and runs its register routine; the
 * destructor runs the matching unregister routine. The outcome is kept in the members: a set
 * m_unregister means registered, otherwise m_error says why not.
 */
#include "SkinPackage.h"

#include "DynamicLibrary.h"
#include "Exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString SkinPackage::libraryName()
{
    return QStringLiteral("libHarborStyleRS23.so");
}

QStringList SkinPackage::defaultFolders()
{
    if (!QCoreApplication::instance())
        return {};
    const QString folder = QCoreApplication::applicationDirPath();
    return {folder, QDir::cleanPath(folder + QStringLiteral("/.."))};
}

SkinPackage::SkinPackage(const QStringList &folders)
{
    for (const QString &folder : folders) {
        const QString path = QDir(folder).filePath(libraryName());
        if (!QFileInfo::exists(path))
            continue;
        auto library = std::make_unique<vrn::DynamicLibrary>();
        try {
            library->load(path);
        } catch (const vrn::Exception &error) {
            m_error = QString::fromUtf8(error.what());
            // The first folder with the file decides: if loading fails there, later folders are
            // not tried.
            return;
        }
        auto *registerSkin = reinterpret_cast<void (*)()>(library->resolve("HarborStyleRegister"));
        auto *unregisterSkin = reinterpret_cast<void (*)()>(library->resolve("HarborStyleUnregister"));
        if (!registerSkin || !unregisterSkin) {
            m_error = library->errorString();
            return;
        }
        // Called only after both routines were found, so a skin that gets registered can also be
        // unregistered. On the earlier returns the local pointer destroys the library object.
        registerSkin();
        m_unregister = unregisterSkin;
        m_library = std::move(library);
        return;
    }
    m_error = QStringLiteral("%1 not found").arg(libraryName());
}

SkinPackage::~SkinPackage()
{
    if (!m_unregister)
        return;
    m_unregister();
    // Styles made from the package may outlive its registration, down to the
    // application object's own, so its code stays loaded until the process
    // ends.
    (void)m_library.release();
}
