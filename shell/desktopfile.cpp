#include "shell/desktopfile.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/boxhooks.h"
#include "core/collect.h"
#include "core/fileapi.h"
#include "core/memory.h"
#include "core/numfmt.h"
#include "core/pathnames.h"
#include "core/progfiles.h"
#include "core/progutil.h"
#include "core/streams.h"
#include "core/strings.h"
#include "highlight/definitions.h"
#include "platform/environ.h"
#include "platform/fs.h"
#include "platform/oserror.h"
#include "platform/osfile.h"
#include "shell/app/app.h"
#include "shell/base/seams.h"
#include "shell/cmdline/cmdline.h"
#include "shell/cmdline/histories.h"
#include "shell/cmdline/macros.h"
#include "shell/config/config.h"
#include "shell/gadgets/clock.h"
#include "shell/gadgets/grabber.h"
#include "shell/gadgets/trashcan.h"
#include "shell/host/startstate.h"
#include "shell/windows/openfile.h"
#include "shell/windows/savedstate.h"
#include "shell/windows/userscreen.h"
#include "ui/boxes/msgbox.h"
#include "ui/menus/menus.h"
#include "ui/resources/resources.h"
#include "ui/screen/drivers.h"
#include "ui/screen/screen.h"
#include "ui/screen/seams.h"
#include "ui/screen/videomodes.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/windows/desktop.h"

namespace qor {

namespace {

// Sent to the application after a desktop file it could not use, and
// offered to its views when a desktop file was read.
constexpr uint32_t cmDesktopUnusable = 3006;
constexpr uint32_t cmDesktopRead = 11034;
constexpr uint16_t kLogDesktop = 0x40;

constexpr std::string_view kPendingActionChars = "+-=<>|[*{()}";
constexpr uint32_t kPendingActionCommands[] = {150, 153, 236, 189, 237, 191, 11033, 10501, 154, 190, 192, 151};
static_assert(std::size(kPendingActionCommands) == kPendingActionChars.size());

TDesktop* Desk() { return dynamic_cast<TDesktop*>(Framework.Desktop); }


// Reads fields one after another while the stream is sound: a field is
// taken only when it was read whole, and after the first stream error
// nothing more is read, so the present values stay.
class TFieldReader {
 public:
  explicit TFieldReader(TStream& S) : S_(S) {}
  bool Ok() const { return S_.Status == stOk; }
  template <class T>
  bool Num(T& Out) {
    if (!Ok()) return false;
    const T v = S_.ReadNum<T>();
    if (!Ok()) return false;
    Out = v;
    return true;
  }
  bool Bytes(void* Out, std::size_t N) {
    if (!Ok()) return false;
    if (N == 0) return true;
    std::vector<uint8_t> b(N);
    S_.Read(b.data(), N);
    if (!Ok()) return false;
    std::memcpy(Out, b.data(), N);
    return true;
  }
  bool Str(String& Out) {
    if (!Ok()) return false;
    const String v = S_.ReadString();
    if (!Ok()) return false;
    Out = v;
    return true;
  }
  bool Rect(TRect& Out) {
    int32_t v[4] = {};
    for (int32_t& x : v)
      if (!Num(x)) return false;
    Out = StoredRect(TRect(v[0], v[1], v[2], v[3]));
    return true;
  }
  bool Point(TPoint& Out) {
    int32_t x = 0, y = 0;
    if (!Num(x) || !Num(y)) return false;
    Out = {x, y};
    return true;
  }
  TStream& Stream() { return S_; }

