#pragma once

#include "ClientDataSet.h"
#include "Exception.h"
#include "NameValueList.h"
#include "UICommon.h"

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
    QString failingProcedure;
    QStringList askedKeys;
    std::function<void()> onDestroy;
    vrn::NameValueList params;

    // Colour of the picture LoadGlyph hands out for an index.
    static QColor glyphColor(int index) { return index == 0 ? QColor(0xAA, 0x11, 0x11) : QColor(0x11, 0x22, 0xAA); }

    QString GetText(const QString &key) override
    {
        askedKeys.append(key);
        return QStringLiteral("tr(%1)").arg(key);
    }
    int ShowMsg(const QString &text, int kind, const QString &detail) override
    {
        record(QStringLiteral("ShowMsg %1 %2").arg(kind).arg(text));
        return 1;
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
    void RegisterModuleForm(const QString &) override {}
    void ReleaseModuleForm(const QString &) override {}
    QVariant ShowLookup(QWidget *, const QString &, const QString &, const QString &, int, const QString &, int,
                        int, int, int) override
    {
        return {};
    }
    std::unique_ptr<IWaitGuard> BeginWait() override { return nullptr; }
    QString DataSetToText(vrn::DataSet *, int, const QString &, bool) override { return {}; }
    QString FetchFile(const QString &, const QString &, int) override { return {}; }
    void RunProcEx(int, const QString &, const QString &, QString &, int) override {}
    void PassModuleParam(void *, qint32, const QString &, bool) override {}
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
