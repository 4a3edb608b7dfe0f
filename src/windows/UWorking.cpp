#include "UWorking.h"

#include "Desktop.h"
#include "LiteLabel.h"
#include "LitePanel.h"
#include "ProgressBar.h"
#include "UWorkingState.h"

#include <QCoreApplication>
#include <QConicalGradient>
#include <QLinearGradient>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include <cmath>

using namespace LiteUtils;

namespace {

constexpr QSize kClientSize(305, 117);
constexpr int kProgressHeight = 21;
constexpr int kLabelWidth = 120;
constexpr QSize kBarSize(120, 15);
constexpr int kLabelBarGap = 6;
// At the right above the strip, clear of the picture's texts.
constexpr QRect kCancelRect(225, 68, 72, 24);

// Red goes in the lowest byte, the order of a TColor: rgb(0xDD, 0x64, 0x69) gives 0x6964DD.
constexpr TColor rgb(int r, int g, int b)
{
    return TColor(r) | TColor(g) << 8 | TColor(b) << 16;
}

constexpr TColor kFrameColor = rgb(0xDD, 0x64, 0x69);
const QColor kAccent(0xDD, 0x64, 0x69);
const QColor kBarColor(0xDA, 0x6F, 0x29);

} // namespace

TFWorking::TFWorking(QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FWorking"));
    setWindowTitle(QStringLiteral("Working"));
    setFixedSize(kClientSize);
    setMask(RoundRectRegion(rect(), 4, 4));
    // It only tells the user to wait: the keyboard stays with the window the
    // user works in.
    setAttribute(Qt::WA_ShowWithoutActivating);

    PnlWorking = new TLitePanel(this);
    PnlWorking->setObjectName(QStringLiteral("PnlWorking"));
    PnlWorking->setGeometry(rect());
    PnlWorking->SetBorderWidth(1);
    PnlWorking->SetColor(clWhite);
    PnlWorking->SetColorEnd(clWhite);
    PnlWorking->SetColorFrame(kFrameColor);
    PnlWorking->SetShowCaption(false);
    PnlWorking->SetGlyphAlign(blGlyphCenter);
    PnlWorking->SetGlyphStretch(true);
    PnlWorking->SetGlyph(WorkingPicture(size()));

    PnlProgress = new TLitePanel(PnlWorking);
    PnlProgress->setObjectName(QStringLiteral("PnlProgress"));
    PnlProgress->SetTransparent(true);
    PnlProgress->SetShowCaption(false);
    PnlProgress->SetBevelEdges({});
    PnlProgress->resize(width(), kProgressHeight);
    PnlProgress->SetAlign(alBottom);
    PnlProgress->hide();

    // The label and the bar sit side by side in the middle of the strip.
    const int left = (width() - 2 - kLabelWidth - kLabelBarGap - kBarSize.width()) / 2;
    LblUpDownFile = new TLiteLabel(PnlProgress);
    LblUpDownFile->setObjectName(QStringLiteral("LblUpDownFile"));
    LblUpDownFile->setGeometry(left, 0, kLabelWidth, kProgressHeight);
    LblUpDownFile->SetTransparent(true);
    LblUpDownFile->SetBevelEdges({});
    LblUpDownFile->SetAlignment(taRightJustify);
    LblUpDownFile->SetVerticalAlignment(taVerticalCenter);
    LblUpDownFile->SetFontColor(rgb(0x5B, 0x58, 0x59));
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(12);
    LblUpDownFile->setFont(tahoma);

    ProgressBar = new vrn::ProgressBar(PnlProgress);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setGeometry(left + kLabelWidth + kLabelBarGap, (kProgressHeight - kBarSize.height()) / 2,
                             kBarSize.width(), kBarSize.height());
    ProgressBar->setRange(0, TWorkingState::ProgressMaximum);
    ProgressBar->setTextVisible(false);
    ProgressBar->setBarColor(kBarColor);

    BtnCancel = new QPushButton(PnlWorking);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setGeometry(kCancelRect);
    BtnCancel->setFocusPolicy(Qt::NoFocus);
    BtnCancel->setText(QCoreApplication::translate("TFWorking", "Cancel"));
    BtnCancel->hide();

    if (owner) {
        const QRect area = owner->window()->geometry();
        move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
    }
}

TFWorking::~TFWorking() = default;

void TFWorking::ApplyProgress(const TWorkingState &state)
{
    if (state.RowsReceived() >= 0) {
        LblUpDownFile->SetCaption(QCoreApplication::translate("TFWorking", "%s rows")
                                      .replace(QStringLiteral("%s"), QLocale().toString(state.RowsReceived())));
    } else {
        LblUpDownFile->SetCaption(state.CancelVisible() ? QCoreApplication::translate(
                                                              "TFWorking", state.ProgressCaption().toUtf8().constData())
                                                        : state.ProgressCaption());
    }
    // A server call's rows have no total to show a part of: the count takes
    // the strip's middle in place of the bar.
    const bool rows = state.RowsReceived() >= 0;
    const int left = (width() - 2 - kLabelWidth - kLabelBarGap - kBarSize.width()) / 2;
    LblUpDownFile->setGeometry(left, 0, rows ? kLabelWidth + kLabelBarGap + kBarSize.width() : kLabelWidth,
                               kProgressHeight);
    LblUpDownFile->SetAlignment(rows ? taCenter : taRightJustify);
    ProgressBar->setVisible(!rows);
    ProgressBar->setMaximum(TWorkingState::ProgressMaximum);
    ProgressBar->setValue(state.ProgressPosition());
    PnlProgress->setVisible(state.ProgressVisible());
    BtnCancel->setEnabled(!state.CancelAsked());
    BtnCancel->setVisible(state.CancelVisible());
}

