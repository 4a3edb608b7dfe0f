#include "InitialLayouts.h"

#include "StreamText.h"

#include <DataGrid.h>
#include <PivotGrid.h>

#include <QBuffer>
#include <QWidget>

namespace vrn::common {

namespace {

QString layoutText(const QByteArray &layout)
{
    QBuffer stream;
    stream.setData(layout);
    stream.open(QIODevice::ReadOnly);
    return streamToText(stream);
}

} // namespace

void InitialLayouts::registerForm(const QString &formKey, const QWidget *form)
{
    Form &entry = m_forms[formKey];
    if (entry.copies++ > 0 || !form)
        return;
    const auto keep = [&entry](const auto *grid) {
        if (!grid->objectName().isEmpty())
            entry.grids.insert(grid->objectName().toLower(), layoutText(grid->saveLayout()));
    };
    for (const DataGrid *grid : form->findChildren<DataGrid *>())
        keep(grid);
    for (const PivotGrid *grid : form->findChildren<PivotGrid *>())
        keep(grid);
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
