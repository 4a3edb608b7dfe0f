/*
 * Walks a control and its children, along with the actions and menus reached from them, and
 * replaces captions and hints with what the given function returns. prepare starts the walk with
 * an empty set of handled objects; prepareWidget picks the properties and follows actions and
 * button menus, which lead back into prepareWidget. The texts all pass through translateProperty,
 * which keeps the key and the last shown text on the object itself, so the translator holds no
 * state between passes.
 */
#include "ControlTranslator.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVariant>
#include <QWidget>

namespace vrn::common {

namespace {

bool hasProperty(const QObject *object, const char *property)
{
    return object->metaObject()->indexOfProperty(property) >= 0;
}

// Blanks around a caption are layout, not part of its key.
QString translateKeepingBlanks(const QString &text, const ControlTranslator::Translate &translate)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).isSpace())
        ++begin;
    while (end > begin && text.at(end - 1).isSpace())
        --end;
    // With "  Save " begin is 2 and end is 6: "Save" alone is looked up, then the two blanks
    // before and the one after are put back.
    return text.left(begin) + translate(text.mid(begin, end - begin)) + text.mid(end);
}

} // namespace

ControlTranslator::ControlTranslator(Translate translate)
    : m_translate(std::move(translate))
{
}

void ControlTranslator::prepare(QWidget *control, bool moduleForm, bool recursive) const
{
    if (!control)
        return;
    // A menu can be met as a child and again through its button. The shared set handles it once
    // and also ends the walk if menus lead back to each other.
    QSet<const QObject *> done;
    prepareWidget(control, !moduleForm, done);
    const QList<QWidget *> children =
        control->findChildren<QWidget *>(recursive ? Qt::FindChildrenRecursively : Qt::FindDirectChildrenOnly);
    for (QWidget *child : children)
        prepareWidget(child, true, done);
}

void ControlTranslator::prepareWidget(QWidget *widget, bool withHint, QSet<const QObject *> &done) const
{
    if (done.contains(widget))
        return;
    done.insert(widget);

    // A control that declares its own Caption gets that one translated, and its text or title is
    // then left alone.
    if (hasProperty(widget, "Caption"))
        translateProperty(widget, "Caption");
    else if (qobject_cast<QLabel *>(widget) || qobject_cast<QAbstractButton *>(widget))
        translateProperty(widget, "text");
    else if (qobject_cast<QGroupBox *>(widget) || qobject_cast<QMenu *>(widget))
        translateProperty(widget, "title");
    translateProperty(widget, "windowTitle");
    if (withHint) {
        if (hasProperty(widget, "Hint"))
            translateProperty(widget, "Hint");
        translateProperty(widget, "toolTip");
    }

    prepareActions(widget->actions(), done);
    QMenu *menu = nullptr;
    if (auto *push = qobject_cast<QPushButton *>(widget))
        menu = push->menu();
    else if (auto *tool = qobject_cast<QToolButton *>(widget))
        menu = tool->menu();
    if (menu)
        prepareWidget(menu, true, done);
}

void ControlTranslator::prepareActions(const QList<QAction *> &actions, QSet<const QObject *> &done) const
{
    for (QAction *action : actions) {
        if (done.contains(action))
            continue;
        done.insert(action);
        if (action->isSeparator() || action->text() == u"-")
            continue;
        translateProperty(action, "text");
        if (QMenu *submenu = action->menu())
            prepareWidget(submenu, true, done);
    }
}

void ControlTranslator::translateProperty(QObject *object, const char *property) const
{
    const QVariant current = object->property(property);
    if (current.typeId() != QMetaType::QString)
        return;
    const QString text = current.toString();
    const QByteArray keyName = QByteArray("vrnTextKey.") + property;
    const QByteArray shownName = QByteArray("vrnText.") + property;

    const QVariant storedKey = object->property(keyName.constData());
    // If "Save" was shown as "Speichern" and still reads so, the key stays "Save". If the program
    // has since set "Close", the text differs from the stored one and becomes the key.
    const bool unchanged = storedKey.isValid() && object->property(shownName.constData()).toString() == text;
    const QString key = unchanged ? storedKey.toString() : text;
    if (key.trimmed().isEmpty())
        return;
    const QString translated = translateKeepingBlanks(key, m_translate);
    object->setProperty(keyName.constData(), key);
    object->setProperty(shownName.constData(), translated);
    if (translated != text)
        object->setProperty(property, translated);
}

} // namespace vrn::common
