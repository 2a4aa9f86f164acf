// The binding of the desktop bridge, libqorgate.so (qorgate/qorgate.h): the
// entry table through which the program reaches the desktop's clipboard,
// the window title and the rest, its substitutes, and the window-title
// operation. The program runs unchanged without the library: every entry
// the library does not export answers through its substitute.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/strtypes.h"
#include "qorgate/qorgate.h"

namespace qor {

// One typed pointer per entry, in the library's order. Before binding, and
// for every entry binding does not find, the substitute: no object (0), the
// two object calls tell the user with text 1228 that the library does not
// offer them (False, 0), no title (0), no background window, no clipboard
// (False, nil with length 0), switching answers 1, no task title (0).
struct TBridgeEntries {
  QgWinQueryObjectSh WinQueryObjectSh;
  QgWinOpenObjectSh WinOpenObjectSh;
  QgWinCreateObjectSh WinCreateObjectSh;
  QgWinSetTitleAndIconSh WinSetTitleAndIconSh;
  QgIsBGWindow IsBGWindow;
  QgXSetTitle XSetTitle;
  QgXClipCopy XClipCopy;
  QgXClipPaste XClipPaste;
  QgXClipCanPaste XClipCanPaste;
  QgWinSwitchToProgramSh WinSwitchToProgramSh;
  QgWinQueryTaskTitleSh WinQueryTaskTitleSh;
};
extern TBridgeEntries Bridge;
// The table of substitutes.
TBridgeEntries BridgeSubstitutes();

// The library's file in the start-up directory.
inline constexpr std::string_view kBridgeLibrary = "libqorgate.so";

// The icon file the command runner gives the sessions it starts; set by a
// successful binding.
extern String BridgeIconPath;

// Not Bind: the substitutes are installed. Bind: once per process, the
// library in the start-up directory is bound (LoadBridgeFrom). The
// library is never unloaded.
void LoadBridge(bool Bind);
// The binding from the library at Path (a program path), once per process
// like LoadBridge(true): a library that cannot be loaded, or that has no
// XCheckPM, gives the console line "Cannot load module " and the name; one
// whose XCheckPM answers no desktop (0 or 1) "Cannot find Presentation
// Manager"; the substitutes then stay. Otherwise WindowedSession
// (ui/screen/screen.h) := the answer is 3, each entry found replaces its
// substitute, and the title is set to "QOR" with BridgeIconPath.
void LoadBridgeFrom(std::string_view Path);

// Title, when it differs from the last one given, becomes the last one and
// XSetTitle gets "QOR: " + Title.
void SetWindowTitle(std::string_view Title);

// The framework's bridge seams (UiSeams.Bridge: the window title, the
// background question) lead here. ResetFramework puts them back, so the
// start-up sets them after it.
void InstallBridgeSeams();

// What the interface setup calls after applying its settings, and what the
// application calls at its construction and its destruction: nothing, on
// this desktop.
inline void BridgeInterfaceChanged() {}
inline void BridgeAppStarted() {}
inline void BridgeAppEnded() {}

// Forgets the binding (the substitutes, the once flag, the last title, the
// icon path, WindowedSession, the framework's bridge seams) for the next
// test; a library once loaded stays loaded.
void ResetBridge();

}  // namespace qor
