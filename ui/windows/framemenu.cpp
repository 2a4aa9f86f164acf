/*
 * Windows whose top left corner stays put, with a popup menu of window commands, plus helpers that
 * fold a view away and back. Both constructors and Load strip the same grow bits. The popup takes
 * its items from an overridable method and sends the choice to the window itself.
 */
#include "ui/windows/framemenu.h"

#include "ui/screen/seams.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"

namespace qor {

namespace {
// The edges that stay: left and top, unscaled.
constexpr uint8_t kFixedEdges = gfGrowLoX | gfGrowLoY | gfGrowRel;
}  // namespace

TFrameMenuWindow::TFrameMenuWindow(const TRect& Bounds, std::string_view ATitle, int32_t ANumber)
    : TWindow(Bounds, ATitle, ANumber) {
  GrowMode &= ~kFixedEdges;
}

TFrameMenuWindow::TFrameMenuWindow(const TRect& Bounds, std::string_view ATitle, int32_t ANumber, DeferParts)
    : TWindow(Bounds, ATitle, ANumber, DeferParts{}) {
  GrowMode &= ~kFixedEdges;
}

TFrameMenuWindow::TFrameMenuWindow(LoadTag) : TWindow(kLoadTag) {}

void TFrameMenuWindow::Load(TStream& S) {
  TWindow::Load(S);
  // A stored GrowMode may still hold these bits, so they are cleared after the base has loaded.
  GrowMode &= ~kFixedEdges;
}

TFrameMenu TFrameMenuWindow::GetFrameMenu(int32_t& Count, int32_t& Width) {
  Count = 5;
  Width = 15;
  return {{"~S~ize/move", cmResize, 0xFF23},
          {"~Z~oom", cmZoom, 0xFF24},
          {"~N~ext", cmNext, 0xFF25},
          {"~P~revious", cmPrev, 0xFF26},
          {"~C~lose", cmClose, 0xFF27}};
}

void TFrameMenuWindow::PopupFrameMenu() {
  const TGroup* desk = Framework.Desktop;
  if (!desk) return;
  int32_t count = 0, width = 0;
  const TFrameMenu items = GetFrameMenu(count, width);
  int32_t x = Origin.X, y = Origin.Y;
  // On a desktop 80 wide, a window at 70 with width 15 would end at 85, so x becomes 65.
  if (x < 0) x = 0;
  else if (x + width > desk->Size.X) x = desk->Size.X - width;
  if (y < 0) y = 0;
  else if (y + count + 2 > desk->Size.Y) y = desk->Size.Y - count - 2;
  const uint32_t result = UiSeams.Menus.ExecMenuBox(TRect(x, y, x + width, y + count + 2), items);
  if (result != 0 && result != cmCancel) Message(this, evCommand, result, nullptr);
}

void CollapseView(TView& View, int32_t& SavedWidth) {
  // Read before the width goes to 0; collapsing twice would save 0.
  SavedWidth = View.Size.X;
  View.GrowTo(0, View.Size.Y);
  View.EventMask = 0;
  View.Hide();
}

void ExpandView(TView& View) {
  // Sets the low sixteen bits; the mask from before the collapse is not kept.
  View.EventMask = 0xFFFF;
  View.Show();
}

}  // namespace qor
