// The panel commands that change how records are shown and ordered: the
// view-mode menu and its steps, the columns of the current mode, the
// description and path columns, and the sort menu.
#pragma once

namespace qor {

class TFilePanel;

// The thirteen modes of the drive's kind in a menu at the panel.
void ViewModeMenu(TFilePanel* Panel);
// The next (or previous) mode; 13 wraps to 1.
void StepViewMode(TFilePanel* Panel, bool Next);
// The column-layout dialog on the drive's current layout.
void EditViewMode(TFilePanel* Panel);
// Column Letter (E or P) on or off in the drive's working layout; the
// only column stays.
void ToggleColumn(TFilePanel* Panel, char Letter);
// The sort modes and the three order switches; a switch keeps the menu
// open.
void SortMenu(TFilePanel* Panel);

}  // namespace qor
