/*
 * Loads the Designer plugin from its built library and checks what it offers: the widgets and
 * their descriptions, a ControlIndex entry in the property sheet of a panel's child, and loading a
 * form file through QUiLoader. The property tests stand in for Designer: NameSheetFactory supplies
 * a plain sheet, DesignerCore carries the extension manager, and initialize() hands that core to
 * the plugin. Sheets are then asked for through the manager, so the manager has to be set on the
 * core before initialize().
 */
#include "LiteButton.h"
#include "LiteLabel.h"
#include "LitePanel.h"

#include <QBuffer>
#include <QPluginLoader>
#include <QTest>
#include <QUiLoader>
#include <QVariant>
#include <QtDesigner/QDesignerFormEditorInterface>
#include <QtDesigner/QDesignerPropertySheetExtension>
#include <QtDesigner/QExtensionFactory>
#include <QtDesigner/QExtensionManager>
#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

#include <memory>

namespace {

// The designer's own sheet as far as these tests need it: the object name.
class NameSheet : public QObject, public QDesignerPropertySheetExtension
{
    Q_OBJECT
    Q_INTERFACES(QDesignerPropertySheetExtension)
public:
    // The parent owns the sheet. The object is just pointed to and has to be alive whenever its
    // name is read or set.
    NameSheet(QObject *object, QObject *parent)
        : QObject(parent)
        , m_object(object)
    {
    }
    int count() const override { return 1; }
    // The one entry sits at index 0, which is why the other methods can ignore the index they are
    // given.
    int indexOf(const QString &name) const override { return name == QLatin1String("objectName") ? 0 : -1; }
    QString propertyName(int) const override { return QStringLiteral("objectName"); }
    QString propertyGroup(int) const override { return QStringLiteral("QObject"); }
    void setPropertyGroup(int, const QString &) override {}
    bool hasReset(int) const override { return false; }
    bool reset(int) override { return false; }
    bool isVisible(int) const override { return true; }
    void setVisible(int, bool) override {}
    bool isAttribute(int) const override { return false; }
    void setAttribute(int, bool) override {}
    QVariant property(int) const override { return m_object->objectName(); }
    void setProperty(int, const QVariant &value) override { m_object->setObjectName(value.toString()); }
    bool isChanged(int) const override { return true; }
    void setChanged(int, bool) override {}
    bool isEnabled(int) const override { return true; }

private:
    QObject *m_object;
};

class NameSheetFactory : public QExtensionFactory
{
public:
    using QExtensionFactory::QExtensionFactory;

protected:
    QObject *createExtension(QObject *object, const QString &iid, QObject *parent) const override
    {
        // Null for any other interface lets the manager go on to its next factory.
        return iid == Q_TYPEID(QDesignerPropertySheetExtension) ? new NameSheet(object, parent) : nullptr;
    }
};

// A designer core over the test's own extension manager.
class DesignerCore : public QDesignerFormEditorInterface
{
public:
    using QDesignerFormEditorInterface::setExtensionManager;
};

// The caller passes the loader in so that it can read errorString() after a failure. A library
// that does not load gives a null instance, and qobject_cast turns that into a null collection.
QDesignerCustomWidgetCollectionInterface *collection(QPluginLoader &loader)
{
    loader.setFileName(QStringLiteral(VRN_DESIGNER_PLUGIN));
    return qobject_cast<QDesignerCustomWidgetCollectionInterface *>(loader.instance());
}

// Null when no registered factory supplies a sheet for the object.
QDesignerPropertySheetExtension *sheetOf(QExtensionManager &manager, QObject *object)
{
    return qt_extension<QDesignerPropertySheetExtension *>(&manager, object);
}

} // namespace

