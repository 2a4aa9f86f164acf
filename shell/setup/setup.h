// The setup dialogs: one operation per setup command of the application,
// each editing its run of settings (shell/setup/setuprecords.h) with a dialog of
// the dialogs file, then applying what must change at once and setting
// ConfigChanged, so that the next save (the end of the run, command 12188)
// writes the file. Cancel leaves the settings and ConfigChanged as they
// were (the configuration names of 3253 excepted: they are taken back
// whatever the answer). The panels' column layouts have a menu and an
// editor of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "shell/config/config.h"
#include "shell/config/configfile.h"

namespace qor {

struct TEvent;

// The setup command of Event (230-234, 3045, 3046, 3054, 3058, 3061, 3065,
// 3067, 3074, 3080, 3087, 3088, 3224, 3225, 3246, 3247, 3251, 3252, 3253,
// 3256, 10600, 10610, 10611, 10612).
void RunSetupCommand(TEvent& Event);

// A run of settings as one record: Keys keys of the key table from
// Section's FirstKey on, each as its variable holds it.
class TSettingsRun {
 public:
  TSettingsRun(std::string_view Section, std::string_view FirstKey, int32_t Keys);
  // The record's bytes of the run (Extra more bytes after it, zeros).
  std::vector<uint8_t> Record(std::size_t Extra = 0) const;
  // The run's settings from the record.
  void Take(const std::vector<uint8_t>& Record) const;
  std::size_t Size() const { return Size_; }
  // Keys found: Keys unless the table ends first or has no such key.
  int32_t Count() const { return static_cast<int32_t>(Vars_.size()); }

 private:
  std::vector<TConfigVar> Vars_;
  std::size_t Size_ = 0;
};

// The menu of the 13 layouts of a panel kind; a chosen one is edited, and
// the menu comes again until it is closed without a choice.
void ColumnLayoutMenu(TColumnLayout (&Layouts)[kLayoutsPerKind]);
// Dialog 131 on Layout; true after OK (the layout then changed as the
// dialog says), false after Cancel (it did not change).
bool EditColumnLayout(TColumnLayout& Layout);

// The viewer's settings made consistent: without Options bit 0x2000, bit
// 0x4000 is cleared; a BufSize below 32768 becomes 32768 in hexadecimal
// ("$8000": the setting holds eight characters). Each change sets
// ConfigChanged.
void FixViewerSettings();

// The shell's side of the setup dialogs' seams (UiSeams.Shell
// ReadSystemSetup, ReadSaverSetup, SetSaverMinutes): the settings they
// edit.
void InstallSetupSeams();

// The command a column layout menu's item N (0-12) answers.
inline constexpr uint32_t kLayoutItemBase = 0xF100;

}  // namespace qor
