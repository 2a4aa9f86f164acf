/*
 * Defines the global seam table and its defaults that need code; the clipboard defaults share
 * UiSeams.Panels.KeptLines, where KeepText replaces all lines and FirstKeptLine leaves Line
 * untouched when none are kept.
 */
#include "ui/screen/seams.h"

#include "core/fileapi.h"

namespace qor {

TUiSeams UiSeams;

String TUiSeams::TFromShell::CurrentDirectory() {
  String dir;
  LfnGetDir(0, dir);
  return dir;
}

void TUiSeams::TFromPanels::KeepLines(const std::vector<std::string>& Lines) { UiSeams.Panels.KeptLines = Lines; }

bool TUiSeams::TFromPanels::FirstKeptLine(std::string& Line) {
  if (UiSeams.Panels.KeptLines.empty()) return false;
  Line = UiSeams.Panels.KeptLines.front();
  return true;
}

void TUiSeams::TFromPanels::KeepText(std::string_view Text) { UiSeams.Panels.KeptLines.assign(1, std::string(Text)); }

}  // namespace qor
