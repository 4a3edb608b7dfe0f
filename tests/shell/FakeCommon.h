#pragma once

#include "ClientDataSet.h"
#include "DynamicLibrary.h"
#include "Exception.h"
#include "NameValueList.h"
#include "UICommon.h"
#include "UModuleContract.h"

#include <QHash>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

#include <functional>

// A stand-in for the common services of Common.dll: it records the calls the
// shell makes, in order, into a log it shares with the test, translates a key
// into "tr(<key>)", answers server procedures with canned rows and output
// parameters, and may be told to fail a procedure.
class FakeCommon : public ICommon
{
public:
    struct Answer
    {
        QString output;
        QList<vrn::FieldDef> fields;
        QList<vrn::DataRow> rows;
    };

    explicit FakeCommon(QStringList *log)
        : m_log(log)
    {
    }
    ~FakeCommon() override
    {
        record(QStringLiteral("Common deleted"));
        if (onDestroy)
            onDestroy();
    }

    QHash<QString, Answer> answers; // by procedure name
    // Texts of keys that the test gives; any other key is "tr(<key>)".
    QHash<QString, QString> texts;
    // Answers of the next messages, in turn; 1 once they are used up.
    QList<int> msgResults;
    QString failingProcedure;
    QStringList askedKeys;
    std::function<void()> onDestroy;
    // Runs inside every message, as its modal loop would run events.
    std::function<void()> duringShowMsg;
    vrn::NameValueList params;

    // Colour of the picture LoadGlyph hands out for an index.
    static QColor glyphColor(int index) { return index == 0 ? QColor(0xAA, 0x11, 0x11) : QColor(0x11, 0x22, 0xAA); }

    QString GetText(const QString &key) override
    {
        askedKeys.append(key);
        return texts.value(key, QStringLiteral("tr(%1)").arg(key));
    }
    int ShowMsg(const QString &text, int kind, const QString &detail) override
    {
        record(QStringLiteral("ShowMsg %1 %2").arg(kind).arg(text));
        if (duringShowMsg)
            duringShowMsg();
        return msgResults.isEmpty() ? 1 : msgResults.takeFirst();
    }
    QString OpenProcToDataSet(vrn::ClientDataSet *dataSet, const QString &procName,
                              const QString &paramValue) override
    {
        record(QStringLiteral("Open %1 %2").arg(procName, paramValue));
        fail(procName);
        const Answer answer = answers.value(procName);
        dataSet->loadFrom(vrn::DataSet(answer.fields, answer.rows));
        return answer.output;
    }
    QString RunProc(const QString &procName, const QString &paramValue) override
    {
        record(QStringLiteral("RunProc %1 %2").arg(procName, paramValue));
        fail(procName);
        return answers.value(procName).output;
    }
    void PrepareControls(QWidget *control, bool moduleForm, bool recursive) override
    {
        record(QStringLiteral("PrepareControls %1 %2 %3").arg(control->objectName()).arg(moduleForm).arg(recursive));
    }
    vrn::NameValueList *Params() override { return &params; }
    void LoadGlyph(QPixmap *picture, int index) override
    {
        record(QStringLiteral("LoadGlyph %1").arg(index));
        picture->fill(glyphColor(index));
    }

    QString GetSysParam(const QString &) override { return {}; }
    void SetSysParam(const QString &, const QString &) override {}
    QString GetInitialLayout(const QString &, const QString &) override { return {}; }
    void RegisterModuleForm(const QString &formKey) override { record(QStringLiteral("RegisterModuleForm ") + formKey); }
    void ReleaseModuleForm(const QString &formKey) override { record(QStringLiteral("ReleaseModuleForm ") + formKey); }
    QVariant ShowLookup(QWidget *, const QString &, const QString &, const QString &, int, const QString &, int,
                        int, int, int) override
    {
        return {};
    }
    std::unique_ptr<IWaitGuard> BeginWait() override { return nullptr; }
    QString DataSetToText(vrn::DataSet *, int, const QString &, bool) override { return {}; }
    QString FetchFile(const QString &url, const QString &localPath, int) override
    {
        record(QStringLiteral("FetchFile %1 %2").arg(url, localPath));
        return {};
    }
    void RunProcEx(int, const QString &, const QString &, QString &, int) override {}
    // Reaches the module's ExecuteParam, as the library's own does.
    void PassModuleParam(void *libraryHandle, qint32 paramInt, const QString &paramStr, bool autoOpen) override
    {
        record(QStringLiteral("PassModuleParam %1 %2").arg(paramInt).arg(paramStr));
        auto *library = static_cast<vrn::DynamicLibrary *>(libraryHandle);
        if (!library || !library->isLoaded())
            return;
        if (const auto execute = reinterpret_cast<TExecuteParam>(library->resolve(kExecuteParamExport))) {
            QVariant result;
            execute(&result, paramInt, &paramStr, autoOpen);
        }
    }
    void ExportGridToExcel(vrn::DataGrid *, int, int) override {}
    void ExportPivotToExcel(vrn::PivotGrid *) override {}
    void ColumnHeaderClick(vrn::GridColumn *) override {}
    QWidget *GetSearchControl(QWidget *) override { return nullptr; }
    void BeforeCommand() override {}
    QString StreamToText(QIODevice *) override { return {}; }
    void TextToStream(const QString &, QIODevice *) override {}
    void PrintControl(QWidget *, const QString &, int) override {}

private:
    void record(const QString &entry)
    {
        // A copy that owns its characters: literals of a library are gone
        // once it is unloaded, while the log lives on.
        if (m_log)
            m_log->append(QString(entry.constData(), entry.size()));
    }
    void fail(const QString &procName)
    {
        if (procName == failingProcedure)
            throw vrn::Exception(QStringLiteral("ORA-20001: [MSG_C01] %1 failed").arg(procName));
    }

    QStringList *m_log;
};
