/*
 * Builds the frameless settings window and hands back the company and language chosen in it. The
 * constructor makes a header that moves the window, two labelled boxes and the OK button, and puts
 * starting entries in the boxes. A caller may replace those entries, then calls Init to select the
 * current values, runs the window, and reads CompCD() and LangCD() after OK. The values given to
 * Init are kept as the answer for a box with nothing selected.
 */
#include "UEnvSetting.h"

#include "ImageBox.h"
#include "SignInPictures.h"

#include "LiteButton.h"
#include "LiteLabel.h"
#include "LitePanel.h"

#include "Desktop.h"
#include "ImageComboBox.h"

#include <QMouseEvent>

using namespace LiteUtils;

namespace {

constexpr int ClientWidth = 318;
constexpr int ClientHeight = 198;
constexpr int BorderWidth = 1;
// What the frame leaves: 318 by 198 less 1 on each side is 316 by 196, and the body below the
// header is 168 high.
constexpr int ContentWidth = ClientWidth - 2 * BorderWidth;
constexpr int ContentHeight = ClientHeight - 2 * BorderWidth;
constexpr int HeaderHeight = 28;

// The header's design colour, which the window takes as its own.
constexpr TColor HeaderBlue = 0x9A572B;
constexpr TColor BodyColor = 0xF5F5F5;

} // namespace

TFEnvSetting::TFEnvSetting(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
{
    setWindowTitle(QStringLiteral("Setting"));
    setFixedSize(ClientWidth, ClientHeight);
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSize(9);
    setFont(arial);
    QPalette palette = this->palette();
    // The panels leave the outer pixel uncovered, so this colour shows there as the frame.
    palette.setColor(QPalette::Window, ToQColor(HeaderBlue));
    setPalette(palette);

    PnlHeader = new TLitePanel(this);
    PnlHeader->setObjectName(QStringLiteral("PnlHeader"));
    PnlHeader->setGeometry(BorderWidth, BorderWidth, ContentWidth, HeaderHeight);
    PnlHeader->SetColor(HeaderBlue);
    PnlHeader->SetColorEnd(HeaderBlue);
    PnlHeader->SetCaption(windowTitle());
    PnlHeader->SetFontColor(clBtnFace);
    PnlHeader->SetBevelEdges(beBottom);
    PnlHeader->SetColorFrame(0xD0D0D0);
    QFont headerFont;
    headerFont.setBold(true);
    PnlHeader->setFont(headerFont);
    // The window has no title bar, so presses on the header go to eventFilter, which starts the
    // move.
    PnlHeader->installEventFilter(this);

    Image1 = new TImageBox(PnlHeader);
    Image1->setGeometry(0, 0, 32, HeaderHeight);
    Image1->SetPicture(SignInPictures::HeaderIcon());
    // The icon covers the header's left end and needs the filter as well.
    Image1->installEventFilter(this);

    BtnClose = new TLiteButton(PnlHeader);
    BtnClose->setGeometry(ContentWidth - 32, 2, 32, 24);
    BtnClose->SetTransparent(TLiteButton::tmNotFocused);
    BtnClose->SetFrameVisible(TLiteButton::lfvNone);
    BtnClose->SetGlyphAlign(blGlyphCenter);
    BtnClose->SetOverColor(0xD0D0D0);
    BtnClose->SetOverColorEnd(0xD0D0D0);
    BtnClose->SetDownColor(0xBDBDBD);
    BtnClose->SetDownColorEnd(0xBDBDBD);
    BtnClose->SetGlyph(SignInPictures::CloseGlyph(16, QColor(0x5B, 0x58, 0x59)));
    BtnClose->SetHint(QStringLiteral("Close"));
    connect(BtnClose, &TLiteButton::OnClick, this, &QDialog::reject);

    PnlBody = new TLitePanel(this);
    PnlBody->setGeometry(BorderWidth, BorderWidth + HeaderHeight, ContentWidth, ContentHeight - HeaderHeight);
    PnlBody->SetColor(BodyColor);
    PnlBody->SetColorEnd(BodyColor);
    PnlBody->SetShowCaption(false);
    PnlBody->SetBevelEdges(TBevelEdges());

    const int labelWidth = 92;
    const int boxWidth = 160;
    // Centres label, gap and box as one block: (316 - 92 - 8 - 160) / 2 = 28, so the boxes start
    // at 128.
    const int left = (ContentWidth - labelWidth - 8 - boxWidth) / 2;
    // Takes the member pointers by reference and sets them, so both rows are built by the same
    // code.
    const auto newRow = [&](int top, const QString &caption, TLiteLabel *&label, vrn::ImageComboBox *&box) {
        label = new TLiteLabel(PnlBody);
        label->setGeometry(left, top, labelWidth, 24);
        label->SetCaption(caption);
        label->SetAlignment(taRightJustify);
        label->SetBevelEdges(TBevelEdges());
        label->SetFontColor(0x595B5B);
        box = new vrn::ImageComboBox(PnlBody);
        box->setGeometry(left + labelWidth + 8, top, boxWidth, 24);
        box->setTypingAllowed(true);
        label->SetFocusControl(box);
    };
    newRow(30, QStringLiteral("Company"), LblCompCD, CmbCompCD);
    newRow(66, QStringLiteral("Language"), LblLangCD, CmbLangCD);

    BtnLogin = new TLiteButton(PnlBody);
    BtnLogin->setGeometry((ContentWidth - 96) / 2, 116, 96, 28);
    BtnLogin->SetCaption(QStringLiteral("OK"));
    // Comes before the over colours are set, so that it cannot undo them.
    for (int index = TLiteButton::ciColor; index <= TLiteButton::ciDisabledColorFrame; ++index)
        BtnLogin->SetColor(index, HeaderBlue);
    BtnLogin->SetOverColor(0xB8733C);
    BtnLogin->SetOverColorEnd(0xB8733C);
    BtnLogin->SetFontColor(clWhite);
    BtnLogin->SetFontDownColor(clWhite);
    BtnLogin->SetFontOverColor(clWhite);
    connect(BtnLogin, &TLiteButton::OnClick, this, &QDialog::accept);

    for (const char *code : {"10", "11"})
        CmbCompCD->addEntry(QString::fromLatin1(code), QString::fromLatin1(code));
    const QStringList languages{QStringLiteral("Korean"), QStringLiteral("English"),
                                QStringLiteral("Chinese"), QStringLiteral("Japanese")};
    // Codes count from 1, so Korean is "1", the default of FInitLangCD, and Japanese is "4".
    for (int i = 0; i < languages.size(); ++i)
        CmbLangCD->addEntry(QString::number(i + 1), languages.at(i));
}

TFEnvSetting::~TFEnvSetting() = default;

void TFEnvSetting::Init(const QString &CompCD, const QString &LangCD)
{
    // Kept as well as selected, since a code that is not in the list leaves its box without a
    // value.
    FInitCompCD = CompCD;
    FInitLangCD = LangCD;
    CmbCompCD->selectValue(CompCD);
    CmbLangCD->selectValue(LangCD);
}

QString TFEnvSetting::CompCD() const
{
    const QVariant value = CmbCompCD->selectedValue();
    return value.isNull() ? FInitCompCD : value.toString();
}

QString TFEnvSetting::LangCD() const
{
    const QVariant value = CmbLangCD->selectedValue();
    return value.isNull() ? FInitLangCD : value.toString();
}

bool TFEnvSetting::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == PnlHeader || watched == Image1) && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // The press is used up here and goes no further to the panel or the icon.
        vrn::beginSystemMove(this);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
