#include "UMainMenu.h"

#include "ClientDataSet.h"
#include "LiteButton.h"
#include "LitePanel.h"
#include "ModalRun.h"
#include "NameValueList.h"
#include "TextEdit.h"
#include "UBookConf.h"
#include "UChild.h"
#include "UICommon.h"
#include "UMain.h"
#include "UModuleLoader.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QScopeGuard>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

#include <array>
#include <functional>

using namespace LiteUtils;

namespace {

// Red sits in the lowest byte and blue in the third: rgb(1, 2, 3) is 0x030201.
constexpr TColor rgb(int r, int g, int b)
{
    return TColor(r) | TColor(g) << 8 | TColor(b) << 16;
}

// The start program and the notice programs, as the start-up adds them.
constexpr const char *kQuickPrograms[] = {"SY01010", "PS02010", "PS05190", "PS05165", "SY03030", "SY03070", "SY03080"};
// A subset of kQuickPrograms: AddQuickButton compares the id with this list and makes the matching
// buttons blink.
constexpr const char *kNoticePrograms[] = {"SY03030", "SY03070", "SY03080"};
constexpr int kQuickButtonBlinkInterval = 500;
// Added once to the caption's width, so a caption of 60 pixels gives a button of 100.
constexpr int kQuickButtonPadding = 40;
constexpr TColor kQuickButtonFrame = rgb(0xF9, 0xF9, 0xF9);
// Slot 0 stays empty: the top level has no parent entry.
constexpr int kParentSlots = 10;
// Caption of a disabled, empty folder that sets the bookmark and recent submenus apart from the
// program folders.
constexpr char kSpacerCaption[] = "        ";

// The flat light "Aluminum" look of the menu bar and its drop-down menus:
// a light grey gradient bar, bold captions in the header's font colour that
// turn black while hovered or open, and light highlights in the menus.
class TAluminumStyle : public QProxyStyle
{
public:
    using TCaptionColor = std::function<QColor()>;

    // QProxyStyle takes ownership of its base style, so it is given a fresh one of the same name
    // and not the application's own instance. The caption colour is a function, so each paint
    // reads the current header colour.
    TAluminumStyle(TCaptionColor captionColor, const QFont &menuFont)
        : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
        , FCaptionColor(std::move(captionColor))
        , FMenuFont(menuFont)
    {
    }

