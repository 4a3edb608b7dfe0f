#pragma once

#include <QHash>
#include <QString>

class QWidget;

namespace vrn::common {

// The design layouts of the grids of the open module forms: what every data
// grid and pivot grid of a form looks like when the form is registered,
// before its user changes anything, as layout text (StreamToText of its saved
// layout). Copies of one form share the layouts of the first until the last
// is released.
class InitialLayouts
{
public:
    // Records the grids of the form (null: none) when no copy of it is open.
    void registerForm(const QString &formKey, const QWidget *form);
    // Forgets the layouts when the last copy is released.
    void releaseForm(const QString &formKey);
    // Empty text for an unknown form or grid; grid names compare without
    // regard to case.
    QString layout(const QString &formKey, const QString &gridName) const;

private:
    struct Form
    {
        int copies = 0;
        // Lower-case grid name -> layout text.
        QHash<QString, QString> grids;
    };

    QHash<QString, Form> m_forms;
};

} // namespace vrn::common
