#include "ImageComboBox.h"

#include <QCompleter>
#include <QLineEdit>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStylePainter>

namespace vrn {

ImageComboBox::ImageComboBox(QWidget *parent)
    : QComboBox(parent)
{
    setInsertPolicy(QComboBox::NoInsert);
}

ImageComboBox::~ImageComboBox() = default;

void ImageComboBox::addEntry(const QVariant &value, const QString &text)
{
    addItem(text, value);
}

void ImageComboBox::clearEntries()
{
    clear();
}

QVariant ImageComboBox::valueAt(int index) const
{
    return itemData(index, Qt::UserRole);
}

int ImageComboBox::indexOfValue(const QVariant &value) const
{
    const QString wanted = value.toString();
    for (int i = 0; i < count(); ++i) {
        if (valueAt(i).toString() == wanted)
            return i;
    }
    return -1;
}

bool ImageComboBox::selectValue(const QVariant &value)
{
    const int index = indexOfValue(value);
    setCurrentIndex(index);
    return index >= 0;
}

QVariant ImageComboBox::selectedValue() const
{
    const int index = currentIndex();
    return index < 0 ? QVariant() : valueAt(index);
}

void ImageComboBox::setButtonVisible(bool value)
{
    if (value == m_buttonVisible)
        return;
    m_buttonVisible = value;
    update();
}

void ImageComboBox::setTypingAllowed(bool value)
{
    if (value == isEditable())
        return;
    setEditable(value);
    if (!value)
        return;
    auto *completer = new QCompleter(model(), this);
    completer->setCompletionColumn(modelColumn());
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::InlineCompletion);
    setCompleter(completer);
    // Typed text that names no item gives way to the selected item's text,
    // so what shows is always a value of the list.
    connect(lineEdit(), &QLineEdit::editingFinished, this, [this] {
        const int index = findText(currentText(), Qt::MatchFixedString);
        if (index >= 0)
            setCurrentIndex(index);
        setEditText(currentIndex() >= 0 ? itemText(currentIndex()) : QString());
    });
}

void ImageComboBox::paintEvent(QPaintEvent *event)
{
    if (m_buttonVisible) {
        QComboBox::paintEvent(event);
        return;
    }
    // Without its button the box looks like a text field. Styles cache the
    // complex control without regard to its sub-controls, so the field is
    // drawn as a line edit panel rather than as a combo box without arrow.
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    QStyleOptionFrame frame;
    frame.QStyleOption::operator=(option);
    frame.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, this);
    frame.midLineWidth = 0;
    frame.state |= QStyle::State_Sunken;
    painter.drawPrimitive(QStyle::PE_PanelLineEdit, frame);
    if (!isEditable())
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

} // namespace vrn
