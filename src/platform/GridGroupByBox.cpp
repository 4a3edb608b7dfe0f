#include "GridGroupByBox.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QToolButton>

namespace vrn {

QString GridGroupByBox::columnMimeType()
{
    return QStringLiteral("application/x-vrn-grid-column");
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
        m_layout->insertWidget(position++, button);
    }
}

void GridGroupByBox::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasFormat(columnMimeType()))
        event->acceptProposedAction();
}

void GridGroupByBox::dropEvent(QDropEvent *event)
{
    bool ok = false;
    const int column = QString::fromLatin1(event->mimeData()->data(columnMimeType())).toInt(&ok);
    if (!ok)
        return;
    event->acceptProposedAction();
    emit columnDropped(column);
}

} // namespace vrn
