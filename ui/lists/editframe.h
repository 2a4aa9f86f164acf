// The look the document windows share (the editor's, the sheet's and the
// disk editor's): a window palette of their own, a frame with its own
// colours, and scroll bars with their own colours, the horizontal one
// beginning at column 47 of the bottom frame line.
#pragma once

#include <cstdint>
#include <string_view>

#include "ui/lists/scrollbars.h"
#include "ui/windows/frames.h"

namespace qor {

class TGroup;
class TWindow;

// The windows' palette: 32 entries into the application's.
inline constexpr std::string_view kEditWindowPalette{
    "\x46\x40\x41\x42\x43\x44\x45\x47\x48\x49\x4A\x4B\x4C\x4D\x4E\xA4"
    "\xB6\xB7\xB8\xB9\xBD\xBE\xBF\xC5\xC6\xD8\xD9\xDA\xDB\xDC\xDD\xDE",
    32};
// The column of the bottom frame line where the horizontal bar begins.
inline constexpr int32_t kEditScrollBarColumn = 47;

class TEditFrame : public TFrame {
 public:
  static constexpr int32_t TypeNumber = 6344;
  using TFrame::TFrame;
  TPalette GetPalette() override;
};

class TEditScrollBar : public TScrollBar {
 public:
  static constexpr int32_t TypeNumber = 6343;
  using TScrollBar::TScrollBar;
  TPalette GetPalette() override;
};

class TEditLightScrollBar : public TLightScrollBar {
 public:
  static constexpr int32_t TypeNumber = 6346;
  using TLightScrollBar::TLightScrollBar;
  TPalette GetPalette() override;
};

// The window's frame: a TEditFrame over the whole window.
void InitEditFrame(TWindow& Window);
// A bar inserted into Window: odd Options a vertical one in the right
// frame column (rows 1 to the one above the bottom), even Options a
// horizontal one in the bottom row from column 47 to two short of the
// right edge. Both see the keys the window's focused view leaves.
TEditScrollBar* NewEditScrollBar(TGroup& Window, uint32_t Options);
TEditLightScrollBar* NewEditLightScrollBar(TGroup& Window, uint32_t Options);
// Where such a bar lies in a window of Size.
TRect EditScrollBarBounds(TPoint Size, uint32_t Options);

}  // namespace qor
