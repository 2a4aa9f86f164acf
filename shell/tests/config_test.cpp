// The configuration file: the key table, the conversions, reading and
// writing, the version check and a save that fails.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/collect.h"
#include "core/numfmt.h"
#include "core/progutil.h"
#include "core/regexp.h"
#include "core/seams.h"
#include "shell/base/seams.h"
#include "shell/config/configcodec.h"
#include "shell/tests/configkit.h"
#include "ui/controls/statictext.h"
#include "ui/resources/msgwindow.h"
#include "ui/screen/drivers.h"
#include "ui/screen/palette.h"
#include "ui/screen/screen.h"
#include "ui/views/groups.h"

namespace qor {
namespace {

using test::ConfigTest;
using test::ReadHostFile;

// Every key of the table in its order: "[Section]" lines, then "Key:type|".
constexpr std::string_view kGoldenKeys = R"(
[Version]
IniVersion:3|
[System Setup]
Options:4|Advanced:4|Buffer:1|MaxReadBlock:1|Language:4|Mode1:1|Mode2:1|TempDir:1|DrivesFlags:1|
FileChangeCheckTime:4|
[Mouse Setup]
HorSence:4|VerSence:4|Options:4|RightMB:4|
[Panel Defaults]
Sorting:4|Show:3|LeftPanel:4|NetworkDefaults:4|FilterInactivePanelOnly:0|
[File Manager Setup]
Options:3|Options2:3|Show:4|AttrOptions:3|AttrTags:1|DriveLineAutoRefresh:4|QuickSearch:4|
QuickSearchByName:4|QuickDirCount:1|DriveLineDelay:1|TagChar:1|DirInfo:1|Descriptions:1|
Custom Masks:1|
[Alternative Calendar]
SundayFirst:5|OptionFlags:3|
[Archives]
DefaultArchiver:1|DefaultArcMode:4|Options:4|ArcOptions:4|ResOptions:4|Executables:1|UsePATHEXT:4|
[Editor Defaults]
Options:3|OptionsE:3|FastSearchDeep:1|CPOptions:4|LMargin:1|RMargin:1|Paragraph:1|TabSize:1|
NewLine:4|AutoBrackets:1|LineNumDisplay:4|UsedCodePages:4|UsedChar:1|
[Viewer Defaults]
ViewMode:4|Options:3|TabSize:1|BufSize:1|UsedCodePages:4|DBFDefaults:4|
[Disassembler]
SizeMode:4|Options:4|
[Viewer Defaults]
PKTCOrigin:4|PKTCArea:4|PKTCCitate:4|PKTCCluges:4|
[Startup Defaults]
Load:4|UnLoad:4|Slices:4|Addition:4|
[Long File Names]
MainOpts:4|2ColChar:1|
[Printer Defaults]
Device:4|Init:1|Ending:1|
[Screen Savers]
Time:1|Mouse:4|
[Games Data]
TetrisLevel:4|TetrisStyle:4|TetrisOpt:4|PitonLevel:4|PitonHead:1|PitonBody:1|PitonMouse:1|
PitonWall:1|2048Mode:4|2048Border:0|PacManLevel:4|PacManOptions:4|PacManCookie:1|PacManMonster:1|
PacManEaten:1|
[Miscellaneous]
InformationPanel:4|ConfirmOptions:4|ConfirmOpenNewWin:4|UUDecode:4|UUEncode.Options:4|
UUEncode.CRC:4|UUEncode.Lines:1|UUEncode.Format:4|FileListOpts:4|CopySndFreq:4|CopySndFreq2:4|
CopySndDel:4|CopySndLoop:4|LowerNames:0|RegExInternal:3|RegExGlobal:4|NameCompPaths:1|
NameCompNPHotkeys:4|NameCompKWHotkeys:4|NameCompOptions:4|MiscSetupSelected:4|NameCompTime:1|
OSOptions:5|KeyboardOptions:4|SysSetupOptions:4|LogEnable:4|LogClases:4|
[Interface Setup]
ClockOpts:4|DriveInfo:4|WinExplodeDelay:4|ExtExplodeValue:4|Options:3|AdvOptions:3|SystemMenuChar:1|
SecurityChar:1|FadeDelay:5|ShadowX:4|ShadowY:4|ShadowAttribute:5|
[Country Setup]
DateFmt:4|TimeFmt:4|DateSep:1|TimeSep:1|ThousandSep:1|DecSep:1|DecSign:1|CurSymb:1|CurFmt:4|
DaysOfWeek:1|UpCaseTbl:1|KbdXLAT:1|
[Configuration 1]
Dialogs:1|Language:1|Help:1|Viewers:1|Editors:1|HighLight:1|Clipboard:1|QuickRun:1|SearchPath:1|
Menu:1|Extensions:1|Jotterix:1|DriveDir:1|Tetris:1|Archives:1|Histries:1|Desktop:1|Hints:1|
[Configuration 2]
Dialogs:1|Language:1|Help:1|Viewers:1|Editors:1|HighLight:1|Clipboard:1|QuickRun:1|SearchPath:1|
Menu:1|Extensions:1|Jotterix:1|DriveDir:1|Tetris:1|Archives:1|Histries:1|Desktop:1|Hints:1|
[Quick Directories]
QuickDir1:2|QuickDir2:2|QuickDir3:2|QuickDir4:2|QuickDir5:2|QuickDir6:2|QuickDir7:2|QuickDir8:2|
QuickDir9:2|
[Histories]
MaxEditHistSize:4|MaxDirHistSize:4|MaxCmdHistorySize:4|Options:4|
[Command Line]
Options:4|Appearance:1|UserMode1:1|UserMode2:1|CutCharacters:1|DontHandleCmd:1|
[Column Defaults]
N:1|S:1|D:1|T:1|E:1|C:1|R:1|P:1|I:1|A:1|U:1|M:1|X:1|Q:1|F:1|G:1|H:1|V:1|W:1|B:1|Z:1|K:1|J:1|@:1|
DiskCols0:1|FindCols0:1|TempCols0:1|ArchCols0:1|ArvdCols0:1|DiskCols1:1|FindCols1:1|TempCols1:1|
ArchCols1:1|ArvdCols1:1|DiskCols2:1|FindCols2:1|TempCols2:1|ArchCols2:1|ArvdCols2:1|DiskCols3:1|
FindCols3:1|TempCols3:1|ArchCols3:1|ArvdCols3:1|DiskCols4:1|FindCols4:1|TempCols4:1|ArchCols4:1|
ArvdCols4:1|DiskCols5:1|FindCols5:1|TempCols5:1|ArchCols5:1|ArvdCols5:1|DiskCols6:1|FindCols6:1|
TempCols6:1|ArchCols6:1|ArvdCols6:1|DiskCols7:1|FindCols7:1|TempCols7:1|ArchCols7:1|ArvdCols7:1|
DiskCols8:1|FindCols8:1|TempCols8:1|ArchCols8:1|ArvdCols8:1|DiskCols9:1|FindCols9:1|TempCols9:1|
ArchCols9:1|ArvdCols9:1|DiskCols::1|FindCols::1|TempCols::1|ArchCols::1|ArvdCols::1|DiskCols;:1|
FindCols;:1|TempCols;:1|ArchCols;:1|ArvdCols;:1|DiskCols<:1|FindCols<:1|TempCols<:1|ArchCols<:1|
ArvdCols<:1|
[System Colors]
SysColPal1:1|SysColPal2:1|SysColPal3:1|SysBlWPal1:1|SysBlWPal2:1|SysBlWPal3:1|SysMonPal1:1|
SysMonPal2:1|SysMonPal3:1|VgaPalRed:1|VgaPalGreen:1|VgaPalBlue:1|CurrentBlink:0|CurPalType:3|
[TaskList]
KillAllowed:0|ShowExePaths:0|FilteredList:0|UserTaskFilter:1|
[File Size Format]
Byte:1|Kilo:1|Mega:1|Giga:1|Tera:1|Panel.Kind:3|Header.Kind:3|Operation.Kind:3|Header.Size:3|
Panel.Size:3|Operation.Size:3|
)";

// Cuts the golden text into items at "|" and at line ends alike. A "[Section]" item sets the
// section for the items after it, so a section may come up twice, as "[Viewer Defaults]" does, and
// the keys still stand in the order of the text.
std::vector<TConfigKey> GoldenKeys() {
  std::vector<TConfigKey> keys;
  std::string section;
  std::size_t at = 0;
  while (at < kGoldenKeys.size()) {
    std::size_t end = kGoldenKeys.find_first_of("|\n", at);
    if (end == std::string_view::npos) end = kGoldenKeys.size();
    const std::string_view item = kGoldenKeys.substr(at, end - at);
    at = end + 1;
    // A "|" at the end of a line is followed by the newline, which gives an empty item between
    // them; so does the newline that opens the raw string.
    if (item.empty()) continue;
    if (item.front() == '[') {
      section = item.substr(1, item.size() - 2);
      continue;
    }
    // The last colon parts key and type, because a key may itself end in one: "DiskCols::1" is the
    // key "DiskCols:" with type 1. A search from the front would leave ":1" for the number, and
    // std::stoi would throw.
    const std::size_t colon = item.rfind(':');
    keys.push_back({section, std::string(item.substr(0, colon)),
                    static_cast<TKeyType>(std::stoi(std::string(item.substr(colon + 1))))});
  }
  return keys;
}

TEST_F(ConfigTest, TheKeyTableVisitsEveryKeyInItsOrder) {
  const std::vector<TConfigKey> want = GoldenKeys();
  const std::vector<TConfigKey> got = ConfigKeyList();
  // The count guards the golden text itself against a lost line. Both size checks must be fatal,
  // as the loop below indexes the two lists side by side.
  ASSERT_EQ(want.size(), 318u);
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i], want[i]) << i << ": " << got[i].Section << " / " << got[i].Key << " instead of "
                               << want[i].Section << " / " << want[i].Key;
  }
}

