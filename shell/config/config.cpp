/*
 * Hands the settings records on to the layers below, which read their own structures instead of
 * the records. Most values are plain copies that go stale when a record changes, so ApplySettings
 * must run again after each change. Two settings are also offered as functions, which read the
 * record at every call. DoneConfiguration releases the configuration's heap data at the end.
 */
#include "shell/config/config.h"

#include "calc/numread.h"
#include "core/collect.h"
#include "core/numfmt.h"
#include "core/seams.h"
#include "ui/screen/drivers.h"
#include "x86/disasm.h"
#include "ui/views/framework.h"

namespace qor {

namespace {

uint16_t SystemAdvancedSetting() { return SystemSetup.Advanced; }
uint16_t QuickSearchByNameSetting() { return FileManagerSetup.QuickSearchByName; }

}  // namespace

void ApplySettings() {
  TUiSettings& u = UiSettings;
  u.InterfaceOptions = InterfaceSetup.Options;
  u.InterfaceAdvOptions = InterfaceSetup.AdvOptions;
  u.FileManagerOptions = FileManagerSetup.Options;
  u.WinExplodeDelay = InterfaceSetup.WinExplodeDelay;
  u.ExtExplodeValue = InterfaceSetup.ExtExplodeValue;
  u.SystemMenuChar = InterfaceSetup.SystemMenuChar;
  u.SecurityChar = InterfaceSetup.SecurityChar;
  u.EditorOptionsE = EditorDefaults.OptionsE;
  u.KeyboardOptions = MiscSetup.KeyboardOptions;
  u.KbdXLAT = CountrySetup.KbdXLAT;
  u.SystemOptions = SystemSetup.Options;
  u.NameCompPaths = MiscSetup.NameCompPaths;
  u.NameCompOptions = MiscSetup.NameCompOptions;
  u.NameCompTime = MiscSetup.NameCompTime;

  TDriverSettings& d = DriverSettings;
  d.SystemAdvanced = SystemSetup.Advanced;
  d.QuickSearch = FileManagerSetup.QuickSearch;
  d.NameCompNPHotkeys = MiscSetup.NameCompNPHotkeys;
  d.NameCompKWHotkeys = MiscSetup.NameCompKWHotkeys;
  d.MouseOptions = MouseSetup.Options;
  d.MouseRightButton = MouseSetup.RightMB;
  d.MouseHorSence = MouseSetup.HorSence;
  d.MouseVerSence = MouseSetup.VerSence;
  // The default Options of 10 (0x0A) has bit 0x01 clear, so the buttons are not reversed.
  MouseReverse = (MouseSetup.Options & 0x01) != 0;
  SetMouseSpeed(static_cast<uint8_t>(MouseSetup.HorSence), static_cast<uint8_t>(MouseSetup.VerSence));
  // This call takes no argument, so it comes after the mouse options have been stored above.
  ApplyMouseTracking();

  // The disassembler's displacement style: bit 4 of its options.
  DisasmSignedSetting = (DisassemblerSetup.Options & 4) != 0;
  // The calculator reads numbers with the country's separators.
  CalcSeparators.DecSep = CountrySetup.DecSep.empty() ? '.' : CountrySetup.DecSep[0];
  // An empty text has no first character to take, so a comma stands in, as the point does for the
  // decimal separator. Of a longer text only the first character counts.
  CalcSeparators.ThousandSep = ThousandSep.empty() ? ',' : ThousandSep[0];

  CoreSeams.Shell.SystemAdvanced = &SystemAdvancedSetting;
  CoreSeams.Shell.QuickSearchByName = &QuickSearchByNameSetting;
}

void DoneConfiguration() {
  // The loop variable is a reference, so the nil lands in the array itself and no slot keeps a
  // pointer to freed text.
  for (PString& p : PanelSettings.QuickDirs) {
    DisposeStr(p);
    p = nullptr;
  }
  FreeAndClear(ScreenSaverList);
}

}  // namespace qor
