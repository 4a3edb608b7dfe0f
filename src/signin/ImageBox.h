#pragma once

#include <QImage>
#include <QWidget>

// A picture on a window, drawn at its top-left corner at its own size. It
// looks the same whether its parent is enabled or not, and leaves mouse
// presses to whoever watches it.
class TImageBox : public QWidget
{
    Q_OBJECT
public:
    explicit TImageBox(QWidget *parent = nullptr);

    const QImage &Picture() const { return FPicture; }
    void SetPicture(const QImage &picture);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage FPicture;
};
