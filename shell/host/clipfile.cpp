/*
 * Writes a string list to a text file and reads it back, asking ClipboardFileName for the place at
 * each call.
 */
#include "shell/host/clipfile.h"

#include <string>

#include "core/arrays.h"
#include "core/fileapi.h"
#include "core/pathnames.h"
#include "core/progfiles.h"
#include "shell/config/config.h"

namespace qor {
namespace {

// A configured name in the clipboard's directory, unless it names its own.
std::string InClipDir(std::string_view Name) {
  if (HasDriveRoot(Name) || (!Name.empty() && IsPathSep(Name.front()))) return std::string(Name);
  return MakePath(ClipDirPath(), Name).str();
}

}  // namespace

String ClipboardFileName() {
  return LocateDataFile(InClipDir(ConfigSets[1].Clipboard), InClipDir(ConfigSets[0].Clipboard), "", true);
}

bool SaveClipboardFile(TStreamList* Lines) {
  std::string text;
  for (int32_t i = 0; Lines && i < Lines->Count; ++i) text += Lines->GetStr(i) + "\r\n";
  const bool saved = ReplaceFileContents(ClipboardFileName(), text);
  // Clears what the write left behind, so that a later IOResult does not report it.
  ClearIOErrors();
  return saved;
}

bool LoadClipboardFile(TStreamList*& Lines) {
  LfnFile f;
  LfnAssignText(f, ClipboardFileName());
  LfnReset(f);
  // Tested before the old list is freed, so a failed open leaves the caller's list intact.
  if (IOResult() != 0) return false;
  FreeAndClear(Lines);
  Lines = NewStreamList();
  std::string line;
  // A read error ends the loop as well; the lines read until then are kept.
  while (!Eof(f) && IoError == 0) {
    ReadLn(f, line);
    Lines->InsertStr(line, -1);
  }
  LfnClose(f);
  ClearIOErrors();
  return true;
}

bool ClipboardFileExists() { return FileExists(ClipboardFileName()); }

}  // namespace qor
