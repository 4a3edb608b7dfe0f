/*
 * Adds one virtual property to the designer's sheet of a control whose parent is a TLitePanel. The
 * filter is registered as an extension factory; asked for a property sheet, it fetches the one the
 * control would have anyway and wraps it. The wrapper forwards calls for the sheet's indexes and
 * handles the one index past them itself, reading and writing the place through the parent panel.
 * The panel is looked up at each use, so moving the control to another parent takes effect at
 * once.
 */
#include "ControlIndexProperty.h"

#include "Exception.h"
#include "LitePanel.h"

#include <QVariant>
#include <QtDesigner/QExtensionManager>

#include <utility>

QString TControlIndexProperty::Name()
{
    return QStringLiteral("ControlIndex");
}

TControlIndexProperty::TControlIndexProperty(QWidget *control, QDesignerPropertySheetExtension *sheet,
                                             QObject *parent)
    : QObject(parent)
    , FControl(control)
    , FSheet(sheet)
{
}

TControlIndexProperty::~TControlIndexProperty() = default;

bool TControlIndexProperty::IsOwn(int index) const
{
    // The extra entry comes right after the wrapped ones: with 40 of them it has index 40 and
    // count() gives 41. The index is worked out at each call, so it moves when the wrapped sheet
    // grows or shrinks.
    return index == FSheet->count();
}

TLitePanel *TControlIndexProperty::Panel() const
{
    return qobject_cast<TLitePanel *>(FControl->parentWidget());
}

int TControlIndexProperty::count() const
{
    return FSheet->count() + 1;
}

int TControlIndexProperty::indexOf(const QString &name) const
{
    // The own name is tested first, so an entry of the same name in the wrapped sheet could not be
    // found by name.
    return name == Name() ? FSheet->count() : FSheet->indexOf(name);
}

QString TControlIndexProperty::propertyName(int index) const
{
    return IsOwn(index) ? Name() : FSheet->propertyName(index);
}

QString TControlIndexProperty::propertyGroup(int index) const
{
    return IsOwn(index) ? QStringLiteral("TLitePanel") : FSheet->propertyGroup(index);
}

void TControlIndexProperty::setPropertyGroup(int index, const QString &group)
{
    if (!IsOwn(index))
        FSheet->setPropertyGroup(index, group);
}

bool TControlIndexProperty::hasReset(int index) const
{
    return IsOwn(index) || FSheet->hasReset(index);
}

bool TControlIndexProperty::reset(int index)
{
    return IsOwn(index) ? false : FSheet->reset(index);
}

// A control moved off its panel keeps this sheet; the entry then hides.
bool TControlIndexProperty::isVisible(int index) const
{
    return IsOwn(index) ? Panel() != nullptr : FSheet->isVisible(index);
}

void TControlIndexProperty::setVisible(int index, bool b)
{
    if (!IsOwn(index))
        FSheet->setVisible(index, b);
}

bool TControlIndexProperty::isAttribute(int index) const
{
    return IsOwn(index) || FSheet->isAttribute(index);
}

void TControlIndexProperty::setAttribute(int index, bool b)
{
    if (!IsOwn(index))
        FSheet->setAttribute(index, b);
}

QVariant TControlIndexProperty::property(int index) const
{
    if (!IsOwn(index))
        return FSheet->property(index);
    const TLitePanel *panel = Panel();
    // Without a panel there is no place to report, and the value is an empty string instead of a
    // number.
    return panel ? QVariant(panel->GetControlIndex(FControl)) : QVariant(QString());
}

void TControlIndexProperty::setProperty(int index, const QVariant &value)
{
    if (!IsOwn(index)) {
        FSheet->setProperty(index, value);
        return;
    }
    TLitePanel *panel = Panel();
    if (!panel)
        return;
    bool ok = false;
    // The value is read as text, so a number and a typed string both work: " 3 " gives 3, while
    // "abc" or an empty entry gives 0, the first place.
    int position = value.toString().trimmed().toInt(&ok);
    if (!ok)
        position = 0;
    // A negative place is refused by the panel; the entry shows the old one.
    try {
        panel->SetControlIndex(FControl, position);
    } catch (const vrn::Exception &) {
    }
}

bool TControlIndexProperty::isChanged(int index) const
{
    return IsOwn(index) ? false : FSheet->isChanged(index);
}

void TControlIndexProperty::setChanged(int index, bool changed)
{
    if (!IsOwn(index))
        FSheet->setChanged(index, changed);
}

bool TControlIndexProperty::isEnabled(int index) const
{
    return IsOwn(index) ? Panel() != nullptr : FSheet->isEnabled(index);
}

void TAddPropertyFilter::Install(QExtensionManager *manager)
{
    // The filter is created as a child of the manager, so finding such a child means it is
    // registered already. The search covers direct children only.
    if (!manager || manager->findChild<TAddPropertyFilter *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    manager->registerExtensions(new TAddPropertyFilter(manager), Q_TYPEID(QDesignerPropertySheetExtension));
}

TAddPropertyFilter::TAddPropertyFilter(QExtensionManager *manager)
    : QExtensionFactory(manager)
{
}

TAddPropertyFilter::~TAddPropertyFilter() = default;

QObject *TAddPropertyFilter::createExtension(QObject *object, const QString &iid, QObject *parent) const
{
    // Returning null lets the manager go on to another factory. The flag is set during the nested
    // request below, which comes back here for the same object and would otherwise recurse without
    // end.
    if (FAskingOthers || iid != Q_TYPEID(QDesignerPropertySheetExtension))
        return nullptr;
    auto *control = qobject_cast<QWidget *>(object);
    if (!control || !qobject_cast<TLitePanel *>(control->parentWidget()))
        return nullptr;
    // The manager asks the factories registered last first, so while this
    // one stands aside it answers with the sheet the control has otherwise.
    FAskingOthers = true;
    QDesignerPropertySheetExtension *sheet = qt_extension<QDesignerPropertySheetExtension *>(extensionManager(), object);
    // Must be cleared before either return below, or the filter would decline later requests as
    // well.
    FAskingOthers = false;
    if (!sheet)
        return nullptr;
    return new TControlIndexProperty(control, sheet, parent);
}
