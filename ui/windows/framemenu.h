// The frame menu window: the base of the document-like windows (editor,
// viewers, help, tools). Its left and top edges stay where they are when
// the desktop is resized, and it carries a small menu of window commands.
// Also the Collapse and Expand that the panel-side views share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/screen/seams.h"
#include "ui/windows/windows.h"

namespace qor {

// One item of a window's frame menu.
struct TFrameMenuItem {
  std::string Name;  // with "~" around the hot letter
  uint32_t Command = 0;
  uint16_t HelpCtx = 0;
};
// TFrameMenu, the list of them, is declared with the menus' seam that runs
// it (ui/screen/seams.h).

class TFrameMenuWindow : public TWindow {
 public:
  TFrameMenuWindow(const TRect& Bounds, std::string_view ATitle, int32_t ANumber);
  // Without the frame and bars yet: the derived window calls InitParts.
  TFrameMenuWindow(const TRect& Bounds, std::string_view ATitle, int32_t ANumber, DeferParts);
  explicit TFrameMenuWindow(LoadTag);
  void Load(TStream& S) override;

  // The menu at the window's origin, kept on the desktop; the command
  // chosen goes to the window.
  virtual void PopupFrameMenu();
  // The items, and the box's Count of rows and Width.
  virtual TFrameMenu GetFrameMenu(int32_t& Count, int32_t& Width);
};

// The panel-side views: Collapse remembers the width in SavedWidth, shrinks
// the view to width 0, masks all its events and hides it; Expand unmasks
// and shows it (its owner lays out the width again).
void CollapseView(TView& View, int32_t& SavedWidth);
void ExpandView(TView& View);

}  // namespace qor
