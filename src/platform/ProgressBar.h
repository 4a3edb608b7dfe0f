#pragma once

#include "vrnplatform_export.h"

#include <QColor>
#include <QProgressBar>

namespace vrn {

// A flat progress bar without text, in one bar colour.
class VRNPLATFORM_EXPORT ProgressBar : public QProgressBar
{
    Q_OBJECT
    Q_PROPERTY(QColor BarColor READ barColor WRITE setBarColor)
public:
    explicit ProgressBar(QWidget *parent = nullptr);
    ~ProgressBar() override;

    QColor barColor() const { return m_barColor; }
    void setBarColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_barColor{0x06, 0xB0, 0x25};
};

} // namespace vrn
