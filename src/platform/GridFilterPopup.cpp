/*
 * Shows a column's values as tickable rows below a text to search for, and turns both into a
 * GridColumnFilter. setValues() fills the widgets from a filter, filter() reads them back, and Ok
 * or Enter emits the result and closes the popup. The widgets hold the whole state, so there is no
 * separate copy to keep in step.
 */
#include "GridFilterPopup.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace vrn {

GridFilterPopup::GridFilterPopup(QWidget *parent)
    : QFrame(parent, Qt::Popup)
    , m_contains(new QLineEdit(this))
    , m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("GridFilterPopup"));
    // The values read in the grid's own font, as a popup takes none from it.
    setAttribute(Qt::WA_WindowPropagation);
    setFrameShape(QFrame::Box);
    m_contains->setObjectName(QStringLiteral("FilterContains"));
    m_contains->setPlaceholderText(tr("Contains"));
    m_contains->setClearButtonEnabled(true);
    m_list->setObjectName(QStringLiteral("FilterValues"));
    m_list->setUniformItemSizes(true);
    // Keeps the check boxes of neighbouring values apart.
    m_list->setSpacing(1);

    auto *all = new QPushButton(tr("All"), this);
    auto *none = new QPushButton(tr("None"), this);
    auto *ticks = new QHBoxLayout;
    ticks->addWidget(all);
    ticks->addWidget(none);
    ticks->addStretch();
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Reset, this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_contains);
    layout->addLayout(ticks);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
    resize(260, 320);

    connect(all, &QPushButton::clicked, this, [this] { tickAll(true); });
    connect(none, &QPushButton::clicked, this, [this] { tickAll(false); });
    connect(m_contains, &QLineEdit::returnPressed, this, &GridFilterPopup::apply);
    connect(buttons, &QDialogButtonBox::accepted, this, &GridFilterPopup::apply);
    // Reset has its own role in the button box and does not emit accepted(), so its click is
    // connected directly.
    connect(buttons->button(QDialogButtonBox::Reset), &QPushButton::clicked, this, &GridFilterPopup::clear);
}

GridFilterPopup::~GridFilterPopup() = default;

void GridFilterPopup::setValues(const QStringList &values, const GridColumnFilter &current)
{
    m_list->clear();
    for (const QString &value : values) {
        auto *item = new QListWidgetItem(value.isEmpty() ? tr("(Blanks)") : value, m_list);
        // The raw value is kept beside the text shown, so a cell that really reads "(Blanks)"
        // stays distinct from an empty one.
        item->setData(Qt::UserRole, value);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // Without a value filter in force every row starts ticked, whatever the filter's list
        // holds.
        const bool ticked = !current.valuesInForce || current.values.contains(value);
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
    m_contains->setText(current.contains);
}

// One unticked row puts the value filter in force. Of A, B, C with B unticked it returns A and C;
// with all ticked the list is emptied and the flag stays false; with none ticked the flag is set
// and the list is empty.
GridColumnFilter GridFilterPopup::filter() const
{
    GridColumnFilter result;
    result.contains = m_contains->text();
    for (int i = 0; i < m_list->count(); ++i) {
        const QListWidgetItem *item = m_list->item(i);
        if (item->checkState() == Qt::Checked)
            result.values.append(item->data(Qt::UserRole).toString());
        else
            result.valuesInForce = true;
    }
    if (!result.valuesInForce)
        result.values.clear();
    return result;
}

// Given values that have no row are ignored, and the text field is left alone.
void GridFilterPopup::tickOnly(const QStringList &values)
{
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem *item = m_list->item(i);
        item->setCheckState(values.contains(item->data(Qt::UserRole).toString()) ? Qt::Checked : Qt::Unchecked);
    }
}

void GridFilterPopup::tickAll(bool ticked)
{
    for (int i = 0; i < m_list->count(); ++i)
        m_list->item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

void GridFilterPopup::apply()
{
    emit applied(filter());
    close();
}

void GridFilterPopup::clear()
{
    // A default filter is sent; the ticks and the text are not touched.
    emit applied(GridColumnFilter());
    close();
}

} // namespace vrn
