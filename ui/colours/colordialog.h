// The colour dialog (dialog 48 of the dialogs file): the application
// palette edited entry by entry, through groups of named colour items, a
// foreground and a background grid (or the monochrome attributes), and a
// display of the entry; the palette kind switched; the built-in palette
// brought back; blinking switched; the screen palette dialog opened.
#pragma once

#include <cstdint>
#include <string>

#include "core/strtypes.h"
#include "ui/dialogs/dialogs.h"
#include "ui/screen/palette.h"

namespace qor {

class TCheckBoxes;
class TColorDisplay;
class TColorGroupList;
class TColorItemList;
class TColorSelector;
class TLabel;
class TMonoSelector;

// The dialog's broadcasts, beside those of its views (colorviews.h).
enum : uint32_t {
  cmScreenPalette = 229,  // opens the screen palette dialog
  cmPaletteMono = 11300,  // the palette kinds: monochrome, colour, black and white
  cmPaletteColor = 11301,
  cmPaletteBlackWhite = 11303,
};

inline constexpr int32_t kColorDialog = 48;
// Interface Setup Options: the controls drawn for a monochrome screen.
inline constexpr uint32_t kMonoInterface = 0x100000;

// The record the dialog exchanges: the main palette.
#pragma pack(push, 1)
struct TColorDialogRec {
  String Palette;
};
#pragma pack(pop)
static_assert(sizeof(TColorDialogRec) == 256);

class TColorDialog : public TDialog {
 public:
  static constexpr int32_t TypeNumber = 26;

  // The working copies being edited.
  String Pal;
  std::string ExtPal;
  int32_t GroupIndex = 0;
  uint8_t ResetToDefault = 0;
  // Its controls (subviews), nil where the dialog has none.
  TColorDisplay* Display = nullptr;
  TColorGroupList* Groups = nullptr;
  TColorItemList* Items = nullptr;
  TLabel* ForLabel = nullptr;
  TColorSelector* ForSel = nullptr;
  TLabel* BakLabel = nullptr;
  TColorSelector* BakSel = nullptr;
  TLabel* MonoLabel = nullptr;
  TMonoSelector* MonoSel = nullptr;
  TCheckBoxes* DefaultsBox = nullptr;
  TCheckBoxes* BlinkBox = nullptr;
  // The palette sets as they were when the dialog was loaded; not stored.
  String SavedMain[3];
  std::string SavedExt[3];

  // The working copies start as the built-in colour palettes. Like Load,
  // it turns the screen palette's command on or off first.
  TColorDialog(const TRect& Bounds, std::string_view ATitle);
  explicit TColorDialog(LoadTag);
  // The controls, the working copies; the screen palette command enabled
  // where the colour registers can be set; the palette sets kept; the
  // boxes from the settings.
  void Load(TStream& S) override;
  void Store(TStream& S) override;

  uint32_t DataSize() override;
  // The working palette into the record; the lists' position into
  // ColorIndexes.
  void GetData(void* Rec) override;
  void SetData(const void* Rec) override;
  // Follows the two check boxes first.
  void GetEvent(TEvent& E) override;
  void HandleEvent(TEvent& E) override;

  // The working copies again from the application, and the display on them.
  void RefreshWorking();

 private:
  // The byte of palette index Index in the working copies; nil outside.
  uint8_t* WorkingByte(int32_t Index);
  void SavePosition();
  void RestorePosition();
};

// The present kind's palettes: the built-in ones while the defaults box is
// checked, else those the dialog found when it was loaded.
void ResetPalette(TColorDialog* Dialog);
// The colour grids for the colour kinds, the monochrome attributes for the
// monochrome kind; the working copies again from the application.
void UpdateControls(TColorDialog* Dialog);
// Runs the colour dialog on the application palette; unless cancelled its
// result becomes the present kind's palettes. The application is redrawn
// and the register colours set again from VgaPalette.
void EditPalette();

}  // namespace qor
