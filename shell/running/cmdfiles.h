// What the user's command files share: the association file (qor.ext,
// shell/running/assoc.h), the quick-run file (qor.xrn, shell/running/quickrun.h) and the
// user menus (qor.mnu, shell/running/usermenu.h); the lists of external viewers
// and editors read their files here too. Each is read from the current
// directory first and then from the home directory; a local file counts
// only when the user may trust it (os::OpenTrustedFile: not reached through
// a symbolic link, owned by the user or root, writable by neither group nor
// others), since it decides what runs. An ignored one is logged.
//
// What they write is a #!/bin/sh script in the private swap directory. A
// script that carries its own arguments opens with a "set --" line: the
// two panel list files ("-" for none) and the parameter split at blanks,
// each word quoted by the one quoting routine, so the shell reads each as
// one word and parses none a second time. It then runs as [processor,
// script] (ScriptCommandLine).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/strtypes.h"
#include "shell/config/config.h"

namespace qor {

struct TPanelFiles;

// The name a data file of the configuration sets (TConfigSet::Extensions,
// QuickRun, Menu) has in Dir: its configured name without the directory.
String LocalDataFile(std::string_view Dir, ShortStr<80> TConfigSet::*Member);
// The data file of the home directory (LocateDataFile).
String HomeDataFile(ShortStr<80> TConfigSet::*Member);
// The current directory ("D:\DIR").
String CurrentDir();
// The directory above Dir ("D:\A\B" -> "D:\A", "D:\A" -> "D:\"); false for
// a root.
bool ParentDir(String& Dir);

// Neither a drive nor a root in front: Name is read from a directory.
bool IsRelativeName(std::string_view Name);

// The lines of the file Name (a line ends at CR LF, LF or CR). With Local
// the file counts only when the user may trust it; one that does not is
// logged and treated as missing.
bool ReadCommandFile(std::string_view Name, bool Local, std::vector<std::string>& Lines);

// Writes Text into Name, made afresh for the owner alone (a file of that
// name is erased first); false when it cannot be written.
bool WriteNewTextFile(std::string_view Name, std::string_view Text);

// A line that makes the user menu and the quick-run file ask for the
// parameter: it holds "%3", "$3" or "${3}".
bool NeedsParameter(std::string_view Line);
// The parameter question: an input box (76 columns) titled by text 542,
// labelled Prompt (text 543 when empty, at most 30 characters), with
// history list 132; Param is the preset and the answer. True for OK.
bool AskParameter(std::string_view Prompt, String& Param);

// The host path of a program path, quoted for the shell; empty when it
// has none.
std::string QuotedHostPath(std::string_view ProgramPath);
// The line of a script that gives it its arguments: "set --" with the
// panels' list files ("-" for none) and the words of Parameter.
std::string ScriptArguments(const TPanelFiles& Files, std::string_view Parameter);
// The line for the shell that runs the script: the processor and the
// script, both quoted; empty when the script has no host path.
std::string ScriptCommandLine(std::string_view Script);

// The two panel list files erased (a cancelled menu).
void EraseListFiles(const TPanelFiles& Files);

// The shell's seams of the command files set: the association of a file
// (ShellSeams.Later.FindAssociation), the quick-run sections
// (QuickRunSection) and the busy indicator (NewBusyIndicator). The
// program's main.
void InstallCommandFiles();

}  // namespace qor
