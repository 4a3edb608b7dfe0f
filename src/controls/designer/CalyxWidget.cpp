/*
 * Answers the designer's questions about one control from the values given to the constructor, and
 * creates the control through the stored factory. Initialisation also puts the ControlIndex
 * property filter into the designer's extension manager.
 */
#include "CalyxWidget.h"

#include "ControlIndexProperty.h"

#include <QIcon>
#include <QtDesigner/QDesignerFormEditorInterface>
#include <QtDesigner/QExtensionManager>

#include <utility>

TCalyxWidget::TCalyxWidget(QString className, QString includeFile, bool container, Factory factory,
                           QObject *parent)
    : QObject(parent)
    , FClassName(std::move(className))
    , FIncludeFile(std::move(includeFile))
    , FContainer(container)
    , FFactory(std::move(factory))
{
}

TCalyxWidget::~TCalyxWidget() = default;

QString TCalyxWidget::name() const
{
    return FClassName;
}

QString TCalyxWidget::group() const
{
    return QStringLiteral("Calyx");
}

QString TCalyxWidget::toolTip() const
{
    return FClassName;
}

QString TCalyxWidget::whatsThis() const
{
    return {};
}

QString TCalyxWidget::includeFile() const
{
    return FIncludeFile;
}

QIcon TCalyxWidget::icon() const
{
    return {};
}

bool TCalyxWidget::isContainer() const
{
    return FContainer;
}

QWidget *TCalyxWidget::createWidget(QWidget *parent)
{
    return FFactory(parent);
}

bool TCalyxWidget::isInitialized() const
{
    return FInitialized;
}

// The plugin outlives a designer core, and a later core needs the filter too;
// installing is a no-op where it is in place already.
void TCalyxWidget::initialize(QDesignerFormEditorInterface *core)
{
    // Set even when the core is null or has no extension manager; a later call with a usable core
    // still installs the filter, as nothing here returns early on this flag.
    FInitialized = true;
    if (core && core->extensionManager())
        TAddPropertyFilter::Install(core->extensionManager());
}

QString TCalyxWidget::domXml() const
{
    // The default object name is the class name without its first letter: TLiteButton gives
    // LiteButton. A container starts at 185 by 41, other controls at 75 by 25.
    const QString objectName = FClassName.mid(1);
    return QStringLiteral("<ui language=\"c++\"><widget class=\"%1\" name=\"%2\">"
                          "<property name=\"geometry\"><rect><x>0</x><y>0</y><width>%3</width><height>%4</height>"
                          "</rect></property></widget></ui>")
        .arg(FClassName, objectName, QString::number(FContainer ? 185 : 75), QString::number(FContainer ? 41 : 25));
}
