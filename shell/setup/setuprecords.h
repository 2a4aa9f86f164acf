// The records of the setup dialogs. A dialog edits a run of settings: the
// settings from its first key on, in the order of the configuration's key
// table (shell/config/configfile.h), each as its variable holds it (an integer in
// its own width, a text as a short string of its capacity), one after the
// other; some records add fields after the run. The dialogs file is made
// from layouts on these records (resources/dialogs/setup*.layout).
#pragma once

#include <cstdint>

#include "core/strtypes.h"
#include "shell/config/config.h"
#include "ui/controls/labels.h"

namespace qor {

#pragma pack(push, 1)

// Dialog 76, Miscellaneous from ConfirmOptions.
struct TConfirmSetupRec {
  uint16_t ConfirmOptions = 0;
  uint16_t ConfirmOpenNewWin = 0;
};
static_assert(sizeof(TConfirmSetupRec) == 4);

// Dialog 110 is the Command Line section whole (TCommandLineSetup).

// Dialog 78: the data-file names of both configuration sets.
struct TConfigNamesRec {
  TConfigSet Sets[2];
};
static_assert(sizeof(TConfigNamesRec) == 2 * 18 * 81);

// Dialog 77, Long File Names from 2ColChar.
struct TLongNamesRec {
  ShortStr<2> TwoColChar;
};
static_assert(sizeof(TLongNamesRec) == 3);

// Dialog 133, Miscellaneous from MiscSetupSelected.
struct TMiscOptionsRec {
  uint16_t MiscSetupSelected = 0;
  ShortStr<1> NameCompTime;
  uint8_t OSOptions = 0;
  uint16_t KeyboardOptions = 0;
  uint16_t SysSetupOptions = 0;
  uint16_t LogEnable = 0;
  uint16_t LogClases = 0;
};
static_assert(sizeof(TMiscOptionsRec) == 13);

// Dialog 71 is Startup Defaults whole (TStartupDefaults), dialog 70 Mouse
// Setup whole (TMouseSetup).

// Dialog 75, Country Setup from DateFmt through DaysOfWeek, then the upper
// half of the national upper-case table.
struct TCountrySetupRec {
  uint16_t DateFmt = 0;
  uint16_t TimeFmt = 0;
  ShortStr<1> DateSep, TimeSep, ThousandSep, DecSep, DecSign;
  ShortStr<4> CurSymb;
  uint16_t CurFmt = 0;
  ShortStr<24> DaysOfWeek;
  uint8_t UpCase[128] = {};
};
static_assert(sizeof(TCountrySetupRec) == 4 + 5 * 2 + 5 + 2 + 25 + 128);

// Dialog 29, Panel Defaults from Sorting.
struct TPanelDefaultsRec {
  uint16_t Sorting = 0;
  uint32_t Show = 0;
  uint16_t LeftPanel = 0;
};
static_assert(sizeof(TPanelDefaultsRec) == 8);

// Dialog 28 is File Manager Setup whole (TFileManagerSetup).

// Dialog 31, Miscellaneous InformationPanel.
struct TInfoPanelRec {
  uint16_t InformationPanel = 0;
};
static_assert(sizeof(TInfoPanelRec) == 2);

// Dialog 63, Editor Defaults from Options.
struct TEditorSetupRec {
  uint32_t Options = 0;
  uint32_t OptionsE = 0;
  ShortStr<3> FastSearchDeep;
  uint16_t CPOptions = 0;
  ShortStr<3> LMargin, RMargin, Paragraph, TabSize;
  uint16_t NewLine = 0;
  ShortStr<16> AutoBrackets;
  uint16_t LineNumDisplay = 0;
  uint16_t UsedCodePages = 0;
  ShortStr<1> UsedChar;
};
static_assert(sizeof(TEditorSetupRec) == 55);

// Dialog 64, Viewer Defaults from Options.
struct TViewerSetupRec {
  uint32_t Options = 0;
  ShortStr<3> TabSize;
  ShortStr<8> BufSize;
  uint16_t UsedCodePages = 0;
};
static_assert(sizeof(TViewerSetupRec) == 19);

// Dialog 65, Viewer Defaults DBFDefaults.
struct TTableViewerRec {
  uint16_t DBFDefaults = 0;
};
static_assert(sizeof(TTableViewerRec) == 2);

// Dialog 66 is the Disassembler section whole (TDisassemblerSetup).

// Dialog 134, Panel Defaults from NetworkDefaults.
struct TNetworkSetupRec {
  uint16_t NetworkDefaults = 0;
  uint8_t FilterInactivePanelOnly = 0;
};
static_assert(sizeof(TNetworkSetupRec) == 3);

// Dialog 141: the 19 attribute tags as one-character texts and the
// attribute options packed for the check boxes (PackOptionBits).
inline constexpr int kAttrTagCount = 19;
struct TAttrTagsRec {
  ShortStr<1> Tags[kAttrTagCount];
  uint32_t Options = 0;
};
static_assert(sizeof(TAttrTagsRec) == kAttrTagCount * 2 + 4);

// Dialog 142, Archives from Options, then the value of PATHEXT (lower
// case) for the dialog's parameter text.
struct TArchiveSetupRec {
  uint16_t Options = 0;
  uint16_t ArcOptions = 0;
  uint16_t ResOptions = 0;
  String Executables;
  uint16_t UsePATHEXT = 0;
  ParamSlot PathExt;
};
static_assert(sizeof(TArchiveSetupRec) == 6 + 256 + 2 + 8);

// Dialog 132 is Column Defaults' 24 widths (TColumnDefaults).

// Dialog 69, Interface Setup from DriveInfo through SecurityChar, then
// the values kept elsewhere as texts: the shadow's size and attribute, the
// fade delay and the check mark of the checking menu bar.
struct TInterfaceSetupRec {
  uint16_t DriveInfo = 0;
  uint16_t WinExplodeDelay = 0;
  uint16_t ExtExplodeValue = 0;
  uint32_t Options = 0;
  uint32_t AdvOptions = 0;
  ShortStr<1> SystemMenuChar;
  ShortStr<1> SecurityChar;
  ShortStr<1> ShadowX, ShadowY;
  ShortStr<3> ShadowAttribute;
  ShortStr<1> FadeDelay;
  ShortStr<1> CheckMark;
};
static_assert(sizeof(TInterfaceSetupRec) == 18 + 2 + 2 + 4 + 2 + 2);

// Dialog 130: a video mode as "columns x rows".
struct TVideoModeEditRec {
  ShortStr<11> Text;
};
static_assert(sizeof(TVideoModeEditRec) == 12);

// Dialog 131: a column layout: its title, its letters, the widths as
// decimal numbers separated by ",", and the three fields of Flags1, the
// field of Flags2 and Value.
struct TColumnLayoutRec {
  ShortStr<40> Title;
  ShortStr<27> Letters;
  ShortStr<110> Widths;
  uint32_t Flags1Low = 0;  // bits 0-2
  uint32_t Flags1Mid = 0;  // bits 3-5
  uint32_t Flags1High = 0; // bits 6-7
  uint32_t Flags2 = 0;     // bits 0-3
  uint32_t Value = 0;
};
static_assert(sizeof(TColumnLayoutRec) == 41 + 28 + 111 + 20);

#pragma pack(pop)

}  // namespace qor
