// Test helper: a Common.dll whose CreateCommon hands out a FakeCommon. It
// logs into the QStringList whose address the application carries in its
// property "fakeCommonLog", including its own unloading.

#include "FakeCommon.h"
#include "UModuleContract.h"

#include <QApplication>

namespace {

QStringList *sharedLog = nullptr;

struct UnloadProbe
{
    ~UnloadProbe()
    {
        if (sharedLog)
            sharedLog->append(QString::fromLatin1("Common.dll unloaded"));
    }
} unloadProbe;

QString address(const void *pointer)
{
    return QString::number(quintptr(pointer), 16);
}

} // namespace

extern "C" __attribute__((visibility("default"))) void CreateCommon(ICommon **common, QApplication *application,
                                                                    vrn::NameValueList *sysParamList,
                                                                    vrn::ProviderConnection *dspConn)
{
    sharedLog = reinterpret_cast<QStringList *>(application->property("fakeCommonLog").value<quintptr>());
    if (sharedLog)
        sharedLog->append(QStringLiteral("CreateCommon %1 %2 %3")
                              .arg(address(application), address(sysParamList), address(dspConn)));
    *common = new FakeCommon(sharedLog);
}
