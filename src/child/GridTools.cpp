/*
 * Turns a description of the focused control into the enabled and ticked flags of the menu items.
 * It is a pure function of its argument, so the caller fills a Situation, calls it and copies the
 * flags to its actions.
 */
#include "GridTools.h"

namespace GridTools {

States popupStates(const Situation &situation)
{
    const bool g = situation.Control == FocusedControl::GridView;
    const bool p = situation.Control == FocusedControl::PivotGrid;
    // True when no grid has the focus or the focused one holds no rows; it blocks the items that
    // need data.
    const bool e = !(g || p) || !situation.HasData;
    States states;
    // Items that copy another's state read the one just set, in this order.
    const auto enabled = [&states](Item item) { return states.Enabled.testFlag(item); };
    states.Enabled.setFlag(Excel, (g || p) && situation.ExcelButtonEnabled && !e);
    states.Enabled.setFlag(CopyItem, g && !e);
    states.Enabled.setFlag(CopyRecord, enabled(CopyItem));
    // A pivot grid with rows gets CopyGrid, and through it Print, but not CopyItem or CopyRecord.
    states.Enabled.setFlag(CopyGrid, enabled(CopyItem) || (p && !e));
    states.Enabled.setFlag(Print, enabled(CopyGrid));
    // Does not look at the rows, so filtering can be switched on an empty grid as well.
    states.Enabled.setFlag(Filtering, g || p);
    states.Checked.setFlag(Filtering, (g || p) && situation.Filtering);
    states.Enabled.setFlag(GroupByBox, g);
    states.Checked.setFlag(GroupByBox, g && situation.GroupByBoxShown);
    states.Enabled.setFlag(ExpandAll, states.Checked.testFlag(GroupByBox));
    states.Enabled.setFlag(CollapsAll, states.Checked.testFlag(GroupByBox));
    states.Enabled.setFlag(SaveSetGrid, (g && situation.QuickColumnCustomization) || p);
    states.Enabled.setFlag(OpenSetGrid, enabled(SaveSetGrid));
    states.Enabled.setFlag(InitSetGrid, enabled(SaveSetGrid));
    states.Enabled.setFlag(BestFit, (g || p) && !e);
    states.Enabled.setFlag(Close, true);
    states.Enabled.setFlag(ScreenCapture, true);
    return states;
}

} // namespace GridTools
