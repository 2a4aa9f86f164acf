/*
 * Moves the program's settings between global records and the configuration file. IniKeyTable
 * walks one list of section, key, type and variable and hands each entry to a visitor, so reading,
 * writing and listing keys share the same table. Settings that need another text form pass through
 * intermediate texts: EncodeSettings must fill them before the table is written, and
 * DecodeSettings must run after the table is read. Extended palettes and the screen saver list
 * have a variable number of keys and are handled outside the table. SaveConfiguration wraps
 * writing with a message window, the flush and error reporting.
 */
#include "shell/config/configfile.h"

#include <charconv>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "core/boxhooks.h"
#include "core/codepage.h"
#include "core/collect.h"
#include "core/fileapi.h"
#include "core/ini.h"
#include "core/langtext.h"
#include "core/numfmt.h"
#include "core/progfiles.h"
#include "core/progutil.h"
#include "core/regexp.h"
#include "core/strings.h"
#include "shell/base/seams.h"
#include "shell/config/config.h"
#include "shell/config/configcodec.h"
#include "ui/resources/msgwindow.h"
#include "ui/screen/screen.h"
#include "ui/views/framework.h"
#include "ui/views/views.h"

namespace qor {

// ---------------------------------------------------------------- variables

uint32_t TConfigVar::Number() const {
  // Starting from zero keeps the upper bytes clear for narrow fields: a two-byte field holding
  // 0xFFFE gives 65534, not -2. The text kinds give 0.
  uint32_t v = 0;
  if (Kind_ == Kind::Bool) return *static_cast<const bool*>(Ptr_) ? 1 : 0;
  // Copying bytes works for a packed field at an odd address, where reading through an integer
  // pointer would not be allowed. Size_ must not exceed the four bytes of v.
  if (Kind_ == Kind::Integer) std::memcpy(&v, Ptr_, Size_);  // the host is little-endian
  return v;
}

// Bytes comes from the key's type and Size_ from the variable, and the smaller one wins. A
// one-byte key on a two-byte field changes the low byte and leaves the high byte alone, and a wide
// key cannot write past a narrow field.
void TConfigVar::SetNumber(uint32_t V, std::size_t Bytes) const {
  if (Kind_ == Kind::Bool) {
    *static_cast<bool*>(Ptr_) = V != 0;
  } else if (Kind_ == Kind::Integer) {
    std::memcpy(Ptr_, &V, std::min(Bytes, Size_));
  }
}

// For heap text the view points into the stored string, so it ends when SetText disposes of that
// string.
std::string_view TConfigVar::Text() const {
  if (Kind_ == Kind::ShortText) return GetText_(Ptr_);
  if (Kind_ == Kind::HeapText) return PStrView(*static_cast<PString*>(Ptr_));
  return {};
}

void TConfigVar::SetText(std::string_view T) const {
  if (Kind_ == Kind::ShortText) {
    SetText_(Ptr_, T);
  } else if (Kind_ == Kind::HeapText) {
    auto& p = *static_cast<PString*>(Ptr_);
    // The old string is released before the new one is made, so T must not be a view of the string
    // being replaced.
    DisposeStr(p);
    p = NewStr(T);
  }
}

namespace {

// Gives the number of low bytes SetConfigValue may store; anything that is neither Int32 nor Int16
// counts as one byte.
std::size_t IntegerBytes(TKeyType Type) {
  return Type == TKeyType::Int32 ? 4 : Type == TKeyType::Int16 ? 2 : 1;
}

// A whole decimal number in the signed 32-bit range.
bool ParseDecimal(std::string_view Text, int32_t& V) {
  const char* end = Text.data() + Text.size();
  const auto [p, ec] = std::from_chars(Text.data(), end, V);
  // The whole text has to be used up, so "12x" is refused, as are a leading blank or plus sign and
  // a number out of range. V may already hold 12 after "12x", so callers must test the result
  // before using it.
  return !Text.empty() && ec == std::errc() && p == end;
}

}  // namespace

// The key's type picks the text form, while the variable's own kind decides how its bytes are
// fetched. The two have to agree: a text key on an integer variable would give an empty text.
String ConfigValueText(TKeyType Type, const TConfigVar& Var) {
  switch (Type) {
    case TKeyType::Flag:
      return Var.Number() ? "1" : "0";
    case TKeyType::Text:
    case TKeyType::HeapText:
      return Var.Text();
    case TKeyType::Int32:
      // Printed as signed, which matches the range ParseDecimal accepts: 0xFFFFFFFF becomes "-1"
      // and reads back to the same bits.
      return IntToStr(static_cast<int32_t>(Var.Number()));
    case TKeyType::Int16:
      // Printed as unsigned: 0xFFFF becomes "65535", and reading that stores the same two bytes
      // again.
      return IntToStr(static_cast<int32_t>(Var.Number() & 0xFFFF));
    case TKeyType::Int8:
      return IntToStr(static_cast<int32_t>(Var.Number() & 0xFF));
    case TKeyType::Char:
      return String(1, static_cast<char>(Var.Number()));
    case TKeyType::None:
      break;
  }
  return String();
}

// Text that does not fit the type leaves the variable as it was, so a damaged number or flag in
// the file keeps the current setting.
void SetConfigValue(TKeyType Type, const TConfigVar& Var, std::string_view Text) {
  switch (Type) {
    case TKeyType::Flag: {
      String up(Text);
      UpCaseStrVar(up);
      // Case is folded first, so "Yes" and "yes" both match. A word in neither list changes
      // nothing, and the size of 1 means that an integer field gets its low byte written.
      if (up == "1" || up == "TRUE" || up == "YES") Var.SetNumber(1, 1);
      if (up == "0" || up == "FALSE" || up == "NO") Var.SetNumber(0, 1);
      break;
    }
    case TKeyType::Text:
    case TKeyType::HeapText:
      Var.SetText(Text);
      break;
    case TKeyType::Int32:
    case TKeyType::Int16:
    case TKeyType::Int8: {
      int32_t v = 0;
      // The value is cut to the key's width, not refused: "-1" in a 16-bit key stores 0xFFFF, and
      // "70000" stores 70000 - 65536 = 4464.
      if (ParseDecimal(Text, v)) Var.SetNumber(static_cast<uint32_t>(v), IntegerBytes(Type));
      break;
    }
    case TKeyType::Char:
      // Characters after the first are ignored, and an empty text keeps the old character.
      if (!Text.empty()) Var.SetNumber(static_cast<uint8_t>(Text[0]), 1);
      break;
    case TKeyType::None:
      break;
  }
}

// ---------------------------------------------------------------- the key table

namespace {

// The text forms of the settings whose table entries are generated: the
// nine screen-palette keys and the 65 column layouts.
struct TGeneratedKeys {
  // The first index is the palette set, as in PaletteSets.Main, and the second is the key's part
  // of that palette.
  String Palettes[3][3];
  String Layouts[kPanelKinds][kLayoutsPerKind];
};
// Holds texts just for the length of one read or write: EncodeSettings fills it before the table
// is written, and the table walk fills it before DecodeSettings. At other times it may lag behind
// the real palettes and layouts.
TGeneratedKeys Generated;

// The position of a name is the index into PaletteSets.Main, so reordering this array would load
// palettes into the wrong set. The same holds for the extended names and PaletteSets.Ext.
constexpr const char* kPaletteKeyNames[3] = {"SysColPal", "SysBlWPal", "SysMonPal"};
// Ordered by panel kind, matching the first index of PanelSettings.Layouts.
constexpr const char* kLayoutKeyNames[kPanelKinds] = {"DiskCols", "FindCols", "TempCols", "ArchCols",
                                                      "ArvdCols"};
constexpr const char* kExtPaletteKeyNames[3] = {"ExtColPal", "ExtBlWPal", "ExtMonPal"};
constexpr const char* kConfigSetSections[2] = {"Configuration 1", "Configuration 2"};

// An integer field of a packed record: never bound to a reference, which
// would be unaligned.
#define QOR_FIELD(Record, Name)                                                                          \
  TConfigVar::Packed(                                                                                    \
      reinterpret_cast<uint8_t*>(&(Record)) + offsetof(std::remove_reference_t<decltype(Record)>, Name), \
      sizeof((Record).Name))

// One section's entries.
class TSection {
 public:
  // Keeps a reference to the visitor and a view of the name, not copies, so both must outlive the
  // section object. The sections below are locals or temporaries with constant names, which meets
  // this.
  TSection(const TConfigVisit& V, std::string_view Name) : V_(V), Name_(Name) {}
  void Flag(std::string_view Key, const TConfigVar& Var) { V_(Name_, Key, TKeyType::Flag, Var); }
  void Text(std::string_view Key, const TConfigVar& Var) { V_(Name_, Key, TKeyType::Text, Var); }
  // Text and HeapText are converted alike; the kind held in Var is what leads SetText to replace a
  // heap string.
  void Heap(std::string_view Key, const TConfigVar& Var) { V_(Name_, Key, TKeyType::HeapText, Var); }
  void I32(std::string_view Key, const TConfigVar& Var) { V_(Name_, Key, TKeyType::Int32, Var); }
  void I16(std::string_view Key, const TConfigVar& Var) { V_(Name_, Key, TKeyType::Int16, Var); }
  void I8(std::string_view Key, const TConfigVar& Var) { V_(Name_, Key, TKeyType::Int8, Var); }

