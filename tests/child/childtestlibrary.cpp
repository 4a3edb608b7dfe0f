// Test helper: a library standing in for a business module's, which logs
// its own unloading into the list handed to ChildTestSetLog.

#include <QStringList>

namespace {

QStringList *sharedLog = nullptr;

struct UnloadProbe
{
    ~UnloadProbe()
    {
        if (sharedLog)
            sharedLog->append(QString::fromLatin1("library unloaded"));
    }
} unloadProbe;

} // namespace

extern "C" __attribute__((visibility("default"))) void ChildTestSetLog(QStringList *log)
{
    sharedLog = log;
}
