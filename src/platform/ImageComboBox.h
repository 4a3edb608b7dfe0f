#pragma once

#include "vrnplatform_export.h"

#include <QComboBox>
#include <QVariant>

namespace vrn {

// A combo box whose items carry a value and a text, as the company and
// language choices do. The drop-down button can be hidden; when typing is
// allowed only a text of the list selects an item.
class VRNPLATFORM_EXPORT ImageComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit ImageComboBox(QWidget *parent = nullptr);
    ~ImageComboBox() override;

    void addEntry(const QVariant &value, const QString &text);
    void clearEntries();
    QVariant valueAt(int index) const;
    QString textAt(int index) const { return itemText(index); }
    // First item whose value equals the given one compared as text; -1.
    int indexOfValue(const QVariant &value) const;
    // Selects that item (nothing selected when there is none); true when found.
    bool selectValue(const QVariant &value);
    // Null when nothing is selected.
    QVariant selectedValue() const;

    bool buttonVisible() const { return m_buttonVisible; }
    void setButtonVisible(bool value);
    void setTypingAllowed(bool value);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_buttonVisible = true;
};

} // namespace vrn
