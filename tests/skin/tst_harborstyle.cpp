#include "AppPaths.h"
#include "DataGrid.h"
#include "SkinPackage.h"
#include "UMDIManager.h"
#include "UMain.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

bool isSkin(const QStyle *style)
{
    return style && style->inherits("HarborStyle");
}

// The skin itself or a widget's own style that draws on it.
bool drawsWithSkin(const QStyle *style)
{
    for (; style; style = qobject_cast<const QProxyStyle *>(style) ? static_cast<const QProxyStyle *>(style)->baseStyle()
                                                                   : nullptr) {
        if (isSkin(style))
            return true;
    }
    return false;
}

// The contrast ratio of two colours as the accessibility guidelines define
// it: 4.5 is what body text needs.
double contrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a) + 0.05;
    const double lb = luminance(b) + 0.05;
    return la > lb ? la / lb : lb / la;
}

} // namespace

class TestHarborStyle : public QObject
{
    Q_OBJECT

private:
    TAppPaths m_paths;
    QString m_defaultStyle;
    std::unique_ptr<SkinPackage> m_skin;

    static QStringList binFolder() { return {qEnvironmentVariable("VRN_BIN_DIR")}; }

    std::unique_ptr<TFMain> newMainWindow()
    {
        auto window = std::make_unique<TFMain>(m_paths, QStringLiteral("VRN_POS"));
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        return window;
    }

private slots:
    void initTestCase()
    {
        m_paths = TAppPaths::ForApplication(QStringLiteral("VRN_POS"));
        m_defaultStyle = QApplication::style()->name();
        QVERIFY(!isSkin(QApplication::style()));
    }

    // A package that is not there or will not load registers nothing, and
    // the main window keeps the default style.
    void missingPackageKeepsTheDefault_data()
    {
        QTest::addColumn<QByteArray>("content"); // of the package file, or none

        QTest::newRow("no package") << QByteArray();
        QTest::newRow("not a library") << QByteArray("not an ELF file");
    }
    void missingPackageKeepsTheDefault()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir folder;
        if (!content.isEmpty()) {
            QFile file(folder.filePath(SkinPackage::libraryName()));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        const SkinPackage skin({folder.path()});
        QVERIFY(!skin.isRegistered());
        QVERIFY(!skin.errorString().isEmpty());
        QVERIFY(!QStyleFactory::create(QStringLiteral("HarborStyle")));

        const auto window = newMainWindow();
        QCOMPARE(QApplication::style()->name(), m_defaultStyle);
        QVERIFY(!drawsWithSkin(window->TBXToolbar->style()));
    }

    // Registered from the first folder that holds the package, the factory
    // makes the skin by its name, in any case.
    void registrationMakesTheStyle()
    {
        m_skin = std::make_unique<SkinPackage>(QStringList{QDir::tempPath() + QStringLiteral("/none"), binFolder().first()});
        QVERIFY2(m_skin->isRegistered(), qPrintable(m_skin->errorString()));
        QVERIFY(QStyleFactory::keys().contains(QStringLiteral("HarborStyle"), Qt::CaseInsensitive));
        for (const QString &name : {QStringLiteral("HarborStyle"), QStringLiteral("harborstyle")}) {
            std::unique_ptr<QStyle> style(QStyleFactory::create(name));
            QVERIFY2(isSkin(style.get()), qPrintable(name));
        }
    }

    // The main window selects the skin for the whole application before its
    // controls exist, so the menu bar, the tab bar (whose painter style sits
    // on a copy of the application's) and the grids and editors that modules
    // put into it all draw with it.
    void mainWindowSelectsTheSkin()
    {
        QVERIFY(m_skin && m_skin->isRegistered());
        const auto window = newMainWindow();
        QVERIFY(isSkin(QApplication::style()));
        QVERIFY(drawsWithSkin(window->TBXToolbar->style()));
        QVERIFY(drawsWithSkin(static_cast<TMDIManager *>(window->MDIManager)->TabBar()->style()));

        auto *grid = new vrn::DataGrid(window->MDIManager);
        auto *edit = new QLineEdit(window->MDIManager);
        QVERIFY(isSkin(grid->style()));
        QVERIFY(isSkin(edit->style()));
        QCOMPARE(QApplication::palette().color(QPalette::Active, QPalette::Highlight), QColor(0x2B, 0x57, 0x9A));

        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(!window->grab().isNull());

        // A second main window leaves the style in place rather than making
        // a new one under the first window's controls.
        const QStyle *selected = QApplication::style();
        const auto second = newMainWindow();
        QCOMPARE(QApplication::style(), selected);
    }

    // Every text colour is readable on the ground it is drawn on, also the
    // selection of a window without focus.
    void textIsLegible_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("text");
        QTest::addColumn<int>("ground");

