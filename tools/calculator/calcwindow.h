// The calculator: a modeless dialog with one expression line whose value
// is shown at once in all eight display formats, evaluated by the infix
// engine (command 3022) or by the RPN engine (command 17100). Only one
// exists at a time; it keeps its place in the desktop file.
#pragma once

#include <cstdint>

#include "core/comp64.h"
#include "core/strtypes.h"
#include "ui/controls/inputline.h"
#include "ui/dialogs/dialogs.h"

namespace qor::tools {

// The two dialogs of the dialogs file: the infix and the RPN calculator.
inline constexpr int32_t kCalculatorDialog = 85;
inline constexpr int32_t kRpnCalculatorDialog = 86;

enum : uint32_t {
  cmCalcShowValue = 10000,    // broadcast to the result view: info points at the value
  cmCalcShowFailure = 10001,  // broadcast to the result view: the evaluation failed
  cmCalcEvaluate = 10002,     // the dialog's evaluate command
  cmCalcCopyResult = 10003,   // broadcast: the marked value to the clipboard
};

// The calculator dialog's data record: the expression, the format of the
// evaluate command, the conversion option, the custom base.
#pragma pack(push, 1)
struct TCalculatorRec {
  String Expression;
  uint32_t Format = 0;
  uint32_t Conversion = 0;
  ShortStr<2> Base;
};
#pragma pack(pop)
static_assert(sizeof(TCalculatorRec) == 256 + 4 + 4 + 3);

// The eight result rows.
class TCalculator : public TView {
 public:
  static constexpr int32_t TypeNumber = 9302;

  uint8_t Failed = 0;
  Extended Value = 0;

  explicit TCalculator(const TRect& Bounds);
  explicit TCalculator(LoadTag Tag) : TView(Tag) {}
  // A failure's message centred on the third row; otherwise row k shows
  // the value in display format k, the last one with its marks.
  void Draw() override;
  TPalette GetPalette() override;
  // 10000, 10001, the cancel broadcast (closes the dialog) and 10003.
  void HandleEvent(TEvent& E) override;
};

// The expression line: recalculates on every key.
class TCalcInputLine : public TInputLine {
 public:
  static constexpr int32_t TypeNumber = 9301;

  uint8_t Mode = 0;  // 0 infix, 1 RPN

  using TInputLine::TInputLine;
  explicit TCalcInputLine(LoadTag Tag) : TInputLine(Tag) {}
  // Forgets the calculator.
  void Done(bool Free) override;
  // After the desktop file: the calculator is this line's dialog again.
  void Awaken() override;
  void HandleEvent(TEvent& E) override;
  void SetData(const void* Rec) override;

  // The line's value shown, and with Replace written into the line.
  void Recalculate(bool Replace);
};

// Opens the calculator in the mode asked for, or selects the open one.
void OpenCalculator(bool RpnMode);

// The open calculator dialog, nil when none.
TDialog* CalculatorDialog();
// The flag of a line that shows a result just produced.
bool CalcJustProduced();

// The calculator's state as at the program's start, the custom base kept.
void ResetCalculatorState();

}  // namespace qor::tools
