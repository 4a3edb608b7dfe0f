// Test helper: a business module for the loader's tests. Its form has the
// command methods of Open and Save; it logs every call into the QStringList
// whose address the application carries in its property
// "shellTestModuleLog". The test copies it into the library folder under
// the program ids it needs.

#include "UModuleContract.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>

namespace {

void logCall(const QString &entry)
{
    auto *log = reinterpret_cast<QStringList *>(qApp->property("shellTestModuleLog").value<quintptr>());
    // A copy that owns its characters: literals of a library are gone once
    // it is unloaded, while the log lives on.
    if (log)
        log->append(QString(entry.constData(), entry.size()));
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

    Q_INVOKABLE void BtnOpenClick(QObject *sender) { logCall(QStringLiteral("BtnOpenClick ") + senderName(sender)); }
    Q_INVOKABLE void BtnSaveClick(QObject *sender) { logCall(QStringLiteral("BtnSaveClick ") + senderName(sender)); }
};

extern "C" __attribute__((visibility("default"))) QWidget *CreateChild(QApplication *, ICommon *)
{
    logCall(QStringLiteral("CreateChild"));
    return new TFShellTestModule;
}

extern "C" __attribute__((visibility("default"))) void ExecuteParam(QVariant *, qint32 paramInt,
                                                                    const QString *paramStr, bool autoOpen)
{
    logCall(QStringLiteral("ExecuteParam %1 %2 %3")
                .arg(paramInt)
                .arg(paramStr ? *paramStr : QString(), autoOpen ? QStringLiteral("true") : QStringLiteral("false")));
}

#include "shelltestmodule.moc"