    void polish(QWidget *widget) override
    {
        // The base style goes first so that its own polishing cannot replace the font and palette
        // set below.
        QProxyStyle::polish(widget);
        // A drop-down menu is a window of its own and inherits nothing from
        // the bar; it is given the look when it is first shown.
        if (auto *menu = qobject_cast<QMenu *>(widget)) {
            menu->setFont(FMenuFont);
            QPalette palette = menu->palette();
            palette.setColor(QPalette::Window, QColor(0xFB, 0xFB, 0xFB));
            palette.setColor(QPalette::Base, QColor(0xFB, 0xFB, 0xFB));
            palette.setColor(QPalette::Highlight, QColor(0xDD, 0xE5, 0xEE));
            palette.setColor(QPalette::HighlightedText, Qt::black);
            palette.setColor(QPalette::WindowText, Qt::black);
            palette.setColor(QPalette::ButtonText, Qt::black);
            menu->setPalette(palette);
        }
    }

    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        switch (metric) {
        // No panel width is reserved, in keeping with drawPrimitive, which draws no panel for the
        // bar.
        case PM_MenuBarPanelWidth:
            return 0;
        case PM_MenuBarItemSpacing:
            return 2;
        case PM_MenuBarHMargin:
            return 2;
        case PM_MenuBarVMargin:
            return 2;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contents,
                           const QWidget *widget) const override
    {
        QSize size = QProxyStyle::sizeFromContents(type, option, contents, widget);
        // Contents of 50 x 15 become 72 x 24: 15 + 8 is 23, which the minimum lifts to 24. The
        // base style's size is dropped here.
        if (type == CT_MenuBarItem)
            return QSize(contents.width() + 22, std::max(contents.height() + 8, 24));
        if (type == CT_MenuItem) {
            const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
            // A separator gets a fixed height of 9, just enough for the line that drawControl puts
            // in its middle; other entries are at least 24 high.
            const bool separator = item && item->menuItemType == QStyleOptionMenuItem::Separator;
            size.setHeight(separator ? 9 : std::max(size.height(), 24));
        }
        return size;
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        // The bar's background comes from PaintBar, through the entries and the empty area.
        if (element == PE_PanelMenuBar)
            return;
        if (element == PE_FrameMenu) {
            painter->setPen(QColor(0xB8, 0xB8, 0xB8));
            // An outline drawn with a one pixel pen reaches one pixel past the rectangle's width
            // and height, so the right and bottom sides would be clipped without the -1.
            painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        switch (element) {
        case CE_MenuBarEmptyArea:
            PaintBar(painter, option->rect, widget);
            return;
        case CE_MenuBarItem:
            if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option)) {
                PaintBarItem(*item, painter, widget);
                return;
            }
            break;
        case CE_MenuItem:
            // Only separators are painted here; other menu entries leave the switch and go to the
            // base style, which uses the palette set in polish.
            if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
                item && item->menuItemType == QStyleOptionMenuItem::Separator) {
                painter->fillRect(option->rect, option->palette.window());
                const int y = option->rect.center().y();
                // The line is inset by 6 pixels on both sides: an entry 200 wide gets a line of
                // 188.
                painter->fillRect(QRect(option->rect.left() + 6, y, option->rect.width() - 12, 1),
                                  QColor(0xC4, 0xC4, 0xC4));
                return;
            }
            break;
        default:
            break;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

private:
    static void PaintBar(QPainter *painter, const QRect &rect, const QWidget *widget)
    {
        // The gradient runs over the whole bar even when only one entry is painted. Measured from
        // the entry's own rectangle, the shades would not meet those of the area around it.
        const QRect bar = widget ? widget->rect() : rect;
        QLinearGradient gradient(bar.topLeft(), bar.bottomLeft());
        gradient.setColorAt(0, QColor(0xFA, 0xFA, 0xFA));
        gradient.setColorAt(1, QColor(0xE4, 0xE4, 0xE4));
        painter->fillRect(rect, gradient);
    }

    void PaintBarItem(const QStyleOptionMenuItem &item, QPainter *painter, const QWidget *widget) const
    {
        PaintBar(painter, item.rect, widget);
        const bool enabled = item.state & State_Enabled;
        // A disabled entry counts as neither hovered nor open, so it gets no highlight.
        const bool hot = enabled && (item.state & State_Selected);
        const bool open = enabled && (item.state & State_Sunken);
        // The entry's Tag mirrors whether it is drawn in any state but the
        // normal one; the caption turns black then.
        QAction *action = nullptr;
        // The style option does not carry the action, so the entry is looked up by the middle of
        // its rectangle.
        if (const auto *bar = qobject_cast<const QMenuBar *>(widget))
            action = bar->actionAt(item.rect.center());
        if (action)
            action->setProperty("Tag", hot || open ? 1 : 0);
        const bool black = hot || open || (action && action->property("Tag").toInt() == 1);

        if (hot || open) {
            // The half pixel puts the one pixel outline on pixel centres, so that antialiasing
            // does not smear it over two rows.
            const QRectF frame = QRectF(item.rect).adjusted(1.5, 1.5, -1.5, -1.5);
            QLinearGradient face(frame.topLeft(), frame.bottomLeft());
            face.setColorAt(0, open ? QColor(0xE2, 0xE2, 0xE2) : QColor(0xFF, 0xFF, 0xFF));
            face.setColorAt(1, open ? QColor(0xD6, 0xD6, 0xD6) : QColor(0xEE, 0xEE, 0xEE));
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(open ? QColor(0xA4, 0xA4, 0xA4) : QColor(0xB6, 0xB6, 0xB6));
            painter->setBrush(face);
            painter->drawRoundedRect(frame, 3, 3);
            painter->restore();
        }

        // Grey for a disabled entry is applied last and overrides both other colours.
        QColor text = black ? QColor(Qt::black) : FCaptionColor();
        if (!enabled)
            text = QColor(0xA8, 0xA8, 0xA8);
        painter->save();
        painter->setPen(text);
        painter->setFont(widget ? widget->font() : item.font);
        // An ampersand in the caption marks the shortcut letter and is not drawn itself. The flag
        // added below only removes the underline when the style asks for that.
        int flags = Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextSingleLine;
        if (!proxy()->styleHint(SH_UnderlineShortcut, &item, widget))
            flags |= Qt::TextHideMnemonic;
        painter->drawText(item.rect, flags, item.text);
        painter->restore();
    }

