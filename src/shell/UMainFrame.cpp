#include "UMainFrame.h"

#include "Desktop.h"
#include "LiteButton.h"
#include "LiteLabel.h"
#include "LitePanel.h"
#include "UICommon.h"
#include "UMain.h"
#include "UMainPictures.h"

#include <QAbstractItemModel>
#include <QMouseEvent>
#include <QPixmap>
#include <QScopeGuard>

TMainFrame::TMainFrame(TFMain &window)
    : QObject(&window)
    , FWindow(window)
{
    connect(window.BtnMaximize, &TLiteButton::OnClick, this, &TMainFrame::BtnMaximizeClick);
    connect(window.BtnMinimize, &TLiteButton::OnClick, this, &TMainFrame::BtnMinimizeClick);
    connect(window.BtnPgmClose, &TLiteButton::OnClick, this, &TMainFrame::BtnPgmCloseClick);
    for (QObject *handle : {static_cast<QObject *>(window.PnlMain), static_cast<QObject *>(window.PnlHeader),
                            static_cast<QObject *>(window.LblUser), static_cast<QObject *>(window.ImgHeaderIcon)})
        handle->installEventFilter(this);
}

TMainFrame::~TMainFrame() = default;

void TMainFrame::BtnMaximizeClick()
{
    FWindow.LockClientWindowUpdate();
    const auto unlock = qScopeGuard([this] { FWindow.UnlockClientWindowUpdate(); });
    const bool maximized = FWindow.windowState() & Qt::WindowMaximized;
    FWindow.setWindowState(FWindow.windowState() ^ Qt::WindowMaximized);
    // Picture 0 is the maximize symbol, 1 the restore symbol; a library
    // without them leaves the shell's own.
    const int index = maximized ? 0 : 1;
    QPixmap picture = QPixmap::fromImage(
        MainPictures::FrameGlyph(maximized ? MainPictures::fgMaximize : MainPictures::fgRestore));
    if (FWindow.Common)
        FWindow.Common->LoadGlyph(&picture, index);
    FWindow.BtnMaximize->SetGlyph(picture.toImage());
}

void TMainFrame::BtnMinimizeClick()
{
    FWindow.showMinimized();
}

void TMainFrame::BtnPgmCloseClick()
{
    FWindow.close();
}

bool TMainFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick && watched == FWindow.PnlHeader) {
        BtnMaximizeClick();
        return true;
    }
    if (event->type() != QEvent::MouseButtonPress || FWindow.isMaximized())
        return false;
    FWindow.activateWindow();
    FWindow.raise();
    vrn::processMessages();
    if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
        vrn::beginSystemMove(&FWindow);
    return true;
}