        const int active = QPalette::Active;
        const int inactive = QPalette::Inactive;
        QTest::newRow("text on base") << active << int(QPalette::Text) << int(QPalette::Base);
        QTest::newRow("text on alternate rows") << active << int(QPalette::Text) << int(QPalette::AlternateBase);
        QTest::newRow("window text") << active << int(QPalette::WindowText) << int(QPalette::Window);
        QTest::newRow("button text") << active << int(QPalette::ButtonText) << int(QPalette::Button);
        QTest::newRow("selected row") << active << int(QPalette::HighlightedText) << int(QPalette::Highlight);
        QTest::newRow("selected row without focus")
            << inactive << int(QPalette::HighlightedText) << int(QPalette::Highlight);
        QTest::newRow("tool tip") << active << int(QPalette::ToolTipText) << int(QPalette::ToolTipBase);
    }
    void textIsLegible()
    {
        QFETCH(int, group);
        QFETCH(int, text);
        QFETCH(int, ground);
        std::unique_ptr<QStyle> style(QStyleFactory::create(QStringLiteral("HarborStyle")));
        QVERIFY(isSkin(style.get()));
        const QPalette palette = style->standardPalette();
        const auto g = QPalette::ColorGroup(group);
        const double ratio = contrast(palette.color(g, QPalette::ColorRole(text)),
                                      palette.color(g, QPalette::ColorRole(ground)));
        QVERIFY2(ratio >= 4.5, qPrintable(QString::number(ratio)));
    }

    // The faces the skin draws itself, each at a point where its colour
    // must show: the focus frame and a focused edit's frame in the accent,
    // a selected row in the selection colour, the header and the selected
    // tab not in the window colour under them.
    void facesShowTheirState_data()
    {
        QTest::addColumn<QString>("face");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QColor>("expected"); // invalid: anything but the window colour

        const QColor accent(0x2B, 0x57, 0x9A);
        QTest::newRow("focus frame") << "focus" << QPoint(0, 10) << accent;
        QTest::newRow("focus frame on a selected cell") << "focus selected" << QPoint(0, 10) << QColor(Qt::white);
        QTest::newRow("focused line edit") << "edit focused" << QPoint(0, 10) << accent;
        QTest::newRow("line edit without focus keeps the line") << "edit" << QPoint(0, 10) << QColor(0xB8, 0xC3, 0xD1);
        QTest::newRow("selected row") << "row selected" << QPoint(20, 10) << accent;
        // Fusion's darker line between the field and the arrow is painted
        // over; the point is moved onto the arrow's edge below.
        QTest::newRow("combo box's arrow edge") << "combo" << QPoint(0, 10) << QColor(0xD3, 0xDA, 0xE4);
        QTest::newRow("header section") << "header" << QPoint(20, 10) << QColor();
        QTest::newRow("selected tab's accent line") << "tab selected" << QPoint(20, 0) << accent;
    }
    void facesShowTheirState()
    {
        QFETCH(QString, face);
        QFETCH(QPoint, at);
        QFETCH(QColor, expected);
        std::unique_ptr<QStyle> style(QStyleFactory::create(QStringLiteral("HarborStyle")));
        QVERIFY(isSkin(style.get()));
        const QPalette palette = style->standardPalette();
        QImage image(60, 20, QImage::Format_RGB32);
        image.fill(palette.color(QPalette::Window));
        QPainter painter(&image);
        const QRect rect = image.rect();
        const auto initialise = [&](QStyleOption &option, QStyle::State state) {
            option.rect = rect;
            option.palette = palette;
            option.state = QStyle::State_Enabled | QStyle::State_Active | state;
        };
        if (face.startsWith(QLatin1String("focus"))) {
            QStyleOptionFocusRect option;
            initialise(option, QStyle::State_HasFocus);
            if (face.endsWith(QLatin1String("selected")))
                option.backgroundColor = palette.color(QPalette::Highlight);
            style->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter);
        } else if (face.startsWith(QLatin1String("edit"))) {
            QStyleOptionFrame option;
            initialise(option, face.endsWith(QLatin1String("focused")) ? QStyle::State_HasFocus : QStyle::State_None);
            option.lineWidth = 1;
            style->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter);
        } else if (face == QLatin1String("row selected")) {
            QStyleOptionViewItem option;
            initialise(option, QStyle::State_Selected);
            style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, &painter);
        } else if (face == QLatin1String("combo")) {
            QStyleOptionComboBox option;
            initialise(option, QStyle::State_None);
            option.editable = true;
            option.subControls = QStyle::SC_All;
            style->drawComplexControl(QStyle::CC_ComboBox, &option, &painter);
            at.setX(style->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow).left());
        } else if (face == QLatin1String("header")) {
            QStyleOptionHeader option;
            initialise(option, QStyle::State_Raised);
            style->drawControl(QStyle::CE_HeaderSection, &option, &painter);
        } else {
            QStyleOptionTab option;
            initialise(option, QStyle::State_Selected);
            style->drawControl(QStyle::CE_TabBarTabShape, &option, &painter);
        }
        painter.end();
        const QColor seen = image.pixelColor(at);
        if (expected.isValid())
            QCOMPARE(seen, expected);
        else
            QVERIFY(seen != palette.color(QPalette::Window));
    }

    // Unregistered, the factory makes the skin no more; the style already
    // in use goes on drawing.
    void unregisterRemovesTheStyle()
    {
        QVERIFY(m_skin);
        const auto window = newMainWindow();
        m_skin.reset();
        QVERIFY(!QStyleFactory::create(QStringLiteral("HarborStyle")));
        QVERIFY(isSkin(QApplication::style()));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(!window->grab().isNull());
    }
};

QTEST_MAIN(TestHarborStyle)
#include "tst_harborstyle.moc"
