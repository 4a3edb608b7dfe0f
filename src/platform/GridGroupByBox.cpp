/*
 * Turns header drags into grouping requests and shows the current grouping as buttons.
 * columnDragData() writes the grid's tag and the column number, and ownColumn() checks them at
 * both drag enter and drop. The box itself only emits signals; its buttons change when
 * setColumns() is called.
 */
#include "GridGroupByBox.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QToolButton>

namespace vrn {

namespace {

const QString columnMimeType = QStringLiteral("application/x-vrn-grid-column");

// The address serves only as a mark to compare within this process and is never turned back into a
// pointer.
QByteArray gridTag(const QObject *grid)
{
    return QByteArray::number(reinterpret_cast<quintptr>(grid), 16);
}

} // namespace

QMimeData *GridGroupByBox::columnDragData(const QObject *grid, int column)
{
    auto *data = new QMimeData;
    data->setData(columnMimeType, gridTag(grid) + ':' + QByteArray::number(column));
    return data;
}

int GridGroupByBox::ownColumn(const QMimeData *data) const
{
    // A grid tagged 7f10 and column 3 arrive as "7f10:3". Data without this format splits into one
    // empty part and is refused. The tag must match parent(), so the box has to be a direct child
    // of the grid that started the drag.
    const QList<QByteArray> parts = data->data(columnMimeType).split(':');
    if (parts.size() != 2 || parts.at(0) != gridTag(parent()))
        return -1;
    bool ok = false;
    const int column = parts.at(1).toInt(&ok);
    return ok && column >= 0 ? column : -1;
}

GridGroupByBox::GridGroupByBox(QWidget *parent)
    : QFrame(parent)
    , m_layout(new QHBoxLayout(this))
    , m_hint(new QLabel(tr("Drag a column header here to group by that column"), this))
{
    setObjectName(QStringLiteral("GroupByBox"));
    setAcceptDrops(true);
    setFrameShape(QFrame::StyledPanel);
    m_hint->setEnabled(false);
    m_layout->setContentsMargins(6, 4, 6, 4);
    m_layout->addWidget(m_hint);
    m_layout->addStretch();
    setMinimumHeight(fontMetrics().height() + 16);
}

GridGroupByBox::~GridGroupByBox() = default;

void GridGroupByBox::setColumns(const QList<QPair<int, QString>> &columns)
{
    for (QToolButton *button : findChildren<QToolButton *>(Qt::FindDirectChildrenOnly))
        delete button;
    m_hint->setVisible(columns.isEmpty());
    int position = 0;
    for (const auto &[column, caption] : columns) {
        auto *button = new QToolButton(this);
        button->setText(caption + QStringLiteral("  \u00D7"));
        button->setToolTip(tr("Remove from grouping"));
        button->setProperty("column", column);
        connect(button, &QToolButton::clicked, this, [this, column = column] { emit ungroupRequested(column); });
        // Counting from 0 puts the buttons in list order, ahead of the hint and the stretch.
        m_layout->insertWidget(position++, button);
    }
}

void GridGroupByBox::dragEnterEvent(QDragEnterEvent *event)
{
    if (ownColumn(event->mimeData()) >= 0)
        event->acceptProposedAction();
}

void GridGroupByBox::dropEvent(QDropEvent *event)
{
    const int column = ownColumn(event->mimeData());
    if (column < 0)
        return;
    event->acceptProposedAction();
    emit columnDropped(column);
}

} // namespace vrn
