// How a panel changes what it shows: another directory of its drive,
// another drive, a quick directory, a path given elsewhere; the position
// stack that puts the cursor back when the user goes up again; the
// record at the cursor handed to the drive; the directory sizes.
#include <algorithm>

#include "core/boxhooks.h"
#include "core/fileapi.h"
#include "core/pathnames.h"
#include "core/strings.h"
#include "core/timers.h"
#include "panels/companions.h"
#include "panels/panel.h"
#include "panels/quickdirs.h"
#include "panels/seams.h"
#include "panels/tags.h"
#include "platform/fs.h"
#include "shell/cmdline/histories.h"
#include "core/boxhooks.h"
#include "ui/boxes/msgbox.h"
#include "ui/resources/msgwindow.h"
#include "ui/resources/resources.h"
#include "ui/views/commands.h"
#include "ui/screen/drivers.h"
#include "ui/views/framework.h"

namespace qor {

namespace {

constexpr int32_t kNoQuickDirText = 1059;
constexpr int32_t kBadQuickDirText = 1060;
constexpr int32_t kDirSizesText = 1062;
constexpr uint32_t kStateSelectedFocused = 0x30;

// Both "C:" and "C:\" count as roots; "C:\A" does not, as it has four characters.
bool IsRootPath(std::string_view D) { return D.size() <= 3 && D.size() >= 2 && D[1] == ':'; }

// The split the archives' paths need: ".." is name "." and extension ".".
void PlainSplit(std::string_view Path, String& Dir, String& Name, String& Ext) {
  // The separator stays with Dir and the dot with Ext, so the three parts joined give Path again:
  // "A\B.C" splits into "A\", "B" and ".C".
  const std::size_t sep = Path.find_last_of("\\/:");
  Dir = sep == std::string_view::npos ? std::string_view() : Path.substr(0, sep + 1);
  const std::string_view rest = sep == std::string_view::npos ? Path : Path.substr(sep + 1);
  const std::size_t dot = rest.find_last_of('.');
  Name = dot == std::string_view::npos ? rest : rest.substr(0, dot);
  Ext = dot == std::string_view::npos ? std::string_view() : rest.substr(dot);
}

bool SameName(std::string_view A, std::string_view B) { return A == B; }

}  // namespace

// ---------------------------------------------------------------- the position stack

void TFilePanel::SaveDirPos() {
  // Writes the slot at DirPosCount without marking it valid or moving the count. PushDirPos does
  // both, so it has to come after this call; PopDirPos brings the count back to the same slot.
  DirPos[DirPosCount].Index = Current();
  DirPos[DirPosCount].TopItem = TopItem;
}

void TFilePanel::PushDirPos() {
  // At 255 the push is dropped: the slot is not marked valid and the count stays put.
  if (DirPosCount >= 255) return;
  DirPos[DirPosCount].Valid = 1;
  ++DirPosCount;
}

void TFilePanel::PopDirPos() {
  if (DirPosCount > 0) --DirPosCount;
}

// The exact name first; a name that differs only in case counts too.
bool TFilePanel::RestoreDirPos(std::string_view Name) {
  TDirPos& slot = DirPos[DirPosCount];
  // A slot serves once. Valid is cleared below, so a second call for the same level returns false
  // and leaves the cursor alone.
  if (!slot.Valid) return false;
  PrevDir = Dir;
  SetCurrent(slot.Index);
  TopItem = slot.TopItem;
  slot.Valid = 0;
  // The cursor has already moved by now. False tells the caller that the listing changed and the
  // name has to be searched for.
  if (!Files || slot.Index < 0 || slot.Index >= Files->Count) return false;
  const std::string_view name = Files->Rec(slot.Index)->NameText();
  return SameName(name, Name) || SameIgnoringCase(name, Name);
}

void TFilePanel::FocusName(std::string_view Name) {
  LockUpdate();
  // The saved position wins when its record still bears the name; otherwise the listing is
  // searched, first for the exact name and then ignoring case. With both "readme" and "README"
  // listed, the exact one is taken wherever it stands. A name not found puts the cursor on item 0.
  if (!RestoreDirPos(Name)) {
    int32_t found = -1;
    if (Files) {
      for (int32_t i = 0; i < Files->Count && found < 0; ++i)
        if (SameName(Files->Rec(i)->NameText(), Name)) found = i;
      for (int32_t i = 0; i < Files->Count && found < 0; ++i)
        if (SameIgnoringCase(Files->Rec(i)->NameText(), Name)) found = i;
    }
    PrevDir = Dir;
    SetCurrent(std::max(found, 0));
  }
  UnlockUpdate();
  Refit();
}

void TFilePanel::Refit() {
  PartialDraw = 0;
  if (GetState(sfVisible)) RedrawAll();
}

// ---------------------------------------------------------------- directory changes

void TFilePanel::PanelChangeDir(std::string_view Path) {
  if (Busy || !Drive) return;
  String dir, name, ext;
  LfnFSplit(Path, dir, name, ext);
  const bool archive = Drive->Kind == kDriveKindArchive;
  if (archive && Path.size() >= 4 && Path[1] == '\\' && Path[2] == '.' && Path[3] == '.')
    PlainSplit(Path, dir, name, ext);
  // A closing separator is cut, "C:\DIR\" to "C:\DIR", but a root keeps its own, since "C:" would
  // no longer name the root.
  if (dir.size() > 1 && (dir.back() == '\\' || dir.back() == '/') && !IsRootPath(dir.view())) dir.pop_back();
  while (!dir.empty() && (dir.back() == '.' || dir.back() == ' ')) dir.pop_back();
  // A path with a drive letter replaces a drive that handles going up by a new one for that
  // letter. The number is counted from '@', so 'A' gives 1 and 'C' gives 3. An archive is kept
  // when the path ends in a dot.
  if (dir.size() >= 2 && dir[1] == ':' && Drive->HandlesDirUp() &&
      !(archive && !Path.empty() && Path.back() == '.')) {
    const char letter = UpCaseChar(dir[0]);
    FreeAndClear(Drive);
    Drive = new TDrive(static_cast<uint8_t>(letter - '@'), this, ViewMode);
  }
  if (archive && dir.empty() && name == "." && ext == ".") dir = ".";
  PrevDir = Dir;
  Dir = dir;
  LockUpdate();
  HorzShift = 0;
  Drive->SetDir(Dir.view());
  // Dir is read back from the drive, so the panel holds the path as the drive reports it.
  Drive->GetDir(Dir);
  LastTop = -1;
  TopItem = 0;
  ReadDrive();
  if (!SkipDirHistory) AddDirHistory(Dir.view());
  // The skip holds for one change only.
  SkipDirHistory = false;
  UnlockUpdate();
  const std::string focus = name.str() + ext.str();
  // The rest of the path after the directory is the name to put the cursor on; with none, the
  // cursor goes to "..".
  FocusName(focus.empty() ? std::string_view("..") : std::string_view(focus));
}

bool TFilePanel::PanelDirUp() {
  if (Busy || !Drive) return false;
  const bool handles = Drive->HandlesDirUp();
  HorzShift = 0;
  if (!handles) return false;
  String left;
  Drive->DirUp(left);
  LockUpdate();
  ReadDrive();
  AddDirHistory(Dir.view());
  // RestoreDirPos uses up its slot even when the name differs, so FocusName then goes straight to
  // its search.
  if (!RestoreDirPos(left.view()) && !left.empty()) FocusName(left.view());
  UnlockUpdate();
  Refit();
  return true;
}

void TFilePanel::SwitchToDrive(TDrive* NewDrive, TEvent* Event) {
  if (Busy || !NewDrive) return;
  // A drive that does not handle going up replaces the old one, and Previous becomes null below.
  // Otherwise the old drive stays alive, chained through Previous.
  if (!NewDrive->HandlesDirUp()) FreeAndClear(Drive);
  // The position has to be saved before the new listing is read, while the cursor and TopItem
  // still belong to the old one.
  SaveDirPos();
  PushDirPos();
  NewDrive->Previous = Drive;
  Drive = NewDrive;
  if (Drive->Kind == kDriveKindArchive || Drive->Kind == kDriveKindTape) Drive->SetDir("");
  Drive->Owner = this;
  if (Event) {
    Event->What = evNothing;
    Event->Message.InfoPtr = this;
  }
  HorzShift = 0;
  ReadDrive();
  AddDirHistory(Dir.view());
  SetCurrent(0);
  Refit();
}

bool TFilePanel::SwitchToDiskDrive(std::string_view Path) {
  if (Path.empty()) return false;
  const char letter = UpCaseChar(Path[0]);
  auto* fresh = new TDrive(static_cast<uint8_t>(letter - '@'), this, ViewMode);
  // The new drive is built before the old one is freed, so an abort leaves the panel on its
  // present drive.
  if (UserAbort) {
    FreeObject(fresh);
    return false;
  }
  FreeAndClear(Drive);
  Drive = fresh;
  HorzShift = 0;
  Drive->SetDir(Path);
  Drive->GetDir(Dir);
  if (GetState(sfSelected) && GetState(sfFocused)) SetState(kStateSelectedFocused, true);
  Refit();
  return true;
}

bool TFilePanel::GoToDirectory(std::string_view Path) {
  if (Path.empty()) return false;
  if (SameIgnoringCase(Path, Dir.view())) {
    FocusName("..");
    return true;
  }
  ClearIOErrors();
  os::FileStatus st;
  const bool isDir = os::QueryPathInfo(Path, st) == 0 && (st.Attr & kFaDirectory);
  if (UserAbort) return false;
  // A root stands for its drive; a network name only when the drive map
  // gives it a directory (the search above found it).
  if (!isDir && !(Path.size() == 3 && Path.substr(1) == ":\\" && DirectoryExists(Path))) return false;
  // A drive-letter path needs a disk drive under the panel, so any other kind is swapped out
  // before the change.
  if (Path.size() >= 2 && Path[1] == ':' && Drive && Drive->Kind != kDriveKindDisk && !SwitchToDiskDrive(Path))
    return false;
  const String before = Dir;
  LastTop = -1;
  std::string target(Path);
  if (target.back() != '\\' && target.back() != '/') target += '\\';
  // The added dot takes the place of the name: "C:\DIR" becomes "C:\DIR\.", so DIR counts as part
  // of the directory and not as the file to focus.
  target += '.';
  PanelChangeDir(target);
  Refit();
  // Success means that the directory moved, or that the panel now stands at Path.
  return !SameIgnoringCase(before.view(), Dir.view()) || SameIgnoringCase(Path, Dir.view());
}

void TFilePanel::GoToQuickDir(int32_t N) {
  if (!IsQuickDir(N)) {
    // N counts from 0, while the message shows it from 1.
    ShowMessageBox(GetString(kNoQuickDirText).view(), {FmtArg(N + 1)}, 0x402);
    return;
  }
  // The stored case is kept: on this system another case names another
  // directory.
  String path;
  if (QuickDirPath(N, path) && GoToDirectory(path.view())) return;
  // The path is shown as it is, never read as a format.
  std::string shown;
  for (char c : path.view()) shown += c == '%' ? std::string("%%") : std::string(1, c);
  const std::string text = GetString(kBadQuickDirText).str() + "(" + shown + ")";
  ShowMessageBox(text, {FmtArg(N + 1)}, 0x402);
}

// ---------------------------------------------------------------- the record to the drive

void TFilePanel::PanelUseFile(TEvent& Event, uint16_t Command, int32_t Key) {
  // An empty panel leaves the event untouched for others. Past this point it is consumed, even
  // when the cursor is on a directory and nothing is done.
  if (!Files || Files->Count == 0) return;
  ClearPanelEvent(Event);
  TFileRec* rec = CurrentRec();
  if (!rec || (rec->Attr & kFaDirectory)) return;
  const std::string_view dir = rec->DirText();
  if (IsArchiveMemberPath(dir)) {
    // A member of an archive listed elsewhere: through the archives, once
    // they read one.
    if (Command == 151 || Command == 154) return;
    // The archive's path lies between the first colon and the bar: "ZIP:C:\A.ZIP|DIR" gives
    // "C:\A.ZIP".
    const std::size_t colon = dir.find(':'), bar = dir.find('|');
    PanelsSeams.Archives.UseMember(dir.substr(colon + 1, bar - colon - 1), rec, Command, Key, ViewMode);
    return;
  }
  if (Drive) Drive->UseFile(rec, Command);
}

bool IsArchiveMemberPath(std::string_view S) {
  // The bar is what tells a member from a disk path: "C:\DIR" also has its colon at 1, but no bar.
  const std::size_t colon = S.find(':');
  return colon >= 1 && colon <= 3 && colon != std::string_view::npos && S.find('|') != std::string_view::npos;
}

void TFilePanel::ReportCommandDir(TEvent& Event, bool AnyDrive) {
  if (!GetState(sfVisible) || !Drive) return;
  auto* out = static_cast<String*>(Event.Message.InfoPtr);
  if (!out) return;
  if (!AnyDrive || Drive->Kind == kDriveKindDisk) {
    String s;
    Drive->GetRealDir(s);
    // The sender's string is written only when this panel's directory differs from ActiveDir;
    // otherwise it keeps what it held.
    if (!s.empty() && !SameIgnoringCase(s.view(), ActiveDir.view())) *out = s;
  } else {
    *out = ActiveDir;
  }
}

void TFilePanel::CalcDirSizes(TEvent& Event, bool All) {
  ClearPanelEvent(Event);
  if (!Files || !Drive) return;
  TMessageWindow* window =
      Drive->Kind != kDriveKindDisk ? ShowMessageWindow(GetString(kDirSizesText).view()) : nullptr;
  if (All) {
    for (int32_t i = 0; i < Files->Count; ++i) {
      TFileRec* r = Files->Rec(i);
      if (!(r->Attr & kFaDirectory) || r->IsUpDir) continue;
      Drive->CalcDirSize(r);
      if (EscPressed()) break;
    }
  } else if (TFileRec* cur = CurrentRec()) {
    if (cur->Attr & kFaDirectory) Drive->CalcDirSize(cur);
    // The selected directories are counted besides the one at the cursor, which is skipped here so
    // that it is not counted twice.
    if (SelCount > 0)
      for (int32_t i = 0; i < Files->Count && !UserAbort; ++i)
        if (TFileRec* r = Files->Rec(i); r->Selected && (r->Attr & kFaDirectory) && r != cur) Drive->CalcDirSize(r);
  }
  UserAbort = false;
  FreeObject(window);
  // The sizes have just changed, so a listing in one of these two sort modes is put in order
  // again.
  if (SortMode == 2 || SortMode == 12) SortCollection(Files);
  RecountSelection();
}

void TFilePanel::PanelDriveCommand(TEvent& Event) {
  const auto command = static_cast<uint16_t>(Event.Message.Command);
  ClearPanelEvent(Event);
  if (!Drive) return;
  TFileCollection* list = nullptr;
  if (command == 11008 || command == 11004) {
    // These two commands work on a list of files; without one the drive is not called. The list is
    // freed here after the call.
    list = CollectFiles(this, false);
    if (!list) return;
  }
  if (command == 11034 && InfoLine) InfoLine->DrawView();
  Drive->HandleCommand(command, list);
  FreeObject(list);
}

void TFilePanel::EraseGiven(TEvent& Event) {
  // The list has to be taken from InfoPtr first, because ClearPanelEvent overwrites that field
  // with the panel.
  if (Drive) Drive->EraseFiles(static_cast<TFileCollection*>(Event.Message.InfoPtr), false);
  ClearPanelEvent(Event);
}

void TFilePanel::ClearPanelEvent(TEvent& Event) {
  Event.What = evNothing;
  // InfoPtr tells the sender of a message which view took it.
  Event.Message.InfoPtr = this;
}

}  // namespace qor
