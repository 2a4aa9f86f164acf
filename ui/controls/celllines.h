// Cell editing lines: input lines that edit one field of a list in place,
// over the field itself, in a modal loop of their own. Execute answers 10
// for Enter (either), 11 for Esc, else the cursor key that ended the edit
// (Up, Down; Left at the start and Right at the end), so that the list can
// move on to the neighbouring field. Made by their callers over the cell,
// run with the owner's ExecView, read and freed; never stored.
#pragma once

#include <cstdint>

#include "ui/controls/inputline.h"

namespace qor {

// A number within Min..Max; only digits, Backspace, Ctrl+Y and keys
// without a character are typed.
class TCellNumberLine : public TInputLine {
 public:
  int32_t Min = 0;
  int32_t Max = 0;
  int32_t Value = 0;
  uint32_t ExitKey = 0;

  // MaxLen: the digits of AMax and one more (of max(|AMin|, |AMax|, 1)
  // when AMax is below 1).
  TCellNumberLine(const TRect& Bounds, int32_t AMin, int32_t AMax);

  uint32_t DataSize() override;
  uint32_t Execute() override;
  // Value, Min when outside the range.
  void GetData(void* Rec) override;
  void HandleEvent(TEvent& E) override;
  void SetData(const void* Rec) override;
};

class TCellInputLine : public TInputLine {
 public:
  uint32_t ExitKey = 0;

  using TInputLine::TInputLine;
  uint32_t Execute() override;
  void HandleEvent(TEvent& E) override;
};

// A text field drawn with the list's own edge characters and screen
// attributes (the low byte of each), which its creator sets after making
// it; Left and Right never end its edit, ">" goes behind the extension's
// point.
class TInPlaceEditLine : public TCellInputLine {
 public:
  uint8_t LeftChar = ' ';
  uint8_t RightChar = ' ';
  uint32_t NormalAttr = 0;
  uint32_t FocusedAttr = 0;
  uint32_t SelectedAttr = 0;
  uint32_t RightAttr = 0;
  uint32_t LeftAttr = 0;

  using TCellInputLine::TCellInputLine;
  void Draw() override;
  void HandleEvent(TEvent& E) override;
};

}  // namespace qor