// Text that does not fit its type leaves the variable as it was: an unknown word for a flag,
// trailing letters, a leading blank, an empty text, or 2147483648, one above the largest signed
// 32-bit number. Numbers too big for the narrow types wrap instead: 70000 - 65536 = 4464 for 16
// bits, 300 - 256 = 44 for 8 bits.
TEST_F(ConfigTest, ValuesConvertByTheirType) {
  struct Case {
    TKeyType Type;
    uint32_t Before;
    const char* Text;
    uint32_t After;
  };
  const Case numbers[] = {
      {TKeyType::Flag, 0, "TRUE", 1},
      {TKeyType::Flag, 0, "yes", 1},
      {TKeyType::Flag, 0, "1", 1},
      {TKeyType::Flag, 1, "0", 0},
      {TKeyType::Flag, 1, "no", 0},
      {TKeyType::Flag, 1, "False", 0},
      {TKeyType::Flag, 1, "maybe", 1},
      {TKeyType::Flag, 0, "", 0},
      {TKeyType::Int16, 7, "70000", 4464},
      {TKeyType::Int16, 7, "-1", 0xFFFF},
      {TKeyType::Int16, 7, "12x", 7},
      {TKeyType::Int16, 7, "", 7},
      {TKeyType::Int16, 7, " 5", 7},
      {TKeyType::Int8, 7, "300", 44},
      {TKeyType::Int32, 7, "-5", 0xFFFFFFFB},
      {TKeyType::Int32, 7, "2147483648", 7},
      {TKeyType::Char, 'a', "", 'a'},
      {TKeyType::Char, 'a', "xy", 'x'},
      {TKeyType::None, 7, "9", 7},
  };
  for (const Case& c : numbers) {
    // A fresh copy for each case, so that "unchanged" can be told from "set"; TConfigVar writes
    // through to this variable.
    uint32_t v = c.Before;
    SetConfigValue(c.Type, TConfigVar(v), c.Text);
    EXPECT_EQ(v, c.After) << static_cast<int>(c.Type) << " \"" << c.Text << '"';
  }

  // A 16-bit key keeps only the low 16 bits, whatever the variable's width.
  uint32_t wide = 0x12340000;
  SetConfigValue(TKeyType::Int16, TConfigVar(wide), "5");
  EXPECT_EQ(wide, 0x12340005u);
  wide = 0x12345678;
  // The low half alone is written: 0x5678 is 22136, and the 0x1234 above it does not show.
  EXPECT_EQ(ConfigValueText(TKeyType::Int16, TConfigVar(wide)), "22136");
  uint32_t options = 0xA25A9C3F;
  // A 32-bit key is written as a signed number, so a set top bit gives a minus sign: 0xA25A9C3F is
  // 2723847231, less 2^32 that is -1571120065.
  EXPECT_EQ(ConfigValueText(TKeyType::Int32, TConfigVar(options)), "-1571120065");
  // A flag byte that is neither 0 nor 1 still comes out as "1".
  uint8_t flag = 2;
  EXPECT_EQ(ConfigValueText(TKeyType::Flag, TConfigVar(flag)), "1");
  bool blink = true;
  SetConfigValue(TKeyType::Flag, TConfigVar(blink), "no");
  EXPECT_FALSE(blink);

  // A text longer than the variable is cut to its capacity, here four characters.
  ShortStr<4> text = "ab";
  SetConfigValue(TKeyType::Text, TConfigVar(text), "abcdefg");
  EXPECT_EQ(text, "abcd");
  PString heap = NewStr("old");
  SetConfigValue(TKeyType::HeapText, TConfigVar(heap), "C:\\dir");
  EXPECT_EQ(PStrView(heap), "C:\\dir");
  // An empty text leaves a null pointer, not a pointer to an empty string, so code that reads such
  // a setting must expect null.
  SetConfigValue(TKeyType::HeapText, TConfigVar(heap), "");
  EXPECT_EQ(heap, nullptr);
}

