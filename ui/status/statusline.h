// The status line: the one-row view at the bottom of the screen. It shows
// the key items of the help context of the view that runs modally, another
// set while Shift, Ctrl or Alt is held, and a hint on the right; clicking an
// item or typing its key sends its command or presses its key. Its Update,
// from the application's idle work, follows the modal view and the shift
// keys.
//
// The first character of an item's text chooses the shift state it is
// shown in, and is not drawn: "!" Shift, Ctrl and Alt; "^" Ctrl and Alt;
// "#" Shift and Alt; "%" Shift and Ctrl; "-" Alt; "+" Ctrl; ":" Shift;
// anything else none. Where the console has no live shift state (a plain
// terminal, docs/keys.md) only the plain set is shown.
//
// Stream form after the view: the number of definitions, and for each its
// Min, Max, the number of its items and for each item Text (length byte
// and text), KeyCode and Command, all numbers 32-bit.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/strtypes.h"
#include "ui/views/views.h"

namespace qor {

// Special values of a status item.
inline constexpr uint32_t kStatusKeyItem = 0xFFFF;           // Command: clicking presses KeyCode
inline constexpr uint32_t kStatusIndirectKey = 0xFFFFFE;     // KeyCode: clicking presses the key in Command
inline constexpr uint32_t kStatusLetterItem = 0xFFFFFF;      // KeyCode: typing its hot letter sends Command

// The help context the status line takes for a paged dialog.
inline constexpr uint16_t hcPagedDialog = 8084;

struct TStatusItem {
  TStatusItem* Next = nullptr;
  PString Text = nullptr;
  uint32_t KeyCode = 0;
  uint32_t Command = 0;
};

struct TStatusDef {
  TStatusDef* Next = nullptr;
  int32_t Min = 0;  // the help contexts it serves, inclusive
  int32_t Max = 0;
  TStatusItem* Items = nullptr;
};

TStatusDef* NewStatusDef(int32_t AMin, int32_t AMax, TStatusItem* AItems, TStatusDef* ANext);
TStatusItem* NewStatusKey(std::string_view AText, uint32_t AKeyCode, uint32_t ACommand, TStatusItem* ANext);
// Frees the definitions, their items and texts.
void DisposeStatusDefs(TStatusDef* Defs);

class TStatusLine : public TView {
 public:
  static constexpr int32_t TypeNumber = 42;
  TStatusItem* Items = nullptr;  // of the definition that serves HelpCtx
  TStatusDef* Defs = nullptr;    // owned
  ShortStr<31> LastHint;         // HintText at the last redraw
  ShortStr<31> HintText;         // shown at the right end
  uint8_t StatusShift = 0;       // the shift state of the last redraw

  // Keys reach it before the focused view (pre-process); it follows the
  // bottom and right edges.
  TStatusLine(const TRect& Bounds, TStatusDef* ADefs);
  explicit TStatusLine(LoadTag);
  // Frees the definitions and clears Framework.StatusLine.
  void Done(bool Free) override;
  void Load(TStream& S) override;
  void Store(TStream& S) override;

  // The items, then HintText right-aligned, then the application's title
  // line on top.
  void Draw() override;
  TPalette GetPalette() override;
  void HandleEvent(TEvent& Event) override;
  // Follows the modal view's help and hint contexts and the shift state;
  // redraws when any of them or the hint text changed.
  void Update() override;
  // The text after the items: language text 952 for help context 48083.
  virtual String Hint(uint16_t AHelpCtx);

  // The first 31 characters of S, shown from the next Update.
  void SetHintText(std::string_view S);
  // Items := those of the first definition whose range holds HelpCtx.
  void FindItems();
  // The items, the one given drawn as selected, and the hint.
  void DrawSelect(TStatusItem* Selected);

 private:
  // The item under column X of the shown set; nil when none.
  TStatusItem* ItemAt(int32_t X);
  bool Shown(const TStatusItem* Item) const;
};

}  // namespace qor