class TestDesignerPlugin : public QObject
{
    Q_OBJECT

private slots:
    void offersTheThreeControlsOnTheirPage()
    {
        QPluginLoader loader;
        QDesignerCustomWidgetCollectionInterface *plugins = collection(loader);
        QVERIFY2(plugins, qPrintable(loader.errorString()));
        QStringList names;
        QWidget parent;
        for (QDesignerCustomWidgetInterface *widget : plugins->customWidgets()) {
            names << widget->name();
            QCOMPARE(widget->group(), QStringLiteral("Calyx"));
            QCOMPARE(widget->isContainer(), widget->name() == QLatin1String("TLitePanel"));
            QVERIFY(widget->domXml().contains(QStringLiteral("class=\"%1\"").arg(widget->name())));
            // Destroyed at the end of the pass, which also takes it out of parent's child list, so
            // that parent does not delete it a second time.
            std::unique_ptr<QWidget> made(widget->createWidget(&parent));
            // inherits() compares class names from the meta-object, which ties name() to the class
            // that is really created.
            QVERIFY(made->inherits(qPrintable(widget->name())));
            QCOMPARE(made->parentWidget(), &parent);
        }
        QCOMPARE(names, (QStringList{QStringLiteral("TLiteButton"), QStringLiteral("TLiteLabel"),
                                     QStringLiteral("TLitePanel")}));
    }

    void controlIndexEntryOfAPanelsChildren_data()
    {
        QTest::addColumn<QVariant>("entered");
        QTest::addColumn<QStringList>("order");
        // A starts at index 0 of A, B, C and is the child being moved. Entering 2 takes it out and
        // puts it last: B, C, A. Valid positions are 0 to 2, so the count itself, 3, leaves the
        // order alone, as does -1.
        QTest::newRow("to the end") << QVariant(2) << QStringList{"B", "C", "A"};
        QTest::newRow("as text") << QVariant(QStringLiteral(" 1 ")) << QStringList{"B", "A", "C"};
        QTest::newRow("not a number goes first") << QVariant(QStringLiteral("x1")) << QStringList{"A", "B", "C"};
        QTest::newRow("at the count") << QVariant(3) << QStringList{"A", "B", "C"};
        QTest::newRow("negative") << QVariant(-1) << QStringList{"A", "B", "C"};
    }

    void controlIndexEntryOfAPanelsChildren()
    {
        QFETCH(QVariant, entered);
        QFETCH(QStringList, order);

        QPluginLoader loader;
        QDesignerCustomWidgetCollectionInterface *plugins = collection(loader);
        QVERIFY(plugins);
        QExtensionManager manager;
        // QExtensionManager asks the factory registered last first. Registering the plain sheet
        // before initialize() lets a factory that the plugin adds answer ahead of it.
        manager.registerExtensions(new NameSheetFactory(&manager), Q_TYPEID(QDesignerPropertySheetExtension));
        DesignerCore core;
        core.setExtensionManager(&manager);
        for (QDesignerCustomWidgetInterface *widget : plugins->customWidgets())
            widget->initialize(&core);

        TLitePanel panel;
        QList<QWidget *> children;
        for (const char *name : {"A", "B", "C"}) {
            auto *button = new TLiteButton(&panel);
            button->setObjectName(QLatin1String(name));
            children << button;
        }
        QWidget *a = children.first();
        QDesignerPropertySheetExtension *sheet = sheetOf(manager, a);
        QVERIFY(sheet);
        const int entry = sheet->indexOf(QStringLiteral("ControlIndex"));
        QVERIFY(entry >= 0);
        QCOMPARE(sheet->propertyName(entry), QStringLiteral("ControlIndex"));
        QVERIFY(sheet->isVisible(entry));
        // Designer saves the properties reported as changed, so this keeps the index out of the
        // form file.
        QVERIFY(!sheet->isChanged(entry));
        QCOMPARE(sheet->property(entry).toInt(), 0);
        // Looked up by name, because a sheet with a further entry need not keep objectName at
        // index 0.
        QCOMPARE(sheet->property(sheet->indexOf(QStringLiteral("objectName"))).toString(), QStringLiteral("A"));

        sheet->setProperty(entry, entered);
        // Each child writes its name into the slot of its own index, so a duplicate index would
        // leave a slot empty and fail the comparison. An index outside 0 to 2 would run past the
        // list.
        QStringList now(children.size());
        for (QWidget *child : children)
            now[panel.GetControlIndex(child)] = child->objectName();
        QCOMPARE(now, order);
        QCOMPARE(sheet->property(entry).toInt(), int(order.indexOf(QStringLiteral("A"))));
    }