// Every setting of the table and every encoded setting moved off its
// default.
void ScrambleSettings() {
  // Numbers are changed by XOR with a fixed pattern, so the new value differs from the default
  // whatever that is, and a test can state it as default ^ pattern. A second call would undo the
  // change. The last argument of SetNumber agrees with the width of the key's type in bytes.
  IniKeyTable([](std::string_view, std::string_view Key, TKeyType T, const TConfigVar& V) {
    switch (T) {
      case TKeyType::Flag:
        V.SetNumber(V.Number() ? 0 : 1, 1);
        break;
      case TKeyType::Int32:
        V.SetNumber(V.Number() ^ 0x5A5A5A5A, 4);
        break;
      case TKeyType::Int16:
        V.SetNumber(V.Number() ^ 0x5A5A, 2);
        break;
      case TKeyType::Int8:
        V.SetNumber(V.Number() ^ 0x5A, 1);
        break;
      default:
        // The key's name is part of the text, so a value that lands in a neighbour's variable
        // shows up. One-character settings keep just the "Q".
        V.SetText("Q" + std::string(Key));
        break;
    }
  });
  // The flags become 1 to 26, none zero and no two alike, so a shift by one drive cannot go
  // unseen. The colours below stay within 0 to 63, the range of a VGA colour component.
  for (uint8_t i = 0; i < 26; ++i) PanelSettings.DriveFlags[i] = static_cast<uint8_t>(i + 1);
  for (std::size_t i = 0; i < VgaPalette.size(); ++i) VgaPalette[i] = static_cast<uint8_t>(i * 5 % 64);
  for (String& p : PaletteSets.Main)
    for (char& c : p) c = static_cast<char>(c ^ 0x11);
  // Three different lengths: 250 bytes need several keys, 62 is the size shorter palettes are
  // padded to, and 100 lies between them.
  PaletteSets.Ext[0] = std::string(250, '\x5C');
  PaletteSets.Ext[1] = std::string(62, '\x21');
  PaletteSets.Ext[2] = std::string(100, '\xE1');
  for (int k = 0; k < kPanelKinds; ++k) {
    for (int i = 0; i < kLayoutsPerKind; ++i) {
      TColumnLayout& l = PanelSettings.Layouts[k][i];
      l.Title = "Mode " + std::to_string(k) + "." + std::to_string(i);
      l.Letters = "NSD";
      // The text form holds one width per column letter, so widths past the third would be lost in
      // the file. They are cleared here, or the comparison of the raw bytes after reading would
      // fail.
      std::fill(std::begin(l.Widths), std::end(l.Widths), uint8_t{0});
      // Kind and index go into the widths as well as the title, so two layouts that change places
      // are noticed.
      l.Widths[0] = static_cast<uint8_t>(k), l.Widths[1] = static_cast<uint8_t>(i), l.Widths[2] = 0xFE;
      // Fills the column positions from the letters, as they are after a layout is read;
      // EncodedSettings compares these bytes too.
      ParseColumnLayout(l);
    }
  }
  // The table starts at character 0x80, so the entry of 0xF1 is 0xF1 - 0x80 = 0x71.
  UpCaseTbl[0x71] = 0xF0;  // the pair the default table lacks
  // UpCaseChar and LoCaseChar follow the tables built here, so a change to UpCaseTbl has to be
  // followed by this call.
  BuildCaseTables();
}

