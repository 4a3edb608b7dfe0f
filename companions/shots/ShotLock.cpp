/*
 * Pictures the lock window by running the main window's own lock command under a modal hook that
 * shows, paints and saves the dialog instead of waiting for a user. The hook then releases the
 * lock, and the main window has to be visible again afterwards.
 */
#include "ShotSession.h"

#include "Exception.h"
#include "ModalRun.h"
#include "ULock.h"
#include "UMain.h"

#include <QCoreApplication>
#include <QDialog>
#include <QPainter>
#include <QScopeGuard>
#include <QTest>

void TShotSession::RenderLock()
{
    TFMain *main = FMain.get();
    bool shown = false;
    const vrn::ModalRunHook previous = vrn::setModalRunHook([&](QDialog *dialog) {
        auto *lock = qobject_cast<TFLock *>(dialog);
        if (!lock)
            return QDialog::Rejected;
        shown = true;
        lock->show();
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            QTest::qWait(10);
        }
        // What the screen shows: the desktop, the main window if it shows
        // (it is hidden while locked) and the lock window over it.
        QImage screen(main->size() * main->devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
        // The image is sized in device pixels but painted in logical ones: 1366 by 768 at a ratio
        // of 1.5 makes 2049 by 1152.
        screen.setDevicePixelRatio(main->devicePixelRatioF());
        screen.fill(QColor(0x3A, 0x6E, 0xA5));
        QPainter painter(&screen);
        if (main->isVisible())
            painter.drawPixmap(0, 0, main->grab());
        painter.drawPixmap(lock->frameGeometry().topLeft() - main->frameGeometry().topLeft(), lock->grab());
        painter.end();
        const QString file = FOut.filePath(QStringLiteral("lock-over-main.png"));
        if (!screen.save(file))
            throw vrn::Exception(QStringLiteral("cannot write %1").arg(file));
        FWritten.append(file);
        Save(lock, QStringLiteral("lock"));
        lock->Release();
        return QDialog::Rejected;
    });
    // The hook refers to locals of this method, so the previous one must be back before they go,
    // also when an exception is thrown.
    const auto restore = qScopeGuard([&] { vrn::setModalRunHook(previous); });
    main->BtnLockProgramClick();
    if (!shown)
        throw vrn::Exception(QStringLiteral("the lock window did not open"));
    if (!main->isVisible())
        throw vrn::Exception(QStringLiteral("the main window stayed hidden after the lock"));
}
