// The command numbers of the application.
#pragma once

#include <cstdint>

#include "ui/views/commands.h"

namespace qor {

// Commands the application sends, handles or passes on (besides the
// framework's, ui/views/commands.h: cmQuit, cmHelp, ...).
enum : uint32_t {
  cmRestart = 10,
  cmAbout = 3008,              // the about box (a click on the title line)
  cmBlankScreen = 3012,        // the screen covered until the next input
  cmApplySystemSetup = 3048,   // after the system set-up: applied, then saved
  cmRunBox = 3244,             // the Run box
  cmLanguage = 3255,
  cmScreenGrab = 10024,        // the screen text grabber, with its hint
  cmEnterOnFile = 10501,       // info: the file's name (Enter on it)
  cmTrashDrop = 10502,         // broadcast: files dropped on the trash can (info: TTrashDrop)
  cmRunFile = 10512,           // info: the file's name, run directly
  cmColours = 10601,           // the colour dialog
  cmSaverSetup = 10612,        // the screen-saver set-up dialog
  cmRunCommandLine = 11011,    // info: the command text
  cmUserScreen = 11015,
  cmEraseDragged = 11026,      // to a panel: erase the dragged files (info: the drag's info)
  cmClockReset = 11029,        // the clock takes the country's separator again
  cmCtrlReleased = 11037,      // to the application: Ctrl went up after a panel action
  cmPanelsRefresh = 11038,     // to the desktop: refresh after the refresh mark
  cmRunCommand = 11050,        // info: the command text (no session of its own)
  cmUnload = 11051,            // the idle command at once
  cmEnvironment = 16806,       // the name=value editor of the environment
  cmPublishCurrentFile = 19019,  // broadcast: the panels publish their current files
  cmWindowList = 195,          // the list of the desktop's windows
  cmEditHistory = 3553,        // the editor's, the viewer's and the hex viewer's history dialogs
  cmViewHistory = 3554,
  cmHexViewHistory = 65399,
  cmSmallCalendar = 17065,     // the small calendar (with Interface Setup Options 0x20000000; else 27000)
  cmCalendarTool = 27000,      // the calendar tool (with that bit; else 17065)
};

// The command that toggles the small calendar: 17065 with Interface Setup
// Options 0x20000000, else 27000 (the other opens the calendar tool).
uint32_t SmallCalendarCommand();

}  // namespace qor
