// The hexadecimal echo: a view beside an input line that shows the line's
// text as character codes, two digits and a blank a character, and edits
// it digit by digit. The echo and the line keep one cursor: whichever is
// selected leads. Keys the echo has no use of go to the line.
#pragma once

#include <cstdint>

#include "ui/views/views.h"

namespace qor {

class TGroup;
class TInputLine;

// The label of the echo (language text).
inline constexpr int32_t kHexEchoLabelText = 35;

class THexEchoView : public TView {
 public:
  static constexpr int32_t TypeNumber = 29;

  TInputLine* Line = nullptr;  // a sibling, not owned
  int32_t FirstChar = 0;       // the first character shown
  int32_t CharPos = 0;         // the character under the cursor
  uint8_t LowDigit = 0;        // the cursor on its second digit

  THexEchoView(const TRect& Bounds, TInputLine* ALine);
  explicit THexEchoView(LoadTag Tag) : TView(Tag) {}
  void Load(TStream& S) override;
  void Store(TStream& S) override;

  void Draw() override;
  void HandleEvent(TEvent& E) override;
  // Selected, the echo shows the line's selection in the line.
  void SetState(uint32_t AState, bool Enable) override;

 private:
  int32_t Length() const;
  // The event given to the line, which takes it as if it were selected.
  void Forward(TEvent& E);
  // True when Key was one of the echo's own.
  bool HandleKey(TEvent& E);
  void TypeDigit(uint8_t Digit);
};

// An echo for Group's current view (an input line) on the line's bounds
// moved by (X1, Y1), inserted before the line, and its label (text 35)
// moved by (X2, Y2) from there, inserted before the echo.
void AddHexEchoView(TGroup* Group, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2);

}  // namespace qor
