/*
 * Keeps one picture and draws it on each paint event; a null picture draws nothing, and SetPicture
 * merely schedules the repaint.
 */
#include "ImageBox.h"

#include <QPainter>

TImageBox::TImageBox(QWidget *parent)
    : QWidget(parent)
{
}

void TImageBox::SetPicture(const QImage &picture)
{
    FPicture = picture;
    update();
}

void TImageBox::paintEvent(QPaintEvent *)
{
    if (FPicture.isNull())
        return;
    QPainter p(this);
    p.drawImage(0, 0, FPicture);
}
