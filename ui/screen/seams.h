// The framework's calls into the shell, later subsystems and its own higher
// rooms (its seams), one struct per subsystem or room that provides them,
// each call with a safe default. A provider sets its members at start-up;
// ResetFramework puts every seam back (`UiSeams = TUiSeams()`, then the
// framework's own, Views), `UiSeams.Shell = {}` one provider's. It lies in
// the lowest room, so every room may call a seam. A new call goes into its
// provider's struct here, with its default; docs/ui.md lists them.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/objects.h"

namespace qor {

class TView;
struct TFrameMenuItem;
// The items of a window's frame menu (ui/windows/framemenu.h).
using TFrameMenu = std::vector<TFrameMenuItem>;

struct TUiSeams {
  // What the shell gives the framework.
  struct TFromShell {
    static bool NoView(const TView*) { return false; }
    static bool No() { return false; }
    static TView* None() { return nullptr; }

    // The window that shows the user screen.
    bool (*IsUserScreenWindow)(const TView* View) = NoView;
    // A user-screen window exists, or the application shows the user screen.
    bool (*UserScreenInUse)() = No;
    // The command line view, nil while there is none.
    TView* (*CommandLine)() = None;
  } Shell;

  // What the panels give the framework.
  struct TFromPanels {
    static bool NoView(const TView*) { return false; }
    // A two-panel window.
    bool (*IsPanelWindow)(const TView* View) = NoView;
  } Panels;

  // What the desktop bridge gives the framework.
  struct TFromBridge {
    static void Nothing(std::string_view) {}
    // The window title that goes to the program's title in the system's
    // task list, control characters removed.
    void (*WindowTitle)(std::string_view Title) = Nothing;
  } Bridge;

  // What the editor gives the framework.
  struct TFromEditor {
    static bool No() { return false; }
    // A keyboard macro of the editor is being played back (the key
    // conversions then treat the Ctrl letters as cursor keys).
    bool (*MacroRunning)() = No;
  } Editor;

  // What the system-information tools give the framework.
  struct TFromGames {
    static void Nothing(bool) {}
    // Saves the screen as a bitmap (the screenshot keys).
    void (*SaveScreenBmp)(bool Flag) = Nothing;
  } Games;

  // What the rooms above the callers give them.
  // The menus: runs a menu box of Items in Bounds modally on the desktop;
  // answers the command chosen, 0 or cmCancel for none. Default: none
  // chosen (0).
  struct TFromMenus {
    static uint32_t NoneChosen(const TRect&, const TFrameMenu&) { return 0; }
    uint32_t (*ExecMenuBox)(const TRect& Bounds, const TFrameMenu& Items) = NoneChosen;
  } Menus;

  // The dialogs: whether View animates itself (the animated and paged
  // dialogs); the generic animation then leaves it alone while
  // ExtExplodeValue is set. Default: no view does.
  struct TFromDialogs {
    static bool NoView(const TView*) { return false; }
    bool (*ZoomsItself)(const TView* View) = NoView;
  } Dialogs;

  // The resource files: the menu box of a menu resource object, ready to
  // run on the desktop; it frees its menu items when it is freed. Default:
  // none, and the window menus do not open.
  struct TFromResources {
    static TView* None(int32_t) { return nullptr; }
    TView* (*LoadMenuBox)(int32_t Index) = None;
  } Resources;

  // The key conversions: the keyboard setting that makes Ctrl letters
  // cursor keys; the lists and scroll bars compare their keys after it.
  // Default: the key code unchanged; ResetFramework sets MapCtrlCursorKey
  // (ui/keys/keyconv.h).
  struct TFromKeys {
    static uint32_t Unchanged(uint32_t KeyCode) { return KeyCode; }
    uint32_t (*MapCtrlCursorKey)(uint32_t KeyCode) = Unchanged;
  } Keys;

  // The views, for the screen room: clears the views' copy of what was
  // shown, so that the next show compares against nothing. Default:
  // nothing; ResetFramework sets it.
  struct TFromViews {
    static void Nothing() {}
    void (*ClearShownScreen)() = Nothing;
  } Views;
};
extern TUiSeams UiSeams;

}  // namespace qor
