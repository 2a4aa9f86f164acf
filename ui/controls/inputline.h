// The input lines: one-line text fields of dialogs, edited in place and
// scrolled sideways, with a selection, insert and overwrite modes, an undo
// copy, the clipboard and many editing keys of their own (case changes,
// squeezing blanks, word moves, date and time, the name completion). They
// tell their owner of moves (broadcast 11111) and changes (11113), and show
// their length in the bottom frame of their dialog while selected.
//
// TInputLine holds a short string of at most MaxLen characters (0 to 255)
// and adds a validator, a history button, word deletion, quick directories
// and the assembler; its clipboard goes through the application.
// TExtInputLine holds a long string (MaxLen may exceed 255), exchanges it
// through a slot of the record, copies to the clipboard as a long text and
// pastes the internal clipboard's first line itself. Both are TLineEditor
// over their kind of text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/strtypes.h"
#include "ui/views/views.h"

namespace qor {

class TValidator;
class TWindow;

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

// What a history button asks of the line it belongs to.
class TLineView : public TView {
 public:
  using TView::TView;
  virtual std::string LineText();
  // A text chosen from a history becomes the text, cut to the line's
  // length, and all of it is selected.
  virtual void TakeText(std::string_view Text);
};

// The editing of both kinds over their text (String or std::string).
template <class TText>
class TLineEditor : public TLineView {
 public:
  static constexpr bool kLongText = !std::is_same_v<TText, String>;

  TText Data;  // never longer than MaxLen, except a long text after a completion
  uint8_t Marked = 0;
  int32_t MaxLen = 0;
  int32_t CurPos = 0;
  int32_t FirstPos = 0;
  int32_t SelStart = 0;
  int32_t SelEnd = 0;
  uint8_t Margin = 1;
  TText UndoCopy;  // the text before the last editing key; empty: none

  void Draw() override;
  TPalette GetPalette() override;
  void HandleEvent(TEvent& E) override;
  void SetState(uint32_t AState, bool Enable) override;

  std::string LineText() override;
  void TakeText(std::string_view Text) override;

  void SelectAll(bool Enable);
  // S replaces the selection at the cursor (cut to MaxLen) and is selected.
  void InsertText(std::string_view S);

 protected:
  // MaxLen kept within 0 .. Limit.
  TLineEditor(const TRect& Bounds, int32_t AMaxLen, int32_t Limit);
  explicit TLineEditor(LoadTag);
  // The five positions of the stream form, and what loading sets after
  // the text: the current layout, the insert cursor, the margin, the
  // positions kept on the text.
  void LoadPositions(TStream& S, int32_t Limit);
  void StorePositions(TStream& S);
  void AfterLoading();

  // What the kinds do apart.
  // A command of the kind's own beyond select-all and the clipboard keys;
  // true when it was one.
  virtual bool HandleOwnCommand(TEvent& E, const TText& Before);
  // Keeps the state a validator's refusal puts back; the check of a
  // typed key (a line without a validator passes).
  virtual void SaveState() {}
  virtual bool CheckValid(bool NoAutoFill);
  // The dialog shows the length counter (the short line also in a paged
  // dialog).
  virtual bool ShowsCounterIn(TWindow* W);

  int32_t Length() const { return static_cast<int32_t>(Data.size()); }
  // The cursor and the selection kept on the text.
  void KeepOnText();
  void Notify(const TText& Before);

 private:
  bool Overwriting() const;
  bool Focused() const { return State & sfFocused; }
  void DeleteSelect();
  int32_t MousePos(const TEvent& E);
  bool CanScroll(int32_t Delta) const;
  void ShowCounter();
  void CopyOut(std::string_view Text);
  std::string PasteText();
  // True when the key was one of the line's.
  bool HandleKey(TEvent& E, const TText& Before);
  bool TypeChar(char Ch, bool FromModifier, const TText& Before);
  void CommonEnd(bool Extend, int32_t Anchor, const TText& Before);
  void HandleMouse(TEvent& E);
};

extern template class TLineEditor<String>;
extern template class TLineEditor<std::string>;

class TInputLine : public TLineEditor<String> {
 public:
  static constexpr int32_t TypeNumber = 11;

  TValidator* Validator = nullptr;  // owned
  TView* HistoryButton = nullptr;   // set by the button; not owned, not stored

  TInputLine(const TRect& Bounds, int32_t AMaxLen);
  explicit TInputLine(LoadTag);
  void Done(bool Free) override;
  void Load(TStream& S) override;
  void Store(TStream& S) override;

  uint32_t DataSize() override;
  void GetData(void* Rec) override;
  void SetData(const void* Rec) override;
  void SetState(uint32_t AState, bool Enable) override;
  bool Valid(uint32_t Command) override;
  // A line without a validator compares its text only.
  bool DataDiffers(const void* Rec) override;

  void SetValidator(TValidator* AValidator);

 protected:
  bool HandleOwnCommand(TEvent& E, const String& Before) override;
  void SaveState() override;
  bool CheckValid(bool NoAutoFill) override;
  bool ShowsCounterIn(TWindow* W) override;

 private:
  struct TSaved {
    String Data;
    int32_t CurPos, FirstPos, SelStart, SelEnd;
  };
  void Assemble();

  TSaved Saved_{};
};

// An extended input line's part of a dialog record: the caller's long
// string, which GetData fills and SetData reads (nil: the line's text is
// emptied, and GetData leaves it).
#pragma pack(push, 1)
struct TLongStrSlot {
  std::string* Text = nullptr;
};
#pragma pack(pop)
static_assert(sizeof(TLongStrSlot) == 8);

class TExtInputLine : public TLineEditor<std::string> {
 public:
  static constexpr int32_t TypeNumber = kExtInputLineTypeNumber;

  TExtInputLine(const TRect& Bounds, int32_t AMaxLen);
  explicit TExtInputLine(LoadTag);
  void Load(TStream& S) override;
  void Store(TStream& S) override;

  uint32_t DataSize() override;
  // The slot's string := the first MaxLen characters of the text.
  void GetData(void* Rec) override;
  // The text := the first MaxLen characters of the slot's string; the
  // cursor and the selection stay.
  void SetData(const void* Rec) override;
  int32_t GetKind() override;
};

}  // namespace qor
