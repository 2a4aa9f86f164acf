// The services of the subsystems above the shell that the command executor
// calls (the panels, the editor, the viewers, help, the tools, the games;
// the archives' are ShellSeams.Archives): one typed slot each, empty (nullptr) until its subsystem
// fills it at start-up. A command whose slot is empty is disabled in the
// enabled-command set, so the menus grey it, and does nothing if it
// arrives all the same (shell/executor.h). `ShellServices =
// TShellServices()` empties them all (the shell's test kit does it before
// every test).
#pragma once

#include <cstdint>
#include <string_view>
#include <typeinfo>

#include "core/strtypes.h"

namespace qor {

class TStream;
class TView;
struct TMenuItem;
struct TRect;

struct TShellServices {
  // The file panels and drives.
  struct TPanels {
    // A two-panel window on Bounds for drive Drive (1 = A, 0 = the current
    // drive).
    TView* (*NewPanelWindow)(const TRect& Bounds, int32_t Drive) = nullptr;
    // The drive menu at column X, row Y: the drive chosen ("C:..."), empty
    // when cancelled.
    String (*ExecDriveMenu)(int32_t X, int32_t Y) = nullptr;
    // The directory tree dialog under Title: the directory chosen, empty
    // when cancelled.
    String (*SelectDirFromTree)(std::string_view Title) = nullptr;
    // The quick directories: how many there are, and the items of their
    // menu (commands 11300-11399) for a menu Width wide.
    int32_t (*CountQuickDirs)() = nullptr;
    TMenuItem* (*QuickDirMenuItems)(int32_t Width) = nullptr;
    void (*HighlightGroupsDialog)() = nullptr;
    void (*FileSizeFormatDialog)() = nullptr;
    // The panels' empty operation (command 3559).
    void (*NoOperation)() = nullptr;
    // The entries of the selection-tag list, -1 while there is none.
    int32_t (*TagCount)() = nullptr;
    // The find-file command's options (edited by dialog 74) and search
    // records, their sizes, and the flags byte whose bit 0 marks a search
    // that the options set.
    void* FindFileOptions = nullptr;
    uint32_t FindFileOptionsSize = 0;
    void* FindFileSearch = nullptr;
    uint32_t FindFileSearchSize = 0;
    uint8_t* FindFileSearchFlags = nullptr;
    // The about box's timed view of the texts from 553 on.
    TView* (*NewScrollingTextView)(const TRect& Bounds) = nullptr;
    // Asks, then raises an exception on request.
    void (*AskGenerateException)() = nullptr;
    // The compiled masks of the highlight groups freed (with the groups,
    // ShellSeams.Panels.FreeHighlightGroups).
    void (*FreeHighlightMatchers)() = nullptr;
  } Panels;

  // The text editor.
  struct TEditor {
    void (*OpenEditorWindow)() = nullptr;
    void (*OpenClipboardWindow)() = nullptr;
    // The type of the editor's windows.
    const std::type_info* EditWindowType = nullptr;
  } Editor;

  // The file viewers.
  struct TViewers {
    void (*OpenHtmlViewer)(std::string_view Name) = nullptr;
    // The type of the text viewer's windows.
    const std::type_info* ViewerWindowType = nullptr;
    // Dialog Index of the dialogs file with the number converter's types
    // (its dialog and its input lines) made in place of the stored ones;
    // nil when there is none.
    TView* (*LoadConverterDialog)(int32_t Index) = nullptr;
  } Viewers;

  // The help system.
  struct THelp {
    // The help window at Context on the help file read from S (which it
    // then owns) named Name in language Language; nil when the help file
    // reports a failure (S freed).
    TView* (*NewHelpWindow)(TStream* S, std::string_view Name, uint16_t Language, uint16_t Context) = nullptr;
    // The help window may be an ordinary window now (no modal view, no
    // user-screen cover, nothing dragged); otherwise it runs modally.
    bool (*HelpCanBeWindow)() = nullptr;
    // The help commands 11421-11425.
    void (*HelpCommand)(uint32_t Command) = nullptr;
    // The hypertext viewer's window on Name; nil when it cannot be opened.
    TView* (*OpenHypertextFile)(std::string_view Name) = nullptr;
  } Help;

  // The calculators and organiser tools.
  struct TTools {
    void (*OpenCalculator)(bool Flag) = nullptr;
    void (*OpenPhoneBook)() = nullptr;
    void (*OpenScheduler)() = nullptr;
    void (*OpenCalendar)() = nullptr;
    TView* (*NewWordDictWindow)() = nullptr;
  } Tools;

  // The games, screen savers and system information.
  struct TGames {
    void (*CpuInfoDialog)() = nullptr;
    void (*ProcessListDialog)() = nullptr;
    void (*OpenClock)() = nullptr;
    void (*ScreenshotDialog)() = nullptr;
    // The game windows the executor inserts.
    TView* (*OpenTetris)() = nullptr;
    TView* (*OpenPiton)() = nullptr;
    TView* (*OpenSameGame)() = nullptr;
    TView* (*Open2048)() = nullptr;
    TView* (*OpenCrux)() = nullptr;
    TView* (*OpenBeast)() = nullptr;
    TView* (*OpenSquares)() = nullptr;
    TView* (*OpenMemoryGame)() = nullptr;
    TView* (*OpenMaxit)() = nullptr;
    TView* (*OpenGomoku)() = nullptr;
    // The games that insert themselves.
    void (*OpenPuzzle)() = nullptr;
    void (*OpenLife)() = nullptr;
    // The minesweeper's window, run modally.
    TView* (*NewMinesWindow)() = nullptr;
    // The maze game's window; Modal marks the game as run modally (a
    // screen of fewer than 27 rows).
    TView* (*OpenPacMan)(bool Modal) = nullptr;
  } Games;

};
extern TShellServices ShellServices;

}  // namespace qor
