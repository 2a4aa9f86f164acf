// The framework's calls into the shell and the subsystems built on it.
// Each providing subsystem has one struct of calls with safe defaults; the
// provider sets its members at start-up, ResetFramework puts them all back.
// The framework never includes the providers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/strtypes.h"

namespace qor {

class TView;
class TGroup;
class TCollection;

TView* DefaultVerifyNewView(TView* View);
bool NoAssembler(std::string_view Text, uint32_t Address, int32_t Mode, std::string& Code, String& Error);

// The application shell.
struct TShellSeams {
  // The application's check of a view it is about to run or insert: nil
  // stays nil; a view that cannot be used is freed and nil answered.
  // Default: refused when memory is low (IsLowMemory) or Valid(cmValid)
  // fails, without a message box.
  TView* (*VerifyNewView)(TView* View) = DefaultVerifyNewView;
  // The application's idle operation.
  void (*Idle)() = [] {};
  // Writes the configuration file.
  void (*SaveConfiguration)() = [] {};
  // Starts a screen saver from List (heap strings): entry Index, -1 for a
  // random one.
  void (*RunScreenSaver)(TCollection* List, int32_t Index, bool OfferSetup, bool HotCorner, bool Forced,
                         bool DefaultSaver) = [](TCollection*, int32_t, bool, bool, bool, bool) {};
  // The screen saver that runs, nil when none.
  TView* (*CurrentSaver)() = []() -> TView* { return nullptr; };
  // The user menu, opened from the critical-error box with argument 0.
  void (*UserMenu)(int32_t Mode) = [](int32_t) {};
  // How many long operations run (the saver and the command-line refresh
  // wait while it is above 0).
  int32_t (*OperationDepth)() = [] { return int32_t{0}; };
  // The application shows the user screen until the next input.
  bool (*UserScreenShown)() = [] { return false; };
  // The application's one-row title view, nil when none.
  TView* (*TitleLine)() = []() -> TView* { return nullptr; };
};
extern TShellSeams ShellSeams;

// The Presentation Manager bridge.
struct TBridgeSeams {
  // The session's window is in the background.
  bool (*IsBGWindow)() = [] { return false; };
};
extern TBridgeSeams BridgeSeams;

// The file panels and drives.
struct TPanelSeams {
  // Quick directory N (0-255): true and Path when it is set.
  bool (*GetQuickDir)(int32_t N, String& Path) = [](int32_t, String&) { return false; };
  // Fills the internal clipboard from the system clipboard or the
  // clipboard file, as the clipboard options say.
  void (*ImportClipboard)() = [] {};
  // The first line of the internal clipboard; false when it holds none.
  bool (*ClipboardFirstLine)(std::string& Line) = [](std::string&) { return false; };
  // Every entry of directory Dir as a new file collection; nil when it
  // cannot be read.
  TCollection* (*ReadDirectoryList)(std::string_view Dir) = [](std::string_view) -> TCollection* { return nullptr; };
};
extern TPanelSeams PanelSeams;

// The file viewers.
struct TViewerSeams {
  // Assembles one instruction for Address in 16-, 32- or 64-bit code (Mode
  // 0x10, 0x20, 0x40): true with the machine code in Code, or false with
  // the assembler's message in Error. Default: "no assembler".
  bool (*AssembleInstruction)(std::string_view Text, uint32_t Address, int32_t Mode, std::string& Code,
                              String& Error) = NoAssembler;
};
extern TViewerSeams ViewerSeams;

// The editor.
struct TEditorSeams {
  // A keyboard macro of the editor is being played.
  bool (*EditorMacroRunning)() = [] { return false; };
};
extern TEditorSeams EditorSeams;

// The calculators and organiser tools.
struct TToolSeams {
  // The character table dialog; a chosen character arrives as a typed key.
  void (*CharTableDialog)() = [] {};
};
extern TToolSeams ToolSeams;

// The games and system information.
struct TGameSeams {
  // The keyboard test dialog.
  void (*KeyboardTestDialog)() = [] {};
};
extern TGameSeams GameSeams;

// Every seam back to its default.
void ResetHostSeams();

// The application's operations on top of VerifyNewView.
// Runs Dialog modally in Host with Data (nil: none) put in first, then
// Setup (nil: none) on it, and unless it ended with 11 (cancel) reads Data
// back; frees it. 11 when the dialog is nil, refused or has no host.
uint32_t ExecDialogOn(TGroup* Host, TView* Dialog, void* Data, void (*Setup)(TView* Dialog));
// ExecDialogOn the desktop (the application while there is none).
uint32_t ExecDialogWithData(TView* Dialog, void* Data);
// Inserts Window into the desktop and selects it, when it passes the check
// and the desktop lets the focus move; otherwise frees it and answers nil.
// The application's idle operation runs afterwards in both cases.
TView* InsertWindow(TView* Window);

}  // namespace qor
