#pragma once

#include "vrnplatform_export.h"

#include <QFrame>
#include <QList>
#include <QPair>
#include <QString>

class QHBoxLayout;
class QLabel;

namespace vrn {

// The strip above a data grid that shows its grouping columns, outermost
// first. A column header dropped on it groups by that column; clicking a
// grouping column's button removes it from the grouping.
class VRNPLATFORM_EXPORT GridGroupByBox : public QFrame
{
    Q_OBJECT
public:
    // Drag data of a column header: the column number as text.
    static QString columnMimeType();

    explicit GridGroupByBox(QWidget *parent = nullptr);
    ~GridGroupByBox() override;

    // Column number and caption of each grouping column.
    void setColumns(const QList<QPair<int, QString>> &columns);

signals:
    void columnDropped(int column);
    void ungroupRequested(int column);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QHBoxLayout *m_layout;
    QLabel *m_hint;
};

} // namespace vrn
