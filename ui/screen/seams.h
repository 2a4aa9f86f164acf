// The framework's calls into the shell, later subsystems and its own higher
// rooms (its seams), one struct per subsystem or room that provides them,
// each call with a safe default. A provider sets its members at start-up;
// ResetFramework puts every seam back (`UiSeams = TUiSeams()`, then the
// framework's own: Views, and the check of Shell.VerifyNewView),
// `UiSeams.Shell = {}` one provider's. It lies in the lowest room, so every
// room may call a seam. A new call goes into its provider's struct here,
// with its default; docs/ui.md lists them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/objects.h"
#include "core/strtypes.h"

namespace qor {

class TView;
class TCollection;
struct TEvent;
struct TSystemSetupSettings;
struct TSaverSetupRec;
struct TFrameMenuItem;
// The items of a window's frame menu (ui/windows/framemenu.h).
using TFrameMenu = std::vector<TFrameMenuItem>;

struct TUiSeams {
  // What the shell gives the framework.
  struct TFromShell {
    static bool NoView(const TView*) { return false; }
    static bool No() { return false; }
    static TView* None() { return nullptr; }
    static TView* AsItIs(TView* View) { return View; }
    static void Nothing() {}
    static void NoSaver(TCollection*, int32_t, bool, bool, bool, bool) {}
    static void NoMenu(int32_t) {}
    static int32_t NoOperation() { return 0; }
    static bool NoQueuedEvent(TEvent&) { return false; }
    static void LeaveSystemSetup(TSystemSetupSettings&) {}
    static void LeaveSaverSetup(TSaverSetupRec&) {}
    static void NoMinutes(uint8_t) {}

    // The window that shows the user screen.
    bool (*IsUserScreenWindow)(const TView* View) = NoView;
    // A user-screen window exists, or the application shows the user screen.
    bool (*UserScreenInUse)() = No;
    // The command line view, nil while there is none.
    TView* (*CommandLine)() = None;
    // The application's check of a view it is about to run or insert: nil
    // stays nil; a view it cannot use is freed and nil answered.
    // ResetFramework sets DefaultVerifyNewView (ui/views/application.h: no
    // view while memory is low or its Valid(cmValid) fails, no message
    // box); the struct's own default lets every view pass.
    TView* (*VerifyNewView)(TView* View) = AsItIs;
    // The application's idle operation.
    void (*Idle)() = Nothing;
    // Writes the configuration file.
    void (*SaveConfiguration)() = Nothing;
    // The settings changed: the configuration file is written at the end.
    void (*MarkConfigChanged)() = Nothing;
    // Starts a screen saver of List (heap strings): entry Index, -1 for a
    // random one.
    void (*RunScreenSaver)(TCollection* List, int32_t Index, bool OfferSetup, bool HotCorner, bool Forced,
                           bool DefaultSaver) = NoSaver;
    // The screen saver that runs, nil when none.
    TView* (*CurrentSaver)() = None;
    // The user menu (Mode 0: from the critical-error box).
    void (*UserMenu)(int32_t Mode) = NoMenu;
    // How many long operations run; the saver and the command-line refresh
    // wait while it is above 0. ResetFramework sets it to the framework's
    // count (Framework.OperationDepth, ui/views/operations.h).
    int32_t (*OperationDepth)() = NoOperation;
    // Takes the oldest event of the application's put-back queue into
    // Event, the others moving up; false when the queue is empty (the
    // hidden break check, ui/boxes/statusbox.h). Default: always empty.
    bool (*TakeQueuedEvent)(TEvent& Event) = NoQueuedEvent;
    // The application shows the user screen until the next input.
    bool (*UserScreenShown)() = No;
    // The application's one-row title view, nil when none.
    TView* (*TitleLine)() = None;
    // The System Setup settings the setup dialog edits
    // (ui/dialogs/setupdialogs.h), copied into Settings. Default: left as
    // they are.
    void (*ReadSystemSetup)(TSystemSetupSettings& Settings) = LeaveSystemSetup;
    // The Screen Savers settings for their dialog: the configured list
    // (heap strings; the dialog works on a copy), Time and Mouse. Default:
    // left as they are.
    void (*ReadSaverSetup)(TSaverSetupRec& Rec) = LeaveSaverSetup;
    // The minutes without input before the screen saver starts, which the
    // Screen Savers dialog sets as it closes. Default: nothing.
    void (*SetSaverMinutes)(uint8_t Minutes) = NoMinutes;
    // The directory the command line's prompt shows. Default: the current
    // directory.
    static String CurrentDirectory();
    String (*PromptDirectory)() = CurrentDirectory;
  } Shell;

