/*
 * Loads, queries and unloads a real shared object whose path comes in through VRN_TESTLIBRARY. The
 * tests work on copies in a temporary folder, so one library can appear under several names.
 * Whether a copy is mapped is asked of the dynamic loader itself, not of the object under test.
 * The export vrnTestNextCall counts its calls, which tells a fresh image from one that stayed in
 * memory. Temporary folders are declared ahead of the library objects and so outlive them.
 */
#include "DynamicLibrary.h"
#include "Exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <dlfcn.h>

#ifndef VRN_TESTLIBRARY
#error "VRN_TESTLIBRARY must name the test library"
#endif

using vrn::DynamicLibrary;

namespace {

using NextCall = int (*)();

// Whether the process still has the file mapped as a library.
bool isResident(const QString &path)
{
    // RTLD_NOLOAD maps nothing and gives a handle just when the file is already loaded. That
    // handle adds a reference, and without the dlclose below the probe itself would keep the
    // library in memory.
    void *handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        ::dlclose(handle);
    return handle != nullptr;
}

QString copyOfTestLibrary(const QTemporaryDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    // QFile::copy refuses to overwrite, so a file of that name has to go first.
    QFile::remove(path);
    if (!QFile::copy(QStringLiteral(VRN_TESTLIBRARY), path))
        return QString();
    return path;
}

} // namespace

class TestDynamicLibrary : public QObject
{
    Q_OBJECT

private slots:
    // Names on disk stay as the system gives them, whatever the extension.
    void loadLookUpUnload_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::newRow("module name") << "SY01010.dll";
        QTest::newRow("common services name") << "Common.dll";
        QTest::newRow("ordinary shared object") << "libvrntest.so";
        QTest::newRow("Korean folder name") << "모듈/SY01010.dll";
    }

    void loadLookUpUnload()
    {
        QFETCH(QString, fileName);
        QTemporaryDir dir;
        // One row has a subfolder, which must exist before the copy; for the others mkpath
        // succeeds on the folder already there.
        QVERIFY(QDir().mkpath(QFileInfo(dir.filePath(fileName)).absolutePath()));
        const QString path = copyOfTestLibrary(dir, fileName);
        QVERIFY(!path.isEmpty());

        DynamicLibrary library;
        QVERIFY(!library.isLoaded());
        library.load(path);
        QVERIFY(library.isLoaded());
        QCOMPARE(library.path(), path);
        QVERIFY(isResident(path));
        auto next = reinterpret_cast<NextCall>(library.resolve("vrnTestNextCall"));
        QVERIFY(next);
        QCOMPARE(next(), 1);
        QCOMPARE(next(), 2);

        QVERIFY(library.unload());
        QVERIFY(!library.isLoaded());
        QVERIFY(!isResident(path));

        // Loaded afresh, its state starts over.
        library.load(path);
        // The earlier pointer led into the image that was unloaded, so the function has to be
        // looked up again; 1 instead of 3 shows that the counter was reset.
        next = reinterpret_cast<NextCall>(library.resolve("vrnTestNextCall"));
        QVERIFY(next);
        QCOMPARE(next(), 1);
    }

    void destructionUnloads()
    {
        QTemporaryDir dir;
        const QString path = copyOfTestLibrary(dir, QStringLiteral("SY01010.dll"));
        {
            DynamicLibrary library;
            library.load(path);
            QVERIFY(isResident(path));
        }
        QVERIFY(!isResident(path));
    }

    void moveHandsOverOwnership()
    {
        QTemporaryDir dir;
        const QString path = copyOfTestLibrary(dir, QStringLiteral("Common.dll"));
        DynamicLibrary first;
        first.load(path);
        DynamicLibrary second(std::move(first));
        // A moved-from object must report nothing loaded while the file stays mapped for its new
        // owner.
        QVERIFY(!first.isLoaded());
        QVERIFY(second.isLoaded());
        QVERIFY(isResident(path));
        DynamicLibrary third;
        third = std::move(second);
        QVERIFY(isResident(path));
        QVERIFY(third.resolve("vrnTestNextCall"));
        QVERIFY(third.unload());
        // One unload is enough only if neither move left a second reference behind.
        QVERIFY(!isResident(path));
    }

    void loadingAnotherUnloadsTheFirst()
    {
        QTemporaryDir dir;
        const QString a = copyOfTestLibrary(dir, QStringLiteral("A.dll"));
        const QString b = copyOfTestLibrary(dir, QStringLiteral("B.dll"));
        DynamicLibrary library;
        library.load(a);
        // No unload stands between the two loads, so the second load has to release A.dll.
        library.load(b);
        QVERIFY(!isResident(a));
        QVERIFY(isResident(b));
    }

    void loadFailuresGiveTheReason_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason"); // part of the loader's text
        QTest::newRow("missing file") << "missing" << "No such file";
        QTest::newRow("not a library") << "text" << "";
        QTest::newRow("empty file") << "empty" << "";
    }

    void loadFailuresGiveTheReason()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath(kind + QStringLiteral(".dll"));
        if (kind != u"missing") {
            // The file closes at the end of this block, so the text is written out before load
            // reads it.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            if (kind == u"text")
                f.write("this is not a shared library\n");
        }
        DynamicLibrary library;
        try {
            library.load(path);
            QFAIL("no exception");
        } catch (const vrn::Exception &e) {
            QVERIFY2(e.message().contains(path), qPrintable(e.message()));
            QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
            QVERIFY(!library.errorString().isEmpty());
            QVERIFY2(e.message().contains(library.errorString()), qPrintable(e.message()));
        }
        QVERIFY(!library.isLoaded());
    }

    // A bare file name means the file in the working folder, never a library
    // that the loader finds on its own search path.
    void bareNameIsTheWorkingFolder()
    {
        QTemporaryDir dir;
        copyOfTestLibrary(dir, QStringLiteral("Common.dll"));
        const QString cwd = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        // The working folder belongs to the whole process. The guard restores it even when a check
        // returns early, and runs before dir removes the folder.
        const auto back = qScopeGuard([cwd] { QDir::setCurrent(cwd); });
        DynamicLibrary library;
        library.load(QStringLiteral("Common.dll"));
        QVERIFY(library.resolve("vrnTestNextCall"));
        DynamicLibrary system;
        // The loader would find libc.so.6 by its bare name; here it must fail, as the folder holds
        // just Common.dll.
        QVERIFY_THROWS_EXCEPTION(vrn::Exception, system.load(QStringLiteral("libc.so.6")));
    }

    void missingExportIsNullWithReason()
    {
        QTemporaryDir dir;
        const QString path = copyOfTestLibrary(dir, QStringLiteral("SY01010.dll"));
        DynamicLibrary library;
        library.load(path);
        QCOMPARE(library.resolve("CreateChild"), nullptr);
        QVERIFY2(library.errorString().contains(QLatin1String("CreateChild")), qPrintable(library.errorString()));
        // A failed lookup must leave the library loaded and usable.
        QVERIFY(library.resolve("vrnTestNextCall"));
    }

    void nothingLoaded()
    {
        DynamicLibrary library;
        QCOMPARE(library.resolve("vrnTestNextCall"), nullptr);
        QVERIFY(!library.errorString().isEmpty());
        // Unloading with nothing loaded counts as success.
        QVERIFY(library.unload());
    }
};

QTEST_GUILESS_MAIN(TestDynamicLibrary)
#include "tst_dynamiclibrary.moc"