// The encoded settings, for comparing.
std::string EncodedSettings() {
  // Flags and layouts go in as raw memory, so a difference in any field of a layout counts, even
  // in those the file does not keep.
  std::string s(reinterpret_cast<const char*>(&PanelSettings.DriveFlags), sizeof PanelSettings.DriveFlags);
  s.append(reinterpret_cast<const char*>(PanelSettings.Layouts), sizeof PanelSettings.Layouts);
  s.append(reinterpret_cast<const char*>(VgaPalette.data()), VgaPalette.size());
  for (const String& p : PaletteSets.Main) s += p.str() + "|";
  for (const std::string& p : PaletteSets.Ext) s += p + "|";
  // One character is enough for the case table, as its entry is the one ScrambleSettings changes.
  s += UpCaseChar('\xF1');
  // The list pointer is null when there are no savers, hence the test in the loop's condition.
  for (int32_t i = 0; ScreenSaverList && i < ScreenSaverList->Count; ++i)
    s += std::string(PStrView(static_cast<PString>(ScreenSaverList->At(i)))) + "|";
  return s;
}

// Goes by position: SettingTexts has to give its texts in the order of ConfigKeyList, which
// supplies the names for the messages. The fatal check on the size leaves this helper but not the
// calling test.
void ExpectSettings(const std::vector<std::string>& Want) {
  const std::vector<std::string> got = test::SettingTexts();
  const std::vector<TConfigKey> keys = ConfigKeyList();
  ASSERT_EQ(got.size(), Want.size());
  for (std::size_t i = 0; i < got.size(); ++i)
    EXPECT_EQ(got[i], Want[i]) << keys[i].Section << " / " << keys[i].Key;
}