 private:
  TStream& S_;
};

void WriteRect(TStream& S, const TRect& R) {
  for (int32_t v : {R.A.X, R.A.Y, R.B.X, R.B.Y}) S.WriteNum(v);
}

// The screen's mode list as the file keeps it (a count byte and 9 bytes a
// mode), taken only when it was read whole.
bool ReadVideoModes(TFieldReader& R) {
  uint8_t count = 0;
  if (!R.Num(count)) return false;
  std::vector<uint8_t> modes(static_cast<std::size_t>(count) * 9);
  if (!R.Bytes(modes.data(), modes.size())) return false;
  Local<TMemoryStream> m;
  m.WriteNum(count);
  m.Write(modes.data(), modes.size());
  m.Seek(0);
  LoadVideoModes(m);
  return true;
}

// The macro slots: a collection of nine macro buffers, nil entries
// allowed; anything else is refused.
bool ReadMacroSlots(TFieldReader& R) {
  if (!R.Ok()) return false;
  // Nothing but a collection is read (another stored object is a stream
  // error, never a stop).
  TCollection* slots = R.Stream().GetAs<TCollection>();
  if (!R.Ok()) {
    FreeObject(slots);
    return false;
  }
  TBaseObject* o = slots;
  bool sound = o == nullptr || IsExactly<TCollection>(slots);
  if (sound && slots)
    for (int32_t i = 0; i < slots->Count; ++i) {
      auto* item = static_cast<TBaseObject*>(slots->At(i));
      if (item && !IsExactly<TMacroBuffer>(item)) sound = false;
    }
  if (!sound) {
    FreeObject(o);
    return true;
  }
  FreeObject(AppState.MacroSlots);
  AppState.MacroSlots = slots;
  return true;
}

// The file's header: 0 or the error.
int32_t ReadHeader(TBufFileStream& S) {
  if (S.Status != stOk || S.GetSize() < kMinDesktopSize || !os::FileIsUsersOwn(S.Handle)) return kDesktopUnreadable;
  char signature[kDesktopSignature.size()];
  S.Read(signature, sizeof signature);
  if (S.Status != stOk) return kDesktopReadError;
  if (std::string_view(signature, sizeof signature) != kDesktopSignature) return kDesktopOtherVersion;
  const String version = S.ReadString();
  const auto format = S.ReadNum<int32_t>();
  if (S.Status != stOk) return kDesktopReadError;
  if (version.view() != kDesktopVersion || format != kDesktopFormat) return kDesktopOtherVersion;
  return 0;
}

// Field 5 after the windows: a pending action queues its command, a plain
// name (blanks removed) is erased when it lies in the private swap
// directory.
void TakePendingField(const String& Field) {
  if (Field.empty()) return;
  if (const uint32_t command = PendingActionCommand(Field[0])) {
    PendingTempName = Field.view().substr(1);
    PutAppCommand(command, &PendingTempName);
    RunAfterStart = false;
    return;
  }
  String name;
  for (char c : Field.view())
    if (c != ' ') name.push_back(c);
  if (!InPrivateSwapDir(name.view())) return;
  SetFileAttrByName(faArchive, name.view());
  EraseFile(name.view());
}

// Puts Data in a new owner-only file beside Target and that file in
// Target's place; the old file stays when a step fails (text 14 for the
// writing, 133 for the replacing).
void ReplaceDesktopFile(const String& Target, std::string_view Data) {
  std::string dir(GetPathDir(Target.view()).view());
  if (dir == Target.view()) dir.clear();
  String temp;
  os::FileHandle h = os::kNoHandle;
  int32_t e = os::ERROR_FILE_EXISTS;
  for (int attempt = 0; attempt < 10 && e == os::ERROR_FILE_EXISTS; ++attempt) {
    char hex[9] = {};
    HexLower8(static_cast<uint32_t>(UniqueStamp()), hex);
    temp = LongMakePath(dir, std::string(hex, 8) + ".dsk");
    e = os::CreateNewFile(temp.view(), h, true);
  }
  if (e == 0) {
    std::size_t done = 0;
    e = os::WriteFile(h, Data.data(), Data.size(), done);
    if (e == 0 && done != Data.size()) e = os::ERROR_DISK_FULL;
    if (e == 0) e = os::FlushFile(h);
    const int32_t closed = os::CloseFile(h);
    if (e == 0) e = closed;
  }
  if (e != 0) {
    if (h != os::kNoHandle) os::DeleteFile(temp.view());
    MessageBoxLng(kCannotWriteText, {FmtArg(temp.view())}, kErrorOK);
    return;
  }
  const int32_t code = RenameReplace(temp.view(), Target.view());
  if (code == 0) return;
  os::DeleteFile(temp.view());
  if (code != os::ERROR_ACCESS_DENIED) ErrorBox2Names(temp.view(), Target.view(), code, kCannotRenameText);
}

}  // namespace

void ResetDesktopFileState() {
  HelpBookmarks = {};
  HighlightSwitch = ViewerSetting = 0;
  FindFileSearchRec = {3, '*', '.', '*'};
  SelectMaskRec = {};
  ReturnDir.clear();
  PendingTempName.clear();
  PendingArcInfo.clear();
  DesktopReserved = 0;
  EditorRect = ViewerRect = NewWindowRect = TRect();
  EditorDeskSize = TPoint();
}

uint32_t PendingActionCommand(char C) {
  const std::size_t at = kPendingActionChars.find(C);
  return at == std::string_view::npos ? 0 : kPendingActionCommands[at];
}

String DesktopFileName() {
  const std::string infix = os::GetEnv("QORDSK");
  return LocateDataFile(ConfigSets[1].Desktop.view(), ConfigSets[0].Desktop.view(), infix, true);
}

String FindDesktopFile() {
  const String pattern =
      LocateDataFile(ConfigSets[1].Desktop.view(), ConfigSets[0].Desktop.view(), os::GetEnv("QORDSK") + "*", true);
  LfnSearchRec sr;
  LfnSearchFirst(pattern.view(), faArchive | os::MustHave(faArchive), sr);
  if (SearchError != 0) return {};
  String name = HomeDirPath() + sr.Name;
  LfnSearchClose(sr);
  return name;
}

// ---------------------------------------------------------------- reading

namespace {

// Field 12; false when the list was damaged (a stream error, or a stored
// object that is no view or does not load), after what loaded before it.
bool LoadWindows(TStream& S) {
  TDesktop* desk = Desk();
  if (!desk) return true;
  bool sound = true;
  {
    String dir;
    LfnGetDir(0, dir);
    CurDirText = dir;
  }
  if (desk->Valid(cmClose)) {
    ShellSeams.Panels.LoadTags();
    desk->CloseAll();
    if (TBackground* old = desk->Background) {
      desk->Background = nullptr;
      desk->Delete(old);
      FreeObject(old);
    }
    for (;;) {
      const auto type = S.ReadNum<int32_t>();
      if (S.Status != stOk) {
        sound = false;
        break;
      }
      if (type == 0) break;
      // Only views are read: any other stored object, or one that does not
      // load, is a stream error and ends the list.
      TView* view = S.LoadAs<TView>(type);
      if (S.Status != stOk || !view) {
        FreeObject(view);
        sound = false;
        break;
      }
      // The saved-state view has put its settings in place as it loaded.
      if (SavedStateView) {
        FreeObject(SavedStateView);
        SavedStateView = nullptr;
        continue;
      }
      view = UiSeams.Shell.VerifyNewView(view);
      if (!view) continue;
      const uint32_t state = view->State;
      view->Hide();
      view->SetState(sfActive, false);
      desk->InsertBefore(view, nullptr);
      if (auto* background = dynamic_cast<TBackground*>(view)) {
        desk->Background = background;
        if (!AppState.UserScreenExists && AppState.CmdLine && AppState.CmdLine->Owner == desk)
          AppState.CmdLine->PutInFrontOf(background);
      }
      if (state & sfVisible) view->Show();
    }
    // A list that ended before its background leaves the desktop its own.
    if (!desk->Background) {
      desk->InitBackground();
      if (desk->Background) desk->InsertBefore(desk->Background, nullptr);
    }
  }
  if (TView* current = desk->Current) current->SetState(sfActive, true);
  return sound;
}

}  // namespace

void LoadDesktopWindows(TStream& S) {
  if (!LoadWindows(S)) ErrorBoxLng(kDesktopReadError);
}

void ReadDesktop() {
  LogWriteClass("Reading desktop file.", kLogDesktop);
  TShellApp* app = Application();
  if (app) app->SetState(sfActive, true);
  TBufFileStream* s = nullptr;
  for (const String& name : {SwapDesktopFileName(), DesktopFileName(), FindDesktopFile()})
    if ((s = OpenReadStream(name.view()))) break;
  if (!s) {
    StartupPass = true;
    return;
  }
  Owned<TBufFileStream> file(s);
  TDesktop* desk = Desk();
  if (!app || !desk || !desk->Valid(cmClose)) return;
  if (IsLowMemory()) {
    file.reset();
    app->OutOfMemory();
    return;
  }
  if (const int32_t error = ReadHeader(*s)) {
    file.reset();
    ErrorBoxLng(error);
    PutAppCommand(cmDesktopUnusable);
    return;
  }
  // Fields 4 to 11.
  TFieldReader r(*s);
  String pending;
  if (r.Str(ReturnDir) && !ReturnDir.empty()) LfnChDir(ReturnDir.view());
  r.Str(pending);
  r.Str(PendingArcInfo);
  ReadVideoModes(r);
  int32_t mode = ScreenMode;
  r.Num(mode);
  r.Bytes(HelpBookmarks.data(), HelpBookmarks.size());
  TPoint appSize = app->Size, deskSize = desk->Size;
  r.Point(appSize);
  r.Point(deskSize);
  if (!r.Ok()) {
    file.reset();
    ErrorBoxLng(kDesktopReadError);
    return;
  }
  desk->CloseAll();
  if (appSize != app->Size && mode != ScreenMode && (StartupDefaults.Load & 0x02)) app->SetScreenMode(mode);
  const TRect deskBounds = desk->GetBounds();
  deskSize = StoredSize(deskSize);
  const bool resized = deskSize != desk->Size;
  if (resized) {
    desk->Hide();
    desk->GrowTo(deskSize.X, deskSize.Y);
  }
  // A damaged list is told once the desktop shows again: a box in the
  // hidden desktop would wait for a key unseen.
  const bool windowsSound = LoadWindows(*s);
  TakePendingField(pending);
  TRect rect;
  if (r.Rect(rect)) EditorRect = rect;
  uint8_t trashVisible = 0;
  const bool trashRead = r.Num(trashVisible);
  ReadMacroSlots(r);
  r.Rect(rect);  // the clock's bounds: its place is its default one
  if (trashRead && trashVisible == 1 && TrashCan) TrashCan->Show();
  if (resized) {
    TRect b = deskBounds;
    desk->Locate(b);
    desk->Show();
  }
  if (app->Clock) {
    TRect old = desk->GetExtent();
    app->Clock->PlaceClock(true, true, old);
  }
  if (trashRead && trashVisible == 1 && r.Rect(rect) && TrashCan) TrashCan->Locate(rect);
  r.Num(HighlightSwitch);
  r.Num(ViewerSetting);
  r.Num(DesktopReserved);
  TPoint mouse;
  r.Point(mouse);  // the terminal's pointer cannot be moved
  TPoint a, b;
  if (r.Point(a) && r.Point(b) && (UiSettings.InterfaceOptions & 0x400)) {
    GrabState.A = StoredPoint(a);
    GrabState.B = StoredPoint(b);
  }
  r.Bytes(FindFileSearchRec.data(), FindFileSearchRec.size());
  r.Bytes(SelectMaskRec.data(), SelectMaskRec.size());
  if (r.Ok()) LoadCmdLineState(*s);
  if (r.Ok() && (UiSettings.InterfaceOptions & 0x2000))
    if (auto* bar = dynamic_cast<TMenuView*>(Framework.MenuBar)) LoadMenuDefaults(*s, bar->Menu);
  if (r.Ok()) LoadToolState(*s);
  const bool sound = windowsSound && r.Ok();
  desk->Redraw();
  file.reset();
  // What loaded stays; a file cut short or damaged anywhere is told.
  if (!sound) ErrorBoxLng(kDesktopReadError);
  AppMessage(evCommand, cmDesktopRead, nullptr);
}

// ---------------------------------------------------------------- writing

namespace {

// The desktop's views front to back but Except (the command line) and
// those that are never stored, then nil.
void StoreViewsBut(TStream& S, const TView* Except) {
  // The saved-state view first, which carries the tools' settings.
  const bool made = SavedStateView == nullptr;
  if (made) SavedStateView = new TSavedStateView;
  S.Put(SavedStateView);
  if (made) FreeAndClear(SavedStateView);
  if (TGroup* desk = Framework.Desktop) {
    std::vector<TView*> views;
    desk->ForEach([&](TView* V) {
      if (V != Except && !(V->Options & ofNotStored)) views.push_back(V);
    });
    for (TView* v : views) S.Put(v);
  }
  S.Put(nullptr);
}

}  // namespace

void StoreDesktopWindows(TStream& S) { StoreViewsBut(S, nullptr); }

void WriteDesktop() {
  const bool toDesktopFile = StartupDefaults.UnLoad & 0x02;
  const String target = toDesktopFile ? DesktopFileName() : SwapDesktopFileName();
  ShellSeams.Panels.SaveTags();
  ClearIOErrors();
  LogWriteClass("Writing desktop file.", kLogDesktop);
  TShellApp* app = Application();
  TGroup* desk = Framework.Desktop;
  if (!app || !desk || IsLowMemory()) return;
  Local<TMemoryStream> s;
  s.Write(kDesktopSignature.data(), kDesktopSignature.size());
  s.WriteString(kDesktopVersion);
  s.WriteNum(kDesktopFormat);
  s.WriteString(ReturnDir.view());
  s.WriteString(PendingTempName.view());
  s.WriteString(PendingArcInfo.view());
  StoreVideoModes(s);
  s.WriteNum<int32_t>(ScreenMode);
  s.Write(HelpBookmarks.data(), HelpBookmarks.size());
  for (int32_t v : {app->Size.X, app->Size.Y, desk->Size.X, desk->Size.Y}) s.WriteNum(v);
  // The command line is not stored with the windows.
  StoreViewsBut(s, AppState.CmdLine);
  WriteRect(s, EditorRect);
  const bool trashVisible = TrashCan && (TrashCan->State & sfVisible);
  s.WriteNum<uint8_t>(trashVisible ? 1 : 0);
  s.Put(AppState.MacroSlots);
  TRect clock;
  if (app->Clock) {
    TRect old = desk->GetExtent();
    app->Clock->PlaceClock(true, true, old);
    clock = app->Clock->GetBounds();
  }
  WriteRect(s, clock);
  if (trashVisible) WriteRect(s, TrashCan->GetBounds());
  s.WriteNum(HighlightSwitch);
  s.WriteNum(ViewerSetting);
  s.WriteNum(DesktopReserved);
  for (int32_t v : {MouseWhere.X, MouseWhere.Y, GrabState.A.X, GrabState.A.Y, GrabState.B.X, GrabState.B.Y})
    s.WriteNum(v);
  s.Write(FindFileSearchRec.data(), FindFileSearchRec.size());
  s.Write(SelectMaskRec.data(), SelectMaskRec.size());
  StoreCmdLineState(s);
  if (UiSettings.InterfaceOptions & 0x2000)
    if (auto* bar = dynamic_cast<TMenuView*>(Framework.MenuBar)) StoreMenuDefaults(s, bar->Menu);
  StoreToolState(s);
  if (s.Status != stOk) {
    MessageBoxLng(kCannotWriteText, {FmtArg(target.view())}, kErrorOK);
    return;
  }
  std::string bytes(static_cast<std::size_t>(s.GetSize()), '\0');
  s.Seek(0);
  s.Read(bytes.data(), bytes.size());
  ReplaceDesktopFile(target, bytes);
}

void SaveDesktopNow() {
  const uint16_t unload = StartupDefaults.UnLoad;
  StartupDefaults.UnLoad |= 0x02;
  WriteDesktop();
  StartupDefaults.UnLoad = unload;
}

}  // namespace qor
