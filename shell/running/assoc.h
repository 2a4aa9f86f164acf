// File associations: the commands the association file (qor.ext) holds
// for a file's extension, which Enter runs on a file that is not a
// program (or on any file while Shift or Alt is held).
//
// An entry is a header line "masks" + open bracket + first command, then
// command lines, the last one ending with the close bracket. The masks
// are extension patterns separated by "," or ";" ("." for files without
// an extension), each tested as "*." + item. Three sets of entries live in
// one file, told apart by their brackets: "[ ]" while Alt is held, else
// "( )" while a Shift key is held, else "{ }". Inside the commands the
// close bracket written twice, or after a backslash, stands for itself.
// An entry whose header holds {EDITOR} or {VIEWER} (in its brackets) opens
// the file in the built-in editor or viewer instead (commands 151 and 150
// to the desktop); one whose first command line begins with ">" is a menu
// in the user menu's format (shell/running/usermenu.h).
//
// The current directory's file counts first (when the user may trust it,
// shell/running/cmdfiles.h); the home directory's is read when there is none there
// or it has no complete entry for the file. The command line reads the
// current directory first.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/strtypes.h"

namespace qor {

// The keyboard's shift byte as the panels' command dispatcher saw it when
// it took the key that runs an association; the runner reads it with the
// live shift state and clears it, so it counts for that one run.
inline uint8_t PanelShiftState = 0;

// What an association runs: its script (program path), and the panels'
// list files for its first two arguments.
struct TAssociationRun {
  String Script;
  String ActiveList, PassiveList;
};

// The association of the file Name (without directory and extension) with
// the extension Ext (without its dot): true when an entry was found and
// closed by its bracket and its script written (the commands with their
// macros expanded for the shell), or its menu shown and an item chosen.
// SingleLine receives the one command of an entry that has exactly one, as
// it is shown (program paths). False when none applies, for {EDITOR} and
// {VIEWER} (the break flag set), and on errors: no association file
// anywhere (text 194 and the name), a script that cannot be written (text
// 14).
bool FindAssociation(std::string_view Name, std::string_view Ext, String& SingleLine, TAssociationRun& Run);

// The same in the form of the running commands' seam: FileName the file's
// path.
bool FindAssociationScript(std::string_view FileName, std::string_view Ext, String& Script, String& ActiveList,
                           String& PassiveList);

}  // namespace qor