    TCaptionColor FCaptionColor;
    QFont FMenuFont;
};

// A magnifier for the program search's button.
QImage SearchGlyph()
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x5B, 0x58, 0x59), 1.6));
    // The lens has its centre at 6.5, 6.5 and a radius of 4. The handle starts about 4.7 from that
    // centre, within the lens's stroke, so the two parts join.
    p.drawEllipse(QRectF(2.5, 2.5, 8, 8));
    p.setPen(QPen(QColor(0x5B, 0x58, 0x59), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(9.8, 9.8), QPointF(13.5, 13.5));
    return image;
}

// Column positions are looked up once for a dataset and not for each row. Positions belong to one
// dataset, so the menu, bookmark and recent rows each need their own object.
struct TMenuColumns
{
    int PgmID;
    int PgmNm;
    int MenuLevel;
    int MenuYN;
    int UseYN;

    explicit TMenuColumns(const vrn::DataSet &rows)
        : PgmID(rows.fieldIndex(QStringLiteral("PGMID")))
        , PgmNm(rows.fieldIndex(QStringLiteral("PGMNM")))
        , MenuLevel(rows.fieldIndex(QStringLiteral("MENULEVEL")))
        , MenuYN(rows.fieldIndex(QStringLiteral("MENUYN")))
        , UseYN(rows.fieldIndex(QStringLiteral("USEYN")))
    {
    }
};

// A missing column reads as a missing value.
QVariant Cell(const vrn::DataRow &row, int column)
{
    // The empty value reads as 0 or as an empty string. Without MENULEVEL all rows therefore count
    // as level 0, and without USEYN the entries of the main menu are disabled.
    return column >= 0 && column < row.size() ? row.at(column) : QVariant();
}

QString Text(const vrn::DataRow &row, int column)
{
    return Cell(row, column).toString();
}

// The program id goes in the entry's data: its hint shows it too, but an
// empty hint reads back as the caption.
void SetProgramId(QAction *entry, const QString &pgmId)
{
    entry->setData(pgmId);
    entry->setToolTip(pgmId);
}

QString ProgramIdOf(const QAction *entry)
{
    return entry->data().toString();
}

using TParentSlots = std::array<QMenu *, kParentSlots>;

// A folder in a slot ends every deeper branch before it: the folders there
// belong to earlier folders, and a row that skips a level below this one
// has no parent.
void TakeParentSlot(TParentSlots &parents, int slot, QMenu *folder)
{
    if (slot >= kParentSlots)
        return;
    parents[size_t(slot)] = folder;
    std::fill(parents.begin() + slot + 1, parents.end(), nullptr);
}

} // namespace

