// The framework's program-wide state above the screen room, and its reset.
//
// Everything the views, groups, drawing, commands and windows keep between
// calls lives in Framework; the screen room keeps its own (the screen and
// driver variables of ui/screen/screen.h and ui/screen/drivers.h, the
// palette sets of ui/screen/palette.h). ResetFramework puts all of it, the
// settings and the seams back to the start: the program calls it once
// before it opens the screen, and every framework test calls it first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/cmdset.h"
#include "core/objects.h"
#include "core/strtypes.h"

namespace qor {

class TView;
class TGroup;
class TCallbackView;
class TPeerViewLinks;
class TTabView;
struct TMenuItem;

// The assembler dialog's record (dialog 6): the instruction, and the code
// it is for (Mode 0: 16-bit, 1: 32-bit, any other value: 64-bit).
#pragma pack(push, 1)
struct TAssemblerRec {
  ShortStr<250> Text;
  int32_t Mode = 0;
};
#pragma pack(pop)
static_assert(sizeof(TAssemblerRec) == 255);

struct TFramework {
  TFramework();

  // The application and its desktop, menu bar and status line, once the
  // shell has made them.
  TGroup* Application = nullptr;
  TGroup* Desktop = nullptr;
  TView* MenuBar = nullptr;
  TView* StatusLine = nullptr;

  // The view that runs modally (nil when none), and how deep modal runs nest.
  TView* TopView = nullptr;
  uint8_t ModalDepth = 0;

  // The views with a periodic timer (not owned).
  std::vector<TView*> TimerViews;

  // Where peer-view references go while a group (or a tab view holding its
  // pages) is stored or loaded; nil outside.
  TPeerViewLinks* PeerLinks = nullptr;

  // The enabled commands, and whether that changed since the application
  // last refreshed its menus and status line.
  TCommandSet CommandSet;
  bool CommandSetChanged = false;

  // What was last shown of the screen buffer (ui/views/drawing.h).
  std::vector<uint8_t> ShownScreen;

  // Placeholder of the editor's state until the editor exists: the callback
  // view of its file watch list, and how deep its check runs
  // (ui/views/callbackview.h).
  TCallbackView* WatchView = nullptr;
  int32_t WatchCheckDepth = 0;

  // The window numbers 1-9 in use: bit N for number N (ui/windows/windows.h).
  uint16_t WindowNumbers = 0;

  // The national hot-key letters of the scan codes 0x10-0x34 that the
  // language has localised (ui/keys/keyconv.h); empty: the Latin ones.
  String HotKeyLetters;

  // The split menu item through which the last command was chosen, nil
  // when it came another way (ui/menus/menus.h); the file panels read it
  // to learn which variant of a split command was taken. Freeing its menu
  // clears it.
  TMenuItem* LastSplitItem = nullptr;
  // Placeholder of the organiser tools' state until they exist: the
  // character table runs (input lines then type the characters 0x02 and
  // 0x19 it sends instead of taking them for Ctrl+B and Ctrl+Y).
  bool CharTableOpen = false;
  // Placeholder of the file viewers' state: the record the assembler
  // dialog edits for the input lines (ui/controls/inputline.h).
  TAssemblerRec AssemblerRec;

  // The next message or input box runs in the application rather than on
  // the desktop (ui/boxes/msgbox.h); cleared after its run.
  bool BoxInApplication = false;
  // The long operations under way, and the windows whose objects they use
  // (one entry per mark, not owned): raised and marked only through
  // TOperationGuard (ui/views/operations.h).
  int32_t OperationDepth = 0;
  std::vector<TView*> BusyViews;
  // Break checks under way that fetch an event through the application:
  // while one asks, the fetch polls and never waits for input.
  int32_t BreakPolls = 0;
  // The keyboard button the application inserted (ui/controls/kbdbutton.h),
  // nil when none; and, a placeholder of the keyboard test's state until
  // that test exists, its two settings bytes, which the button stores.
  TView* KeyboardButton = nullptr;
  uint8_t KeyboardTestSettings[2] = {};
  // The check mark of the check menu bar's items (ui/menus/menuboxes.h);
  // Interface Setup's dialog may change it.
  ShortStr<1> CheckMenuMark = "\xFB";
  // Set while the resource compiler reads back what it wrote: a loaded
  // group is then not awakened, so that it stores as it was read (the
  // setup dialogs fill themselves from the settings when they awake).
  bool NoAwaken = false;
  // Called with a tab view each time it shows a page; set by the code that
  // runs a dialog with tab views, cleared by a tab view's Done
  // (ui/dialogs/tabview.h).
  void (*PageChangeHook)(TTabView* TabView) = nullptr;
};

extern TFramework Framework;

// The configuration values the windows, lists, desktop and animation read;
// the configuration fills them. The defaults are the configuration's own.
struct TUiSettings {
  // Interface Setup Options: 0x01 the desktop starts on row 0, 0x1000 panel
  // scroll bars drawn as light bars, 0x8000 window cycling by kind,
  // 0x100000 the flat style of the controls.
  uint32_t InterfaceOptions = 0xD60135F4;
  // Interface Setup AdvOptions: 0x04 the background shows the user screen.
  uint32_t InterfaceAdvOptions = 63;
  // File Manager Setup Options: 0x40000000 the last two-panel window may close.
  uint32_t FileManagerOptions = 0xA25A9C3F;
  // 0: no window animation; 1: animation without pauses; N: pauses.
  uint16_t WinExplodeDelay = 0;
  // Non-zero: animated dialogs zoom themselves.
  uint16_t ExtExplodeValue = 0;
  // The shadow of windows and dialogs: its width and height, and the
  // attribute of the cells it covers (the application's screen set-up
  // narrows it on narrow screens and drops it on monochrome ones).
  TPoint ShadowSize{2, 1};
  uint8_t ShadowAttr = 0x08;
  // Interface Setup: the hot key of the system menu (Alt+Space) and the
  // character that stands for each hidden character of a password.
  ShortStr<1> SystemMenuChar = "=";
  ShortStr<1> SecurityChar = "\xFA";
  // Editor Defaults OptionsE.
  uint32_t EditorOptionsE = 0x1805;
  // Miscellaneous KeyboardOptions: 0x01 Ctrl letters are cursor keys,
  // 0x02 Ctrl+Home/End and Ctrl+PgUp/PgDn change places.
  uint16_t KeyboardOptions = 4;
  // Country Setup KbdXLAT: pairs of a typed character and the hot-key
  // letter it stands for.
  String KbdXLAT = "QQWWEERRTTYYUUIIOOPP[[]]AASSDDFFGGHHJJKKLL;;''ZZXXCCVVBBNNMM,,..//";
  // System Setup Options: 0x08 hidden files are listed.
  uint16_t SystemOptions = 79;
  // Miscellaneous: the name completion's directories, options and delay.
  String NameCompPaths = "%PATH%";
  uint16_t NameCompOptions = 3;
  ShortStr<1> NameCompTime = "2";
};
extern TUiSettings UiSettings;

// Puts back the state of every room (Framework, the screen, the drivers,
// the palette sets), the settings and the seams; the screen is then taken
// as never opened. Defined at the top of ui/ (ui/reset.cpp), which sees
// every room: a room that gets state of its own resets it there.
void ResetFramework();

// A change of the screen's size made outside the program (a resized
// terminal window). The application's event fetch calls this once per
// pass: when the console reports one (ScreenResized), the mode is read
// again, the application takes the whole new screen and is drawn anew,
// and the broadcast cmScreenChanged (info: the old extent, a TRect) goes
// to it. True when the screen changed.
bool FollowScreenResize();

}  // namespace qor
