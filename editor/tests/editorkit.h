// The editor tests' helpers: an editor view without a window holding given
// lines, the lines it holds, and a recorder of undo steps.
#pragma once

#include <string>
#include <vector>

#include "editor/editor.h"

namespace qor::test {

// A view of Name with Lines in its store as written, nothing modified,
// insert mode.
TEditor* NewEditor(const std::vector<std::string>& Lines, std::string_view Name = "T:\\TEXT.TXT");
// The display form of every line.
std::vector<std::string> LinesOf(TEditor& E);

// The steps the recorder hook was handed: "kind y,x text" and the lines
// of a step's list after a '|'.
std::vector<std::string>& RecordedSteps();
// Installs the recorder that fills RecordedSteps (and frees the lists).
void RecordUndoSteps();

}  // namespace qor::test