TMainMenu::TMainMenu(TFMain &window)
    : QObject(&window)
    , FWindow(window)
    , FBar(window.TBXToolbar)
{
    FStyle = std::make_unique<TAluminumStyle>(
        [this] { return ToQColor(FWindow.PnlMain->FontColor()); }, window.font());
    // On a platform with a system-wide menu bar the entries would otherwise leave the window, and
    // the style would not paint them.
    FBar->setNativeMenuBar(false);
    // A widget does not own the style it is given; FStyle holds it for as long as this object
    // lives.
    FBar->setStyle(FStyle.get());
    QFont bold = window.font();
    bold.setBold(true);
    FBar->setFont(bold);
    // Every entry of the bar and its submenus, the recent and bookmark
    // entries included, reaches this one handler.
    connect(FBar, &QMenuBar::triggered, this, &TMainMenu::MenuItemClick);

    FSearchButton = window.EdtSearchPGM->addAction(QIcon(QPixmap::fromImage(SearchGlyph())),
                                                    QLineEdit::TrailingPosition);
    FSearchButton->setObjectName(QStringLiteral("EdtSearchPGMButton"));
    connect(FSearchButton, &QAction::triggered, this, &TMainMenu::EdtSearchPGMPropertiesButtonClick);
    // Enter triggers the button's action, so the key and the click share one handler. The key is
    // cleared so that it is not processed as input as well.
    window.EdtSearchPGM->setOnKeyPress([this](QObject *, QChar &key) {
        if (key != u'\r')
            return;
        key = QChar();
        FSearchButton->trigger();
    });
    window.EdtSearchPGM->installEventFilter(this);

    connect(window.BtnAddBookmark, &TLiteButton::OnClick, this, &TMainMenu::BtnAddBookmarkClick);
    connect(window.BtnBookSetting, &TLiteButton::OnClick, this, &TMainMenu::BtnBookSettingClick);
}

TMainMenu::~TMainMenu()
{
    // The bar and its menus normally go first; one that outlives this
    // object must not paint with a style that is gone.
    if (!FBar)
        return;
    // NewFolder sets the style on each menu separately, so resetting the bar is not enough. The
    // search is recursive and reaches nested submenus too.
    for (QMenu *menu : FBar->findChildren<QMenu *>())
        menu->setStyle(nullptr);
    FBar->setStyle(nullptr);
}

// The menu list, the recent list and the bookmarks take the same five.
QString TMainMenu::MenuParams()
{
    const vrn::NameValueList &sys = *FWindow.SysParamList;
    vrn::NameValueList *params = FWindow.Common->Params();
    // The list is emptied first so that the text holds these five values and nothing from an
    // earlier call.
    params->clear();
    // Each name gets the prefix P_: the value of COMPCD is passed as P_COMPCD.
    for (const char *name : {"COMPCD", "LANGCD", "PGMGB", "MENUGB", "USERID"})
        params->setValue(QStringLiteral("P_") + QLatin1String(name), sys.value(QLatin1String(name)));
    return params->commaText();
}

void TMainMenu::OpenBookmarks()
{
    FWindow.Common->OpenProcToDataSet(FWindow.CDSBook, QStringLiteral("PKG_FMAIN.PROC_OPEN_BOOKMARK"), MenuParams());
}

void TMainMenu::CreateMainMenu()
{
    ICommon *common = FWindow.Common;
    const QString paramString = MenuParams();
    common->OpenProcToDataSet(FWindow.CDSMenu, QStringLiteral("PKG_FMAIN.PROC_OPEN_MENULIST"), paramString);
    common->OpenProcToDataSet(FWindow.CDSList, QStringLiteral("PKG_FMAIN.PROC_OPEN_RECENTPGM"), paramString);
    // Closes both lists on every way out, including an error while the bookmarks load. CDSMenu
    // stays open because AddQuickButton still reads captions from it.
    const auto closeLists = qScopeGuard([this] {
        FWindow.CDSBook->close();
        FWindow.CDSList->close();
    });
    // Loaded before the bar is touched, so that its error leaves the menu too.
    OpenBookmarks();
    BuildMenuBar(*FWindow.CDSMenu, *FWindow.CDSBook, *FWindow.CDSList);
}