  // What the panels give the framework.
  struct TFromPanels {
    static bool NoView(const TView*) { return false; }
    static bool NoQuickDir(int32_t, String&) { return false; }
    static void Nothing() {}
    static void KeepLines(const std::vector<std::string>& Lines);
    static bool FirstKeptLine(std::string& Line);
    static void KeepText(std::string_view Text);
    static TCollection* NoList(std::string_view) { return nullptr; }
    static void NoDir(std::string_view) {}
    static bool TakesAll(const TEvent&) { return false; }

    // A two-panel window.
    bool (*IsPanelWindow)(const TView* View) = NoView;
    // Quick directory N (0-255): true and its Path when it is set. Default:
    // none is.
    bool (*GetQuickDir)(int32_t N, String& Path) = NoQuickDir;
    // Fills the internal clipboard from the system clipboard or the
    // clipboard file, as the clipboard options say.
    void (*ImportClipboard)() = Nothing;
    // Lines become the internal clipboard, which is then passed on to the
    // system clipboard or the clipboard file, as the options say.
    void (*ExportClipboard)(const std::vector<std::string>& Lines) = KeepLines;
    // The first line of the internal clipboard; false when it holds none.
    bool (*ClipboardFirstLine)(std::string& Line) = FirstKeptLine;
    // Makes Text the internal clipboard's one line and passes it on to the
    // system clipboard or the clipboard file, as the options say.
    void (*PutClipboardText)(std::string_view Text) = KeepText;
    // Every entry of directory Dir as a new file collection; nil when it
    // cannot be read (default: always).
    TCollection* (*ReadDirectoryList)(std::string_view Dir) = NoList;
    // Files of directory Dir changed: the panels that show it read it
    // again. Default: nothing.
    void (*NotifyDirChanged)(std::string_view Dir) = NoDir;
    // The file panel's scroll bar leaves Event alone (keys that belong to
    // the command line or the panel's selection). Default: it leaves none.
    bool (*ScrollBarLeaves)(const TEvent& Event) = TakesAll;
    // Until a clipboard exchange is installed the clipboard defaults keep
    // the lines here, so a paste gets the first of what was copied.
    std::vector<std::string> KeptLines;
  } Panels;

  // What the desktop bridge gives the framework.
  struct TFromBridge {
    static void Nothing(std::string_view) {}
    static bool No() { return false; }
    // The window title that goes to the program's title in the system's
    // task list, control characters removed.
    void (*WindowTitle)(std::string_view Title) = Nothing;
    // The session's window is in the background. Default: false.
    bool (*IsBGWindow)() = No;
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
    static void NoDialog() {}
    // Saves the screen as a bitmap (the screenshot keys).
    void (*SaveScreenBmp)(bool Flag) = Nothing;
    // The keyboard test dialog. Default: nothing opens.
    void (*KeyboardTestDialog)() = NoDialog;
  } Games;

  // What the calculators and organiser tools give the framework.
  struct TFromTools {
    static void NoDialog() {}
    // The character table dialog; a chosen character arrives as a typed
    // key. Default: nothing opens.
    void (*CharTableDialog)() = NoDialog;
  } Tools;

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
  // ExecResourceDialog runs dialog Index of the dialogs file on the record
  // Data, on the desktop or InApplication; answers the command that ended
  // it. Default: 11 (cancelled); ResetFramework sets the resource room's.
  struct TFromResources {
    static TView* None(int32_t) { return nullptr; }
    static uint32_t Cancelled(int32_t, void*, bool) { return 11; }
    TView* (*LoadMenuBox)(int32_t Index) = None;
    uint32_t (*ExecResourceDialog)(int32_t Index, void* Data, bool InApplication) = Cancelled;
  } Resources;

  // The name completion: whether a key event is the completion key, and
  // S with the file name at WordPos completed (WordPos enters as the
  // 1-based position under the cursor and leaves as the first of the name
  // replaced, CursorPos as the position behind the inserted text).
  // CompleteShellName does the same for the command line, whose text the
  // host shell reads (the name's host path, quoted for the shell).
  // Defaults: no key completes; S unchanged. ResetFramework sets the
  // completion room's (ui/completion/completion.h).
  struct TFromCompletion {
    static bool NoKey(const TEvent&) { return false; }
    static String Unchanged(std::string_view S, int32_t&, int32_t&) { return String(S); }
    bool (*IsNameCompletionKey)(const TEvent& Event) = NoKey;
    String (*CompleteFileName)(std::string_view S, int32_t& WordPos, int32_t& CursorPos) = Unchanged;
    String (*CompleteShellName)(std::string_view S, int32_t& WordPos, int32_t& CursorPos) = Unchanged;
  } Completion;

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
