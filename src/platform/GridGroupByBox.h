#pragma once

#include "vrnplatform_export.h"

#include <QFrame>
#include <QList>
#include <QPair>
#include <QString>

class QHBoxLayout;
class QLabel;
class QMimeData;

namespace vrn {

// The strip above a data grid that shows its grouping columns, outermost
// first. A column header dropped on it groups by that column; clicking a
// grouping column's button removes it from the grouping.
class VRNPLATFORM_EXPORT GridGroupByBox : public QFrame
{
    Q_OBJECT
public:
    // Drag data of a column header of the given grid. The box takes only
    // headers of its own grid: a column number means nothing to another.
    static QMimeData *columnDragData(const QObject *grid, int column);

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
    // The dropped column of this box's grid, or -1.
    int ownColumn(const QMimeData *data) const;

    QHBoxLayout *m_layout;
    QLabel *m_hint;
};

} // namespace vrn
