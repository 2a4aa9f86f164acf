/*
 * Builds the frame and the scroll bars of document windows, each with a palette of its own. Both
 * bar functions go through NewBar, which places the bar by EditScrollBarBounds and inserts it into
 * the window.
 */
#include "ui/lists/editframe.h"

#include "ui/windows/windows.h"

namespace qor {
namespace {

constexpr char kFramePalette[] = "\x01\x01\x08\x09\x0A\x0A\x0A\x09\x0F";
constexpr char kBarPalette[] = "\x0B\x0C\x0C";

template <class Bar>
Bar* NewBar(TGroup& Window, uint32_t Options) {
  auto* bar = new Bar(EditScrollBarBounds(Window.Size, Options));
  // Keeps a horizontal bar on the bottom line and stretches it with the window's width; a vertical
  // bar keeps its constructor's GrowMode.
  if (!(Options & 1)) bar->GrowMode = gfGrowLoY | gfGrowHiX | gfGrowHiY;
  bar->Options |= ofPostProcess;
  Window.Insert(bar);
  return bar;
}

}  // namespace

TPalette TEditFrame::GetPalette() { return std::string_view(kFramePalette, 9); }
TPalette TEditScrollBar::GetPalette() { return std::string_view(kBarPalette, 3); }
TPalette TEditLightScrollBar::GetPalette() { return std::string_view(kBarPalette, 3); }

void InitEditFrame(TWindow& Window) {
  Window.Frame = new TEditFrame(TRect(0, 0, Window.Size.X, Window.Size.Y));
}

TRect EditScrollBarBounds(TPoint Size, uint32_t Options) {
  if (Options & 1) return TRect(Size.X - 1, 1, Size.X, Size.Y - 1);
  const int32_t right = Size.X - 2;
  // Width 80 gives columns 47 up to but excluding 78. Below width 49 the clamp makes the bar empty
  // instead of inverted.
  return TRect(kEditScrollBarColumn, Size.Y - 1, right < kEditScrollBarColumn ? kEditScrollBarColumn : right, Size.Y);
}

TEditScrollBar* NewEditScrollBar(TGroup& Window, uint32_t Options) { return NewBar<TEditScrollBar>(Window, Options); }
TEditLightScrollBar* NewEditLightScrollBar(TGroup& Window, uint32_t Options) {
  return NewBar<TEditLightScrollBar>(Window, Options);
}

}  // namespace qor
