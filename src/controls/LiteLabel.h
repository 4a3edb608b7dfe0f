#pragma once

#include "LiteControl.h"
#include "LiteUtils.h"
#include "calyx23_export.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

// The caption control of field captions, dialog messages and status fields:
// painted like the panel (fill, rounded corners, frame per edge, glyph beside
// the caption) with vertical alignment and a size that can follow its caption
// and glyph.
class CALYX23_EXPORT TLiteLabel : public TLiteControl
{
    Q_OBJECT
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(int BevelWidth READ BevelWidth WRITE SetBevelWidth)
    Q_PROPERTY(LiteUtils::TColor ColorEnd READ ColorEnd WRITE SetColorEnd)
    Q_PROPERTY(LiteUtils::TColor ColorFrame READ ColorFrame WRITE SetColorFrame)
    Q_PROPERTY(QImage Glyph READ Glyph WRITE SetGlyph)
    Q_PROPERTY(bool Required READ Required WRITE SetRequired)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(LiteUtils::TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
    Q_PROPERTY(QWidget *FocusControl READ FocusControl WRITE SetFocusControl)

public:
    explicit TLiteLabel(QWidget *owner = nullptr);
    ~TLiteLabel() override;

    // Bounds that fit a caption of textSize and a glyph of glyphSize inside
    // the frame and spacing; a right-justified label keeps its right edge.
    static QRect AutoSizeBounds(const QRect &bounds, QSize textSize, QSize glyphSize, int bevelWidth, int spacing,
                                LiteUtils::TAlignment effectiveAlignment);
    // Resizes to the caption and glyph when AutoSize is set.
    void AdjustBounds();

    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    void SetBevelWidth(int value);
    LiteUtils::TColor ColorEnd() const { return FColorEnd; }
    void SetColorEnd(LiteUtils::TColor value);
    LiteUtils::TColor ColorFrame() const { return FColorFrame; }
    void SetColorFrame(LiteUtils::TColor value);
    const QImage &Glyph() const { return FImage; }
    void SetGlyph(const QImage &value);
    bool Required() const { return FRequired; }
    void SetRequired(bool value) { FRequired = value; }
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value);
    const QString &Caption() const { return FCaption; }
    void SetCaption(const QString &value);
    LiteUtils::TColor Color() const;
    void SetColor(LiteUtils::TColor value);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool value);
    void SetWordWrap(bool value);
    QWidget *FocusControl() const { return FFocusControl; }
    void SetFocusControl(QWidget *value);

protected:
    bool event(QEvent *e) override;
    void changeEvent(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    void UpdateMnemonic();

    // The initialisers are the published defaults.
    LiteUtils::TColor FColorEnd = LiteUtils::clBtnFace;
    LiteUtils::TColor FColorFrame = LiteUtils::clFrameDefault;
    QImage FImage;
    bool FRequired = false;

    bool FAutoSize = false;
    bool FTransparent = false;
    QString FCaption;
    LiteUtils::TColor FColor = LiteUtils::clBtnFace;
    bool FParentColor = true;
    QPointer<QWidget> FFocusControl;
    int FShortcutId = 0;
};