void TMainMenu::BuildMenuBar(const vrn::DataSet &menuRows, const vrn::DataSet &bookmarkRows,
                             const vrn::DataSet &recentRows)
{
    FBar->setUpdatesEnabled(false);
    const auto resume = qScopeGuard([this] { FBar->setUpdatesEnabled(true); });
    RemoveAllEntries();

    const QStringList &taskList = FWindow.FTaskPgmList;
    const QStringList &taskListEx = FWindow.FTaskPgmListEx;
    TParentSlots parents{};
    const TMenuColumns column(menuRows);
    for (const vrn::DataRow &row : menuRows.rows()) {
        const int level = Cell(row, column.MenuLevel).toInt();
        QMenu *parent = level > 0 && level < kParentSlots ? parents[size_t(level)] : nullptr;
        const bool folder = Text(row, column.MenuYN) == u"Y";
        const QString caption = Text(row, column.PgmNm);
        if (folder && caption == u"-") {
            if (parent)
                parent->addSeparator();
            continue;
        }
        // An entry without a parent (a level skipped) is not shown; a folder
        // without one leaves its own entries without a parent too.
        if (level != 0 && !parent) {
            if (folder && level >= 0)
                TakeParentSlot(parents, level + 1, nullptr);
            continue;
        }
        const QString pgmId = Text(row, column.PgmID);
        const bool enabled = EntryEnabled(Text(row, column.UseYN), folder, pgmId, taskList, taskListEx);
        QWidget *container = parent ? static_cast<QWidget *>(parent) : FBar.data();
        if (folder) {
            TakeParentSlot(parents, level + 1, NewFolder(container, caption, enabled));
        } else {
            NewProgramEntry(container, pgmId, caption, enabled);
        }
    }

    AddTopLevelFolder(QLatin1String(kSpacerCaption), false);

    ICommon *common = FWindow.Common;
    FWindow.FBookmarkItem = AddTopLevelFolder(common->GetText(QStringLiteral("BOOKMARK")));
    BuildBookmarkMenu(bookmarkRows);

    QMenu *recent = AddTopLevelFolder(common->GetText(QStringLiteral("RECENTLIST")));
    FWindow.FRecentMenuItem = recent;
    const TMenuColumns recentColumn(recentRows);
    for (const vrn::DataRow &row : recentRows.rows()) {
        const QString pgmId = Text(row, recentColumn.PgmID);
        NewProgramEntry(recent, pgmId, Text(row, recentColumn.PgmNm), RecentEnabled(pgmId, taskList, taskListEx));
    }
}

bool TMainMenu::EntryEnabled(const QString &useYN, bool folder, const QString &pgmId, const QStringList &taskPgmList,
                             const QStringList &taskPgmListEx)
{
    // The task lists hold program ids, so a folder is not tested against them: with USEYN at Y it
    // stays enabled even if all its programs are disabled.
    return useYN == u"Y" && (folder || RecentEnabled(pgmId, taskPgmList, taskPgmListEx));
}

bool TMainMenu::RecentEnabled(const QString &pgmId, const QStringList &taskPgmList, const QStringList &taskPgmListEx)
{
    // An empty first list allows every program, whatever the second holds. Otherwise a place in
    // either list is enough: with A in the first and B in the second, A and B are enabled and C is
    // not.
    return taskPgmList.isEmpty() || taskPgmList.contains(pgmId) || taskPgmListEx.contains(pgmId);
}

// Entries are set up before they are added: a change afterwards goes to
// every menu that shows them.
QMenu *TMainMenu::NewFolder(QWidget *parent, const QString &caption, bool enabled)
{
    // The container becomes the parent, so deleting a folder also deletes the submenus and entries
    // created inside it.
    auto *menu = new QMenu(caption, parent);
    menu->setStyle(FStyle.get());
    menu->menuAction()->setEnabled(enabled);
    // The container must be a menu bar or a menu, since anything that is not a bar is cast to
    // QMenu unchecked.
    if (auto *bar = qobject_cast<QMenuBar *>(parent))
        bar->addMenu(menu);
    else
        static_cast<QMenu *>(parent)->addMenu(menu);
    return menu;
}

