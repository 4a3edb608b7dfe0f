/*
 * Pictures the main window with its bookmark submenu open, then the bookmark editor at rest and as
 * if in the middle of a drag. A click on the settings button opens the editor, and the modal run
 * hook, set before the click, shows, pictures and hides the dialog and answers Rejected. Control
 * returns from the click only after that, so the flag set in the hook tells whether the editor
 * came up. Missing bookmarks, a refused drop or an unwritable file end the run with an exception.
 */
#include "ShotSession.h"

#include "Exception.h"
#include "LiteButton.h"
#include "ModalRun.h"
#include "UBookConf.h"
#include "UMain.h"
#include "UMainMenu.h"

#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScopeGuard>
#include <QTest>
#include <QTreeWidget>

namespace {

// Searches all levels of the tree for an item whose text matches exactly. Null means none; of
// several with the same text the first found is taken.
QTreeWidgetItem *NodeOf(const QTreeWidget *tree, const QString &text)
{
    const QList<QTreeWidgetItem *> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace

void TShotSession::RenderBookmarks()
{
    TFMain *main = FMain.get();
    QMenuBar *bar = main->TBXToolbar;
    QMenu *bookmarks = main->FBookmarkItem;
    if (!bookmarks || bookmarks->actions().isEmpty())
        throw vrn::Exception(QStringLiteral("the bookmark submenu is empty"));
    // The submenu open with its first folder.
    bar->setActiveAction(bookmarks->menuAction());
    Settle(bookmarks);
    QList<QWidget *> popups{bookmarks};
    // Stops at the first entry that has a submenu. If there is none, the picture shows the
    // bookmark submenu alone.
    for (QAction *entry : bookmarks->actions()) {
        if (entry->menu()) {
            bookmarks->setActiveAction(entry);
            Settle(entry->menu());
            popups.append(entry->menu());
            break;
        }
    }
    Settle(main);
    SaveWithPopups(main, popups, QStringLiteral("main-pos-bookmarks"));
    // Closes the folder before the submenu it hangs from. The index is signed, so the loop can end
    // at -1, and the cast holds because only menus were put into the list.
    for (qsizetype i = popups.size() - 1; i >= 0; --i)
        static_cast<QMenu *>(popups.at(i))->hide();
    bar->setActiveAction(nullptr);

    // The editor as the settings button opens it, a program bookmark being
    // dragged onto a folder: the folder shows as the drop target and the
    // dragged row follows the pointer.
    bool shown = false;
    const vrn::ModalRunHook previous = vrn::setModalRunHook([&](QDialog *dialog) {
        auto *editor = qobject_cast<TFBookConf *>(dialog);
        if (!editor)
            return int(QDialog::Rejected);
        shown = true;
        editor->show();
        Settle(editor);
        Save(editor, QStringLiteral("bookmark-editor"));
        QTreeWidget *tree = editor->TreeMenu;
        // Both rows must be laid out before their rectangles are asked for; an item inside a
        // closed folder has no visible rectangle.
        tree->expandAll();
        QTreeWidgetItem *dragged = NodeOf(tree, QStringLiteral("재고 현황"));
        QTreeWidgetItem *target = NodeOf(tree, QStringLiteral("알림"));
        if (!dragged || !target)
            throw vrn::Exception(QStringLiteral("the demo bookmarks are not in the editor"));
        tree->setCurrentItem(dragged);
        const QRect targetRect = tree->visualItemRect(target);
        const QPoint pointer = targetRect.center() + QPoint(40, 4);
        // The drag handler is called directly with a point in the target row, so no real drag
        // runs. Its answer tells whether the drop would be taken.
        if (!editor->TreeMenuDragOver(tree, pointer))
            throw vrn::Exception(QStringLiteral("the editor refused a drop of a program on a folder"));
        Settle(editor);
        const QRect draggedRect = tree->visualItemRect(dragged);
        // The item rectangle is in viewport coordinates, so the row is grabbed from the viewport
        // and not from the tree. The piece is 160 pixels wide, however wide the row is.
        const QPixmap row = tree->viewport()->grab(QRect(draggedRect.topLeft(), QSize(160, draggedRect.height())));
        QImage image = editor->grab().toImage();
        QPainter painter(&image);
        painter.setOpacity(0.6);
        // The picture is of the whole editor, so the pointer is mapped from the viewport to it;
        // the row is then drawn 8 pixels right of and below that point.
        painter.drawPixmap(tree->viewport()->mapTo(editor, pointer) + QPoint(8, 8), row);
        painter.end();
        const QString file = FOut.filePath(QStringLiteral("bookmark-editor-drag.png"));
        if (!image.save(file))
            throw vrn::Exception(QStringLiteral("cannot write %1").arg(file));
        FWritten.append(file);
        editor->hide();
        return int(QDialog::Rejected);
    });
    // The hook refers to local variables of this method, so the previous one has to be back on
    // every way out, exceptions included.
    const auto restore = qScopeGuard([&previous] { vrn::setModalRunHook(previous); });
    QTest::mouseClick(main->BtnBookSetting, Qt::LeftButton);
    if (!shown)
        throw vrn::Exception(QStringLiteral("the bookmark editor did not open"));
}
