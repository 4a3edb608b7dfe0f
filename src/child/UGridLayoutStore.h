#pragma once

class QString;
class QWidget;
class TFChild;
class TFMain;

namespace vrn {
class DataGrid;
class PivotGrid;
}

// The saved layouts of the grid that has the focus in a child window: save
// under an alias, open the list and apply one, restore the initial layout.
// Each command does nothing unless the child window's focused control is the
// view of a data grid or of a pivot grid, whose object name names the grid. Server errors end
// the command with the windows it opened freed.
class TGridLayoutStore
{
public:
    TGridLayoutStore(TFChild *child, TFMain *mainWindow);

    void MenuSaveSetGridClick();
    void MenuOpenSetGridClick();
    void MenuInitSetGridClick();

    // The data grid whose view is the window's focused control; null when
    // the focus is elsewhere.
    static vrn::DataGrid *FocusedGrid(QWidget *window);
    static vrn::PivotGrid *FocusedPivotGrid(QWidget *window);

private:
    // The focused data grid or pivot grid; null for any other control.
    static QWidget *FocusedControl(QWidget *window);
    // A layout text into the grid; an empty one is never restored and a
    // layout the grid cannot read leaves it as the restore left it.
    void RestoreLayout(QWidget *grid, const QString &text) const;

    TFChild *FChild;
    TFMain *FMain;
};
