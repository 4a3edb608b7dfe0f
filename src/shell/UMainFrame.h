#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

#include <optional>

class QMouseEvent;
class QPoint;
class QSize;
class QWindow;
class TFMain;

// The main window's own frame, as it has no system border: the maximize,
// minimize and close buttons of its header, the double click on the header,
// dragging the window by its header, resizing it by its edges and the
// context menu of its tabs.
class TMainFrame : public QObject
{
    Q_OBJECT
public:
    // Connects to the header controls and the tab bar, which must exist.
    explicit TMainFrame(TFMain &window);
    ~TMainFrame() override;

    // The edges that a press at the point (in the window's coordinates)
    // resizes for a window of that size: 4 pixels at the left and top, 8 at
    // the right and bottom; none inside. The corners come first.
    static Qt::Edges ResizeZone(const QPoint &point, const QSize &size);
    // The maximized window covers the work area and one pixel more below.
    static QRect MaximizedGeometry(const QRect &workArea);

    // With the tabbed area's drawing suspended: restores a maximized window
    // to where it was, else maximizes it over the screen's work area (set
    // here, so that it holds without a window manager too), and gives the
    // maximize button the symbol of what the next click does (the common
    // services library's picture 0 or 1). A hidden window takes the state
    // when it is next shown.
    void BtnMaximizeClick();
    void BtnMinimizeClick();
    // Closes the window with its normal teardown.
    void BtnPgmCloseClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool FrameWindowEvent(QEvent *event);
    bool TabBarContextMenu(QEvent *event);
    void ShowResizeCursor(Qt::Edges edges);
    // From a press with the cursor there (global coordinates).
    void BeginResize(Qt::Edges edges, const QPoint &cursor);

    TFMain &FWindow;
    QPointer<QWindow> FHandle;
    QRect FNormalGeometry;
    std::optional<Qt::CursorShape> FCursor;
};