QAction *TMainMenu::NewProgramEntry(QWidget *container, const QString &pgmId, const QString &caption, bool enabled)
{
    auto *entry = new QAction(caption, container);
    SetProgramId(entry, pgmId);
    entry->setEnabled(enabled);
    container->addAction(entry);
    return entry;
}

QMenu *TMainMenu::AddTopLevelFolder(const QString &caption, bool enabled)
{
    return NewFolder(FBar, caption, enabled);
}

// A rebuild may run while an entry's click is still being handled (a
// nested load lets the menu timer run), so the old entries go once that
// handling is over.
void TMainMenu::RemoveAllEntries()
{
    const QList<QAction *> entries = FBar->actions();
    for (QAction *entry : entries) {
        FBar->removeAction(entry);
        // A folder's entry belongs to its QMenu and goes with it, so only the menu is deleted. A
        // plain entry is deleted only if the bar owns it.
        if (QMenu *menu = entry->menu())
            menu->deleteLater();
        else if (entry->parent() == FBar)
            entry->deleteLater();
    }
    // The menus are about to be deleted. With the pointers cleared, bookmark and recent updates do
    // nothing until the bar has been rebuilt.
    FWindow.FBookmarkItem = nullptr;
    FWindow.FRecentMenuItem = nullptr;
}

void TMainMenu::CreateBookmarkMenu()
{
    // The rows are loaded before the submenu is touched, so an error in loading leaves the old
    // bookmarks in place.
    OpenBookmarks();
    const auto closeBook = qScopeGuard([this] { FWindow.CDSBook->close(); });
    BuildBookmarkMenu(*FWindow.CDSBook);
}

void TMainMenu::BuildBookmarkMenu(const vrn::DataSet &bookmarkRows)
{
    QMenu *bookmarks = FWindow.FBookmarkItem;
    if (!bookmarks)
        return;
    bookmarks->setUpdatesEnabled(false);
    const auto resume = qScopeGuard([bookmarks] { bookmarks->setUpdatesEnabled(true); });
    // An entry being clicked may be among those replaced.
    for (QAction *entry : bookmarks->actions()) {
        bookmarks->removeAction(entry);
        if (QMenu *menu = entry->menu())
            menu->deleteLater();
        else if (entry->parent() == bookmarks)
            entry->deleteLater();
    }

    // Slot 1 is the submenu itself: bookmarks start at level 1.
    TParentSlots parents{};
    parents[1] = bookmarks;
    const QStringList &taskList = FWindow.FTaskPgmList;
    const QStringList &taskListEx = FWindow.FTaskPgmListEx;
    const TMenuColumns column(bookmarkRows);
    for (const vrn::DataRow &row : bookmarkRows.rows()) {
        const int level = Cell(row, column.MenuLevel).toInt();
        QMenu *parent = level >= 0 && level < kParentSlots ? parents[size_t(level)] : nullptr;
        const bool folder = Text(row, column.MenuYN) == u"Y";
        // A folder that is not shown leaves its entries without a parent.
        if (!parent) {
            if (folder && level >= 0)
                TakeParentSlot(parents, level + 1, nullptr);
            continue;
        }
        const QString pgmId = Text(row, column.PgmID);
        const QString caption = Text(row, column.PgmNm);
        if (folder) {
            TakeParentSlot(parents, level + 1, NewFolder(parent, caption, true));
        } else {
            NewProgramEntry(parent, pgmId, caption, RecentEnabled(pgmId, taskList, taskListEx));
        }
    }
}

