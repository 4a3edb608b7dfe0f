#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include <functional>

class QAction;
class QObject;
class QWidget;

namespace vrn::common {

// Puts the texts of a window into the user's language: captions (the
// Caption property of the controls; the text of labels and buttons, the
// title of group boxes and menus, the window title), hints (the Hint
// property, tool tips) and the items of popup menus. The text found the first
// time is the key; it is kept with the control, so a second pass, after a
// change of language too, translates from the key. A text that the program
// has changed since the last pass is the new key.
class ControlTranslator
{
public:
    using Translate = std::function<QString(const QString &key)>;

    explicit ControlTranslator(Translate translate);

    // The control and its children; with recursive every descendant. A module
    // form keeps its own hint, which holds its form key.
    void prepare(QWidget *control, bool moduleForm, bool recursive) const;

private:
    void prepareWidget(QWidget *widget, bool withHint, QSet<const QObject *> &done) const;
    void prepareActions(const QList<QAction *> &actions, QSet<const QObject *> &done) const;
    void translateProperty(QObject *object, const char *property) const;

    Translate m_translate;
};

} // namespace vrn::common
