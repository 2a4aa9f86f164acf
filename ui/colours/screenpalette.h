// The screen palette dialog: the red, green and blue intensity (0-63) of
// each of the 16 text colours in the colour registers, changed while the
// whole screen shows it; three colour sets and twenty presets to start
// from. Cancel puts the registers back from VgaPalette, anything else
// takes them into it. Built in code, never stored.
//
// On a colour screen each colour has three channels (a bar, a label with
// its value and a line to type it); on the others one, the grey level,
// which sets all three.
#pragma once

#include <cstdint>
#include <string_view>

#include "ui/controls/labels.h"
#include "ui/controls/listbox.h"
#include "ui/controls/validators.h"
#include "ui/dialogs/dialogs.h"

namespace qor {

class TInputLine;
class TScrollBar;

// The dialog's commands: its broadcasts.
enum : uint32_t {
  cmStandardColors = 12,
  cmGreyColors = 13,
  cmColorSetA = 15,
  cmColorSetB = 16,
  cmColorSetC = 17,
  cmFirstPreset = 11620,  // 11620-11639: preset (command - 11620)
};
inline constexpr int kPresetCount = 20;

// The 16 colours as the dialog takes them, 0x00RRGGBB with 8 bits each.
struct TColorPreset {
  ShortStr<7> Name;
  uint32_t Colors[16];
};
// The presets, their names centred to 7 characters.
const TColorPreset& ColorPreset(int Index);
// The hot key of each preset, in order.
inline constexpr std::string_view kPresetHotKeys = "0123456789ACEFHIJKLM";

// The colour grid of the dialog: a click picks, a drag follows the mouse,
// leaving the view goes back to the colour of the press; each change is
// broadcast (75) with the colour.
class TColorPicker : public TView {
 public:
  uint8_t Color = 0;

  explicit TColorPicker(const TRect& Bounds);
  void Draw() override;
  void HandleEvent(TEvent& E) override;
};

// A label with a number behind its text.
class TNumberLabel : public TLabel {
 public:
  uint16_t Number = 0;

  TNumberLabel(const TRect& Bounds, std::string_view AText, TView* ALink);
  void Draw() override;
};

// A range validator whose scroll bar follows every number typed, kept
// within the range.
class TClampRangeValidator : public TRangeValidator {
 public:
  TScrollBar* Link = nullptr;

  TClampRangeValidator(int32_t AMin, int32_t AMax, TScrollBar* ALink);
  bool IsValidInput(String& S, bool SuppressFill) override;
};

// The dialog's record: the colour names, the list's focus, and the value
// of each channel line.
#pragma pack(push, 1)
struct TScreenPaletteRec {
  TListBoxRec List;
  int32_t Channels[3] = {};
};
#pragma pack(pop)
static_assert(sizeof(TScreenPaletteRec) == 24);

class TScreenPaletteDialog : public TDialog {
 public:
  // Set at the end of construction; the first event handled fills the
  // controls and clears it.
  uint8_t FirstEvent = 0;
  // Channel 0 red, 1 green, 2 blue; in the one-channel form only the first
  // label and bar.
  int32_t ChannelCount = 3;
  TNumberLabel* ChannelLabels[3] = {};
  TScrollBar* ChannelBars[3] = {};
  TInputLine* ChannelLines[3] = {};
  TColorPicker* Picker = nullptr;
  TListBox* ColorList = nullptr;
  TNumberLabel* IndexLabel = nullptr;

  // The layout of the palette kind in use (three channels for colour).
  TScreenPaletteDialog();
  void HandleEvent(TEvent& E) override;

  // The picker, the number and the channels from the focused colour's
  // register.
  void UpdateChannels();
  // A channel bar moved: its label, its line, the register; false when
  // Bar is none of the channel bars.
  bool ChannelChanged(TScrollBar* Bar);

 private:
  int32_t FocusedColor() const;
  // The controls are all there: events before that are the dialog's alone.
  bool Built_ = false;
};

// Runs the dialog on the colour names of the language file.
void EditScreenPalette();

}  // namespace qor
