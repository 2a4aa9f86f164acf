// Masked input lines: lines whose text follows a template, the mask. At
// each position of the mask stands either a literal, which is shown but
// never typed, or a placeholder that accepts one class of characters:
//
//   9 digits          # digits and "-"        @ digits and blank
//   & digits, A-F, a-f and "$"                X any character
//   U any, upper-cased   L any, lower-cased
//   a blank, digits and letters   u the same upper-cased   l lower-cased
//
// The line keeps only the typed characters (Data); the dialog receives the
// formatted text, literals and pad characters included. Three ways of
// counting are used: mask positions (1-based in Mask; CurPos, FirstPos,
// SelStart and SelEnd hold them, SelStart = SelEnd meaning no selection),
// data positions (1-based in Data; DataPos is the cursor's), and SlotPos /
// SlotIndex between the two.
//
// The number lines hold a 32-bit, 16-bit, 8-bit, hexadecimal or 10-byte
// real value with an optional range (Min = Max = 0: none); the spin line is
// stepped by its spin button. A refusal of Valid is sent to the owner as
// broadcast cmMaskLineError with the reason; when no view answers it, the
// line shows the reason in an error box.
//
// These types reach the program only through the dialogs file; their
// constructors serve the resource compiler.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/real80.h"
#include "core/strtypes.h"
#include "ui/controls/inputline.h"
#include "ui/lists/scrollbars.h"

namespace qor {

// MaskOptions.
enum : uint32_t {
  moRequired = 0x01,      // Valid refuses an empty or blank text
  moRightAligned = 0x02,  // trimmed of PadChar, padded on the left to MaxLen; never scrolls
  moLeftAligned = 0x04,   // trimmed, padded on the right to MaxLen
  moTrimmed = 0x08,       // trimmed, not padded
  moPassword = 0x10,      // typed characters drawn as "*"
  moValidated = 0x20,     // SetMaskOption adds ofValidate for it
};

// Broadcasts of the masked lines.
enum : uint32_t {
  cmFindMaskTag = 15000,    // info: a tag; the line of that tag answers (info := the line)
  cmSetMaskTag = 15001,     // info: the line's new tag; it answers
  cmMaskLineError = 15002,  // to the owner, info: a String* with the reason of a refusal
};

class TMaskInputLine : public TInputLine {
 public:
  static constexpr int32_t TypeNumber = 28000;

  char PadChar = ' ';
  int32_t DataPos = 1;    // stored as a byte
  int32_t FirstSlot = 1;  // taken from the stream, never computed there; stored as a byte
  PString Mask = nullptr;
  int32_t Tag = 0;        // stored as its low byte
  TView* Link = nullptr;  // the line's label; not owned
  uint32_t MaskOptions = 0;

  TMaskInputLine(const TRect& Bounds, int32_t AMaxLen, std::string_view AMask);
  explicit TMaskInputLine(LoadTag);
  void Done(bool Free) override;
  void Load(TStream& S) override;
  void Store(TStream& S) override;

  uint32_t DataSize() override;
  void Draw() override;
  // The formatted text (the password shown as it is), cut to the record.
  void GetData(void* Rec) override;
  void HandleEvent(TEvent& E) override;
  void SetData(const void* Rec) override;
  void SetState(uint32_t AState, bool Enable) override;
  bool Valid(uint32_t Command) override;
  bool DataDiffers(const void* Rec) override;

  virtual bool IsEmpty();
  // The label's text without its "~" marks; "" without a label.
  virtual String GetFieldName();
  virtual int32_t GetTag();
  void SetTag(int32_t T) { Tag = T; }
  virtual int32_t FirstSlotPos();
  virtual void InsertChar(char Ch);
  // Data laid into the mask; with Formatting the alignment applied.
  virtual String ApplyMask(bool Formatting);
  // The first placeholder after P (none: the mask's length + 1); the last
  // one before P (none: P).
  virtual int32_t NextSlot(int32_t P);
  virtual int32_t PrevSlot(int32_t P);
  virtual void SetMaskOption(bool Enable, uint32_t Bits);

  int32_t MaskLength() const;
  // The mask position of the N-th placeholder (0 for N = 0; the mask's
  // length when there are fewer); the placeholders in Mask[1..P].
  int32_t SlotPos(int32_t N) const;
  int32_t SlotIndex(int32_t P) const;
  // The mask character at P; 0 outside.
  char MaskAt(int32_t P) const;
  void ResetPosition(bool SelectAll);
  void DeleteSelection();

  // Whether placeholder P accepts C; C takes the placeholder's case.
  static bool IsPlaceholder(char P);
  static bool Accepts(char P, char& C);

 protected:
  // Typing without a selection first drops the text's leading zeros, so
  // that a digit replaces a shown "0": the number lines do.
  virtual bool ReplacesZero() const { return false; }
  // Selects the line (before or after the broadcast) and sends Reason to
  // the owner as cmMaskLineError; unanswered, it shows in an error box.
  void ReportRefusal(const String& Reason, bool SelectFirst);
  // The common end of every key the line handled.
  void EndKey(TEvent& E);
  bool CanScroll(bool Left) const;

