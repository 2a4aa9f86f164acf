// The types of three setup dialogs: System Setup with its per-drive flags,
// Screen Savers with its two saver lists and the test button, and the
// national upper-case table editor of Country Setup, with the three
// built-in upper halves of the table that Country Setup offers.
//
// The dialogs fill themselves from the settings as they awake (the shell
// gives them through UiSeams.Shell.ReadSystemSetup and ReadSaverSetup);
// their callers take the edited settings from the dialog object after an
// OK. These types reach the program only through the dialogs file.
#pragma once

#include <array>
#include <cstdint>

#include "core/strtypes.h"
#include "ui/controls/clusters.h"
#include "ui/controls/listbox.h"
#include "ui/dialogs/dialogs.h"
#include "ui/lists/scrollbars.h"

namespace qor {

#pragma pack(push, 1)
// System Setup's run of settings from Options through TempDir, in the
// layout of the configuration's record (shell/config/config.h).
struct TSystemSetupRun {
  uint16_t Options = 0;
  uint16_t Advanced = 0;
  ShortStr<5> Buffer;
  ShortStr<5> MaxReadBlock;
  ShortStr<10> Mode1;
  ShortStr<10> Mode2;
  String TempDir;
};
static_assert(sizeof(TSystemSetupRun) == 294);

// What the dialog edits: the run and the flag byte of each drive A-Z.
struct TSystemSetupSettings {
  TSystemSetupRun Run;
  uint8_t DriveFlags[26] = {};
};
static_assert(sizeof(TSystemSetupSettings) == 320);

// The record the dialog's controls exchange: the run, the drive list (the
// names "A:" to "Z:" and the focused drive) and the flag boxes' value.
struct TSystemSetupData {
  TSystemSetupRun Run;
  TListBoxRec Drives;
  uint32_t DriveFlags = 0;
};
static_assert(sizeof(TSystemSetupData) == 310);

// The Screen Savers dialog's record: the configured savers and the
// available ones (heap strings, each with its focused item), the minutes
// as text and the mouse option.
struct TSaverSetupRec {
  TListBoxRec Configured;
  TListBoxRec Available;
  ShortStr<3> Time;
  uint32_t Mouse = 0;
};
static_assert(sizeof(TSaverSetupRec) == 32);
#pragma pack(pop)

// Commands and broadcasts of the setup dialogs.
enum : uint32_t {
  cmTestSaver = 16,  // the saver dialog's test button
  cmAddSaver = 12,   // broadcast: the available saver focused goes into the configured list
  cmRemoveSaver = 13,  // broadcast: the configured saver focused goes
};

class TSystemSetupDialog : public TDialog {
 public:
  static constexpr int32_t TypeNumber = 15001;
  static constexpr int32_t kDriveC = 2;

  TSystemSetupData DialogData;
  TSystemSetupSettings Settings;

  using TDialog::TDialog;
  void Done(bool Free) override;
  // Settings and DialogData from the program's settings, the drive list
  // made with C focused, the flag boxes showing C's flags.
  void Awaken() override;
  // Whatever Rec is: the controls' data into DialogData, and its run into
  // Settings.
  void GetData(void* Rec) override;

  // The controls exchange the record (DataSize is its size).
  bool HoldsRecord();

 private:
  TCollection* DriveNames_ = nullptr;  // until the drive list takes it
};

// The flags of the drive focused in the drive list.
class TDriveFlagsBoxes : public TCheckBoxes {
 public:
  static constexpr int32_t TypeNumber = 15002;
  TDriveFlagsBoxes(const TRect& Bounds, TSItem* AStrings);
  explicit TDriveFlagsBoxes(LoadTag) : TCheckBoxes(kLoadTag) {}
  // The flags follow the drive list's bar (5 rows high, Max 25); Space in
  // the drive list toggles the first box.
  void HandleEvent(TEvent& E) override;
  // The new flags go to the focused drive's byte in the dialog's Settings.
  void Press(int32_t Item) override;
};

// A scroll bar that exchanges its value (4 bytes).
class TValueScrollBar : public TScrollBar {
 public:
  static constexpr int32_t TypeNumber = 15004;
  using TScrollBar::TScrollBar;
  uint32_t DataSize() override;
  void GetData(void* Rec) override;
  void SetData(const void* Rec) override;
};

class TSaverSetupDialog : public TDialog {
 public:
  static constexpr int32_t TypeNumber = 15005;

  TSaverSetupRec Record;  // not stored

  using TDialog::TDialog;
  // The record taken back, the lists freed; the saver minutes from Time
  // (at most 255) unless the dialog was cancelled.
  void Done(bool Free) override;
  // The record from the settings: a copy of the configured list, and the
  // 14 built-in savers followed by the *.ss files of HomeDir\ssavers.
  void Awaken() override;
  // The test button runs the available saver focused.
  void HandleEvent(TEvent& E) override;

  bool HoldsRecord();

 private:
  TCollection* Lists_[2] = {};  // the configured and the available list, until their boxes take them
};

// The texts of a saver list: a built-in saver ("*" first) without its "~".
class TSaverNamesBox : public TListBox {
 public:
  static constexpr int32_t TypeNumber = 15008;
  using TListBox::TListBox;
  String GetText(int32_t Item, int32_t MaxLen) override;
};

// The configured savers: broadcast 12 adds the available saver focused,
// 13 removes the focused one; a choice in this list removes, in another
// one adds.
class TSaverListBox : public TListBox {
 public:
  static constexpr int32_t TypeNumber = 15006;
  using TListBox::TListBox;
  String GetText(int32_t Item, int32_t MaxLen) override;
  void HandleEvent(TEvent& E) override;

 private:
  void AddFocusedSaver();
  void RemoveFocused();
};

// The upper-case images of the characters 0x80-0xFF in two rows, edited
// one cell at a time; the record is the 128 bytes of Table.
class TCaseTableEditor : public TView {
 public:
  static constexpr int32_t TypeNumber = 15007;
  static constexpr int32_t kCells = 128;

  uint8_t Table[kCells] = {};
  int32_t CurIndex = 0;
  int32_t FirstShown = 0;

  explicit TCaseTableEditor(const TRect& Bounds);
  explicit TCaseTableEditor(LoadTag);
  void Load(TStream& S) override;

  uint32_t DataSize() override;
  void Draw() override;
  void GetData(void* Rec) override;
  TPalette GetPalette() override;
  void HandleEvent(TEvent& E) override;
  void SetData(const void* Rec) override;

  void SetIdentity();
};

using TUpCaseHalf = std::array<uint8_t, TCaseTableEditor::kCells>;
// The upper halves of the upper-case tables of code pages 437 (accented
// small letters without an accented capital give the plain capital), 852
// and 866.
extern const TUpCaseHalf UpCase437;
extern const TUpCaseHalf UpCase852;
extern const TUpCaseHalf UpCase866;

// A dialog set-up that does nothing.
void EmptySetupHook(TView* Dialog);

}  // namespace qor