    void noEntryOffAPanel()
    {
        QPluginLoader loader;
        QDesignerCustomWidgetCollectionInterface *plugins = collection(loader);
        QVERIFY(plugins);
        QExtensionManager manager;
        manager.registerExtensions(new NameSheetFactory(&manager), Q_TYPEID(QDesignerPropertySheetExtension));
        DesignerCore core;
        core.setExtensionManager(&manager);
        plugins->customWidgets().first()->initialize(&core);

        QWidget form;
        TLiteButton onForm(&form);
        QCOMPARE(sheetOf(manager, &onForm)->indexOf(QStringLiteral("ControlIndex")), -1);

        TLitePanel panel;
        auto *moved = new TLiteButton(&panel);
        QDesignerPropertySheetExtension *sheet = sheetOf(manager, moved);
        const int entry = sheet->indexOf(QStringLiteral("ControlIndex"));
        QVERIFY(entry >= 0);
        // The sheet was fetched while the button was on the panel and is kept across the move. The
        // entry's index is still accepted, but it has to be hidden, read as empty and change
        // nothing when set.
        moved->setParent(&form);
        QVERIFY(!sheet->isVisible(entry));
        QCOMPARE(sheet->property(entry).toString(), QString());
        sheet->setProperty(entry, 0);
        QCOMPARE(moved->parentWidget(), &form);
    }

    void formFilesWithTheControlsLoad()
    {
        QUiLoader uiLoader;
        // QUiLoader searches folders for plugins, so it gets the library's folder and not the
        // file.
        uiLoader.addPluginPath(QFileInfo(QStringLiteral(VRN_DESIGNER_PLUGIN)).absolutePath());
        QVERIFY(uiLoader.availableWidgets().contains(QStringLiteral("TLitePanel")));
        QByteArray ui = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0"><class>Form</class>
 <widget class="QWidget" name="Form">
  <property name="geometry"><rect><x>0</x><y>0</y><width>300</width><height>120</height></rect></property>
  <widget class="TLitePanel" name="PnlBody">
   <property name="geometry"><rect><x>0</x><y>0</y><width>300</width><height>120</height></rect></property>
   <widget class="TLiteLabel" name="LblName">
    <property name="Caption"><string>상품명</string></property>
   </widget>
   <widget class="TLiteButton" name="BtnOK">
    <property name="Caption"><string>&amp;OK</string></property>
   </widget>
  </widget>
 </widget>
 <customwidgets>
  <customwidget><class>TLitePanel</class><extends>QWidget</extends><header>LitePanel.h</header><container>1</container></customwidget>
  <customwidget><class>TLiteLabel</class><extends>QWidget</extends><header>LiteLabel.h</header></customwidget>
  <customwidget><class>TLiteButton</class><extends>QWidget</extends><header>LiteButton.h</header></customwidget>
 </customwidgets>
</ui>)";
        QBuffer buffer(&ui);
        // Loaded without a parent, so the caller owns the form and the controls inside it.
        std::unique_ptr<QWidget> form(uiLoader.load(&buffer));
        QVERIFY2(form, qPrintable(uiLoader.errorString()));
        auto *panel = form->findChild<TLitePanel *>(QStringLiteral("PnlBody"));
        QVERIFY(panel);
        auto *label = panel->findChild<TLiteLabel *>(QStringLiteral("LblName"));
        auto *button = panel->findChild<TLiteButton *>(QStringLiteral("BtnOK"));
        QVERIFY(label && button);
        QCOMPARE(label->Caption(), QStringLiteral("상품명"));
        QCOMPARE(button->Caption(), QStringLiteral("&OK"));
        // The label comes first in the form file and takes index 0, so the button has 1.
        QCOMPARE(panel->GetControlIndex(button), 1);
    }
};

QTEST_MAIN(TestDesignerPlugin)
#include "tst_designerplugin.moc"
