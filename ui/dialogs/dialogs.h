// Dialogs: windows that hold controls and usually run modally. Esc
// cancels, Enter presses the default button, the arrow keys move between
// the controls, and the standard commands end the modal run. Ten control
// references (Links) are kept in streams. With the data memory (Interface
// Setup AdvOptions 0x01 and the dialog's flag wfSavedData) the dialog keeps
// a copy of the record it was given: a mark in the frame shows while the
// data differs from it, and an icon in the frame corner (or a key) puts it
// back.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/keycodes.h"
#include "ui/windows/windows.h"

namespace qor {

// Flags of dialogs, beside the window flags.
enum : uint8_t {
  wfSavedData = 0x20,  // shows the change mark and the restore icon
};

// Options of dialogs.
enum : uint32_t {
  ofNoChangeMark = 0x400000,
};

// The dialog palettes (Palette): 2 and 1 the blue and the error dialog,
// any other value the gray one.
enum : int32_t { dpErrorDialog = 1, dpBlueDialog = 2, dpGrayDialog = 3 };

// The key that puts the saved data back (Ctrl+Alt+Shift+Backspace).
inline constexpr uint32_t kbRestoreData = os::KeyCodeOf(os::PcKey::Backspace, os::kModCtrl | os::kModAlt | os::kModShift);
static_assert(kbRestoreData == 0xF0E00);

// The language text whose first character is the restore icon.
inline constexpr int32_t kRestoreIconText = 383;

class TDialog : public TWindow {
 public:
  static constexpr int32_t TypeNumber = kDialogTypeNumber;
  static constexpr int kLinkCount = 10;

  // Links[i] is link i + 1 (1-10); nil: none.
  TView* Links[kLinkCount] = {};
  uint8_t Comparing = 0;
  uint8_t ShownChanged = 0;
  uint8_t Restoring = 0;
  uint8_t* SavedData = nullptr;  // SavedSize bytes
  uint32_t SavedSize = 0;

  TDialog(const TRect& Bounds, std::string_view ATitle);
  explicit TDialog(LoadTag);
  void Done(bool Free) override;
  void Load(TStream& S) override;
  void Store(TStream& S) override;
  // From the dialogs file: the frame's icon and mark are made.
  void AfterLoad(bool FromResource) override;

  TPalette GetPalette() override;
  void HandleEvent(TEvent& E) override;
  void SetData(const void* Rec) override;
  void SizeLimits(TPoint& Min, TPoint& Max) override;
  bool Valid(uint32_t Command) override;
  int32_t GetKind() override;
  bool IsRestoringData() override { return Restoring; }
  bool IsComparingData() override { return Comparing; }
  // The restore icon and the change mark.
  void InitScrollBars() override;

  // The data differs from the copy last given to SetData.
  virtual bool DataChanged();

 protected:
  // Without its parts: a descendant whose InitFrame or InitScrollBars
  // differ calls InitParts itself.
  TDialog(const TRect& Bounds, std::string_view ATitle, DeferParts);
  // The saved copy put back.
  void RestoreData();

 private:
  void PutCommand(uint32_t Command);
};

}  // namespace qor