TEST_F(ConfigTest, SavingIntoAFreshHomeWritesEveryKeyThatReadsBack) {
  // While the file is written a message window says so on the desktop.
  Owned<TGroup> desk(new TGroup(TRect(0, 0, 80, 23)));
  // The framework gets a plain pointer while desk keeps the ownership, so it has to be set back to
  // null before desk goes out of scope.
  Framework.Desktop = desk.get();
  // Static because the hook below captures nothing and can reach it no other way; cleared because
  // a static keeps its text if the test runs again.
  static std::string window;
  window.clear();
  // Called while the file is being written. It notes the text of the first message window it finds
  // on top of the desktop; an empty desktop gives null, which the cast passes on as null.
  CoreSeams.Tests.FileStep = [](std::string_view) {
    auto* w = dynamic_cast<TMessageWindow*>(Framework.Desktop->First());
    if (w && window.empty()) w->ForEach([](TView* V) {
      if (auto* t = dynamic_cast<TStaticText*>(V)) window = t->GetText().str();
    });
  };
  EXPECT_FALSE(ConfigFileExists());
  ConfigChanged = 1;
  ASSERT_TRUE(SaveConfiguration());
  EXPECT_EQ(window, "T1002");
  EXPECT_EQ(desk->First(), nullptr);  // and goes when it is done
  Framework.Desktop = nullptr;
  EXPECT_EQ(ConfigChanged, 0);
  EXPECT_TRUE(ConfigFileExists());
  EXPECT_TRUE(Boxes().empty());
  for (const TConfigKey& k : ConfigKeyList()) {
    String v;
    // The result tells whether the key is there, not the text, so a key with an empty value counts
    // as written.
    EXPECT_GE(IniGetValue(ConfigFileName(), k.Section, k.Key, v, ""), 0) << k.Section << " / " << k.Key;
  }
  String version;
  IniGetValue(ConfigFileName(), "Version", "IniVersion", version, "");
  EXPECT_EQ(version, "20060926");

  const std::vector<std::string> written = test::SettingTexts();
  const std::string encoded = EncodedSettings();
  // Without this step the settings would still hold what was just written, and a ReadConfig that
  // set nothing would pass.
  ScrambleSettings();
  IniClose();
  ReadConfig();
  ExpectSettings(written);
  EXPECT_EQ(EncodedSettings(), encoded);
  EXPECT_EQ(AllKeysFound, 1);
  EXPECT_EQ(ConfigChanged, 0);
}

TEST_F(ConfigTest, AFileWithEveryKeyChangedReachesEverySetting) {
  ScrambleSettings();
  // ScrambleSettings does not touch the saver list, so it is filled here, before the file is
  // written.
  ScreenSaverList = new TPStrCollection(5, 5);
  ScreenSaverList->AtInsert(0, NewStr("M"));
  ScreenSaverList->AtInsert(1, NewStr("run saver.exe"));
  WriteConfig();
  ASSERT_TRUE(IniFlush());
  const std::vector<std::string> written = test::SettingTexts();
  const std::string encoded = EncodedSettings();

  // Everything back to the defaults, then the file read.
  RestoreDefaults();
  // Makes sure the defaults really differ from what was written; otherwise the comparisons after
  // ReadConfig would prove nothing.
  ASSERT_NE(EncodedSettings(), encoded);
  ReadConfig();
  ExpectSettings(written);
  EXPECT_EQ(EncodedSettings(), encoded);
  EXPECT_EQ(ConfigChanged, 0);

  // The framework's copies and the lower layers' settings.
  EXPECT_EQ(UiSettings.InterfaceOptions, 0xD60135F4u ^ 0x5A5A5A5A);
  // The expected numbers are the default ^ the pattern of ScrambleSettings: here 0x3F ^ 0x5A5A5A5A
  // = 0x5A5A5A65. Where the default is 0, as with WinExplodeDelay, the pattern itself remains.
  EXPECT_EQ(UiSettings.InterfaceAdvOptions, 63u ^ 0x5A5A5A5A);
  EXPECT_EQ(UiSettings.FileManagerOptions, 0xA25A9C3Fu ^ 0x5A5A5A5A);
  EXPECT_EQ(UiSettings.WinExplodeDelay, 0x5A5A);
  EXPECT_EQ(UiSettings.ExtExplodeValue, 0x5A5A);
  EXPECT_EQ(UiSettings.SystemMenuChar, "Q");
  EXPECT_EQ(UiSettings.SecurityChar, "Q");
  EXPECT_EQ(UiSettings.EditorOptionsE, 0x1805u ^ 0x5A5A5A5A);
  EXPECT_EQ(UiSettings.KeyboardOptions, 4 ^ 0x5A5A);
  EXPECT_EQ(UiSettings.KbdXLAT, "QKbdXLAT");
  EXPECT_EQ(UiSettings.NameCompPaths, "QNameCompPaths");
  EXPECT_EQ(UiSettings.NameCompOptions, 3 ^ 0x5A5A);
  EXPECT_EQ(UiSettings.NameCompTime, "Q");
  EXPECT_EQ(DriverSettings.SystemAdvanced, 0x3D7u ^ 0x5A5A);
  // The same setting as in the line above, asked for through the seam: both ways must give 0x3D7 ^
  // 0x5A5A = 0x598D.
  EXPECT_EQ(CoreSeams.Shell.SystemAdvanced(), 0x3D7 ^ 0x5A5A);
  EXPECT_EQ(CoreSeams.Shell.QuickSearchByName(), 0x5A5A);
  EXPECT_EQ(DriverSettings.QuickSearch, 0x5A5A);
  EXPECT_EQ(DriverSettings.NameCompNPHotkeys, 0x5A5A);
  EXPECT_EQ(DriverSettings.NameCompKWHotkeys, 0x5A5A);
  EXPECT_EQ(DriverSettings.MouseOptions, 10u ^ 0x5A5A);
  EXPECT_EQ(DriverSettings.MouseRightButton, 1 ^ 0x5A5A);
  EXPECT_EQ(DriverSettings.MouseHorSence, 22 ^ 0x5A5A);
  EXPECT_EQ(DriverSettings.MouseVerSence, 22 ^ 0x5A5A);
  EXPECT_EQ(Language, 1 ^ 0x5A5A);
  EXPECT_EQ(Executables, "QExecutables");
  EXPECT_EQ(RegExpOptions, 0x2402u ^ 0x5A5A5A5A);
  EXPECT_EQ(DateSep, "Q");
  EXPECT_EQ(DaysOfWeek, "QDaysOfWeek");
  EXPECT_EQ(ClockOpts, 13 ^ 0x5A5A);
  EXPECT_EQ(LogClases, 0xFF ^ 0x5A5A);
  EXPECT_TRUE(CurrentBlink);
  EXPECT_EQ(UpCaseChar('\xF1'), '\xF0');
  EXPECT_EQ(PStrView(PanelSettings.QuickDirs[8]), "QQuickDir9");
}

