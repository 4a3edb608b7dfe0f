#pragma once

#include "vrnplatform_export.h"

#include <QTableView>

namespace vrn {

class DataGridModel;

// The grid site of a data grid: a table whose group rows show their caption
// across the whole row, indented by their level, whatever the column order.
class VRNPLATFORM_EXPORT GridView : public QTableView
{
    Q_OBJECT
public:
    GridView(DataGridModel *model, QWidget *parent);
    ~GridView() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DataGridModel *m_model;
};

} // namespace vrn
