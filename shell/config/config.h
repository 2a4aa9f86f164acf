// The configuration: the settings records, one per section of qor.ini, and
// the file that keeps them (shell/config/configfile.h reads and writes it).
//
// Every record is packed, its fields in the order of the file's key table
// (fixed-width integers, byte flags, ShortStr texts), so a setup dialog
// can edit a run of settings byte for byte. A setting whose one variable
// lives in a lower layer is not repeated here; the table binds that
// variable in place (docs/shell.md lists them):
//   System Setup Language, Archives Options, Executables and UsePATHEXT:
//     core/progfiles.h (Language, ArchiveOptions, Executables, UsePATHEXT);
//   Editor CPOptions and UsedCodePages, Viewer UsedCodePages:
//     core/codepage.h (EditorCPOptions, EditorUsedCodePages,
//     ViewerUsedCodePages);
//   Miscellaneous RegExInternal: core/regexp.h (RegExpOptions);
//   Miscellaneous LogEnable and LogClases: core/progutil.h;
//   Interface Setup ClockOpts and Country Setup DateFmt, TimeFmt, DateSep,
//     TimeSep, ThousandSep, DaysOfWeek: core/numfmt.h;
//   the national upper-case table: core/strings.h (UpCaseTbl);
//   System Colors CurrentBlink: ui/screen/screen.h; the three screen palettes and
//     the extended palettes: PaletteSets.Main and PaletteSets.Ext; VgaPalRed,
//     VgaPalGreen and VgaPalBlue: the text forms of VgaPalette (ui/screen/screen.h).
// The framework's copies (UiSettings, DriverSettings) are filled from the
// records by ApplySettings.
//
// Texts whose capacity the settings do not fix hold at least their
// default: UsedChar, Ending, PitonHead, PitonBody, PitonMouse, PitonWall,
// PacManCookie, PacManMonster, PacManEaten, SecurityChar and DontHandleCmd
// hold one character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "core/strtypes.h"
#include "ui/dialogs/setupdialogs.h"
#include "ui/screen/screen.h"

