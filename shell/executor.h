// The application's command executor: one table of the commands that no
// view consumed, each with its operation and the rule that says whether
// the event is cleared (marked handled, which Message reports to its
// sender as an answer). A command outside the table is left untouched. A
// command whose service is missing (an empty slot of ShellServices, a seam
// still at its default) is not carried out: the enabled-command set has
// it disabled (CommandHandled, shell/handled.h), and it does nothing if
// it arrives all the same.
//
// The groups, as the table lists them (shell/executor.cpp): running
// programs, opening files, the program's data files in the editor, panels
// and directories, the setup dialogs (shell/setup/setup.h), the screen and its
// video modes, desktop, windows and histories, the application, the tools,
// editor and help, the archives, system information and games.
#pragma once

#include <cstdint>
#include <span>

#include "core/strtypes.h"

namespace qor {

class TView;
struct TEvent;

// The executor's module state, for the whole run.
struct TExecutorState {
  // Working copies of System Setup Mode1 and Mode2, refreshed from the
  // settings before every use.
  ShortStr<10> Mode1Text = "80x30";
  ShortStr<10> Mode2Text = "94x34";
  // The windows kept single: the word dictionary, the hypertext viewer,
  // the maze game, and the text view of the about box. A pointer counts
  // only while its view is still where it was put.
  TView* WordDictWindow = nullptr;
  TView* HypertextWindow = nullptr;
  TView* MazeWindow = nullptr;
  TView* AboutTextView = nullptr;
};
extern TExecutorState ExecutorState;
void ResetExecutorState();

// Carries Event (a command) out as the table says. False when the table
// does not hold the command (the event is untouched).
bool ExecuteAppCommand(TEvent& Event);

// The table holds Command and its service is there.
bool ExecutorCarriesOut(uint32_t Command);

// The command numbers of the table, in its order.
std::span<const uint16_t> ExecutorCommands();

// The video modes: Mode1Text and Mode2Text from the settings (blanks
// trimmed, at most 10 characters).
void RefreshModeTexts();

}  // namespace qor