void TMainMenu::BtnAddBookmarkClick()
{
    TFChild *child = FWindow.Loader()->ActiveChild();
    // The bookmark is for the active child window's program, so without such a window there is
    // nothing to save.
    if (!child)
        return;
    ICommon *common = FWindow.Common;
    const vrn::NameValueList &sys = *FWindow.SysParamList;
    vrn::NameValueList *params = common->Params();
    params->clear();
    params->setValue(QStringLiteral("P_COMPCD"), sys.value(QStringLiteral("COMPCD")));
    params->setValue(QStringLiteral("P_USERID"), sys.value(QStringLiteral("USERID")));
    params->setValue(QStringLiteral("P_PGMID"), child->PgmID());
    // Saved directly under the root, which matches the menu, where the new entry goes straight
    // into the bookmark submenu and not into a folder.
    params->setValue(QStringLiteral("P_UPPGMID"), QStringLiteral("ROOT"));
    params->setValue(QStringLiteral("P_UPDATEID"), sys.value(QStringLiteral("USERID")));
    params->setValue(QStringLiteral("P_UPDATEIP"), sys.value(QStringLiteral("USERIP")));
    common->RunProc(QStringLiteral("PKG_FMAIN.PROC_SAVE_BOOKMARK"), params->commaText());

    if (QMenu *bookmarks = FWindow.FBookmarkItem) {
        bookmarks->setUpdatesEnabled(false);
        const auto resume = qScopeGuard([bookmarks] { bookmarks->setUpdatesEnabled(true); });
        // The entry is appended without reading the bookmarks again; the next CreateBookmarkMenu
        // replaces it with the stored rows. This comes after RunProc, so an error thrown there
        // leaves the menu unchanged.
        NewProgramEntry(bookmarks, child->PgmID(), child->FChildInfo.PgmNm, true);
    }
    common->ShowMsg(common->GetText(QStringLiteral("MSG_A13")), 3, QString());
}

void TMainMenu::BtnBookSettingClick()
{
    ICommon *common = FWindow.Common;
    // The dialog has the window as its parent, but the pointer deletes it when this method ends,
    // and Qt then takes it off the parent's list.
    const auto editor = std::make_unique<TFBookConf>(&FWindow);
    common->PrepareControls(editor.get(), false, true);
    editor->Common = common;
    // Set before the dialog runs, so that saving rebuilds the bookmark submenu while the dialog
    // may still be open.
    editor->OnSaved = [this] { CreateBookmarkMenu(); };
    editor->Init();
    vrn::runModal(editor.get());
}

void TMainMenu::MenuItemClick(QAction *Sender)
{
    if (!Sender || Sender->menu() || Sender->isSeparator())
        return;
    const QString pgmId = ProgramIdOf(Sender);
    if (pgmId.isEmpty())
        return;
    FWindow.LoadLib(pgmId, 0, QString(), true, false, true);
}

void TMainMenu::PutRecentProgram(const QString &PgmID, const QString &PgmNm)
{
    QMenu *recent = FWindow.FRecentMenuItem;
    if (!recent || PgmID.isEmpty())
        return;
    recent->setUpdatesEnabled(false);
    const auto resume = qScopeGuard([recent] { recent->setUpdatesEnabled(true); });
    // The entry clicked may be among those replaced, and its click is still
    // being handled.
    const auto drop = [recent](QAction *entry) {
        recent->removeAction(entry);
        entry->deleteLater();
    };
    for (QAction *entry : recent->actions()) {
        if (ProgramIdOf(entry) == PgmID)
            drop(entry);
    }
    auto *entry = new QAction(PgmNm, recent);
    SetProgramId(entry, PgmID);
    const QList<QAction *> entries = recent->actions();
    recent->insertAction(entries.isEmpty() ? nullptr : entries.first(), entry);
    for (QList<QAction *> all = recent->actions(); all.size() > RecentCount; all.removeLast())
        drop(all.last());
}

void TMainMenu::AddQuickButtons()
{
    // Captions come from CDSMenu, so the menu should be loaded before this runs; otherwise the
    // buttons show their program ids.
    for (const char *pgmId : kQuickPrograms)
        AddQuickButton(QLatin1String(pgmId));
}

