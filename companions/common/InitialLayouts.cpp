/*
 * Keeps the layout text of each named grid under a form key, together with a count of open copies.
 * registerForm takes the snapshots for the first copy and releaseForm drops them when the count
 * runs out. For a data grid without columns, a watch on its model replaces the snapshot later,
 * provided the same registration is still in place.
 */
#include "InitialLayouts.h"

#include "StreamText.h"

#include <DataGrid.h>
#include <DataGridModel.h>
#include <DataSet.h>
#include <PivotGrid.h>

#include <QBuffer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace vrn::common {

namespace {

template<typename Grid>
QString layoutText(const Grid &grid)
{
    QBuffer stream;
    stream.setData(grid.saveLayout());
    stream.open(QIODevice::ReadOnly);
    return streamToText(stream);
}

bool hasColumns(const DataGrid &grid)
{
    return grid.dataSet() && grid.dataSet()->fieldCount() > 0;
}

} // namespace

InitialLayouts::InitialLayouts()
    : m_watches(std::make_unique<QObject>())
{
}

InitialLayouts::~InitialLayouts() = default;

void InitialLayouts::registerForm(const QString &formKey, const QWidget *form)
{
    // The entry is created and counted even for a null form, so that its release finds a matching
    // count.
    Form &entry = m_forms[formKey];
    if (entry.copies++ > 0 || !form)
        return;
    entry.serial = m_nextSerial++;
    for (DataGrid *grid : form->findChildren<DataGrid *>()) {
        if (grid->objectName().isEmpty())
            continue;
        entry.grids.insert(grid->objectName().toLower(), layoutText(*grid));
        if (!hasColumns(*grid))
            recordOnFirstColumns(formKey, entry.serial, grid);
    }
    for (const PivotGrid *grid : form->findChildren<PivotGrid *>()) {
        if (!grid->objectName().isEmpty())
            entry.grids.insert(grid->objectName().toLower(), layoutText(*grid));
    }
}

void InitialLayouts::recordOnFirstColumns(const QString &formKey, quint64 serial, DataGrid *grid)
{
    const QPointer<DataGrid> watched(grid);
    // Shared, because the lambda is built before connect returns the handle that it needs to
    // disconnect itself.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(grid->model(), &QAbstractItemModel::modelReset, m_watches.get(),
                                   [this, formKey, serial, watched, connection] {
        if (!watched || !hasColumns(*watched))
            return;
        QObject::disconnect(*connection);
        // The form sizes and hides its columns right after it gives the grid
        // its dataset, within the same turn of the event loop.
        QTimer::singleShot(0, m_watches.get(), [this, formKey, serial, watched] {
            // The form may have been released, or released and registered again, before the timer
            // fires; a serial of 1 then no longer matches the new 2 and the late snapshot is
            // dropped.
            const auto form = m_forms.find(formKey);
            if (watched && form != m_forms.end() && form->serial == serial)
                form->grids.insert(watched->objectName().toLower(), layoutText(*watched));
        });
    });
}

void InitialLayouts::releaseForm(const QString &formKey)
{
    const auto form = m_forms.find(formKey);
    if (form != m_forms.end() && --form->copies <= 0)
        m_forms.erase(form);
}

QString InitialLayouts::layout(const QString &formKey, const QString &gridName) const
{
    const auto form = m_forms.constFind(formKey);
    return form == m_forms.cend() ? QString() : form->grids.value(gridName.toLower());
}

} // namespace vrn::common