namespace qor {

class TPStrCollection;

// The version the program writes; a file below it is rewritten at exit.
inline constexpr int32_t kConfigVersion = 20060926;

// The version the file was written with (section "Version").
inline int32_t IniVersion = 0;
// The settings differ from the file: it is written at exit.
inline uint8_t ConfigChanged = 0;
// The last read found every key of the table.
inline uint8_t AllKeysFound = 1;

#pragma pack(push, 1)

struct TSystemSetup {
  uint16_t Options = 79;
  uint16_t Advanced = 0x3D7;  // 0x10 the games, 0x40 target masks, 0x100 screenshots
  ShortStr<5> Buffer = "4096";
  ShortStr<5> MaxReadBlock = "0";
  ShortStr<10> Mode1 = "80x30";
  ShortStr<10> Mode2 = "94x30";
  String TempDir = "%TEMP%";
  String DrivesFlags;  // the text form of PanelSettings.DriveFlags
  uint16_t FileChangeCheckTime = 0;
};
static_assert(sizeof(TSystemSetup) == 552);
// Its run from Options through TempDir is what the System Setup dialog
// edits, byte for byte (TSystemSetupRun, ui/dialogs/setupdialogs.h).
static_assert(offsetof(TSystemSetup, Advanced) == offsetof(TSystemSetupRun, Advanced) &&
              offsetof(TSystemSetup, Buffer) == offsetof(TSystemSetupRun, Buffer) &&
              offsetof(TSystemSetup, MaxReadBlock) == offsetof(TSystemSetupRun, MaxReadBlock) &&
              offsetof(TSystemSetup, Mode1) == offsetof(TSystemSetupRun, Mode1) &&
              offsetof(TSystemSetup, Mode2) == offsetof(TSystemSetupRun, Mode2) &&
              offsetof(TSystemSetup, TempDir) == offsetof(TSystemSetupRun, TempDir) &&
              offsetof(TSystemSetup, DrivesFlags) == sizeof(TSystemSetupRun));

struct TMouseSetup {
  uint16_t HorSence = 22;
  uint16_t VerSence = 22;
  uint16_t Options = 10;  // 0x01 swap the buttons, 0x02 the system's pointer, 0x10 moves tracked
                          // without a button (kMouseTracksMoves, ui/screen/drivers.h)
  uint16_t RightMB = 1;
};
static_assert(sizeof(TMouseSetup) == 8);

struct TPanelDefaults {
  uint16_t Sorting = 0;
  uint32_t Show = 0x28FE;
  uint16_t LeftPanel = 0;
  uint16_t NetworkDefaults = 25;
  uint8_t FilterInactivePanelOnly = 0;
};
static_assert(sizeof(TPanelDefaults) == 11);

struct TFileManagerSetup {
  uint32_t Options = 0xA25A9C3F;
  uint32_t Options2 = 22;
  uint16_t Show = 0x28BF;
  uint32_t AttrOptions = 0x4007;
  ShortStr<19> AttrTags = "\xB0\xB1\xB2          \xB1     ";
  uint16_t DriveLineAutoRefresh = 3;
  uint16_t QuickSearch = 0;        // 0-3: the key that starts a quick search
  uint16_t QuickSearchByName = 0;  // bit 0: a typed '.' ends the name part
  ShortStr<1> QuickDirCount = "0";
  ShortStr<4> DriveLineDelay = "0";
  ShortStr<1> TagChar = "\xFB";
  String DirInfo = "dirinfo;file_id.diz;read.me;readme;read.txt;readme.txt";
  String Descriptions = "descript.ion;files.bbs;index.txt";
  String CustomMasks = "autoexec.bat;win.com";  // key "Custom Masks"
};
static_assert(sizeof(TFileManagerSetup) == 817);

struct TAltCalendar {
  uint8_t SundayFirst = 2;
  uint32_t OptionFlags = 8;
};
static_assert(sizeof(TAltCalendar) == 5);

struct TArchiveSetup {
  ShortStr<5> DefaultArchiver = "ZIP";
  uint16_t DefaultArcMode = 0x4105;
  uint16_t ArcOptions = 3;
  uint16_t ResOptions = 1;
};
static_assert(sizeof(TArchiveSetup) == 12);

struct TEditorDefaults {
  uint32_t Options = 0x2172740A;
  uint32_t OptionsE = 0x1805;
  ShortStr<3> FastSearchDeep = "0";
  ShortStr<3> LMargin = "0";
  ShortStr<3> RMargin = "78";
  ShortStr<3> Paragraph = "5";
  ShortStr<3> TabSize = "8";
  uint16_t NewLine = 0;
  ShortStr<16> AutoBrackets = "()[]{}<>\"\"''";
  uint16_t LineNumDisplay = 0;
  ShortStr<1> UsedChar = ";";
};
static_assert(sizeof(TEditorDefaults) == 51);

// Both runs of "Viewer Defaults" keys.
struct TViewerDefaults {
  uint16_t ViewMode = 0;
  uint32_t Options = 0x4639C;
  ShortStr<3> TabSize = "8";
  ShortStr<8> BufSize = "$10000";
  uint16_t DBFDefaults = 63;
  uint16_t PKTCOrigin = 11;
  uint16_t PKTCArea = 10;
  uint16_t PKTCCitate = 14;
  uint16_t PKTCCluges = 4;
};
static_assert(sizeof(TViewerDefaults) == 29);

struct TDisassemblerSetup {
  uint16_t SizeMode = 2;
  uint16_t Options = 6;
};
static_assert(sizeof(TDisassemblerSetup) == 4);

struct TStartupDefaults {
  uint16_t Load = 2;
  uint16_t UnLoad = 10;
  uint16_t Slices = 1;
  uint16_t Addition = 30;
};
static_assert(sizeof(TStartupDefaults) == 8);

struct TLongFileNames {
  uint16_t MainOpts = 255;
  ShortStr<2> TwoColChar = "\x10\x11";  // key "2ColChar"
};
static_assert(sizeof(TLongFileNames) == 5);

struct TPrinterDefaults {
  uint16_t Device = 0;
  ShortStr<80> Init = std::string_view("\0", 1);
  ShortStr<1> Ending = "\x0C";
};
static_assert(sizeof(TPrinterDefaults) == 85);

struct TScreenSaverSetup {
  ShortStr<3> Time = "6";
  uint16_t Mouse = 1;
};
static_assert(sizeof(TScreenSaverSetup) == 6);

struct TGamesData {
  uint16_t TetrisLevel = 4;
  uint16_t TetrisStyle = 0;
  uint16_t TetrisOpt = 0;
  uint16_t PitonLevel = 4;
  ShortStr<1> PitonHead = "\x02";
  ShortStr<1> PitonBody = "\x01";
  ShortStr<1> PitonMouse = "\x03";
  ShortStr<1> PitonWall = "\xB1";
  uint16_t Mode2048 = 1;   // key "2048Mode"
  uint8_t Border2048 = 1;  // key "2048Border"
  uint16_t PacManLevel = 0;
  uint16_t PacManOptions = 1;
  ShortStr<1> PacManCookie = "\x03";
  ShortStr<1> PacManMonster = "\x01";
  ShortStr<1> PacManEaten = "\xF9";
};
static_assert(sizeof(TGamesData) == 29);

struct TMiscSetup {
  uint16_t InformationPanel = 0xFFFF;
  uint16_t ConfirmOptions = 0x7C6F;
  uint16_t ConfirmOpenNewWin = 0;
  uint16_t UUDecode = 3;
  uint16_t UUEncodeOptions = 5;  // keys "UUEncode.Options" ... "UUEncode.Format"
  uint16_t UUEncodeCRC = 2;
  ShortStr<4> UUEncodeLines = "100";
  uint16_t UUEncodeFormat = 0;
  uint16_t FileListOpts = 0;
  uint16_t CopySndFreq = 0x4EB;
  uint16_t CopySndFreq2 = 0x578;
  uint16_t CopySndDel = 130;
  uint16_t CopySndLoop = 4;
  uint8_t LowerNames = 0;
  uint16_t RegExGlobal = 0;
  String NameCompPaths = "%PATH%";
  uint16_t NameCompNPHotkeys = 0;
  uint16_t NameCompKWHotkeys = 0;
  uint16_t NameCompOptions = 3;
  uint16_t MiscSetupSelected = 0;
  ShortStr<1> NameCompTime = "2";
  uint8_t OSOptions = 0;
  uint16_t KeyboardOptions = 4;  // 0x01 Ctrl letters are cursor keys, 0x02 Ctrl+Home/End swapped
  uint16_t SysSetupOptions = 1;
};
static_assert(sizeof(TMiscSetup) == 303);

struct TInterfaceSetup {
  uint16_t DriveInfo = 0x27F;
  uint16_t WinExplodeDelay = 0;
  uint16_t ExtExplodeValue = 0;
  uint32_t Options = 0xD60135F4;
  uint32_t AdvOptions = 63;
  ShortStr<1> SystemMenuChar = "=";
  ShortStr<1> SecurityChar = "\xFA";
  uint8_t FadeDelay = 0;
  uint16_t ShadowX = 2;
  uint16_t ShadowY = 1;
  uint8_t ShadowAttribute = 8;
};
static_assert(sizeof(TInterfaceSetup) == 24);

struct TCountrySetup {
  ShortStr<1> DecSep = ".";
  ShortStr<1> DecSign = "2";
  ShortStr<4> CurSymb = "$";
  uint16_t CurFmt = 0;
  String UpCaseTbl;  // the text form of the national upper-case table
  String KbdXLAT = "QQWWEERRTTYYUUIIOOPP[[]]AASSDDFFGGHHJJKKLL;;''ZZXXCCVVBBNNMM,,..//";
};
static_assert(sizeof(TCountrySetup) == 523);

// The data files of one configuration set.
struct TConfigSet {
  ShortStr<80> Dialogs, Language, Help, Viewers, Editors, HighLight, Clipboard, QuickRun, SearchPath, Menu,
      Extensions, Jotterix, DriveDir, Tetris, Archives, Histries, Desktop, Hints;
};
static_assert(sizeof(TConfigSet) == 18 * 81);

struct THistorySetup {
  uint16_t MaxEditHistSize = 128;
  uint16_t MaxDirHistSize = 64;
  uint16_t MaxCmdHistorySize = 64;
  uint16_t Options = 3;
};
static_assert(sizeof(THistorySetup) == 8);

struct TCommandLineSetup {
  uint16_t Options = 5;
  ShortStr<128> Appearance = "$P$G";
  ShortStr<64> UserMode1 = "start -max command /c";
  ShortStr<64> UserMode2;
  ShortStr<2> CutCharacters = "\x11\x10";
  ShortStr<1> DontHandleCmd = " ";
};
static_assert(sizeof(TCommandLineSetup) == 266);

// The default width of each column letter, in the order of kColumnLetters.
inline constexpr char kColumnLetters[] = "NSDTECRPIAUMXQFGHVWBZKJ@";
inline constexpr int kColumnLetterCount = 24;
struct TColumnDefaults {
  ShortStr<2> Width[kColumnLetterCount] = {"13", "10", "9",  "6",  "40", "10", "5",  "40",
                                           "9",  "9",  "4",  "9",  "20", "8",  "18", "15",
                                           "48", "16", "10", "10", "10", "17", "17", "5"};
};
static_assert(sizeof(TColumnDefaults) == 72);

struct TSystemColors {
  String VgaPalRed, VgaPalGreen, VgaPalBlue;  // the text forms of VgaPalette
  int32_t CurPalType = 0;                     // 0 colour, anything else monochrome
};
static_assert(sizeof(TSystemColors) == 772);

struct TTaskListSetup {
  uint8_t KillAllowed = 1;
  uint8_t ShowExePaths = 0;
  uint8_t FilteredList = 1;
  String UserTaskFilter = "pmshell.exe#filebar.exe#clipvdm.exe";
};
static_assert(sizeof(TTaskListSetup) == 259);

struct TFileSizeFormat {
  ShortStr<8> Byte = "B", Kilo = "KB", Mega = "MB", Giga = "GB", Tera = "TB";
  int32_t PanelKind = 12;  // keys "Panel.Kind" ... "Operation.Size"
  int32_t HeaderKind = 12;
  int32_t OperationKind = 12;
  int32_t HeaderSize = 1;
  int32_t PanelSize = 1;
  int32_t OperationSize = 1;
};
static_assert(sizeof(TFileSizeFormat) == 69);

// A panel's column layout: a title, the column letters (upper case) and a
// width per letter; the panels' three fields of Flags1 (bits 0-2, 3-5,
// 6-7), the field of Flags2 (bits 0-3) and Value, which the file does not
// keep; the place of each column letter (of kColumnLetters) in Letters.
struct TColumnLayout {
  ShortStr<40> Title;
  ShortStr<27> Letters;
  uint8_t Widths[27] = {};
  uint8_t Flags1 = 0;
  uint8_t Flags2 = 0;
  uint32_t Value = 0;
  uint8_t Positions[24] = {};
};
static_assert(sizeof(TColumnLayout) == 126);

#pragma pack(pop)

inline TSystemSetup SystemSetup;
inline TMouseSetup MouseSetup;
inline TPanelDefaults PanelDefaults;
inline TFileManagerSetup FileManagerSetup;
inline TAltCalendar AltCalendar;
inline TArchiveSetup ArchiveSetup;
inline TEditorDefaults EditorDefaults;
inline TViewerDefaults ViewerDefaults;
inline TDisassemblerSetup DisassemblerSetup;
inline TStartupDefaults StartupDefaults;
inline TLongFileNames LongFileNames;
inline TPrinterDefaults PrinterDefaults;
inline TScreenSaverSetup ScreenSaverSetup;
inline TGamesData GamesData;
inline TMiscSetup MiscSetup;
inline TInterfaceSetup InterfaceSetup;
inline TCountrySetup CountrySetup;
// Configuration 1 (/C1, Language 0) and Configuration 2 (the default).
inline TConfigSet ConfigSets[2] = {
    {"russian.dlg", "russian.lng", "russian.hlp", "qor.vwr", "qor.edt", "qor.hgl", "qor.clp", "qor.xrn",
     "qor.spf", "qor.mnu", "qor.ext", "qor.smp", "qor.dr?", "qor.tet", "archiver.ini", "qor.his", "qor.dsk",
     "russian.hnt"},
    {"english.dlg", "english.lng", "english.hlp", "qor.vwr", "qor.edt", "qor.hgl", "qor.clp", "qor.xrn",
     "qor.spf", "qor.mnu", "qor.ext", "qor.smp", "qor.dr?", "qor.tet", "archiver.ini", "qor.his", "qor.dsk",
     "english.hnt"},
};
inline THistorySetup HistorySetup;
inline TCommandLineSetup CommandLineSetup;
inline TColumnDefaults ColumnDefaults;
inline TSystemColors SystemColors;
inline TTaskListSetup TaskListSetup;
inline TFileSizeFormat FileSizeFormat;

// The panel settings the file keeps, until the panels take them over: a
// flag byte per drive letter A-Z (bit 4: verify copies to it), the nine
// quick directories (heap texts, nil for none) and the 13 column layouts
// of each panel kind (disk, find results, temporary list, archive, tape
// catalogue).
inline constexpr int kPanelKinds = 5;
inline constexpr int kLayoutsPerKind = 13;
// The place of each column letter (of kColumnLetters) in L's letters.
inline void PlaceColumnLetters(TColumnLayout& L) {
  for (uint8_t& p : L.Positions) p = 0;
  for (std::size_t place = 0; place < L.Letters.size(); ++place)
    for (int n = 0; n < kColumnLetterCount; ++n)
      if (kColumnLetters[n] == L.Letters[place]) L.Positions[n] = static_cast<uint8_t>(place);
}

// The built-in layout Index (0-12) of panel kind Kind: the disk drives'
// view modes "All cols" to "Name, date & time details"; the other kinds
// have none yet (an empty layout). The file keeps a layout's title,
// letters and widths; its case modes, date format and flags are always
// the built-in entry's: split names (0x10), cut marks for names (0x40),
// lower-case short names in capitals (0x1) and the bits 0x2 and 0x8.
inline TColumnLayout BuiltinColumnLayout(int Kind, int Index) {
  struct TBuiltin {
    const char* Title;
    const char* Letters;
    uint8_t Widths[5];
    uint8_t DateFormat;
  };
  static constexpr TBuiltin kDisk[] = {
      {"All cols", "NSDTE", {13, 10, 9, 6, 40}, 3},
      {"Name only", "N", {13}, 3},
      {"Name and size", "NS", {13, 10}, 3},
      {"Name, size, date, time", "NSDT", {13, 10, 9, 6}, 3},
      {"Name, date", "ND", {13, 9}, 3},
      {"Name, time", "NT", {13, 6}, 3},
      {"Name, full date, full time", "NDT", {13, 11, 9}, 0x0F},
      {"Name, date, time, descr", "NDTE", {13, 9, 6, 40}, 3},
      {"Size, date, name", "SDN", {10, 9, 13}, 3},
      {"Name only (wide)", "N", {39}, 3},
      {"Name, attr", "NX", {13, 20}, 3},
      {"Name, attr, age", "NX@", {13, 0, 0}, 3},
      {"Name, date & time details", "NDTKJ", {13, 0, 11, 9, 0}, 0x0F},
  };
  TColumnLayout L;
  if (Kind != 0 || Index < 0 || Index >= static_cast<int>(std::size(kDisk))) return L;
  const TBuiltin& b = kDisk[Index];
  L.Title = b.Title;
  L.Letters = b.Letters;
  for (std::size_t i = 0; i < L.Letters.size() && i < 5; ++i) L.Widths[i] = b.Widths[i];
  L.Flags2 = b.DateFormat;
  L.Value = 0x5B;
  PlaceColumnLetters(L);
  return L;
}

struct TPanelSettings {
  // The layouts of each kind start as its built-in ones.
  TPanelSettings() {
    for (int k = 0; k < kPanelKinds; ++k)
      for (int i = 0; i < kLayoutsPerKind; ++i) Layouts[k][i] = BuiltinColumnLayout(k, i);
  }
  uint8_t DriveFlags[26] = {};
  PString QuickDirs[9] = {};
  TColumnLayout Layouts[kPanelKinds][kLayoutsPerKind] = {};
};
inline TPanelSettings PanelSettings;

// The bits of a drive's entry in PanelSettings.DriveFlags.
enum : uint8_t {
  kDriveTreeCache = 0x02,     // the directory tree of the drive is cached
  kDriveVerifyCopies = 0x10,  // copies onto the drive are read back and compared
};
// SystemSetup.Advanced 0x04: the Buffer setting limits the copy buffer.
inline constexpr uint16_t kAdvancedCopyBuffer = 0x04;

// The screen-saver list (heap texts), nil when the file names none.
inline TPStrCollection* ScreenSaverList = nullptr;

// Fills the framework's copies of the settings (UiSettings,
// DriverSettings, the mouse and the masks' settings) from the records.
// Runs at the end of ReadConfig and after anything changes a setting.
void ApplySettings();

// Frees the quick directories and the saver list (the program's end).
void DoneConfiguration();

}  // namespace qor
