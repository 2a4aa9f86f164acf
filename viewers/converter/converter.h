// The number converter: one 64-bit value shown at once as hexadecimal,
// decimal, octal and binary numbers, as eight characters and as one x86
// instruction of each mode; typing into any of its fields rewrites the
// other seven (docs/viewers.md).
#pragma once

#include <cstdint>
#include <vector>

#include "core/strtypes.h"
#include "ui/controls/inputline.h"
#include "ui/dialogs/dialogs.h"

namespace qor {

// The value, kept for the whole run: read as a signed number for the
// number fields and as its 8 bytes, least significant first, for the
// character and code fields.
inline uint8_t ConverterValue[8] = {};

// The converter's fields, in the order of the dialog's controls.
enum class TConverterField : int32_t { Hex, Decimal, Octal, Binary, Chars, Code16, Code32, Code64 };
inline constexpr int32_t kConverterFields = 8;

// The dialog's record (dialog 176): the eight fields' texts. Nothing
// exchanges it; it names the dialog's data for the resource compiler.
#pragma pack(push, 1)
struct TConverterRec {
  ShortStr<100> Hex, Decimal, Octal, Binary;
  ShortStr<8> Chars;
  ShortStr<120> Code16, Code32, Code64;
};
#pragma pack(pop)
static_assert(sizeof(TConverterRec) == 4 * 101 + 9 + 3 * 121);

// Turns the text of Field into ConverterValue; false (the value kept) for
// a number the calculator's reader refuses or that leaves 64 bits, and for
// code that does not assemble.
bool ReadConverterField(TConverterField Field, std::string_view Text);
// The text that Field shows for ConverterValue.
String ConverterFieldText(TConverterField Field);

// The fields; their own handling is the input line's, which tells the
// dialog of every change of its text.
class TConverterInputLine : public TInputLine {
 public:
  using TInputLine::TInputLine;
  void HandleEvent(TEvent& E) override;
};

class TConverterDialog : public TDialog {
 public:
  using TDialog::TDialog;
  // A change of one of the fields recomputes the value from it and
  // rewrites the others ("?" when it could not be read); a change notice
  // from any other control of the dialog rewrites all eight.
  void HandleEvent(TEvent& E) override;
  // Controls 1 to 8, nil where the dialog has fewer input lines.
  TInputLine* Fields[kConverterFields] = {};
  // Finds the fields among the subviews.
  void FindFields();
  // The subviews in the order of the dialog's controls (the order they
  // were inserted in).
  std::vector<TView*> Controls() const;
};

// Dialog Index of the dialogs file as a TConverterDialog whose input lines
// are TConverterInputLines; nil when it is not a dialog.
TView* LoadConverterDialog(int32_t Index);

}  // namespace qor
