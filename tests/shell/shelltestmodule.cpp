// Test helper: a business module for the loader's tests. Its form has the
// command methods of Open, New (which fails), Save and Delete (which shows a
// message of the common services); it logs every call into the QStringList
// whose address the application carries in its property
// "shellTestModuleLog". A test's step, a std::function<void(QString)> whose
// address the property "shellTestModuleStep" carries, runs inside every
// call with the call's name, and the call then logs that it returns: code
// of this library is on the stack while the step runs. The test copies it
// into the library folder under the program ids it needs.

#include "Exception.h"
#include "UICommon.h"
#include "UModuleContract.h"
#include "WindowMessages.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>

#include <functional>

namespace {

void logCall(const QString &entry)
{
    auto *log = reinterpret_cast<QStringList *>(qApp->property("shellTestModuleLog").value<quintptr>());
    // A copy that owns its characters: literals of a library are gone once
    // it is unloaded, while the log lives on.
    if (log)
        log->append(QString(entry.constData(), entry.size()));
}

ICommon *common = nullptr;

// Runs the test's step, if there is one, and logs that the call returns.
void step(const QString &call)
{
    using TStep = std::function<void(const QString &)>;
    const auto *step = reinterpret_cast<TStep *>(qApp->property("shellTestModuleStep").value<quintptr>());
    if (!step || !*step)
        return;
    (*step)(call);
    logCall(call + QStringLiteral(" returns"));
}

QString senderName(QObject *sender)
{
    return sender ? sender->objectName() : QStringLiteral("null");
}

} // namespace

class TFShellTestModule : public QWidget
{
    Q_OBJECT
public:
    TFShellTestModule()
    {
        setObjectName(QStringLiteral("FShellTestModule"));
        resize(640, 400);
        auto *layout = new QVBoxLayout(this);
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("EdtFirst"));
        layout->addWidget(edit);
        layout->addStretch();
    }
    ~TFShellTestModule() override { logCall(QStringLiteral("form deleted")); }

    Q_INVOKABLE void BtnOpenClick(QObject *sender)
    {
        logCall(QStringLiteral("BtnOpenClick ") + senderName(sender));
        step(QStringLiteral("BtnOpenClick"));
    }
    Q_INVOKABLE void BtnNewClick(QObject *sender)
    {
        logCall(QStringLiteral("BtnNewClick ") + senderName(sender));
        throw vrn::Exception(QStringLiteral("BtnNewClick failed"));
    }
    Q_INVOKABLE void BtnSaveClick(QObject *sender)
    {
        logCall(QStringLiteral("BtnSaveClick ") + senderName(sender));
        step(QStringLiteral("BtnSaveClick"));
    }
    // Not a command: the module's own code, as a timer of its own runs it,
    // with the working window shown around the step.
    Q_INVOKABLE void ReportProgress()
    {
        vrn::sendMessage(vrn::mainWindowHandle(), 0x418, 1, 0);
        step(QStringLiteral("ReportProgress"));
        vrn::sendMessage(vrn::mainWindowHandle(), 0x418, 0, 0);
    }
    Q_INVOKABLE void BtnDeleteClick(QObject *sender)
    {
        logCall(QStringLiteral("BtnDeleteClick ") + senderName(sender));
        common->ShowMsg(QStringLiteral("삭제할 자료를 선택해 주십시오."), 3, QString());
        step(QStringLiteral("BtnDeleteClick"));
    }
};

extern "C" __attribute__((visibility("default"))) QWidget *CreateChild(QApplication *, ICommon *services)
{
    logCall(QStringLiteral("CreateChild"));
    common = services;
    return new TFShellTestModule;
}

extern "C" __attribute__((visibility("default"))) void ExecuteParam(QVariant *, qint32 paramInt,
                                                                    const QString *paramStr, bool autoOpen)
{
    logCall(QStringLiteral("ExecuteParam %1 %2 %3")
                .arg(paramInt)
                .arg(paramStr ? *paramStr : QString(), autoOpen ? QStringLiteral("true") : QStringLiteral("false")));
    step(QStringLiteral("ExecuteParam %1").arg(paramInt));
}

#include "shelltestmodule.moc"
