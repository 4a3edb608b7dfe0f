#pragma once

#include "vrnplatform_export.h"

#include "GridRowIndex.h"

#include <QFrame>
#include <QStringList>

class QLineEdit;
class QListWidget;

namespace vrn {

// The value list of a grid column: a check box per value the column shows
// and a text the cells must contain. Applying hands the filter on; all values
// ticked means no value filter.
class VRNPLATFORM_EXPORT GridFilterPopup : public QFrame
{
    Q_OBJECT
public:
    explicit GridFilterPopup(QWidget *parent = nullptr);
    ~GridFilterPopup() override;

    void setValues(const QStringList &values, const GridColumnFilter &current);
    GridColumnFilter filter() const;
    // Ticks exactly the given values.
    void tickOnly(const QStringList &values);
    QLineEdit *containsEdit() const { return m_contains; }
    QListWidget *valueList() const { return m_list; }

    void apply();
    void clear();

signals:
    void applied(const vrn::GridColumnFilter &filter);

private:
    void tickAll(bool ticked);

    QLineEdit *m_contains;
    QListWidget *m_list;
};

} // namespace vrn
