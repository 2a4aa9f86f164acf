// The input line: the one-line text field of dialogs. A short string of
// at most MaxLen characters edited in place and scrolled sideways, with a
// selection, insert and overwrite modes, an undo copy, the clipboard
// through the application, an optional validator and many editing keys of
// its own (case changes, squeezing blanks, word deletion, date and time,
// quick directories, the name completion, the assembler). It tells its
// owner of moves (broadcast 11111) and changes (11113), and shows its
// length in the bottom frame of its dialog while it is selected.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/strtypes.h"
#include "ui/views/views.h"

namespace qor {

class TValidator;

// Options of input lines.
enum : uint32_t {
  ofMasked = 0x0800,         // shows SecurityChar for each character
  ofUpperCase = 0x4000,      // typed letters are upper-cased
};

// Messages of input lines.
enum : uint32_t {
  cmLineMoved = 11111,       // broadcast to the owner: the cursor or the selection moved (info: the line)
  kForwardedKeyMark = 11112, // a key event's reserved field: forwarded to the line by its history list
  cmLineChanged = 11113,     // broadcast to the owner: the text changed (info: the line)
  cmAssemble = 65515,        // assemble an instruction into the line (info: the line)
  cmAssembleSecond = 65516,  // the dialog: the same for its second line
  cmToggleMasked = 17088,
  cmQuickDirFirst = 11300,   // 11300-11399: insert quick directory (command - 11300)
  cmQuickDirLast = 11399,
  cmQuickDirMenu = 177,      // to the application: the quick-directory menu
  cmSelectAllToggle = 12132,
  cmCopyKey = 19023,         // send the line Ctrl+Ins, Shift+Del, Shift+Ins
  cmCutKey = 19024,
  cmPasteKey = 19022,
};

// The assembler dialog of the dialogs file.
inline constexpr int32_t kAssemblerDialog = 6;

class TInputLine : public TView {
 public:
  static constexpr int32_t TypeNumber = 11;

  String Data;  // never longer than MaxLen
  uint8_t Marked = 0;
  int32_t MaxLen = 0;  // 0 .. 255
  int32_t CurPos = 0;
  int32_t FirstPos = 0;
  int32_t SelStart = 0;
  int32_t SelEnd = 0;
  uint8_t Margin = 1;
  TValidator* Validator = nullptr;  // owned
  TView* HistoryButton = nullptr;   // set by the button; not owned, not stored
  PString UndoCopy = nullptr;

  TInputLine(const TRect& Bounds, int32_t AMaxLen);
  explicit TInputLine(LoadTag);
  void Done(bool Free) override;
  void Load(TStream& S) override;
  void Store(TStream& S) override;

  uint32_t DataSize() override;
  void Draw() override;
  void GetData(void* Rec) override;
  TPalette GetPalette() override;
  void HandleEvent(TEvent& E) override;
  void SetData(const void* Rec) override;
  void SetState(uint32_t AState, bool Enable) override;
  bool Valid(uint32_t Command) override;
  // A line without a validator compares its text only.
  bool DataDiffers(const void* Rec) override;

  void SetValidator(TValidator* AValidator);
  void SelectAll(bool Enable);
  // S replaces the selection at the cursor (cut to MaxLen) and is selected.
  void InsertText(std::string_view S);

 private:
  struct TSaved {
    String Data;
    int32_t CurPos, FirstPos, SelStart, SelEnd;
  };
  int32_t Length() const { return static_cast<int32_t>(Data.size()); }
  bool Overwriting() const;
  bool Focused() const { return State & sfFocused; }
  // The cursor and the selection kept on the text.
  void KeepOnText();
  void DeleteSelect();
  bool CheckValid(bool NoAutoFill);
  void Notify(const String& Before);
  int32_t MousePos(const TEvent& E);
  bool CanScroll(int32_t Delta) const;
  void ShowCounter();
  void CopyOut(std::string_view Text);
  void Assemble();
  // True when the key was one of the line's.
  bool HandleKey(TEvent& E, const String& Before);
  bool TypeChar(char Ch, bool FromModifier, const String& Before);
  void CommonEnd(bool Extend, int32_t Anchor, const String& Before);

  TSaved Saved_{};
};

}  // namespace qor