TLiteButton *TMainMenu::AddQuickButton(const QString &PgmID)
{
    TLitePanel *bar = FWindow.PnlStatusBar;
    auto *button = new TLiteButton(bar);
    // QuickButtonClick gets the program id back from this name, so the prefix has to stay three
    // characters long.
    button->setObjectName(QStringLiteral("Btn") + PgmID);
    QFont bold = bar->font();
    bold.setBold(true);
    button->setFont(bold);
    button->SetAlignWithMargins(true);
    QMargins margins = button->Margins();
    margins.setRight(0);
    button->SetMargins(margins);
    // The start program comes first in the row and draws both sides. The others draw only the
    // right one, so neighbours share a single line.
    button->SetBevelEdges(PgmID == u"SY01010" ? TBevelEdges(beLeft | beRight) : TBevelEdges(beRight));

    // The id remains as the caption if the menu rows do not contain the program.
    QString caption = PgmID;
    vrn::ClientDataSet *menu = FWindow.CDSMenu;
    const int pgmId = menu->fieldIndex(QStringLiteral("PGMID"));
    const int pgmNm = menu->fieldIndex(QStringLiteral("PGMNM"));
    for (const vrn::DataRow &row : menu->rows()) {
        if (Text(row, pgmId) == PgmID) {
            caption = Text(row, pgmNm);
            break;
        }
    }
    button->SetCaption(caption);

    button->SetColorFrame(kQuickButtonFrame);
    button->SetDownColorFrame(kQuickButtonFrame);
    button->SetOverColorFrame(kQuickButtonFrame);
    button->setCursor(Qt::PointingHandCursor);
    button->SetClickOffset(1);
    button->SetTransparent(TLiteButton::tmNone);

    const int width = QFontMetrics(FWindow.font()).horizontalAdvance(caption) + kQuickButtonPadding;
    // Placed past the others first, so that aligning puts it after them.
    button->setGeometry(bar->width(), 0, width, bar->height());
    button->SetAlign(alLeft);

    connect(button, &TLiteButton::OnClick, this, &TMainMenu::QuickButtonClick);
    for (const char *notice : kNoticePrograms) {
        if (PgmID == QLatin1String(notice)) {
            button->SetInterval(kQuickButtonBlinkInterval);
            connect(button, &TLiteButton::OnBlink, this, &TMainMenu::QuickButtonBlink);
        }
    }
    // A child widget created after its parent is already visible stays hidden until it is shown
    // itself.
    button->show();
    return button;
}

void TMainMenu::QuickButtonClick(QObject *Sender)
{
    if (!Sender)
        return;
    // Cuts off the prefix set in AddQuickButton: BtnSY01010 gives SY01010.
    FWindow.LoadLib(Sender->objectName().mid(3), 0, QString(), false, false, true);
}

void TMainMenu::QuickButtonBlink(QObject *Sender)
{
    auto *button = qobject_cast<TLiteButton *>(Sender);
    if (!button)
        return;
    // Any colour other than black turns to black, so whatever the button starts with, the blinking
    // settles into black and red.
    button->SetFontColor(button->FontColor() == clBlack ? clRed : clBlack);
}

void TMainMenu::EdtSearchPGMPropertiesButtonClick()
{
    const QString text = FWindow.EdtSearchPGM->text();
    // The prompt is real text in the box and must not be searched for. An empty box is not the
    // prompt and is passed on as an empty text.
    if (text.compare(QLatin1String(SearchPrompt), Qt::CaseInsensitive) == 0)
        return;
    FWindow.LoadLib(QStringLiteral("SY01110"), 1, text, false, false, true);
}

bool TMainMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != FWindow.EdtSearchPGM)
        return false;
    vrn::TextEdit *edit = FWindow.EdtSearchPGM;
    // The prompt goes when the box gets the focus and returns when it is left empty. Typing the
    // prompt's own words, in any case, therefore counts as having typed nothing.
    if (event->type() == QEvent::FocusIn) {
        if (edit->text().compare(QLatin1String(SearchPrompt), Qt::CaseInsensitive) == 0)
            edit->clear();
    } else if (event->type() == QEvent::FocusOut) {
        if (edit->text().isEmpty())
            edit->setText(QLatin1String(SearchPrompt));
    }
    // The filter only adjusts the text; the box still has to handle the focus change itself.
    return false;
}
