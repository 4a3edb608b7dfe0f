#pragma once

#include <QtDesigner/QDesignerPropertySheetExtension>
#include <QtDesigner/QExtensionFactory>

class QExtensionManager;
class TLitePanel;

// The property sheet of a control that sits directly on a TLitePanel: the
// designer's own sheet with one more integer entry, "ControlIndex", the
// control's place in the panel's child order. The entry is never written to
// the form file; the order is the panel's.
class TControlIndexProperty : public QObject, public QDesignerPropertySheetExtension
{
    Q_OBJECT
    Q_INTERFACES(QDesignerPropertySheetExtension)
public:
    static QString Name();

    TControlIndexProperty(QWidget *control, QDesignerPropertySheetExtension *sheet, QObject *parent);
    ~TControlIndexProperty() override;

    int count() const override;
    int indexOf(const QString &name) const override;
    QString propertyName(int index) const override;
    QString propertyGroup(int index) const override;
    void setPropertyGroup(int index, const QString &group) override;
    bool hasReset(int index) const override;
    bool reset(int index) override;
    bool isVisible(int index) const override;
    void setVisible(int index, bool b) override;
    bool isAttribute(int index) const override;
    void setAttribute(int index, bool b) override;
    QVariant property(int index) const override;
    void setProperty(int index, const QVariant &value) override;
    bool isChanged(int index) const override;
    void setChanged(int index, bool changed) override;
    bool isEnabled(int index) const override;

private:
    bool IsOwn(int index) const;
    TLitePanel *Panel() const;

    QWidget *FControl;
    QDesignerPropertySheetExtension *FSheet;
};

// Hands out TControlIndexProperty for the children of panels, wrapping the
// sheet the designer would give them otherwise.
class TAddPropertyFilter : public QExtensionFactory
{
    Q_OBJECT
public:
    // Once per extension manager; later calls change nothing.
    static void Install(QExtensionManager *manager);

    explicit TAddPropertyFilter(QExtensionManager *manager);
    ~TAddPropertyFilter() override;

protected:
    QObject *createExtension(QObject *object, const QString &iid, QObject *parent) const override;

private:
    mutable bool FAskingOthers = false;
};
