// The panel's key table: every key that reaches the dispatcher, in the
// order the keys are tested, and the Enter keys that open the entry under
// the cursor (enter a directory, leave through "..", open an archive as a
// drive, run the file).
#include <string>

#include "core/pathnames.h"
#include "core/progfiles.h"
#include "core/strings.h"
#include "panels/companions.h"
#include "panels/panelwin.h"
#include "panels/panel.h"
#include "panels/quickdirs.h"
#include "panels/seams.h"
#include "panels/selection.h"
#include "platform/keycodes.h"
#include "shell/cmdline/cmdline.h"
#include "shell/cmdline/histories.h"
#include "shell/config/config.h"
#include "shell/host/bridge.h"
#include "core/boxhooks.h"
#include "ui/boxes/msgbox.h"
#include "ui/resources/resources.h"
#include "ui/views/commands.h"
#include "ui/screen/drivers.h"
#include "ui/views/framework.h"

namespace qor {

namespace {

using os::KeyCodeOf;
using os::PcKey;
// Maps key codes to panel actions and carries out those that open or leave what the cursor stands
// on. PanelKeyDown tries the codes from top to bottom and stops at the first that fits, handing
// the work to methods here or to the hooks in PanelsSeams. EnterKey chooses between the command
// line, the drive menu, an archive, a program and a directory, while EnterItem and LeaveDir take
// one step in or out. EnterKey pushes a directory position on the way in, and both it and LeaveDir
// pop one on the way out. These three use up their key but do nothing while Busy.
constexpr uint8_t kS = os::kModShift, kC = os::kModCtrl, kA = os::kModAlt;

enum : uint32_t {
  cmEnterOnFile = 10501,
  cmRunCommandLine = 10500,
  cmLeftDriveMenu = 205,
  cmRightDriveMenu = 206,
  cmEditDescription = 187,
  cmRereadSource = 3217,
  cmBrowseEntry = 19010,
  cmArchiveView = 260,
  cmArchiveUse = 153,
  cmArchiveEnter = 261,
};

constexpr int32_t kStoreQuickDirText = 37;
constexpr int32_t kCustomMaskedText = 1035;
constexpr int32_t kRunMaskedText = 818;
constexpr int32_t kDesktopObjectTitle = 1237;
constexpr int32_t kDesktopObjectLabel = 1238;
constexpr int32_t kDesktopObjectHistory = 194;

constexpr uint32_t kOptBackspaceUp = 0x100;
constexpr uint32_t kOptRefuseMasked = 0x10000;
constexpr uint32_t kOptFullPaths = 0x10000000;
// The two flags share the value 0x02 but belong to different words: this one is tested in
// ArchiveOptions, the next in ArcOptions and ResOptions of ArchiveSetup.
constexpr uint16_t kArcEnterRuns = 0x02;
constexpr uint16_t kArcOpenAsDrive = 0x02;

const PcKey kDigits[10] = {PcKey::D1, PcKey::D2, PcKey::D3, PcKey::D4, PcKey::D5,
                           PcKey::D6, PcKey::D7, PcKey::D8, PcKey::D9, PcKey::D0};

// These stop the build if a key code differs from the value expected here. They also show the
// layout: above the low 16 bits Shift adds 0x30000, Ctrl 0x40000 and Alt 0x80000, so
// Ctrl+Alt+Shift+1 is 0x7800 + 0xF0000 = 0xF7800.
static_assert(KeyCodeOf(PcKey::D1, kA) == 0x87800 && KeyCodeOf(PcKey::D0, kA) == 0x88100);
static_assert(KeyCodeOf(PcKey::D1, kC | kA | kS) == 0xF7800 && KeyCodeOf(PcKey::D0, kC | kA | kS) == 0xF8100);
static_assert(KeyCodeOf(PcKey::D0, kC) == 0x40B00 && KeyCodeOf(PcKey::Backslash, kC) == 0x42B00);
static_assert(KeyCodeOf(PcKey::KpPlus) == 0x4E2B && KeyCodeOf(PcKey::KpPlus, kA) == 0x84E00 &&
              KeyCodeOf(PcKey::KpPlus, kC) == 0x49000 && KeyCodeOf(PcKey::KpMinus, kC | kS) == 0x78E00);
static_assert(KeyCodeOf(PcKey::KpMultiply, kC | kA) == 0xC9600 && KeyCodeOf(PcKey::KpDivide, kC | kA) == 0xCA400);
static_assert(KeyCodeOf(PcKey::KpDivide) == 0xE02F && KeyCodeOf(PcKey::KpDivide, kC) == 0x49500 &&
              KeyCodeOf(PcKey::KpMultiply, kS) == 0x3372A);
static_assert(KeyCodeOf(PcKey::Equals, kC | kA | kS) == 0xF8300 && KeyCodeOf(PcKey::R, kC) == 0x41312);
static_assert(KeyCodeOf(PcKey::Home, kA) == 0x89700 && KeyCodeOf(PcKey::End, kC | kA) == 0xC9F00);
static_assert(KeyCodeOf(PcKey::Insert, kA) == 0x8A200 && KeyCodeOf(PcKey::Insert, kC | kA) == 0xCA200 &&
              KeyCodeOf(PcKey::Insert, kC | kS) == 0x79200 && KeyCodeOf(PcKey::Insert, kS) == 0x35200);
static_assert(KeyCodeOf(PcKey::Backspace, kS) == 0x30E08 && KeyCodeOf(PcKey::Delete, kC | kS) == 0x79300);
static_assert(KeyCodeOf(PcKey::Enter, kA) == 0x81C00 && KeyCodeOf(PcKey::Enter, kC | kA) == 0xC1C00);

// The digit key (0 = "1" ... 9 = "0") whose code with Mods is Key; -1.
int32_t DigitOf(uint32_t Key, uint8_t Mods) {
  for (int32_t i = 0; i < 10; ++i)
    if (KeyCodeOf(kDigits[i], Mods) == Key) return i;
  return -1;
}

bool Is(uint32_t Key, std::initializer_list<uint32_t> Codes) {
  for (uint32_t c : Codes)
    if (Key == c) return true;
  return false;
}

bool ShiftHeld() { return GetShiftState() & (kbLeftShift | kbRightShift); }
bool CtrlHeld() { return GetShiftState() & kbCtrlShift; }

bool LineEmpty() { return CmdLineText.empty(); }

bool ArchiveOpensAsDrive() {
  return (ArchiveSetup.ArcOptions & kArcOpenAsDrive) || (ArchiveSetup.ResOptions & kArcOpenAsDrive);
}

// The host bridge's strings end with a zero.
int32_t QueryObject(std::string_view Name) { return Bridge.WinQueryObjectSh(std::string(Name).c_str()); }

}  // namespace

bool TFilePanel::IsLeftPanel() const {
  const auto* w = dynamic_cast<const TPanelWindow*>(Owner);
  return w && w->LeftFilePanel == this;
}

// True as soon as an item of the Custom Masks list equals UpperName (no
// wildcards).
bool IsCustomMasked(std::string_view UpperName) {
  // Only the list is put in upper case, so the caller must pass the name that way already. With
  // the list "*.tmp; setup.exe" the name SETUP.EXE matches after the blank is trimmed, while A.TMP
  // does not, as the star is compared as a plain character.
  const std::string list = UpStr(FileManagerSetup.CustomMasks.view()).str();
  std::size_t start = 0;
  // After a trailing separator start equals the size; substr allows that and gives an empty item,
  // which is skipped.
  while (start <= list.size()) {
    const std::size_t end = list.find_first_of(",;", start);
    const std::string_view item =
        TrimView(std::string_view(list).substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (!item.empty() && item == UpperName) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

bool OpenHypertextByExt(std::string_view Path) {
  String dir, name, ext;
  LfnFSplit(Path, dir, name, ext);
  if (UpStr(ext.view()).view() != ".TZR") return false;
  return PanelsSeams.Help.OpenHypertextFile(Path, 1, 0);
}

void OpenWpsFolder(std::string_view Dir) {
  const int32_t handle = QueryObject(Dir);
  Bridge.WinOpenObjectSh(handle, 0, 1);
}

// An executable becomes a program object under a title the user can edit, and other files become a
// shadow after a question. Leaving either box without OK creates nothing.
void CreateDesktopObject(std::string_view Path) {
  String dir, name, ext;
  LfnFSplit(Path, dir, name, ext);
  std::string cls, setup;
  String title;
  if (IsExecutableExt(ext.view())) {
    title = CapitalizeWordsAnsi(name.view());
    const std::string boxTitle = GetString(kDesktopObjectTitle).str() + name.str() + ext.str();
    if (InputBoxWide(boxTitle, GetString(kDesktopObjectLabel).view(), title, 255, kDesktopObjectHistory) != cmOK)
      return;
    cls = "WPProgram";
    setup = "EXENAME=" + std::string(Path);
  } else {
    title = name.str() + ext.str();
    const std::string text = GetString(kDesktopObjectTitle).str() + title.str() + " ?";
    if (ShowMessageBox(text, {}, 0x10403) != static_cast<int32_t>(cmOK)) return;
    cls = "WPShadow";
    setup = "SHADOWID=" + std::string(Path);
  }
  // The temporary title string lives until the call ends, so its pointer is good only for the call
  // itself.
  Bridge.WinCreateObjectSh(cls.c_str(), std::string(title.view()).c_str(), setup.c_str(), "<WP_DESKTOP>");
}

// A branch that returns without clear leaves the key for other views; that is how the command line
// gets the keys the panel declines. Codes include their modifiers, whereas ShiftHeld and CtrlHeld
// ask the keyboard at the time of the call.
void TFilePanel::PanelKeyDown(TEvent& Event) {
  const uint32_t key = Event.Key.KeyCode;
  auto clear = [&] { ClearPanelEvent(Event); };

  if (const int32_t n = DigitOf(key, kC | kA | kS); n >= 0) {
    clear();
    if (DriveKind() != kDriveKindDisk) return;
    if (ShowMessageBox(GetString(kStoreQuickDirText).view(), {FmtArg(n + 1)}, 0xA04) == static_cast<int32_t>(cmYes)) {
      SetQuickDir(n, Dir.view());
      ConfigChanged = 1;
    }
    return;
  }
  if (const int32_t n = DigitOf(key, kA); n >= 0) {
    if (n == 9) return;  // Alt+0 has no quick directory
    clear();
    GoToQuickDir(n);
    return;
  }
  if (const int32_t n = DigitOf(key, kC); n >= 0) {
    if (!Drive) return;
    // The index counts from 0 and the modes from 1, so Ctrl+1 gives mode 1 and Ctrl+0, the last
    // digit, mode 10. The drive gets the mode before Reread builds the list again.
    ViewMode = static_cast<uint8_t>(n + 1);
    Drive->SetViewMode(ViewMode);
    if (Framework.Desktop) Framework.Desktop->Lock();
    Reread();
    if (Framework.Desktop) Framework.Desktop->Unlock();
    if (Owner) Owner->DrawView();
    return;
  }
  if (Is(key, {KeyCodeOf(PcKey::Insert, kC | kS), os::kbCtrlIns, KeyCodeOf(PcKey::Insert, kS)})) {
    // With text in the command line, Ctrl+Ins copies names only if Shift is held too. In the other
    // cases, plain Shift+Ins among them, the event goes on untouched.
    if (CtrlHeld() && (LineEmpty() || ShiftHeld())) PanelsSeams.Later.CopyNamesToClipboard(this, Event);
    return;
  }
  if (Is(key, {KeyCodeOf(PcKey::Insert, kC | kA), KeyCodeOf(PcKey::Insert, kC | kA | kS),
               KeyCodeOf(PcKey::Insert, kA)})) {
    if (CtrlHeld())
      PanelsSeams.Later.CopyNamesToClipboard(this, Event);
    else
      Message(this, evCommand, cmEditDescription, nullptr);
    return;
  }
  if (Is(key, {KeyCodeOf(PcKey::Backspace, kS), os::kbBack})) {
    // Plain Backspace goes up only while the command line is empty, since otherwise it has text to
    // delete; with Shift it goes up in both cases.
    if ((FileManagerSetup.Options & kOptBackspaceUp) && (ShiftHeld() || LineEmpty())) LeaveDir(Event);
    return;
  }
  if (key == KeyCodeOf(PcKey::Backslash, kC)) {
    if (!Drive || Busy) return;
    Drive->GoToRoot();
    ReadDrive();
    AddDirHistory(Dir.view());
    SetCurrent(0);
    // In an archive the key goes on past the root and leaves it. LeaveDir clears the event itself,
    // so clear is called only in the other branch.
    if (Drive->Kind == kDriveKindArchive) {
      LeaveDir(Event);
    } else {
      if (Owner) Owner->DrawView();
      clear();
    }
    return;
  }
  if (Is(key, {os::kbCtrlShiftRight, os::kbCtrlShiftLeft, os::kbCtrlRight, os::kbCtrlLeft})) {
    PanelsSeams.Later.CtrlArrowKey(this, Event);
    return;
  }
  if (Is(key, {os::kbAltRight, os::kbAltLeft})) {
    PanelsSeams.Later.BrowseDirHistory(this, Event, key == os::kbAltRight);
    return;
  }
  if (Is(key, {KeyCodeOf(PcKey::Delete, kC | kS), os::kbCtrlDel})) {
    RemoveRecords(Event);
    return;
  }
  if (key == os::kbLeft || key == os::kbRight) {
    const int32_t width = Size.X;
    // If an item is wider than the panel the arrows scroll sideways: with a width of 40 and items
    // of 60, HorzShift runs from 0 to 19. Otherwise they jump by Rows() records and stop at the
    // ends, so Left from record 5 with 20 rows lands on 0.
    const bool wide = width + 1 < ItemWidth;
    if (wide) {
      if (key == os::kbLeft && HorzShift > 0) --HorzShift;
      if (key == os::kbRight && HorzShift < ItemWidth - width - 1) ++HorzShift;
      DrawView();
      if (Header) Header->DrawView();
    } else if (Files && Files->Count > 0) {
      const int32_t step = key == os::kbLeft ? -Rows() : Rows();
      SetCurrent(std::clamp(Current() + step, 0, Files->Count - 1));
    }
    clear();
    return;
  }
  if (key == KeyCodeOf(PcKey::Home, kA)) {
    ExecuteFile(Event);
    return;
  }
  if (Is(key, {os::kbCtrlEnter, KeyCodeOf(PcKey::Enter, kC | kS)})) {
    PanelsSeams.Later.InsertNameInCmdLine(this, Event);
    return;
  }
  if (Is(key, {KeyCodeOf(PcKey::Enter, kC | kA), KeyCodeOf(PcKey::Enter, kC | kA | kS),
               KeyCodeOf(PcKey::Enter, kA)})) {
    if (CtrlHeld()) {
      PanelsSeams.Later.InsertNameInCmdLine(this, Event);
    } else {
      clear();
      ExecuteFile(Event);
    }
    return;
  }
  if (Is(key, {os::kbEnter, os::kbKpEnter, os::kbShiftEnter})) {
    EnterKey(Event, key);
    return;
  }
  if (key == os::kbCtrlHome) return GoToRootEntry(Event);
  if (key == os::kbCtrlEnd) return GoToFirstFile(Event);
  if (key == os::kbCtrlPgUp) return LeaveDir(Event);
  if (key == os::kbCtrlPgDn) return EnterItem(Event);
  if (Is(key, {os::kbAltUp, os::kbAltDown})) {
    PanelsSeams.Later.NextSelected(this, Event, key == os::kbAltDown, false);
    return;
  }
  if (Is(key, {KeyCodeOf(PcKey::Home, kC | kA), KeyCodeOf(PcKey::End, kC | kA)})) {
    PanelsSeams.Later.NextSelected(this, Event, key == KeyCodeOf(PcKey::End, kC | kA), true);
    return;
  }
  if (key == KeyCodeOf(PcKey::R, kC)) {
    Message(this, evCommand, cmRereadSource, nullptr);
    clear();
    return;
  }
  const uint32_t altPlus = KeyCodeOf(PcKey::KpPlus, kA), altMinus = KeyCodeOf(PcKey::KpMinus, kA);
  const uint32_t altShiftPlus = KeyCodeOf(PcKey::KpPlus, kA | kS), altShiftMinus = KeyCodeOf(PcKey::KpMinus, kA | kS);
  if (Is(key, {altPlus, altMinus, altShiftPlus, altShiftMinus})) {
    PanelsSeams.Later.SelectSameName(this, key == altPlus || key == altShiftPlus, false, ShiftHeld());
    clear();
    return;
  }
  if (Is(key, {KeyCodeOf(PcKey::Equals, kC | kA | kS), KeyCodeOf(PcKey::Minus, kC | kA | kS)})) {
    PanelsSeams.Later.SelectSameName(this, key == KeyCodeOf(PcKey::Equals, kC | kA | kS), true, true);
    clear();
    return;
  }
  const uint32_t ctrlPlus = KeyCodeOf(PcKey::KpPlus, kC), ctrlShiftPlus = KeyCodeOf(PcKey::KpPlus, kC | kS);
  if (Is(key, {ctrlPlus, KeyCodeOf(PcKey::KpMinus, kC), ctrlShiftPlus, KeyCodeOf(PcKey::KpMinus, kC | kS)})) {
    const bool plus = key == ctrlPlus || key == ctrlShiftPlus;
    if (!ShiftHeld())
      PanelsSeams.Later.SelectSameColor(this, plus);
    else
      PanelsSeams.Later.SelectSameName(this, plus, true, false);
    clear();
    return;
  }
  if (Is(key, {KeyCodeOf(PcKey::KpMultiply, kC | kA), KeyCodeOf(PcKey::KpDivide, kC | kA)})) {
    RememberSelection(this, key == KeyCodeOf(PcKey::KpMultiply, kC | kA));
    clear();
    return;
  }
  if (Is(key, {KeyCodeOf(PcKey::KpPlus), KeyCodeOf(PcKey::KpPlus, kS)})) {
    SelectByMask(this, true, ShiftHeld());
    clear();
    return;
  }
  if (Is(key, {KeyCodeOf(PcKey::KpMinus), KeyCodeOf(PcKey::KpMinus, kS)})) {
    SelectByMask(this, false, ShiftHeld());
    clear();
    return;
  }
  if (Is(key, {KeyCodeOf(PcKey::KpMultiply, kS), KeyCodeOf(PcKey::KpMultiply, kC | kS), KeyCodeOf(PcKey::KpMultiply),
               KeyCodeOf(PcKey::KpMultiply, kC)})) {
    InvertSelection(this, key == KeyCodeOf(PcKey::KpMultiply, kC | kS) || key == KeyCodeOf(PcKey::KpMultiply, kC));
    clear();
    return;
  }
  if (Is(key, {KeyCodeOf(PcKey::KpDivide), os::kbCtrlScan55, KeyCodeOf(PcKey::KpDivide, kC)})) {
    UnselectAll(this);
    clear();
    return;
  }
}

// Ctrl+Del: the records leave the list (the files stay), in one pass.
void TFilePanel::RemoveRecords(TEvent& Event) {
  if (!Files || Files->Count == 0) return;
  if (Busy) {
    ClearPanelEvent(Event);
    return;
  }
  int32_t cur = Current();
  if (SelCount == 0 || ShiftHeld()) {
    TFileRec* r = CurrentRec();
    if (r && !r->IsUpDir) Files->AtFree(cur);
  } else {
    // Kept records slide down over the removed ones, so their order holds and Count must be set
    // afterwards to drop the stale slots. With four records, the second and fourth selected and
    // the cursor on 3, newCur becomes 2 and Count 2; ResetScrollRange then clamps the cursor to 1,
    // the last one kept.
    int32_t kept = 0, newCur = cur;
    for (int32_t i = 0; i < Files->Count; ++i) {
      auto* r = static_cast<TFileRec*>(Files->Items[i]);
      if (r->Selected) {
        if (i < cur) --newCur;
        Files->FreeItem(r);
        continue;
      }
      Files->Items[kept++] = r;
    }
    Files->Count = kept;
    cur = newCur;
  }
  ResetScrollRange(cur);
  RecountSelection();
  ClearPanelEvent(Event);
}

void TFilePanel::EnterKey(TEvent& Event, uint32_t Key) {
  if (Busy) {
    ClearPanelEvent(Event);
    return;
  }
  // The command line has first call on Enter: a result other than null means it took the key, and
  // the entry under the cursor is not opened.
  if (PanelKeyInfo(Event) >= 0 && Framework.Application && Message(Framework.Application, evCommand, cmRunCommandLine, nullptr)) {
    ClearPanelEvent(Event);
    return;
  }
  TFileRec* rec = CurrentRec();
  if (!rec) return;
  ClearPanelEvent(Event);
  const int32_t kind = DriveKind();
  const bool isFile = !(rec->Attr & kFaDirectory);
  // A path of at most three characters, such as C:\, is a root with nothing above it, so ".."
  // offers this side's drive menu instead.
  if (kind == kDriveKindDisk && rec->IsUpDir && Dir.size() <= 3) {
    if (Owner) Message(Owner, evCommand, IsLeftPanel() ? cmLeftDriveMenu : cmRightDriveMenu, nullptr);
    return;
  }
  const String path = FileRecPath(rec);
  if (kind == kDriveKindDisk && isFile) {
    if (OpenHypertextByExt(path.view())) return;
    if (IsCustomMasked(UpStr(rec->NameText()).view())) {
      if (FileManagerSetup.Options & kOptRefuseMasked) {
        ShowMessageBox(GetString(kCustomMaskedText).str() + std::string(rec->NameText()), {}, 0x402);
        return;
      }
      const std::string q = GetString(kRunMaskedText).str() + std::string(rec->NameText()) + " ?";
      if (ShowMessageBox(q, {}, 0xA03) != static_cast<int32_t>(cmYes)) return;
    }
  }
  SaveDirPos();
  if (kind == kDriveKindFind || kind == kDriveKindTemp) {
    rec->IsUpDir ? LeaveDir(Event) : EnterItem(Event);
    return;
  }
  // Only Enter without Shift tries the file as an archive. If the hook returns false the file goes
  // on to ExecuteFile, so Shift+Enter is the way to run a file that would open as a drive.
  if (ArchiveOpensAsDrive() && (Key == os::kbEnter || Key == os::kbKpEnter) && !ShiftHeld() && isFile &&
      kind == kDriveKindDisk && PanelsSeams.Archives.OpenFileAsDrive(this, path.view(), ViewMode, os::kbEnter))
    return;
  if (isFile) {
    ExecuteFile(Event);
    return;
  }
  if (!rec->IsUpDir) {
    // PanelChangeDir is given the entry to stand on, not the directory to show, as the calls with
    // Dir in LeaveDir and here show. To get inside SRC under C:\WORK the path is therefore
    // C:\WORK\SRC\.. and names the ".." entry within it.
    PanelChangeDir(MakePath(MakePath(rec->DirText(), rec->NameText()).view(), "..").view());
    PushDirPos();
    return;
  }
  // The position is popped before the move, to match the push made on entering. PanelDirUp gets
  // the first try, and the directory is changed here only if it returns false.
  PopDirPos();
  if (!PanelDirUp()) PanelChangeDir(rec->DirText());
}

void TFilePanel::ExecuteFile(TEvent& Event) {
  TFileRec* rec = CurrentRec();
  const int32_t kind = DriveKind();
  if (kind == kDriveKindArchive || kind == kDriveKindTape) {
    // The flags are tried in order. In an archive kArcEnterRuns wins and sends cmEnterOnFile.
    // After that ArcOptions gives cmArchiveView with the Enter code, ResOptions alone gives
    // cmArchiveView with 0, and neither gives cmArchiveUse. A tape starts at the second test.
    if (kind == kDriveKindArchive && (ArchiveOptions & kArcEnterRuns))
      PanelUseFile(Event, static_cast<uint16_t>(cmEnterOnFile), static_cast<int32_t>(os::kbEnter));
    else if (!(ArchiveSetup.ArcOptions & kArcOpenAsDrive))
      !(ArchiveSetup.ResOptions & kArcOpenAsDrive) ? PanelUseFile(Event, cmArchiveUse, static_cast<int32_t>(os::kbEnter))
                                                   : PanelUseFile(Event, cmArchiveView, 0);
    else
      PanelUseFile(Event, cmArchiveView, static_cast<int32_t>(os::kbEnter));
    return;
  }
  if (kind == kDriveKindDisk) {
    ClearPanelEvent(Event);
    if (!rec || (rec->Attr & kFaDirectory) || !Framework.Application) return;
    // The program the record names, by its whole path: never a namesake
    // found elsewhere.
    String path = FileRecPath(rec);
    // The receiver gets the address of a local string and must copy it if the path is needed after
    // Message returns.
    Message(Framework.Application, evCommand, cmEnterOnFile, &path);
    return;
  }
  ClearPanelEvent(Event);
}

void TFilePanel::EnterItem(TEvent& Event) {
  ClearPanelEvent(Event);
  if (Busy || !Files || Files->Count == 0) return;
  TFileRec* rec = CurrentRec();
  if (!rec || !Drive) return;
  if (rec->IsUpDir) return LeaveDir(Event);
  const int32_t kind = DriveKind();
  if (kind == kDriveKindArchive) return PanelUseFile(Event, cmArchiveEnter, 0);
  const bool isFile = !(rec->Attr & kFaDirectory);
  if (kind == kDriveKindDisk && isFile &&
      PanelsSeams.Archives.OpenFileAsDrive(this, FileRecPath(rec).view(), ViewMode, 0))
    return;
  if (!Drive->HandlesDirUp()) {
    if (!isFile) PanelChangeDir(MakePath(MakePath(rec->DirText(), rec->NameText()).view(), "..").view());
    return;
  }
  const String s = MakePath(rec->DirText(), rec->NameText());
  if (ShiftHeld()) {
    // The cast only fits the String into InfoPtr; the object is const, so a receiver must not
    // write to it.
    if (Owner) Message(Owner, evCommand, cmBrowseEntry, const_cast<String*>(&s));
    return;
  }
  if (IsArchiveMemberPath(s.view())) {
    // The first colon ends the prefix, before the colon of the drive letter. In ARC:D:\A.ZIP|DOC
    // they stand at 3 and 12, so the archive is the 8 characters D:\A.ZIP and the rest, DOC, is
    // the place inside it.
    const std::size_t colon = s.view().find(':'), bar = s.view().find('|');
    if (PanelsSeams.Archives.OpenFileAsDrive(this, s.view().substr(colon + 1, bar - colon - 1), ViewMode, 0))
      PanelChangeDir(s.view().substr(bar + 1));
    return;
  }
  // The list is left for a disk drive at the entry.
  const String dir(rec->DirText());
  // The path was built into s beforehand, so the record is not needed once its drive is freed. The
  // new drive's number comes from the letter, 'C' - '@' being 3, and an empty path falls back to
  // C.
  FreeAndClear(Drive);
  Drive = new TDrive(static_cast<uint8_t>(UpCaseChar(s.empty() ? 'C' : s[0]) - '@'), this, ViewMode);
  HorzShift = 0;
  PanelChangeDir(s.view());
  Refit();
}

void TFilePanel::LeaveDir(TEvent& Event) {
  ClearPanelEvent(Event);
  if (Busy) return;
  PopDirPos();
  // Passing the present directory shows its parent with the cursor on the directory just left.
  if (!PanelDirUp()) PanelChangeDir(Dir.view());
}

void TFilePanel::GoToRootEntry(TEvent& Event) {
  ClearPanelEvent(Event);
  if (Busy || !Drive) return;
  const String old = Dir;
  Drive->GoToRoot();
  String root;
  Drive->GetDir(root);
  std::string_view rest = old.view().substr(std::min(root.size(), old.size()));
  while (!rest.empty() && (rest.front() == '/' || rest.front() == '\\')) rest.remove_prefix(1);
  const std::string_view first = rest.substr(0, rest.find_first_of("/\\"));
  // Already at the root, so the key tries to go up out of the drive, and failing that reads the
  // root again from the top.
  if (first.empty()) {
    if (!PanelDirUp()) {
      ReadDrive();
      SetCurrent(0);
      Refit();
    }
    return;
  }
  PanelChangeDir(MakePath(root.view(), first).view());
}

void TFilePanel::GoToFirstFile(TEvent& Event) {
  ClearPanelEvent(Event);
  if (Busy || !Files) return;
  // With no file in the list the cursor stays where it is.
  for (int32_t i = 0; i < Files->Count; ++i)
    if (!(Files->Rec(i)->Attr & kFaDirectory)) {
      SetCurrent(i);
      return;
    }
}

}  // namespace qor