 private:
  const TConfigVisit& V_;
  std::string_view Name_;
};

void SystemSetupKeys(const TConfigVisit& V) {
  TSection s(V, "System Setup");
  TSystemSetup& r = SystemSetup;
  s.I16("Options", QOR_FIELD(r, Options));
  s.I16("Advanced", QOR_FIELD(r, Advanced));
  s.Text("Buffer", r.Buffer);
  s.Text("MaxReadBlock", r.MaxReadBlock);
  // Language is a variable of its own, not a field of the packed record, so it can be passed
  // directly without QOR_FIELD.
  s.I16("Language", Language);
  s.Text("Mode1", r.Mode1);
  s.Text("Mode2", r.Mode2);
  s.Text("TempDir", r.TempDir);
  // Carries the text form of PanelSettings.DriveFlags: EncodeSettings refreshes it before writing,
  // and DecodeSettings turns it back after reading.
  s.Text("DrivesFlags", r.DrivesFlags);
  s.I16("FileChangeCheckTime", QOR_FIELD(r, FileChangeCheckTime));
}

void MousePanelAndFileManagerKeys(const TConfigVisit& V) {
  TSection m(V, "Mouse Setup");
  m.I16("HorSence", QOR_FIELD(MouseSetup, HorSence));
  m.I16("VerSence", QOR_FIELD(MouseSetup, VerSence));
  m.I16("Options", QOR_FIELD(MouseSetup, Options));
  m.I16("RightMB", QOR_FIELD(MouseSetup, RightMB));

  TSection p(V, "Panel Defaults");
  p.I16("Sorting", QOR_FIELD(PanelDefaults, Sorting));
  p.I32("Show", QOR_FIELD(PanelDefaults, Show));
  p.I16("LeftPanel", QOR_FIELD(PanelDefaults, LeftPanel));
  p.I16("NetworkDefaults", QOR_FIELD(PanelDefaults, NetworkDefaults));
  p.Flag("FilterInactivePanelOnly", QOR_FIELD(PanelDefaults, FilterInactivePanelOnly));

  TSection f(V, "File Manager Setup");
  TFileManagerSetup& r = FileManagerSetup;
  f.I32("Options", QOR_FIELD(r, Options));
  f.I32("Options2", QOR_FIELD(r, Options2));
  f.I16("Show", QOR_FIELD(r, Show));
  f.I32("AttrOptions", QOR_FIELD(r, AttrOptions));
  f.Text("AttrTags", r.AttrTags);
  f.I16("DriveLineAutoRefresh", QOR_FIELD(r, DriveLineAutoRefresh));
  f.I16("QuickSearch", QOR_FIELD(r, QuickSearch));
  f.I16("QuickSearchByName", QOR_FIELD(r, QuickSearchByName));
  f.Text("QuickDirCount", r.QuickDirCount);
  f.Text("DriveLineDelay", r.DriveLineDelay);
  f.Text("TagChar", r.TagChar);
  f.Text("DirInfo", r.DirInfo);
  f.Text("Descriptions", r.Descriptions);
  f.Text("Custom Masks", r.CustomMasks);
}

void CalendarArchiveEditorViewerKeys(const TConfigVisit& V) {
  TSection c(V, "Alternative Calendar");
  c.I8("SundayFirst", QOR_FIELD(AltCalendar, SundayFirst));
  c.I32("OptionFlags", QOR_FIELD(AltCalendar, OptionFlags));

  TSection a(V, "Archives");
  a.Text("DefaultArchiver", ArchiveSetup.DefaultArchiver);
  a.I16("DefaultArcMode", QOR_FIELD(ArchiveSetup, DefaultArcMode));
  a.I16("Options", ArchiveOptions);
  a.I16("ArcOptions", QOR_FIELD(ArchiveSetup, ArcOptions));
  a.I16("ResOptions", QOR_FIELD(ArchiveSetup, ResOptions));
  a.Text("Executables", Executables);
  a.I16("UsePATHEXT", UsePATHEXT);

  TSection e(V, "Editor Defaults");
  TEditorDefaults& r = EditorDefaults;
  e.I32("Options", QOR_FIELD(r, Options));
  e.I32("OptionsE", QOR_FIELD(r, OptionsE));
  e.Text("FastSearchDeep", r.FastSearchDeep);
  e.I16("CPOptions", EditorCPOptions);
  e.Text("LMargin", r.LMargin);
  e.Text("RMargin", r.RMargin);
  e.Text("Paragraph", r.Paragraph);
  e.Text("TabSize", r.TabSize);
  e.I16("NewLine", QOR_FIELD(r, NewLine));
  e.Text("AutoBrackets", r.AutoBrackets);
  e.I16("LineNumDisplay", QOR_FIELD(r, LineNumDisplay));
  e.I16("UsedCodePages", EditorUsedCodePages);
  e.Text("UsedChar", r.UsedChar);

  TSection v(V, "Viewer Defaults");
  TViewerDefaults& w = ViewerDefaults;
  v.I16("ViewMode", QOR_FIELD(w, ViewMode));
  v.I32("Options", QOR_FIELD(w, Options));
  v.Text("TabSize", w.TabSize);
  v.Text("BufSize", w.BufSize);
  v.I16("UsedCodePages", ViewerUsedCodePages);
  v.I16("DBFDefaults", QOR_FIELD(w, DBFDefaults));

  TSection d(V, "Disassembler");
  d.I16("SizeMode", QOR_FIELD(DisassemblerSetup, SizeMode));
  d.I16("Options", QOR_FIELD(DisassemblerSetup, Options));

  // These keys belong to "Viewer Defaults" but are visited after the "Disassembler" ones, so a
  // visitor cannot assume that a section's keys arrive in one run.
  v.I16("PKTCOrigin", QOR_FIELD(w, PKTCOrigin));
  v.I16("PKTCArea", QOR_FIELD(w, PKTCArea));
  v.I16("PKTCCitate", QOR_FIELD(w, PKTCCitate));
  v.I16("PKTCCluges", QOR_FIELD(w, PKTCCluges));
}

void StartupToGamesKeys(const TConfigVisit& V) {
  TSection s(V, "Startup Defaults");
  s.I16("Load", QOR_FIELD(StartupDefaults, Load));
  s.I16("UnLoad", QOR_FIELD(StartupDefaults, UnLoad));
  s.I16("Slices", QOR_FIELD(StartupDefaults, Slices));
  s.I16("Addition", QOR_FIELD(StartupDefaults, Addition));

  TSection l(V, "Long File Names");
  l.I16("MainOpts", QOR_FIELD(LongFileNames, MainOpts));
  l.Text("2ColChar", LongFileNames.TwoColChar);

  TSection p(V, "Printer Defaults");
  p.I16("Device", QOR_FIELD(PrinterDefaults, Device));
  p.Text("Init", PrinterDefaults.Init);
  p.Text("Ending", PrinterDefaults.Ending);

  TSection v(V, "Screen Savers");
  v.Text("Time", ScreenSaverSetup.Time);
  v.I16("Mouse", QOR_FIELD(ScreenSaverSetup, Mouse));

  TSection g(V, "Games Data");
  TGamesData& r = GamesData;
  g.I16("TetrisLevel", QOR_FIELD(r, TetrisLevel));
  g.I16("TetrisStyle", QOR_FIELD(r, TetrisStyle));
  g.I16("TetrisOpt", QOR_FIELD(r, TetrisOpt));
  g.I16("PitonLevel", QOR_FIELD(r, PitonLevel));
  g.Text("PitonHead", r.PitonHead);
  g.Text("PitonBody", r.PitonBody);
  g.Text("PitonMouse", r.PitonMouse);
  g.Text("PitonWall", r.PitonWall);
  // A key name may start with a digit but a field name may not, hence the differing names here and
  // for "2ColChar" above.
  g.I16("2048Mode", QOR_FIELD(r, Mode2048));
  g.Flag("2048Border", QOR_FIELD(r, Border2048));
  g.I16("PacManLevel", QOR_FIELD(r, PacManLevel));
  g.I16("PacManOptions", QOR_FIELD(r, PacManOptions));
  g.Text("PacManCookie", r.PacManCookie);
  g.Text("PacManMonster", r.PacManMonster);
  g.Text("PacManEaten", r.PacManEaten);
}

void MiscellaneousKeys(const TConfigVisit& V) {
  TSection s(V, "Miscellaneous");
  TMiscSetup& r = MiscSetup;
  s.I16("InformationPanel", QOR_FIELD(r, InformationPanel));
  s.I16("ConfirmOptions", QOR_FIELD(r, ConfirmOptions));
  s.I16("ConfirmOpenNewWin", QOR_FIELD(r, ConfirmOpenNewWin));
  s.I16("UUDecode", QOR_FIELD(r, UUDecode));
  s.I16("UUEncode.Options", QOR_FIELD(r, UUEncodeOptions));
  s.I16("UUEncode.CRC", QOR_FIELD(r, UUEncodeCRC));
  s.Text("UUEncode.Lines", r.UUEncodeLines);
  s.I16("UUEncode.Format", QOR_FIELD(r, UUEncodeFormat));
  // Has to follow the Lines and Format entries, so that during a read it passes on the values just
  // loaded. Being part of the table, it also runs when the table is written or listed.
  ShellSeams.Encoders.SetUUEncodeDefaults(r.UUEncodeLines, r.UUEncodeFormat);
  s.I16("FileListOpts", QOR_FIELD(r, FileListOpts));
  s.I16("CopySndFreq", QOR_FIELD(r, CopySndFreq));
  s.I16("CopySndFreq2", QOR_FIELD(r, CopySndFreq2));
  s.I16("CopySndDel", QOR_FIELD(r, CopySndDel));
  s.I16("CopySndLoop", QOR_FIELD(r, CopySndLoop));
  s.Flag("LowerNames", QOR_FIELD(r, LowerNames));
  s.I32("RegExInternal", RegExpOptions);
  s.I16("RegExGlobal", QOR_FIELD(r, RegExGlobal));
  s.Text("NameCompPaths", r.NameCompPaths);
  s.I16("NameCompNPHotkeys", QOR_FIELD(r, NameCompNPHotkeys));
  s.I16("NameCompKWHotkeys", QOR_FIELD(r, NameCompKWHotkeys));
  s.I16("NameCompOptions", QOR_FIELD(r, NameCompOptions));
  s.I16("MiscSetupSelected", QOR_FIELD(r, MiscSetupSelected));
  s.Text("NameCompTime", r.NameCompTime);
  s.I8("OSOptions", QOR_FIELD(r, OSOptions));
  s.I16("KeyboardOptions", QOR_FIELD(r, KeyboardOptions));
  s.I16("SysSetupOptions", QOR_FIELD(r, SysSetupOptions));
  s.I16("LogEnable", LogEnable);
  s.I16("LogClases", LogClases);
}

void InterfaceAndCountryKeys(const TConfigVisit& V) {
  TSection i(V, "Interface Setup");
  TInterfaceSetup& r = InterfaceSetup;
  i.I16("ClockOpts", ClockOpts);
  i.I16("DriveInfo", QOR_FIELD(r, DriveInfo));
  i.I16("WinExplodeDelay", QOR_FIELD(r, WinExplodeDelay));
  i.I16("ExtExplodeValue", QOR_FIELD(r, ExtExplodeValue));
  i.I32("Options", QOR_FIELD(r, Options));
  i.I32("AdvOptions", QOR_FIELD(r, AdvOptions));
  i.Text("SystemMenuChar", r.SystemMenuChar);
  i.Text("SecurityChar", r.SecurityChar);
  i.I8("FadeDelay", QOR_FIELD(r, FadeDelay));
  i.I16("ShadowX", QOR_FIELD(r, ShadowX));
  i.I16("ShadowY", QOR_FIELD(r, ShadowY));
  i.I8("ShadowAttribute", QOR_FIELD(r, ShadowAttribute));

  TSection c(V, "Country Setup");
  TCountrySetup& k = CountrySetup;
  c.I16("DateFmt", DateFmt);
  c.I16("TimeFmt", TimeFmt);
  c.Text("DateSep", DateSep);
  c.Text("TimeSep", TimeSep);
  c.Text("ThousandSep", ThousandSep);
  c.Text("DecSep", k.DecSep);
  c.Text("DecSign", k.DecSign);
  c.Text("CurSymb", k.CurSymb);
  c.I16("CurFmt", QOR_FIELD(k, CurFmt));
  c.Text("DaysOfWeek", DaysOfWeek);
  // ReadConfig and WriteConfig both fill this text from the case table before the walk; after a
  // read, SetUpCaseTbl puts it into effect.
  c.Text("UpCaseTbl", k.UpCaseTbl);
  c.Text("KbdXLAT", k.KbdXLAT);
}

void ConfigSetAndQuickDirKeys(const TConfigVisit& V) {
  // Both configuration sets have the same keys and differ in their section name alone, so a key
  // added here appears in both.
  for (int n = 0; n < 2; ++n) {
    TSection s(V, kConfigSetSections[n]);
    TConfigSet& r = ConfigSets[n];
    s.Text("Dialogs", r.Dialogs);
    s.Text("Language", r.Language);
    s.Text("Help", r.Help);
    s.Text("Viewers", r.Viewers);
    s.Text("Editors", r.Editors);
    s.Text("HighLight", r.HighLight);
    s.Text("Clipboard", r.Clipboard);
    s.Text("QuickRun", r.QuickRun);
    s.Text("SearchPath", r.SearchPath);
    s.Text("Menu", r.Menu);
    s.Text("Extensions", r.Extensions);
    s.Text("Jotterix", r.Jotterix);
    s.Text("DriveDir", r.DriveDir);
    s.Text("Tetris", r.Tetris);
    s.Text("Archives", r.Archives);
    s.Text("Histries", r.Histries);
    s.Text("Desktop", r.Desktop);
    s.Text("Hints", r.Hints);
  }
  TSection q(V, "Quick Directories");
  // Keys count from 1 and the array from 0: QuickDir1 is QuickDirs[0]. The key is a temporary
  // string that lasts for the visitor's call, so a visitor that keeps it must copy it.
  for (int n = 0; n < 9; ++n) q.Heap("QuickDir" + std::to_string(n + 1), PanelSettings.QuickDirs[n]);
}

void HistoryToColumnKeys(const TConfigVisit& V) {
  TSection h(V, "Histories");
  h.I16("MaxEditHistSize", QOR_FIELD(HistorySetup, MaxEditHistSize));
  h.I16("MaxDirHistSize", QOR_FIELD(HistorySetup, MaxDirHistSize));
  h.I16("MaxCmdHistorySize", QOR_FIELD(HistorySetup, MaxCmdHistorySize));
  h.I16("Options", QOR_FIELD(HistorySetup, Options));

  TSection c(V, "Command Line");
  TCommandLineSetup& r = CommandLineSetup;
  c.I16("Options", QOR_FIELD(r, Options));
  c.Text("Appearance", r.Appearance);
  c.Text("UserMode1", r.UserMode1);
  c.Text("UserMode2", r.UserMode2);
  c.Text("CutCharacters", r.CutCharacters);
  c.Text("DontHandleCmd", r.DontHandleCmd);

  TSection d(V, "Column Defaults");
  // Each key is a single column letter, and its place in kColumnLetters is also the index into
  // ColumnDefaults.Width.
  for (int n = 0; n < kColumnLetterCount; ++n)
    d.Text(std::string(1, kColumnLetters[n]), ColumnDefaults.Width[n]);
  // The layout number is one character counted up from '0', so layout 10 has ':' in its key,
  // giving "DiskCols:". The outer loop runs over the numbers, so layout 0 of each kind comes
  // before layout 1 of the first.
  for (int i = 0; i < kLayoutsPerKind; ++i) {
    for (int k = 0; k < kPanelKinds; ++k)
      d.Text(kLayoutKeyNames[k] + std::string(1, static_cast<char>('0' + i)), Generated.Layouts[k][i]);
  }
}

void ColourToSizeFormatKeys(const TConfigVisit& V) {
  TSection s(V, "System Colors");
  for (int k = 0; k < 3; ++k) {
    // Keys run from SysColPal1 to SysMonPal3. The texts come from Generated, not from the palettes
    // themselves.
    for (int n = 0; n < 3; ++n) s.Text(kPaletteKeyNames[k] + std::to_string(n + 1), Generated.Palettes[k][n]);
  }
  // These three texts stand for VgaPalette, 16 values each, and are converted by EncodeSettings
  // and DecodeSettings.
  s.Text("VgaPalRed", SystemColors.VgaPalRed);
  s.Text("VgaPalGreen", SystemColors.VgaPalGreen);
  s.Text("VgaPalBlue", SystemColors.VgaPalBlue);
  s.Flag("CurrentBlink", CurrentBlink);
  s.I32("CurPalType", QOR_FIELD(SystemColors, CurPalType));

  TSection t(V, "TaskList");
  t.Flag("KillAllowed", QOR_FIELD(TaskListSetup, KillAllowed));
  t.Flag("ShowExePaths", QOR_FIELD(TaskListSetup, ShowExePaths));
  t.Flag("FilteredList", QOR_FIELD(TaskListSetup, FilteredList));
  t.Text("UserTaskFilter", TaskListSetup.UserTaskFilter);

  TSection f(V, "File Size Format");
  TFileSizeFormat& r = FileSizeFormat;
  f.Text("Byte", r.Byte);
  f.Text("Kilo", r.Kilo);
  f.Text("Mega", r.Mega);
  f.Text("Giga", r.Giga);
  f.Text("Tera", r.Tera);
  f.I32("Panel.Kind", QOR_FIELD(r, PanelKind));
  f.I32("Header.Kind", QOR_FIELD(r, HeaderKind));
  f.I32("Operation.Kind", QOR_FIELD(r, OperationKind));
  f.I32("Header.Size", QOR_FIELD(r, HeaderSize));
  f.I32("Panel.Size", QOR_FIELD(r, PanelSize));
  f.I32("Operation.Size", QOR_FIELD(r, OperationSize));
}

#undef QOR_FIELD

}  // namespace

// The order here is the order in which visitors see the keys. A setting added to one of these
// groups is read, written and listed without further code, unless it needs a text form of its own.
void IniKeyTable(const TConfigVisit& Visit) {
  TSection(Visit, "Version").I32("IniVersion", IniVersion);
  SystemSetupKeys(Visit);
  MousePanelAndFileManagerKeys(Visit);
  CalendarArchiveEditorViewerKeys(Visit);
  StartupToGamesKeys(Visit);
  MiscellaneousKeys(Visit);
  InterfaceAndCountryKeys(Visit);
  ConfigSetAndQuickDirKeys(Visit);
  HistoryToColumnKeys(Visit);
  ColourToSizeFormatKeys(Visit);
  // Comes after the walk because it needs the "File Size Format" values, which the last group
  // loads during a read. It runs for writing and listing too.
  ShellSeams.Panels.ApplySizeFormat();
}

// Walks the same table with a visitor that ignores the variables. Section and key are copied
// because the views may point to temporary strings. Extended palette and saver keys are not in the
// table and so not in the result.
std::vector<TConfigKey> ConfigKeyList() {
  std::vector<TConfigKey> keys;
  IniKeyTable([&](std::string_view Section, std::string_view Key, TKeyType Type, const TConfigVar&) {
    keys.push_back({std::string(Section), std::string(Key), Type});
  });
  return keys;
}

// ---------------------------------------------------------------- the file

String ConfigFileName() { return HomeDirPath() + "qor.ini"; }

bool ConfigFileExists() { return FileExists(ConfigFileName()); }

// The variable's current text is the default, so a key missing from the file puts back the value
// the variable already has. One missing key is enough to clear AllKeysFound, and ReadConfig then
// marks the configuration as changed.
void ReadConfigKey(std::string_view Section, std::string_view Key, TKeyType Type, const TConfigVar& Var) {
  String text;
  if (IniGetValue(ConfigFileName(), Section, Key, text, ConfigValueText(Type, Var)) < 0) AllKeysFound = 0;
  SetConfigValue(Type, Var, text);
}

void WriteConfigKey(std::string_view Section, std::string_view Key, TKeyType Type, const TConfigVar& Var) {
  IniSetValue(ConfigFileName(), Section, Key, ConfigValueText(Type, Var));
}

namespace {

constexpr std::string_view kColorsSection = "System Colors";
constexpr std::string_view kSaverSection = "Screen Savers List";
constexpr int kMaxSavers = 256;

// Reads the size first, since it decides how many numbered keys to ask for, then joins the keys
// into one palette. Missing keys here do not clear AllKeysFound.
void ReadExtPalettes() {
  const String file = ConfigFileName();
  for (int k = 0; k < 3; ++k) {
    std::string& pal = PaletteSets.Ext[k];
    const std::string base = kExtPaletteKeyNames[k];
    int32_t size = 0;
    IniGetInt(file, kColorsSection, base + ".Size", size, static_cast<int32_t>(pal.size()));
    // The size is taken as an unsigned 16-bit number before the limit applies: -1 becomes 65535
    // and then 8192, whereas 250 stays 250 and asks for three keys.
    size = std::clamp(size & 0xFFFF, 0, kMaxExtPaletteSize);
    // A key the file lacks keeps the bytes the palette has.
    const std::vector<std::string> current = ExtPaletteKeys(pal);
    std::vector<std::string> keys;
    for (std::size_t n = 0; n < ExtPaletteKeyCount(size); ++n) {
      String text;
      // The number in the key counts from 1. When the stored size exceeds the palette in memory,
      // the extra keys have no current digits, so absent ones come back empty and decode to zero
      // bytes.
      IniGetValue(file, kColorsSection, base + std::to_string(n + 1), text,
                  n < current.size() ? current[n] : "");
      keys.push_back(text.str());
    }
    // Replaces the whole palette, which is why the current digits were taken beforehand. The
    // result has at least 62 bytes even when size is 0.
    pal = DecodeExtPalette(size, keys);
  }
}

void WriteExtPalettes() {
  const String file = ConfigFileName();
  for (int k = 0; k < 3; ++k) {
    const std::string& pal = PaletteSets.Ext[k];
    const std::string base = kExtPaletteKeyNames[k];
    // The size key bounds what is read back: numbered keys left over from a longer palette stay in
    // the file, but ReadExtPalettes does not ask for them.
    IniSetInt(file, kColorsSection, base + ".Size", static_cast<int32_t>(pal.size() & 0xFFFF));
    const std::vector<std::string> keys = ExtPaletteKeys(pal);
    for (std::size_t n = 0; n < keys.size(); ++n)
      IniSetValue(file, kColorsSection, base + std::to_string(n + 1), keys[n]);
  }
}

std::string SaverKey(int N) { return "Saver" + std::to_string(N); }

void ReadSaverList() {
  const String file = ConfigFileName();
  String text;
  IniGetValue(file, kSaverSection, SaverKey(0), text, "");
  // Without a first entry the list in memory is kept. The old list is given up once at least one
  // saver is known to replace it.
  if (text.empty()) return;
  FreeAndClear(ScreenSaverList);
  ScreenSaverList = new TPStrCollection(5, 5);
  // Stops at the first empty entry or after 256 of them. The inner test avoids asking for a key
  // past the last one, Saver255.
  for (int n = 0; n < kMaxSavers && !text.empty();) {
    // Inserting at Count appends, so the list keeps the order of the keys.
    ScreenSaverList->AtInsert(ScreenSaverList->Count, NewStr(text));
    if (++n < kMaxSavers) IniGetValue(file, kSaverSection, SaverKey(n), text, "");
  }
}

void WriteSaverList() {
  // With no list in memory nothing is written, and the saver keys in the file remain as they are.
  if (!ScreenSaverList) return;
  const String file = ConfigFileName();
  // All 256 keys are overwritten first, so names from a longer earlier list do not outlive a
  // shorter one. With three savers, the loop below then sets Saver0 to Saver2.
  for (int n = 0; n < kMaxSavers; ++n) IniSetValue(file, kSaverSection, SaverKey(n), "NILL");
  for (int n = 0; n < ScreenSaverList->Count && n < kMaxSavers; ++n)
    IniSetValue(file, kSaverSection, SaverKey(n), PStrView(static_cast<PString>(ScreenSaverList->At(n))));
}

// The settings kept in several keys or in another form, to their texts
// and back.
void EncodeSettings() {
  for (int k = 0; k < 3; ++k) EncodePaletteKeys(PaletteSets.Main[k], Generated.Palettes[k]);
  EncodeVgaPalette(VgaPalette, SystemColors.VgaPalRed, SystemColors.VgaPalGreen, SystemColors.VgaPalBlue);
  SystemSetup.DrivesFlags = EncodeDriveFlags(PanelSettings.DriveFlags);
  for (int k = 0; k < kPanelKinds; ++k) {
    for (int i = 0; i < kLayoutsPerKind; ++i)
      Generated.Layouts[k][i] = EncodeColumnLayout(PanelSettings.Layouts[k][i]);
  }
}

// The reverse of EncodeSettings. It relies on the table walk having filled the texts; an empty
// palette or flag text changes nothing, since there are no digits to decode.
void DecodeSettings() {
  for (int k = 0; k < 3; ++k) DecodePaletteKeys(Generated.Palettes[k], PaletteSets.Main[k]);
  DecodeVgaPalette(SystemColors.VgaPalRed, SystemColors.VgaPalGreen, SystemColors.VgaPalBlue, VgaPalette);
  DecodeDriveFlags(SystemSetup.DrivesFlags, PanelSettings.DriveFlags);
  for (int k = 0; k < kPanelKinds; ++k) {
    // The first empty text ends the loop for that kind, so its later layouts keep what they have
    // even if their texts are filled.
    for (int i = 0; i < kLayoutsPerKind && !Generated.Layouts[k][i].empty(); ++i) {
      TColumnLayout& l = PanelSettings.Layouts[k][i];
      l = DecodeColumnLayout(Generated.Layouts[k][i]);
      // The text carries title, letters and widths alone, and decoding replaces the whole record.
      // The flags and the value are therefore taken again from the built-in layout of the same
      // kind and number.
      const TColumnLayout builtin = BuiltinColumnLayout(k, i);
      l.Flags1 = builtin.Flags1;
      l.Flags2 = builtin.Flags2;
      l.Value = builtin.Value;
    }
  }
}

// The log class shared by the messages about reading, writing and a failed save.
constexpr uint16_t kConfigLogClass = 0x40;

}  // namespace

void ReadConfig() {
  LogWriteClass("Reading configuration file.", kConfigLogClass);
  // Gives the table entry the case table in use as its default, so a file without that key leaves
  // the upper-case characters as they are.
  CountrySetup.UpCaseTbl = UpCaseTblText();
  // Must be set before the walk: ReadConfigKey can clear it but does not set it again.
  AllKeysFound = 1;
  // The generated keys of a file that lacks them decode to nothing.
  Generated = TGeneratedKeys();
  IniKeyTable(ReadConfigKey);
  ReadExtPalettes();
  // Needs the text loaded by the table walk, so it cannot move above IniKeyTable.
  SetUpCaseTbl(CountrySetup.UpCaseTbl);
  DecodeSettings();
  ReadSaverList();
  // A file from an older version, or one that lacks table keys, marks the configuration as changed
  // even though the user altered nothing.
  if (IniVersion < kConfigVersion || !AllKeysFound) ConfigChanged = 1;
  // Comes last, once the tables, palettes, layouts and saver list all hold the values read.
  ApplySettings();
}

// Hands over the settings without reporting success; SaveConfiguration learns that from IniFlush.
void WriteConfig() {
  LogWriteClass("Writing configuration file.", kConfigLogClass);
  // The derived texts are brought up to date before the walk. Moving this or EncodeSettings below
  // IniKeyTable would write the texts of an earlier read or write.
  CountrySetup.UpCaseTbl = UpCaseTblText();
  EncodeSettings();
  // Set before the walk so that the "IniVersion" key carries the current version; otherwise the
  // next read of an older file would again count as changed.
  IniVersion = kConfigVersion;
  IniKeyTable(WriteConfigKey);
  WriteExtPalettes();
  WriteSaverList();
}

// Answers whether the file was written. ConfigChanged is cleared on success alone, so after a
// failure the settings still count as unsaved.
bool SaveConfiguration() {
  TMessageWindow* window = ShowMessageWindow(LangText(1002));
  WriteConfig();
  const bool saved = IniFlush();
  // The window is freed before the result is examined, so it is gone on both paths and does not
  // stay up behind the error box.
  FreeObject(window);
  if (!saved) {
    const String name = ConfigFileName();
    LogWriteClass("Configuration file not written: " + name.str(), kConfigLogClass);
    ShowMessageBox(LangText(14), {name}, kErrorOK);
    return false;
  }
  ConfigChanged = 0;
  return true;
}

}  // namespace qor
