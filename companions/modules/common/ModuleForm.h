#pragma once

#include <QString>
#include <QWidget>

class ICommon;
class QLabel;
class TLitePanel;
class TModuleDataSet;

namespace vrn {
class NameValueList;
class TextEdit;
} // namespace vrn

namespace vrn::modules {
enum class EntryProblem;
}

// The base of the module forms: the common services they talk to the shell
// through, the messages and parameter strings every screen builds the same
// way, and the hand-over of ExecuteParam to the form it belongs to.
class TModuleForm : public QWidget
{
    Q_OBJECT
public:
    explicit TModuleForm(ICommon *common, QWidget *parent = nullptr);
    ~TModuleForm() override;

    // The caller's parameters: first 0 and "Init", then the caller's values
    // when its ParamInt is not 0. The base does nothing.
    virtual void ExecuteParam(qint32 paramInt, const QString &paramStr, bool autoOpen);

    // ExecuteParam of the newest form of this library that is still alive; a
    // second copy of a program shares the library, and the loader passes the
    // parameters right after creating a form.
    static void executeParamOnNewest(qint32 paramInt, const QString &paramStr, bool autoOpen);

protected:
    ICommon *common() const { return FCommon; }
    QString text(const QString &key) const;
    QString sysParam(const QString &name) const;

    // The shared parameter list, cleared.
    vrn::NameValueList *clearedParams() const;
    // P_UPDATEID and P_UPDATEIP of whoever writes.
    void addWriter(vrn::NameValueList *params) const;
    void openProc(TModuleDataSet *dataSet, const QString &procName, const vrn::NameValueList *params) const;

    // A yes/no question; true for yes.
    bool confirm(const QString &messageKey) const;
    void inform(const QString &messageKey) const;
    // True when the entry has no problem; otherwise tells the user what is
    // wrong with the field of that caption and puts the focus back into it.
    bool acceptEntry(vrn::modules::EntryProblem problem, const QString &captionKey, QWidget *editor) const;
    // The search or edit area of a screen: a light panel without caption.
    TLitePanel *newPanel(const QString &name);
    // The search panel on top, the list taking the height, the entry below.
    void layOutScreen(QWidget *search, QWidget *list, QWidget *entry);
    static vrn::TextEdit *newTextEdit(const QString &name, int maxLength, QWidget *parent);
    // A caption for an editor, translated with the form.
    QLabel *newCaption(const QString &captionKey, QWidget *editor, QWidget *parent);

private:
    ICommon *FCommon;
};
