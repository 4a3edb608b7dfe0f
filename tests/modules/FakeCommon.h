/*
 * Lets a test run a module's calls to the common services without a server or user. The test fills
 * the public fields first, the module then calls through ICommon, and the test reads back log.
 * Both procedure calls share one path: log the call, let fail throw, then look the name up in
 * answers. Methods with empty bodies or empty results leave no trace in log.
 */
#pragma once

#include "ClientDataSet.h"
#include "DataGrid.h"
#include "Exception.h"
#include "NameValueList.h"
#include "UICommon.h"

#include <QHash>
#include <QStringList>
#include <QWidget>

// A stand-in for the common services of Common.dll as a module sees them: it
// records the calls a module makes, in order, translates a key into its
// entry of texts or else "tr(<key>)", answers system parameters from its own list, server
// procedures with canned rows, a question with the answer it is given, and
// may be told to fail a procedure.
class FakeCommon : public ICommon
{
public:
    struct Answer
    {
        QList<vrn::FieldDef> fields;
        QList<vrn::DataRow> rows;
        QString output;
    };

    QStringList log;
    QHash<QString, QString> texts;
    // A procedure with no entry gets a default Answer: no fields, no rows and an empty output, not
    // an error.
    QHash<QString, Answer> answers; // by procedure name
    QString failingProcedure;
    vrn::NameValueList sysParams;
    vrn::NameValueList params;
    int questionAnswer = 6;

    QString GetText(const QString &key) override { return texts.value(key, QStringLiteral("tr(%1)").arg(key)); }
    QString GetSysParam(const QString &name) override { return sysParams.value(name); }
    int ShowMsg(const QString &text, int kind, const QString &) override
    {
        // The text goes in last, so a "%1" inside a message is logged as it stands; kind 2 with
        // text "Save?" gives "ShowMsg 2 Save?".
        log.append(QStringLiteral("ShowMsg %1 %2").arg(kind).arg(text));
        return kind == 2 ? questionAnswer : 1;
    }
    QString OpenProcToDataSet(vrn::ClientDataSet *dataSet, const QString &procName,
                              const QString &paramValue) override
    {
        // Logged before fail can throw, so a failed call still shows in log. The two-argument arg
        // fills both places in one pass, so a "%2" within the name is not replaced.
        log.append(QStringLiteral("Open %1 %2").arg(procName, paramValue));
        fail(procName);
        const Answer answer = answers.value(procName);
        // Not reached when fail throws, so the caller's data set then keeps what it held.
        dataSet->loadFrom(vrn::DataSet(answer.fields, answer.rows));
        return answer.output;
    }
    QString RunProc(const QString &procName, const QString &paramValue) override
    {
        log.append(QStringLiteral("RunProc %1 %2").arg(procName, paramValue));
        fail(procName);
        // Only the output counts here; fields and rows of the same Answer are ignored.
        return answers.value(procName).output;
    }
    // Points at the member itself, so what a module writes is visible to the test, and the pointer
    // lasts no longer than this object.
    vrn::NameValueList *Params() override { return &params; }

    void SetSysParam(const QString &, const QString &) override {}
    QString GetInitialLayout(const QString &, const QString &) override { return {}; }
    void RegisterModuleForm(const QString &) override {}
    void ReleaseModuleForm(const QString &) override {}
    QVariant ShowLookup(QWidget *, const QString &, const QString &, const QString &, int, const QString &, int,
                        int, int, int) override
    {
        return {};
    }
    // Callers get an empty pointer and must not dereference it.
    std::unique_ptr<IWaitGuard> BeginWait() override { return nullptr; }
    QString DataSetToText(vrn::DataSet *, int, const QString &, bool) override { return {}; }
    QString FetchFile(const QString &, const QString &, int) override { return {}; }
    void RunProcEx(int, const QString &, const QString &, QString &, int) override {}
    void PrepareControls(QWidget *, bool, bool) override {}
    void PassModuleParam(void *, qint32, const QString &, bool) override {}
    void ExportGridToExcel(vrn::DataGrid *grid, int option, int sheet) override
    {
        log.append(QStringLiteral("ExportGridToExcel %1 %2 %3").arg(grid->objectName()).arg(option).arg(sheet));
    }
    void ExportPivotToExcel(vrn::PivotGrid *) override {}
    void ColumnHeaderClick(vrn::GridColumn *) override {}
    QWidget *GetSearchControl(QWidget *) override { return nullptr; }
    void BeforeCommand() override {}
    void LoadGlyph(QPixmap *, int) override {}
    QString StreamToText(QIODevice *) override { return {}; }
    void TextToStream(const QString &, QIODevice *) override {}
    void PrintControl(QWidget *, const QString &, int) override {}

private:
    void fail(const QString &procName)
    {
        // Exact, case-sensitive match, so one name at a time can fail.
        if (procName == failingProcedure)
            throw vrn::Exception(QStringLiteral("ORA-20001: [MSG_C01] %1 failed").arg(procName));
    }
};
