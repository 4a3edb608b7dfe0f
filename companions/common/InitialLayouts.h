#pragma once

#include <QHash>
#include <QString>

#include <memory>

class QObject;
class QWidget;

namespace vrn {
class DataGrid;
}

namespace vrn::common {

// The design layouts of the grids of the open module forms: what every data
// grid and pivot grid of a form looks like when the form is registered,
// before its user changes anything, as layout text (StreamToText of its saved
// layout). A data grid whose dataset has no columns yet, as module lists
// before their first rows, is recorded again once the form has set up its
// first columns. Copies of one form share the layouts of the first until the
// last is released.
class InitialLayouts
{
public:
    InitialLayouts();
    ~InitialLayouts();

    InitialLayouts(const InitialLayouts &) = delete;
    InitialLayouts &operator=(const InitialLayouts &) = delete;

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
        // Tells a registration from a later one of the same key.
        quint64 serial = 0;
        // Lower-case grid name -> layout text.
        QHash<QString, QString> grids;
    };

    void recordOnFirstColumns(const QString &formKey, quint64 serial, DataGrid *grid);

    QHash<QString, Form> m_forms;
    quint64 m_nextSerial = 1;
    // Owns the connections that wait for first columns, so that they end
    // with this object.
    std::unique_ptr<QObject> m_watches;
};

} // namespace vrn::common
