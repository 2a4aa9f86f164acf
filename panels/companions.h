// The file panel's companions: the header with the directory on the frame
// line above the list, the sort letter in the frame's top-left corner, the
// information rows below the list, the drive line on the frame line under
// them, and the divider between the two sides of a panel window. The
// panel lays them out (TFilePanel::ChangeBounds) and redraws them; the
// panel's scroll bar (TPanelScrollBar, ui/lists/scrollbars.h) leaves the
// keys alone that belong to the command line and the panel's selection.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/strtypes.h"
#include "panels/panelview.h"

namespace qor {

class TFilePanel;
class TDrawBuffer;
struct TFileRec;

// The commands the companions send and take.
enum : uint32_t {
  cmPanelSortMenu = 165,    // the sort letter was clicked
  cmPanelDriveMenu = 170,   // the header was clicked left of its drive
  cmPanelDirMenu = 171,     // the header was clicked on the directory
  cmPanelAttrFilter = 163,  // the attribute marks of row 1 were clicked
  cmToggleLeft = 203,
  cmToggleRight = 204,
  cmPanelGoDir = 10019,       // to the panel, info: the directory to show
  cmPanelPassiveDir = 10402,  // the other side shows the directory (info)
  cmFilesDropped = 10502,     // broadcast: files dropped at the mouse
  cmDropTarget = 11030,       // broadcast back to the sender, info: the target
};

// The panels' window palette: what its entries lead to in the
// application palette (the frame and scroll bar as window palette 0's,
// the panel's colours, its information rows, drive line and header).
extern const std::array<uint16_t, 54> PanelWindowPalette;

// The scroll bar of a panel leaves the event alone: Ctrl+E, S, D and X,
// and the cursor keys that go to the command line or select.
bool PanelScrollBarLeaves(const TEvent& Event);

// Count and Size for a field of Width: "size/count" (Size by the size
// format of the information rows), with a blank on each side when it
// fits; empty when Width is too small.
String FormatCountAndSize(int32_t Width, int32_t Count, int64_t Size);

// The directory a drop on the drive line targets, which the copy dialog
// reads, and its flag: the drop copies without the dialog (Miscellaneous
// ConfirmOptions without 0x20) while the answer is sent.
inline String DropTargetDir;
inline uint8_t DropSkipsDialog = 0;

class TPanelHeader : public TPanelView {
 public:
  static constexpr int32_t TypeNumber = 3352;
  TFilePanel* Panel = nullptr;

  TPanelHeader(const TRect& Bounds, TFilePanel* APanel);
  explicit TPanelHeader(LoadTag) : TPanelView(kLoadTag) {}
  void Load(TStream& S) override;
  void Store(TStream& S) override;
  void Draw() override;
  TPalette GetPalette() override;
  void HandleEvent(TEvent& Event) override;

  // Places the header over the middle of the panel for the text it shows
  // (hidden when the text does not fit) and draws it.
  void Refresh();
  // The text shown: the panel's directory shortened to its width - 13.
  String DirText() const;

 private:
  // Moves or hides the header for its text; true when it did (the move
  // has drawn it).
  bool Place();
  bool Placing_ = false;
};

class TPanelSortIndicator : public TPanelView {
 public:
  static constexpr int32_t TypeNumber = 3341;
  TFilePanel* Panel = nullptr;

  TPanelSortIndicator(const TRect& Bounds, TFilePanel* APanel);
  explicit TPanelSortIndicator(LoadTag) : TPanelView(kLoadTag) {}
  void Load(TStream& S) override;
  void Store(TStream& S) override;
  void Draw() override;
  void HandleEvent(TEvent& Event) override;
};

// The letter of the sort mode (upper case in reverse order), a blank for
// a mode without one.
char SortLetter(uint8_t SortMode, bool Reverse);

class TPanelInfoLine : public TPanelView {
 public:
  static constexpr int32_t TypeNumber = 3351;
  TFilePanel* Panel = nullptr;
  int32_t SavedHelpCtx = 0;

  TPanelInfoLine(const TRect& Bounds, TFilePanel* APanel);
  explicit TPanelInfoLine(LoadTag) : TPanelView(kLoadTag) {}
  void Load(TStream& S) override;
  void Store(TStream& S) override;
  void Draw() override;
  TPalette GetPalette() override;
  void HandleEvent(TEvent& Event) override;

  // The rows' texts as they are drawn (characters only), top to bottom.
  std::string RowText(int32_t Row);

 private:
  void DrawRows(bool Write, int32_t WantRow, std::string* Text);
};

class TPanelDriveLine : public TPanelView {
 public:
  static constexpr int32_t TypeNumber = 14354;
  TFilePanel* Panel = nullptr;
  String Drives;             // the letters shown (at most 29)
  uint8_t FreeShown = 0;     // the free space was shown instead of a mask
  String ShownLetters;       // the letters as last drawn, brackets and markers too
  int32_t LetterScroll = 0;  // -1 cut at the end, 1 cut at the start

  TPanelDriveLine(const TRect& Bounds, TFilePanel* APanel);
  explicit TPanelDriveLine(LoadTag) : TPanelView(kLoadTag) {}
  void Load(TStream& S) override;
  void Store(TStream& S) override;
  void Draw() override;
  TPalette GetPalette() override;
  void HandleEvent(TEvent& Event) override;

  // Drives from the drive map: every listed letter that may be on the
  // drive line, in order.
  void RebuildDrives();
};

class TPanelDivider : public TPanelView {
 public:
  static constexpr int32_t TypeNumber = 3353;
  int32_t Pos = 0;
  int32_t Total = 0;
  int32_t SavedPos = 0;
  int32_t SavedTotal = 1;
  int32_t VPos = 0;
  int32_t VTotal = 0;
  int32_t Extra1 = 0;
  int32_t Extra2 = 0;

  TPanelDivider(const TRect& Bounds, int32_t ATotal);
  explicit TPanelDivider(LoadTag) : TPanelView(kLoadTag) {}
  void Load(TStream& S) override;
  void Store(TStream& S) override;
  void Draw() override;
  void HandleEvent(TEvent& Event) override;

 private:
  bool Stacked() const;
  void Relayout();
};

}  // namespace qor
