#pragma once

#include <QImage>
#include <QRegion>
#include <QWidget>

class QPushButton;
class TLiteLabel;
class TLitePanel;
class TWorkingState;

namespace vrn {
class ProgressBar;
}

// The small borderless window that tells the user the shell is busy, with a
// progress strip for file transfers and for local work, which also has a
// Cancel button. A tool window owned by the main window,
// so it has no taskbar entry and stays above its owner; the user may drag it
// aside by any mouse button.
class TFWorking : public QWidget
{
    Q_OBJECT
public:
    // Centred on the owner as it is now.
    explicit TFWorking(QWidget *owner);
    ~TFWorking() override;

    // Shows or hides the progress strip and fills it as the state says.
    void ApplyProgress(const TWorkingState &state);

    // The rectangle with its corners rounded by quarter ellipses of the
    // given size, pixel by pixel.
    static QRegion RoundRectRegion(const QRect &rect, int ellipseWidth, int ellipseHeight);
    // The picture the window shows, drawn for an area of the given size with
    // its outermost pixels left clear for a frame.
    static QImage WorkingPicture(QSize size);

    TLitePanel *PnlWorking = nullptr;
    TLitePanel *PnlProgress = nullptr;
    TLiteLabel *LblUpDownFile = nullptr;
    vrn::ProgressBar *ProgressBar = nullptr;
    // Shown while local work runs; the main window takes its click.
    QPushButton *BtnCancel = nullptr;

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