TEST_F(ConfigTest, AnOldVersionOrAMissingKeyMarksTheFileForRewriting) {
  // "NILL" as the value takes the key out of the file, and as the key it takes out the whole
  // section. The versions lie on both sides of the current one: 20060925 is one too low and asks
  // for a rewrite, a higher one does not.
  struct Case {
    const char* What;
    const char *Section, *Key, *Value;
    bool Changed;
  };
  const Case cases[] = {
      {"complete", "Version", "IniVersion", "20060926", false},
      {"newer", "Version", "IniVersion", "20990101", false},
      {"old version", "Version", "IniVersion", "20060925", true},
      {"missing key", "Games Data", "PacManEaten", "NILL", true},
      {"missing section", "TaskList", "NILL", "NILL", true},
      {"extra key only", "Games Data", "Unknown", "1", false},
  };
  for (const Case& c : cases) {
    // Writes the complete file anew, as the case before may have removed a key or a section.
    WriteConfig();
    IniSetValue(ConfigFileName(), c.Section, c.Key, c.Value);
    ASSERT_TRUE(IniFlush());
    ConfigChanged = 0;
    ReadConfig();
    EXPECT_EQ(ConfigChanged, c.Changed) << c.What;
    // An old version marks the file for rewriting although all keys were found, so the two results
    // are checked apart. The string_view makes this a comparison of the characters, not of the
    // pointers.
    EXPECT_EQ(AllKeysFound, c.Value != std::string_view("NILL")) << c.What;
  }
  // The next save writes the current version and every key.
  ConfigChanged = 1;
  ASSERT_TRUE(SaveConfiguration());
  ReadConfig();
  EXPECT_EQ(IniVersion, kConfigVersion);
  EXPECT_EQ(AllKeysFound, 1);
  EXPECT_EQ(ConfigChanged, 0);
}

