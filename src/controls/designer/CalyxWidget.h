/*
 * Declares the descriptor by which the designer lists, creates and describes one control, so that
 * a further control needs another set of constructor arguments and no new class.
 */
#pragma once

#include <QObject>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

#include <functional>

// One control of the widget box page "Calyx".
class TCalyxWidget : public QObject, public QDesignerCustomWidgetInterface
{
    Q_OBJECT
    Q_INTERFACES(QDesignerCustomWidgetInterface)
public:
    using Factory = std::function<QWidget *(QWidget *parent)>;

    TCalyxWidget(QString className, QString includeFile, bool container, Factory factory, QObject *parent);
    ~TCalyxWidget() override;

    QString name() const override;
    QString group() const override;
    QString toolTip() const override;
    QString whatsThis() const override;
    QString includeFile() const override;
    QIcon icon() const override;
    bool isContainer() const override;
    QWidget *createWidget(QWidget *parent) override;
    bool isInitialized() const override;
    void initialize(QDesignerFormEditorInterface *core) override;
    QString domXml() const override;

private:
    QString FClassName;
    QString FIncludeFile;
    bool FContainer;
    // Called for each createWidget with the parent the designer passes; an empty function would
    // throw std::bad_function_call there, so the constructor must be given a callable.
    Factory FFactory;
    bool FInitialized = false;
};
