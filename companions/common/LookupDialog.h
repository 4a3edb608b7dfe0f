#pragma once

#include <DataSet.h>

#include <QDialog>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

class QLabel;
class QLineEdit;

namespace vrn {
class DataGrid;
}

namespace vrn::common {

// The modal look-up of ShowLookup: a filter edit over a grid of the rows of
// a server procedure. Typing narrows the rows to those with a shown cell that
// contains the text; Enter or a double click chooses the focused row, Esc
// cancels. An empty grid says so in a line below it.
class LookupDialog : public QDialog
{
    Q_OBJECT
public:
    using TextOf = std::function<QString(const QString &key)>;

    // Shows the first shownColumns fields of the rows (all of them for 0 or
    // fewer), each headed by the text of its field name; the filter starts
    // with the given text. Sized to its columns and centred on the parent's
    // window.
    LookupDialog(const DataSet &rows, int shownColumns, const QString &filter, const TextOf &textOf,
                 QWidget *parent = nullptr);
    ~LookupDialog() override;

    // Index into the rows of the chosen one; -1 until a row is chosen.
    int chosenRow() const { return m_chosen; }

    // Runs the look-up modally over the edit's window on the rows. On a
    // choice the first of the fields goes into the edit and each further one
    // into the target of the same place in targets (comma lists; targets are
    // found by object name in the edit's window, a missing one is skipped).
    // Returns the chosen first field's value, an invalid variant when
    // cancelled. Raises for a field the rows lack.
    static QVariant run(QWidget &edit, const QString &targets, const DataSet &rows, const QString &fields,
                        int shownColumns, const TextOf &textOf);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void applyFilter(const QString &text);
    void choose();
    void fitToColumns();

    DataSet m_rows;
    // The rows that pass the filter, which the grid shows, and their places
    // in m_rows.
    DataSet m_shown;
    QList<int> m_matches;
    QList<int> m_columns;
    QLineEdit *m_filter;
    DataGrid *m_grid;
    QLabel *m_emptyLine;
    int m_chosen = -1;
};

} // namespace vrn::common
