/*
 * Gives module forms their common ground: parameter lists, procedure calls and messages that go
 * through the ICommon passed at construction, and helpers that build panels, editors and captions.
 * A form enters the list of live forms when it is built and leaves it when destroyed, and
 * executeParamOnNewest hands the caller's parameters to the last one in it. To load rows, a form
 * fills the list from clearedParams and gives it to openProc, which runs the procedure and
 * announces the new contents.
 */
#include "ModuleForm.h"

#include "EntryRules.h"
#include "LitePanel.h"
#include "ModuleDataSet.h"
#include "NameValueList.h"
#include "TextEdit.h"
#include "UICommon.h"

#include <QLabel>
#include <QList>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

constexpr int DesignWidth = 1000;
constexpr int DesignHeight = 560;

// $00BBGGRR: a light blue-grey behind the fields, framed like the command bar.
constexpr LiteUtils::TColor PanelColor = 0x00FAF7F5;
constexpr LiteUtils::TColor PanelFrameColor = 0x00D0D0D0;

constexpr int MsgQuestion = 2;
constexpr int MsgInformation = 3;
constexpr int AnswerYes = 6;

// The forms of this library alive now, oldest first.
QList<TModuleForm *> &liveForms()
{
    static QList<TModuleForm *> forms;
    return forms;
}

} // namespace

TModuleForm::TModuleForm(ICommon *common, QWidget *parent)
    : QWidget(parent)
    , FCommon(common)
{
    resize(DesignWidth, DesignHeight);
    // From here on this is the newest form, so executeParamOnNewest called right after creation
    // reaches it.
    liveForms().append(this);
}

TModuleForm::~TModuleForm()
{
    liveForms().removeOne(this);
}

void TModuleForm::ExecuteParam(qint32, const QString &, bool) {}

void TModuleForm::executeParamOnNewest(qint32 paramInt, const QString &paramStr, bool autoOpen)
{
    // Without a live form the parameters are dropped.
    if (!liveForms().isEmpty())
        liveForms().constLast()->ExecuteParam(paramInt, paramStr, autoOpen);
}

QString TModuleForm::text(const QString &key) const
{
    return FCommon->GetText(key);
}

QString TModuleForm::sysParam(const QString &name) const
{
    return FCommon->GetSysParam(name);
}

vrn::NameValueList *TModuleForm::clearedParams() const
{
    // One list serves all callers, so its commaText has to be taken before anything else asks for
    // the list cleared.
    vrn::NameValueList *params = FCommon->Params();
    params->clear();
    return params;
}

// Call it after clearedParams, which would wipe these two entries.
void TModuleForm::addWriter(vrn::NameValueList *params) const
{
    params->setValue(QStringLiteral("P_UPDATEID"), sysParam(QStringLiteral("USERID")));
    params->setValue(QStringLiteral("P_UPDATEIP"), sysParam(QStringLiteral("USERIP")));
}

void TModuleForm::openProc(TModuleDataSet *dataSet, const QString &procName, const vrn::NameValueList *params) const
{
    // The views follow also when the open fails halfway.
    const auto notify = qScopeGuard([dataSet] { dataSet->notifyContentsChanged(); });
    // The list goes over as text, so it may be cleared and filled again once this returns.
    FCommon->OpenProcToDataSet(dataSet, procName, params->commaText());
}

bool TModuleForm::confirm(const QString &messageKey) const
{
    return FCommon->ShowMsg(text(messageKey), MsgQuestion, QString()) == AnswerYes;
}

void TModuleForm::inform(const QString &messageKey) const
{
    FCommon->ShowMsg(text(messageKey), MsgInformation, QString());
}

bool TModuleForm::acceptEntry(vrn::modules::EntryProblem problem, const QString &captionKey, QWidget *editor) const
{
    if (problem == vrn::modules::EntryProblem::None)
        return true;
    // The key is turned into its text before the caption goes in, since the %s stands in the text
    // and not in the key.
    const QString message = text(vrn::modules::problemMessageKey(problem)).replace(QStringLiteral("%s"), text(captionKey));
    FCommon->ShowMsg(message, MsgInformation, QString());
    if (editor)
        editor->setFocus();
    return false;
}

TLitePanel *TModuleForm::newPanel(const QString &name)
{
    auto *panel = new TLitePanel(this);
    panel->setObjectName(name);
    panel->SetShowCaption(false);
    panel->SetColor(PanelColor);
    panel->SetColorEnd(PanelColor);
    panel->SetColorFrame(PanelFrameColor);
    return panel;
}

void TModuleForm::layOutScreen(QWidget *search, QWidget *list, QWidget *entry)
{
    // A widget takes only one layout, so a form calls this once and sets no layout of its own.
    auto *form = new QVBoxLayout(this);
    form->setContentsMargins(8, 8, 8, 8);
    form->setSpacing(6);
    form->addWidget(search);
    form->addWidget(list, 1);
    form->addWidget(entry);
}

vrn::TextEdit *TModuleForm::newTextEdit(const QString &name, int maxLength, QWidget *parent)
{
    auto *edit = new vrn::TextEdit(parent);
    edit->setObjectName(name);
    edit->setMaxLength(maxLength);
    return edit;
}

QLabel *TModuleForm::newCaption(const QString &captionKey, QWidget *editor, QWidget *parent)
{
    auto *label = new QLabel(captionKey, parent);
    // Drops the three letters of the editor's prefix, so "EdtFromDt" gives "LblFromDt"; the editor
    // must have its name by now.
    label->setObjectName(QStringLiteral("Lbl") + editor->objectName().mid(3));
    label->setBuddy(editor);
    return label;
}