QRegion TFWorking::RoundRectRegion(const QRect &rect, int ellipseWidth, int ellipseHeight)
{
    const double rx = ellipseWidth / 2.0;
    const double ry = ellipseHeight / 2.0;
    // Limiting the band to half the height keeps the rows added at the top from overlapping those
    // added at the bottom.
    const int band = std::min(int(std::ceil(ry)), rect.height() / 2);
    QRegion region(rect.adjusted(0, band, 0, -band));
    for (int row = 0; row < band; ++row) {
        // How far the ellipse stands in from the side at the middle of this
        // pixel row.
        const double dy = (ry - row - 0.5) / ry;
        // For the window's 4 by 4 ellipse, rx, ry and band are 2. Row 0 has dy = 0.75 and inset
        // round(0.68) = 1, row 1 has dy = 0.25 and inset round(0.06) = 0, so one pixel goes from
        // each corner.
        const int inset = int(std::lround(rx - rx * std::sqrt(std::max(0.0, 1.0 - dy * dy))));
        const int w = rect.width() - 2 * inset;
        if (w <= 0)
            continue;
        region += QRect(rect.left() + inset, rect.top() + row, w, 1);
        region += QRect(rect.left() + inset, rect.bottom() - row, w, 1);
    }
    return region;
}

QImage TFWorking::WorkingPicture(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // The outermost ring of pixels stays clear, so the panel's frame shows
    // through the picture that covers it.
    QLinearGradient paper(0, 0, 0, size.height());
    paper.setColorAt(0, QColor(0xFF, 0xFF, 0xFF));
    paper.setColorAt(1, QColor(0xF6, 0xF1, 0xF1));
    p.fillRect(image.rect().adjusted(1, 1, -1, -1), paper);

    // A spinner: a faint ring with a bright arc that fades at its tail. The
    // lower strip stays clear for the transfer progress.
    const double radius = 17;
    // For 305 by 117 the centre is (43, 56); with its 5-pixel pen the ring reaches down to 75.5,
    // clear of the lowest 21 rows, which start at 96.
    const QPointF centre(26 + radius, (size.height() - kProgressHeight) / 2.0 + 8);
    p.setPen(QPen(QColor(0xEE, 0xDA, 0xDB), 5, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, radius, radius);
    QConicalGradient sweep(centre, 90);
    sweep.setColorAt(0.0, kAccent);
    sweep.setColorAt(0.70, QColor(kAccent.red(), kAccent.green(), kAccent.blue(), 0));
    sweep.setColorAt(1.0, QColor(kAccent.red(), kAccent.green(), kAccent.blue(), 0));
    p.setPen(QPen(QBrush(sweep), 5, Qt::SolidLine, Qt::RoundCap));
    const QRectF ring(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    // Angles are in sixteenths of a degree, counter-clockwise from three o'clock. The arc starts
    // at the top and spans 250 degrees, just short of the 252 (0.70 of a turn) where the gradient
    // becomes fully clear.
    p.drawArc(ring, 90 * 16, 250 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    // The round cap before the arc's start falls in the clear end of the gradient, so this dot
    // forms the rounded head.
    p.drawEllipse(QPointF(centre.x(), centre.y() - radius), 2.9, 2.9);

    const int textLeft = int(centre.x() + radius) + 18;
    const QRect textArea(textLeft, 0, size.width() - textLeft - 10, size.height() - kProgressHeight + 14);
    QFont title(QStringLiteral("맑은 고딕"));
    title.setPixelSize(16);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(0x4A, 0x47, 0x48));
    const QFontMetrics titleMetrics(title);
    QFont note(QStringLiteral("맑은 고딕"));
    note.setPixelSize(12);
    const QFontMetrics noteMetrics(note);
    // The two lines and their gap of 4 are centred as one block, so the positions follow the
    // height of the font in use.
    const int block = titleMetrics.height() + 4 + noteMetrics.height();
    const int top = textArea.top() + (textArea.height() - block) / 2;
    p.drawText(QRect(textArea.left(), top, textArea.width(), titleMetrics.height()),
               Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("처리 중입니다..."));
    p.setFont(note);
    p.setPen(QColor(0x8A, 0x86, 0x87));
    p.drawText(QRect(textArea.left(), top + titleMetrics.height() + 4, textArea.width(), noteMetrics.height()),
               Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("잠시만 기다려 주십시오."));
    return image;
}

// The window has no title bar, so a press that reaches it starts the system's own window move.
void TFWorking::mousePressEvent(QMouseEvent *event)
{
    vrn::processMessages();
    vrn::beginSystemMove(this);
    event->accept();
}