TEST_F(ConfigTest, ASaveThatFailsIsReportedAndNotForgotten) {
  // The file's place holds a directory (this works as the super-user too).
  ASSERT_EQ(mkdir((HomeHost + "/qor.ini").c_str(), 0700), 0);
  // The mark has to survive the failed save, so that the settings still count as unsaved.
  ConfigChanged = 1;
  EXPECT_FALSE(SaveConfiguration());
  EXPECT_EQ(ConfigChanged, 1);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].Text, "T14");
  EXPECT_EQ(Boxes()[0].Params, std::vector<std::string>{ConfigFileName().str()});
  EXPECT_EQ(Boxes()[0].Options, kErrorOK);
  // The failed save must leave what stands in the file's place as it was; a directory there does
  // not count as an existing configuration file.
  struct stat st {};
  ASSERT_EQ(stat((HomeHost + "/qor.ini").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_FALSE(ConfigFileExists());
}

// ---------------------------------------------------------------- encoded settings

TEST_F(ConfigTest, PaletteKeysDecodeFromTheirOwnEntries) {
  String pal = DefaultMainPalette(0);
  const String before = pal;
  // The 253 entries are shared out over three keys of up to 85 entries, two hex digits each. The
  // 169 digits of the second key make 84 whole entries and one digit left over; the third key
  // gives two entries.
  const String keys[3] = {"", String(std::string(169, 'A')), "0102"};
  DecodePaletteKeys(keys, pal);
  ASSERT_EQ(pal.size(), 253u);
  EXPECT_EQ(pal.substr(0, 85), before.substr(0, 85));  // key 1 empty: entries 1-85 stay
  EXPECT_EQ(pal.substr(85, 84), String(84, '\xAA'));   // entries 86-169
  EXPECT_EQ(pal[169], before[169]);                    // the odd last digit is ignored
  EXPECT_EQ(pal.substr(170, 2), String("\x01\x02"));   // key 3 from entry 171
  EXPECT_EQ(pal.substr(172), before.substr(172));

  String encoded[3];
  EncodePaletteKeys(before, encoded);
  EXPECT_EQ(encoded[0].size(), 170u);
  // The last key holds the remaining 83 entries, 166 digits.
  EXPECT_EQ(encoded[2].size(), 2u * (253 - 170));
  String back(253, '\0');
  DecodePaletteKeys(encoded, back);
  EXPECT_EQ(back, before);
  // A palette of two entries ends within the first key, so the keys after it come out empty.
  String shortPal("\x1F\x2E");
  EncodePaletteKeys(shortPal, encoded);
  EXPECT_EQ(encoded[0], "1F2E");
  EXPECT_TRUE(encoded[1].empty());
}

TEST_F(ConfigTest, DriveFlagsVgaColoursAndExtendedPalettes) {
  uint8_t flags[26] = {};
  // Two digits per drive: the 30 zeros fill drives 0 to 14, the "F" digits start at drive 15. The
  // 26 drives use 52 digits, and the last eight are ignored.
  DecodeDriveFlags(std::string(30, '0') + std::string(30, 'F'), flags);  // 60 digits
  EXPECT_EQ(flags[14], 0x00);
  EXPECT_EQ(flags[15], 0xFF);
  EXPECT_EQ(flags[25], 0xFF);
  EXPECT_EQ(EncodeDriveFlags(flags).size(), 52u);

  TScreenPalette vga = StandardPalette();
  // Red, green and blue have 16 entries each and start at 0, 16 and 32. An empty key leaves its
  // colour alone, a short one changes its first entries, and small hex letters are read too.
  DecodeVgaPalette("3F3F", "", "0a", vga);
  EXPECT_EQ(vga[0], 0x3F);
  EXPECT_EQ(vga[1], 0x3F);
  EXPECT_EQ(vga[16], StandardPalette()[16]);
  EXPECT_EQ(vga[32], 0x0A);
  String r, g, b;
  EncodeVgaPalette(vga, r, g, b);
  EXPECT_EQ(r.substr(0, 4), "3F3F");
  EXPECT_EQ(r.size(), 32u);

  // 40 bytes: padded with '?' to 62; a short key with "0" digits.
  const std::string ext = DecodeExtPalette(40, {std::string(60, '1')});
  ASSERT_EQ(ext.size(), 62u);
  EXPECT_EQ(ext.substr(0, 30), std::string(30, '\x11'));
  EXPECT_EQ(ext.substr(30, 10), std::string(10, '\0'));
  EXPECT_EQ(ext.substr(40), std::string(22, '?'));
  const std::string big(250, '\x7A');
  const std::vector<std::string> keys = ExtPaletteKeys(big);
  ASSERT_EQ(keys.size(), 3u);
  // The first two keys take 100 bytes each, which leaves 50 bytes, or 100 digits, for the third.
  EXPECT_EQ(keys[2].size(), 100u);
  EXPECT_EQ(DecodeExtPalette(250, keys), big);
  // A size above 8192 is cut to 8192, even if there are no keys at all.
  EXPECT_EQ(DecodeExtPalette(9000, {}).size(), 8192u);

  WriteIni("[System Colors]\nExtColPal.Size=9000\nExtBlWPal.Size=3\nExtBlWPal1=ABCDEF\n");
  ReadConfig();
  EXPECT_EQ(PaletteSets.Ext[0].size(), 8192u);
  EXPECT_EQ(PaletteSets.Ext[1], "\xAB\xCD\xEF" + std::string(59, '?'));
  EXPECT_EQ(PaletteSets.Ext[2], DefaultExtPalette(2));  // no keys: as it was
}

TEST_F(ConfigTest, ColumnLayoutsRoundTripAndStopAtTheFirstEmptyKey) {
  TColumnLayout l;
  l.Title = "Brief";
  l.Letters = "NSD";
  l.Widths[0] = 12, l.Widths[1] = 0xA0, l.Widths[2] = 1;
  // Each width is two hex digits with no separator: 12, 0xA0 and 1 give "0C", "A0" and "01".
  EXPECT_EQ(EncodeColumnLayout(l), "Brief|NSD|0CA001");
  ParseColumnLayout(l);
  EXPECT_EQ(l.Positions[1], 1);  // S
  EXPECT_EQ(l.Positions[2], 2);  // D
  const TColumnLayout back = DecodeColumnLayout(EncodeColumnLayout(l));
  // Compares all the bytes of the two layouts, so the positions must already be filled in l; that
  // is why it is parsed first.
  EXPECT_EQ(std::memcmp(&back, &l, sizeof l), 0);

  // The title is cut to 40 characters, the letters are made capitals, and columns without a width
  // get 0.
  const TColumnLayout lower = DecodeColumnLayout(std::string(45, 'x') + "|nsd|0C");
  EXPECT_EQ(lower.Title, String(40, 'x'));
  EXPECT_EQ(lower.Letters, "NSD");
  EXPECT_EQ(lower.Widths[0], 12);
  EXPECT_EQ(lower.Widths[1], 0);
  EXPECT_EQ(DecodeColumnLayout("title only").Title, "title only");

  PanelSettings.Layouts[0][2].Title = "kept";
  // The empty DiskCols1 ends the reading of this kind, so the "Lost" of DiskCols2 never reaches
  // layout 2, which keeps its title.
  WriteIni("[Column Defaults]\nDiskCols0=Full|NT|0D06\nDiskCols1=\nDiskCols2=Lost|N|0D\n");
  ReadConfig();
  EXPECT_EQ(PanelSettings.Layouts[0][0].Title, "Full");
  EXPECT_EQ(PanelSettings.Layouts[0][0].Widths[1], 6);
  // The file keeps no flags, case modes nor date format: the built-in
  // layout's stay.
  EXPECT_EQ(uint32_t{PanelSettings.Layouts[0][0].Value}, 0x5Bu);
  EXPECT_EQ(PanelSettings.Layouts[0][0].Flags2, 3);
  EXPECT_EQ(PanelSettings.Layouts[0][2].Title, "kept");
}

TEST_F(ConfigTest, TheNationalUpperCaseTableRebuildsTheCaseTables) {
  EXPECT_EQ(UpCaseTblText().size(), 128u);
  String table = UpCaseTblText();
  table[0x71] = '\xF0';  // character 0xF1 upper-cases to 0xF0
  WriteIni("[Country Setup]\nUpCaseTbl=" + table.str() + "\n");
  ReadConfig();
  EXPECT_EQ(UpCaseChar('\xF1'), '\xF0');
  // The way back, from capital to small letter, comes from the same table: the file has no key for
  // it.
  EXPECT_EQ(LoCaseChar('\xF0'), '\xF1');
  EXPECT_EQ(CountrySetup.UpCaseTbl, table);
  // One character replaces the entry of 0x80, so the pair set through the file, at entry 0x71, is
  // still there.
  SetUpCaseTbl("\x80");  // a short text replaces the first entries only
  EXPECT_EQ(UpCaseChar('\xF1'), '\xF0');
}

TEST_F(ConfigTest, TheSaverListStartsAtSaver0AndIsWrittenWhole) {
  // An empty Saver0 ends the list before it begins, so "M" is not read and the pointer stays null.
  WriteIni("[Screen Savers List]\nSaver0=\nSaver1=M\n");
  ReadConfig();
  EXPECT_EQ(ScreenSaverList, nullptr);

  WriteIni("[Screen Savers List]\nSaver0=M\nSaver1=T\nSaver2=\nSaver3=L\n");
  ReadConfig();
  ASSERT_NE(ScreenSaverList, nullptr);
  // Reading stops at the empty Saver2, so the "L" of Saver3 is not counted.
  ASSERT_EQ(ScreenSaverList->Count, 2);
  EXPECT_EQ(PStrView(static_cast<PString>(ScreenSaverList->At(1))), "T");

  // A shorter list leaves no stale entries behind.
  ScreenSaverList->AtFree(1);
  WriteConfig();
  ASSERT_TRUE(IniFlush());
  const std::string file = ReadHostFile(HomeHost + "/qor.ini");
  EXPECT_NE(file.find("Saver0=M"), std::string::npos);
  EXPECT_EQ(file.find("Saver1="), std::string::npos);
  // Saver3 was never read into the list, yet it must go from the file as well: the old entries are
  // removed, not just overwritten one by one.
  EXPECT_EQ(file.find("Saver3="), std::string::npos);
}

TEST_F(ConfigTest, TheTableHandsTheEncoderItsKeysAndAppliesTheSizeFormat) {
  // Static because the two seams are given functions without captures. The text is copied into a
  // string of its own, so it can be checked after the call has ended.
  static std::string lines;
  static int calls = 0;
  static uint16_t format = 0;
  ShellSeams.Encoders.SetUUEncodeDefaults = [](std::string_view L, uint16_t F) { lines = L, format = F; };
  ShellSeams.Panels.ApplySizeFormat = [] { ++calls; };
  WriteIni("[Miscellaneous]\nUUEncode.Lines=250\nUUEncode.Format=1\n");
  ReadConfig();
  EXPECT_EQ(lines, "250");
  EXPECT_EQ(format, 1);
  // The size format is applied once for the whole reading, even though the file names none of its
  // keys.
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace qor
