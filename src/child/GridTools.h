#pragma once

#include <QFlags>

// Which items of a child window's grid tools menu are enabled and ticked,
// decided from the control that has the focus; no window needed.
namespace GridTools {

enum class FocusedControl { Other, GridView, PivotGrid };

enum Item {
    Excel = 0x1,
    CopyItem = 0x2,
    CopyRecord = 0x4,
    CopyGrid = 0x8,
    GroupByBox = 0x10,
    ExpandAll = 0x20,
    CollapsAll = 0x40,
    Filtering = 0x80,
    Print = 0x100,
    ScreenCapture = 0x200,
    SaveSetGrid = 0x400,
    OpenSetGrid = 0x800,
    InitSetGrid = 0x1000,
    BestFit = 0x2000,
    Close = 0x4000,
};
Q_DECLARE_FLAGS(Items, Item)

// The focused control as the menu sees it. The options are those of the
// focused grid: for a pivot grid only Filtering counts.
struct Situation
{
    FocusedControl Control = FocusedControl::Other;
    // The grid's dataset is set and holds rows.
    bool HasData = false;
    bool Filtering = false;
    bool GroupByBoxShown = false;
    bool QuickColumnCustomization = false;
    bool ExcelButtonEnabled = false;
};

struct States
{
    Items Enabled;
    Items Checked;
};

States popupStates(const Situation &situation);

} // namespace GridTools

Q_DECLARE_OPERATORS_FOR_FLAGS(GridTools::Items)
