// The application object: the screen layout of its own views, the
// palettes, the title line, the screen mode, suspend and resume. Its
// construction and end with the framework layers are in shell/appinit.cpp,
// the event fetch and the idle work in shell/appevents.cpp, the commands
// in shell/appcommands.cpp: they reach every room of the shell.
#include "shell/app/app.h"

#include <algorithm>

#include "core/boxhooks.h"
#include "core/collect.h"
#include "core/memory.h"
#include "core/progutil.h"
#include "platform/console.h"
#include "shell/base/commands.h"
#include "shell/base/seams.h"
#include "shell/config/config.h"
#include "ui/controls/kbdbutton.h"
#include "ui/keys/keyconv.h"
#include "ui/menus/menuboxes.h"
#include "ui/resources/resources.h"
#include "ui/screen/drivers.h"
#include "ui/screen/palette.h"
#include "ui/screen/screen.h"
#include "ui/screen/videomodes.h"
#include "ui/status/statusline.h"
#include "ui/views/commands.h"
#include "ui/views/drawing.h"
#include "ui/views/framework.h"
#include "ui/windows/desktop.h"

namespace qor {

// Keeps the application's own rows, the bar, the desktop, the status line and the title line, in
// places that follow from the screen size and the interface settings. LayoutRows turns the height
// and the option bits into row numbers; the Init methods create views there, and PlaceOwnViews
// puts them back after a size change. The views are shared through Framework and AppState, where a
// null pointer means there is no such view at present. SetScreenMode ties this together: it takes
// mouse and video down, changes the mode, brings them up and passes the new size to ChangeBounds.
TAppState AppState;

namespace {

// The objects of the dialogs file the application is made of.
constexpr int32_t kMenuBarObject = 61;
constexpr int32_t kStatusLineObject = 62;
constexpr std::string_view kInvalidResourceFile = "Invalid resource file.";
constexpr int32_t kOutOfMemoryText = 15;
// The commands of the panels' window that wait for its issue.
constexpr uint8_t kFirstPanelCommand = 200, kLastPanelCommand = 219;
// The title line: "~QOR~", the separator, the hint.
constexpr std::string_view kTitleText = "~QOR~";
constexpr int32_t kTitleHintColumn = 7;
constexpr std::string_view kStatusPalette{"\x02\x03\x04\x05\x06\x07", 6};

// The rows of the layout (Interface Setup Options 0x01: the desktop takes
// row 0 too; 0x02: the status line shares the title line's row; AdvOptions
// 0x80: the title line lies below the last row).
struct TLayoutRows {
  int32_t DesktopTop, StatusRow, TitleRow;
};
// With 25 rows and none of the three bits set the result is {1, 23, 24}: desktop on rows 1 to 22,
// status line on 23, title line on 24. Bit 0x02 alone moves the status line to 24, the title
// line's row; bit 0x80 alone gives status 24 and title 25, one past the last row.
TLayoutRows LayoutRows(int32_t Height) {
  const int32_t s = (UiSettings.InterfaceOptions & 0x02) ? 0 : 1;
  const int32_t t = (UiSettings.InterfaceAdvOptions & 0x80) ? 0 : 1;
  const int32_t m = (UiSettings.InterfaceOptions & 0x01) ? 0 : 1;
  return {m, Height - s - t, Height - t};
}

// Must not return: the callers go on to use the cast pointer without a further test.
[[noreturn]] void InvalidResourceFile(TBaseObject* Loaded) {
  FreeObject(Loaded);
  FatalHalt(kInvalidResourceFile);
}

// Inserts View unless it is a subview already.
void InsertOnce(TGroup* G, TView* View) {
  if (!G->ContainsView(View)) G->Insert(View);
}

}  // namespace

// ---------------------------------------------------------------- state

void ResetAppState() {
  // The slots go first, because the assignment below overwrites the only pointer to them kept
  // here. The view pointers are merely forgotten, not freed.
  FreeObject(AppState.MacroSlots);
  AppState = TAppState();
}

// The cast also gives null when the framework's application is of another type, so callers have to
// test the result.
TShellApp* Application() { return dynamic_cast<TShellApp*>(Framework.Application); }

void PutAppEvent(const TEvent& Event) {
  // PutEvent takes a reference it may write to, hence the copy of the constant event.
  TEvent e = Event;
  if (TShellApp* a = Application()) a->PutEvent(e);
}

void PutAppCommand(uint32_t Command, void* Info) {
  TEvent e;
  e.What = evCommand;
  e.Message.Command = Command;
  e.Message.InfoPtr = Info;
  PutAppEvent(e);
}

// The clamp bounds whatever the setting holds: a parsed 300 becomes 255, a negative value 0.
int32_t SaverMinutes() { return static_cast<int32_t>(std::clamp<int64_t>(StrToSize(ScreenSaverSetup.Time), 0, 255)); }

// ---------------------------------------------------------------- the title line

TTitleLine::TTitleLine(const TRect& Bounds) : TView(Bounds) {
  // Top and bottom both follow the owner's lower edge, so the line stays one row high when the
  // height changes; only the right edge follows the width.
  GrowMode = gfGrowHiX | gfGrowLoY | gfGrowHiY;
}

void TTitleLine::Done(bool Free) {
  // Cleared only when it names this view, so the end of an older title line leaves a newer one
  // registered.
  if (AppState.TitleLine == this) AppState.TitleLine = nullptr;
  TView::Done(Free);
}

TPalette TTitleLine::GetPalette() { return kStatusPalette; }

void TTitleLine::Draw() {
  TDrawBuffer b(Size.X);
  // Two colors in one word: index 4 in the low byte for the plain text, index 6 in the high byte
  // for the part between the tildes.
  const uint16_t pair = GetColor(0x0604);
  MoveChar(b.Data(), ' ', static_cast<uint8_t>(pair), Size.X);
  // The cut counts the tildes too, though they take no cell, so the text cannot run past the
  // buffer.
  if (Size.X > 1) MoveCStr(&b[1], kTitleText.substr(0, static_cast<std::size_t>(Size.X - 1)), pair);
  if (Size.X > 5) b[5] = static_cast<TDrawCell>(static_cast<uint8_t>(TitleSeparator) | ((pair & 0xFF) << 8));
  if (Size.X > kTitleHintColumn) {
    TView* top = TopView();
    const String hint = top ? GetHint(top->GetHintCtx()) : String();
    MoveStr(&b[kTitleHintColumn], hint.view().substr(0, static_cast<std::size_t>(Size.X - kTitleHintColumn)),
            static_cast<uint8_t>(pair));
  }
  WriteLine(0, 0, Size.X, Size.Y, b.Data());
}

void TTitleLine::HandleEvent(TEvent& Event) {
  TView::HandleEvent(Event);
  if (Event.What != evMouseDown || !(Event.Mouse.Buttons & mbLeftButton)) return;
  TPoint p;
  MakeLocal(Event.Mouse.Where, p);
  // Columns 0 to 5 count as the title, the separator's cell included; a press further right is
  // left uncleared.
  if (p.X >= 6) return;
  ClearEvent(Event);
  Message(Framework.Application, evCommand, cmAbout, nullptr);
}

// ---------------------------------------------------------------- the layout

void TShellApp::InitStatusLine() {
  if (!Framework.StatusLine) {
    TBaseObject* o = LoadResourceObject(kStatusLineObject);
    auto* status = dynamic_cast<TStatusLine*>(o);
    if (!status) InvalidResourceFile(o);
    const int32_t row = LayoutRows(Size.Y).StatusRow;
    // An empty rectangle, top equal to bottom; the GrowTo after the insertion gives the line its
    // one row and also brings an already existing status line to the present width.
    TRect r(0, row, Size.X, row);
    status->Locate(r);
    Framework.StatusLine = status;
  }
  InsertOnce(this, Framework.StatusLine);
  Framework.StatusLine->GrowTo(Size.X, 1);
}

void TShellApp::InitMenuBar() {
  if (!Framework.MenuBar) {
    TBaseObject* o = LoadResourceObject(kMenuBarObject);
    auto* bar = dynamic_cast<TMenuBar*>(o);
    // A bar without a menu is refused as well, since its items are read next.
    if (!bar || !bar->Menu) InvalidResourceFile(o);
    if (TMenuItem* first = bar->Menu->Items) {
      DisposeStr(first->Name);
      first->Name = NewStr("~" + UiSettings.SystemMenuChar.str() + "~");
    }
    TRect r(0, 0, Size.X, 0);
    bar->Locate(r);
    // As a post-process view the bar gets a key only after the focused view has left it unhandled.
    bar->Options = (bar->Options & ~ofPreProcess) | ofPostProcess;
    Framework.MenuBar = bar;
  }
  InsertOnce(this, Framework.MenuBar);
  Framework.MenuBar->GrowTo(Size.X, 1);
}

void TShellApp::InitDesktop() {
  TCommandBits panels;
  for (uint8_t c = kFirstPanelCommand; c <= kLastPanelCommand; ++c) panels.Add(c);
  DisableCommands(panels);
  if (!Framework.Desktop) {
    const TLayoutRows rows = LayoutRows(Size.Y);
    // The bottom is exclusive: the desktop ends on the row before the status line.
    Framework.Desktop = new TDesktop(TRect(0, rows.DesktopTop, Size.X, rows.StatusRow));
  }
  InsertOnce(this, Framework.Desktop);
}

void TShellApp::InitTitleLine() {
  const TLayoutRows rows = LayoutRows(Size.Y);
  AppState.TitleLine = new TTitleLine(TRect(0, rows.TitleRow, Size.X, rows.TitleRow + 1));
  Insert(AppState.TitleLine);
}

void TShellApp::GetTileRect(TRect& R) { R = Framework.Desktop ? Framework.Desktop->GetExtent() : GetExtent(); }

// ---------------------------------------------------------------- screen and palette

TPalette TShellApp::GetPalette() { return AppPalette().view(); }

uint16_t TShellApp::GetHelpCtx() {
  constexpr uint16_t hcUserScreenShown = 21007;
  return AppState.UserScreenShown ? hcUserScreenShown : TGroup::GetHelpCtx();
}

void TShellApp::InitScreen() {
  if (ScreenMode == smMono) {
    UiSettings.ShadowSize = {0, 0};
    UiSettings.InterfaceOptions |= 0x100000;
    PaletteSets.Kind = pkMonochrome;
    return;
  }
  // Integer division: 80x50 gives 1 and narrows a shadow of 2 columns to 1, while 80x25 gives 3
  // and keeps it. Other widths are left as set.
  if (ScreenHeight > 0 && ScreenWidth / ScreenHeight < 2 && UiSettings.ShadowSize.X == 2) UiSettings.ShadowSize.X = 1;
  // A monochrome choice survives a color mode; only kinds ordered after pkMonochrome follow the
  // screen mode.
  if (PaletteSets.Kind > pkMonochrome) PaletteSets.Kind = ScreenMode == smBW80 ? pkBlackWhite : pkColor;
}

void TShellApp::ChangeBounds(const TRect& Bounds) {
  TGroup::ChangeBounds(Bounds);
  PlaceOwnViews();
  // What the grow modes drew over before the places were set again.
  TGroup::Redraw();
}

void TShellApp::PlaceOwnViews() {
  const auto place = [](TView* V, const TRect& R) {
    if (V && !V->GetBounds().Equals(R)) V->ChangeBounds(R);
  };
  const TLayoutRows rows = LayoutRows(Size.Y);
  place(Framework.MenuBar, TRect(0, 0, Size.X, 1));
  // On a one-row screen with no option bits StatusRow is -1 and DesktopTop 1; the maximum makes
  // the desktop empty instead of inverted.
  place(Framework.Desktop, TRect(0, rows.DesktopTop, Size.X, std::max(rows.StatusRow, rows.DesktopTop)));
  place(Framework.StatusLine, TRect(0, rows.StatusRow, Size.X, rows.StatusRow + 1));
  place(AppState.TitleLine, TRect(0, rows.TitleRow, Size.X, rows.TitleRow + 1));
  place(Framework.KeyboardButton, KeyboardButtonBounds(GetExtent()));
  // Comes after the desktop's placing, because the command line is put on the last row of its new
  // extent, in the desktop's coordinates.
  if (const TGroup* desk = Framework.Desktop) {
    const TRect e = desk->GetExtent();
    place(AppState.CmdLine, TRect(0, e.B.Y - 1, e.B.X, e.B.Y));
  }
}

void TShellApp::Redraw() {
  if (Size.X != ScreenWidth || Size.Y != ScreenHeight) ChangeBounds(TRect(0, 0, ScreenWidth, ScreenHeight));
  else RedrawAll();
}

void TShellApp::OutOfMemory() { ShowMessageBox(GetString(kOutOfMemoryText).view(), {}, kErrorOK); }

uint32_t TShellApp::Run() { return Execute(); }

void TShellApp::Suspend(bool Final) {
  DoneMouse();
  DoneVideo(Final, false);
  ReleaseCachedMemory();
  os::SuspendTerminalConsole();
}

// Runs against the order of Suspend: the terminal has to be taken back before video, and the mouse
// comes last of the devices.
void TShellApp::Resume() {
  os::ResumeTerminalConsole();
  InitVideo();
  InitKeyboard();
  ReinitMouse();
  ShellSeams.Editor.RestartFileWatch(SystemSetup.FileChangeCheckTime);
}

void TShellApp::SetScreenMode(int32_t Mode) {
  // Taken before anything changes, as the closing broadcast hands out the old bounds. They are a
  // local, so receivers may use the pointer only during the call.
  TRect old = GetExtent();
  HideMouse();
  DoneMouse();
  DoneVideo(false, true);
  ReleaseCachedMemory();
  const int32_t previous = ScreenMode;
  if (Mode == 0) {
    // The modes of the cycle after the present one, until one can be set.
    uint16_t id = static_cast<uint16_t>(previous);
    // The count ends the search even if the present mode is not part of the cycle and id never
    // meets it again.
    for (int32_t n = VideoModeCount; n > 0; --n) {
      id = NextVideoMode(id);
      if (id == previous) break;
      SetVideoMode(id);
      if (ModeWasSet) break;
    }
  } else if (Mode != -1) {
    SetVideoMode(Mode);
    if (!ModeWasSet) SetVideoMode(previous);
  }
  InitVideo();
  // Needs the mode and size now in force, and must precede ChangeBounds, which draws with the
  // shadow and palette kind settled here.
  InitScreen();
  ReinitMouse();
  UseScreenBuffer();
  ChangeBounds(TRect(0, 0, ScreenWidth, ScreenHeight));
  ShowMouse();
  SetBlink(CurrentBlink);
  ClearShownScreen();
  DrawView();
  UpdateScreen(true);
  Message(this, evBroadcast, cmScreenChanged, &old);
}

}  // namespace qor
