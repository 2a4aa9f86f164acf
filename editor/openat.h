// Opening the file named at the cursor: the name cut out of the cursor
// line, candidates made with the edited file's extension, and looked for
// in the current directory and in the directories the search-path file
// lists per extension (qor.spf: "[ext,ext]" sections of directories, "*"
// in front for a whole tree, "+" for one level of subdirectories).
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "ui/screen/events.h"

namespace qor {

class TEditor;
class TTimedStatusBox;

// The file name at column X (from 0) of Line: its delimiters, quotes and
// drive letter.
std::string NameAtCursor(std::string_view Line, int32_t X);
// The candidates of Name in the editor of EditedFile, joined by ";".
std::string CandidateNames(std::string_view Name, std::string_view EditedFile);

// The directories collected for the search, in sorted order without
// duplicates, and the identities of those already walked.
struct TSearchDirs {
  std::set<std::string> Dirs;
  std::set<std::pair<uint64_t, uint64_t>> Walked;
};
// Path and its subdirectories (Deep: at every depth, else one level)
// added to Dirs, while Box (may be nil) is not cancelled. Symbolic links
// are not descended into, a directory already walked is not walked
// again, and the walk stops 32 levels down.
void CollectSearchDirs(std::string_view Path, bool Deep, TTimedStatusBox* Box, TSearchDirs& Dirs);

// The full name of the first of Candidates found, or empty. A missing
// search-path file is written as a commented template (text 907).
std::string FindFileBySearchPath(std::string_view Candidates);

// Command 12186 without Shift: the file at the cursor opened in an editor
// (text 872 when none is found).
void OpenFileAtCursor(TEditor& E);
void RunOpenAtCursor(TEditor& E, uint32_t Command, TEvent& Event);

}  // namespace qor