 private:
  void DeleteAt(int32_t P);
  int32_t MousePos(const TEvent& E);
  void ScrollStep(bool Left);
  void HandleMouse(TEvent& E);
  bool HandleKey(uint32_t Code, char Ch);
};

// What the number lines share: the conversion's error, the range check and
// its message, the keys and Valid.
class TNumericInputLine : public TMaskInputLine {
 public:
  int32_t ValError = 0;  // error position of the last conversion, 0 = none; not stored

  using TMaskInputLine::TMaskInputLine;
  void HandleEvent(TEvent& E) override;
  bool Valid(uint32_t Command) override;

  virtual bool OutOfRange() = 0;
  virtual String RangeError() = 0;

 protected:
  bool ReplacesZero() const override { return true; }
};

class TLongInputLine : public TNumericInputLine {
 public:
  static constexpr int32_t TypeNumber = 28001;
  int32_t Min = 0;
  int32_t Max = 0;

  TLongInputLine(const TRect& Bounds, int32_t AMaxLen, std::string_view AMask, int32_t AMin, int32_t AMax);
  explicit TLongInputLine(LoadTag) : TNumericInputLine(kLoadTag) {}
  void Load(TStream& S) override;
  void Store(TStream& S) override;

  uint32_t DataSize() override;
  void GetData(void* Rec) override;
  // Clamped to the range (and the clamped value written back), as decimal
  // text.
  void SetData(const void* Rec) override;

  // An empty text, "-" or "$" becomes "0"; a failed conversion gives 0.
  int32_t GetValue();
  bool OutOfRange() override;
  String RangeError() override;

 protected:
  bool HasRange() const { return Min != 0 || Max != 0; }
  // The value clamped to the range, as text.
  void SetValueText(int32_t V);
};

class TWordInputLine : public TLongInputLine {
 public:
  static constexpr int32_t TypeNumber = 28002;
  using TLongInputLine::TLongInputLine;
  uint32_t DataSize() override;
  void GetData(void* Rec) override;
  void SetData(const void* Rec) override;
};

class TByteInputLine : public TLongInputLine {
 public:
  static constexpr int32_t TypeNumber = 28003;
  using TLongInputLine::TLongInputLine;
  uint32_t DataSize() override;
  void GetData(void* Rec) override;
  void SetData(const void* Rec) override;
};

// "$" and eight hexadecimal digits, its leading zeros dropped to MaxLen;
// not clamped.
class THexInputLine : public TLongInputLine {
 public:
  static constexpr int32_t TypeNumber = 28005;
  using TLongInputLine::TLongInputLine;
  void SetData(const void* Rec) override;
  String RangeError() override;
};

class TRealInputLine : public TNumericInputLine {
 public:
  static constexpr int32_t TypeNumber = 28004;
  uint8_t Decimals = 0;
  double Min = 0;  // stored as 10-byte reals
  double Max = 0;

  TRealInputLine(const TRect& Bounds, int32_t AMaxLen, std::string_view AMask, uint8_t ADecimals, double AMin,
                 double AMax);
  explicit TRealInputLine(LoadTag) : TNumericInputLine(kLoadTag) {}
  void Load(TStream& S) override;
  void Store(TStream& S) override;

  uint32_t DataSize() override;
  void GetData(void* Rec) override;
  void HandleEvent(TEvent& E) override;
  void SetData(const void* Rec) override;

  // Every "$" removed; an empty text or "-" becomes "0"; a failed
  // conversion gives 0.
  double GetValue();
  bool OutOfRange() override;
  String RangeError() override;

 private:
  bool HandlePoint(TEvent& E);
};

class TSpinInputLine;

// A scroll bar that steps its number line by ArStep while it is pressed.
class TSpinButton : public TScrollBar {
 public:
  static constexpr int32_t TypeNumber = 28010;
  TLongInputLine* Link = nullptr;  // not owned

  TSpinButton(const TRect& Bounds, TLongInputLine* ALink);
  explicit TSpinButton(LoadTag) : TScrollBar(kLoadTag) {}
  void Load(TStream& S) override;
  void Store(TStream& S) override;
  void HandleEvent(TEvent& E) override;
};

class TSpinInputLine : public TLongInputLine {
 public:
  static constexpr int32_t TypeNumber = 28011;
  TSpinButton* Spin = nullptr;  // not owned

  using TLongInputLine::TLongInputLine;
  void Load(TStream& S) override;
  void Store(TStream& S) override;

  void HandleEvent(TEvent& E) override;
  void SetData(const void* Rec) override;
  void SetState(uint32_t AState, bool Enable) override;
  // The value kept within the spin button's range; a value outside is
  // brought in and refused once. Commands 0 and 11 pass.
  bool Valid(uint32_t Command) override;
};

}  // namespace qor
