/*
 * Walks an expanded path from its root to its end and makes each missing name, so a parent is
 * there before its child is tried. RootEnd gives the start, NextSeparator cuts the next prefix,
 * and the loop in MakeDirPath tests, confirms and makes it. Path is rewritten before the first
 * check, so it changes even when the answer is 0.
 */
#include "fileops/makedir.h"

#include <string>

#include "core/boxhooks.h"
#include "core/fileapi.h"
#include "core/strings.h"
#include "fileops/seams.h"
#include "shell/config/config.h"
#include "ui/resources/resources.h"

namespace qor {
namespace {

constexpr int32_t kCreateQuestionText = 432;
constexpr int32_t kCannotCreateText = 209;
constexpr uint32_t kQuestionBox = 0xA03;
// Miscellaneous ConfirmOptions 0x10: making directories is confirmed.
constexpr uint16_t kConfirmMakeDir = 0x10;
constexpr std::size_t kNone = std::string::npos;

bool IsSeparator(char C) { return C == '\\' || C == '/'; }

std::size_t NextSeparator(const std::string& P, std::size_t From) {
  for (std::size_t i = From; i < P.size(); ++i)
    if (IsSeparator(P[i])) return i;
  return kNone;
}

// The index just after the root: the drive's colon, or the share name of
// "\\server\share"; kNone for a path without a root.
std::size_t RootEnd(const std::string& P) {
  // "D:\a\b" gives 2 and "\\srv\shr\x" gives 9; a bare share gives its whole length, which leaves
  // the loop nothing to do.
  const std::size_t colon = P.find(':');
  if (colon != kNone) return colon + 1;
  if (P.size() < 2 || !IsSeparator(P[0]) || !IsSeparator(P[1])) return kNone;
  const std::size_t server = NextSeparator(P, 2);
  if (server == kNone) return kNone;
  const std::size_t share = NextSeparator(P, server + 1);
  return share == kNone ? P.size() : share;
}

}  // namespace

uint8_t MakeDirPath(String& Path, bool Ask) {
  uint8_t result = 0;
  Path = LfnFExpand(Path.view());
  if (UserAbort) return 0;
  const std::string p = Path.str();
  const std::size_t root = RootEnd(p);
  if (root == kNone) return 0;
  bool asking = Ask && (MiscSetup.ConfirmOptions & kConfirmMakeDir);
  bool missingSeen = false;
  for (std::size_t sep = root; sep < p.size();) {
    const std::size_t begin = sep + (IsSeparator(p[sep]) ? 1 : 0);
    std::size_t end = NextSeparator(p, begin);
    if (end == kNone) end = p.size();
    // An empty name, as after the backslash of "D:\" or between two separators, ends the walk.
    if (end == begin) break;
    const std::string sub = p.substr(0, end);
    if (!FileOrDirExists(sub)) {
      // With "D:\a\b\c" and only D:\a there, sep is 4 at the missing b, the length of "D:\a";
      // missingSeen keeps later names from changing it.
      if (!missingSeen && end < p.size()) result = static_cast<uint8_t>(sep);
      missingSeen = true;
      if (asking) {
        const std::string text = GetString(kCreateQuestionText).str() + "%s ?";
        const std::string shown = CutMiddleAnsi(p, 40);
        if (ShowMessageBox(text, {std::string_view(shown)}, kQuestionBox) != kCmYes) return result;
        asking = false;
      }
      ClearIOErrors();
      LfnMkDir(sub);
      if (IOResult() != 0) {
        ShowMessageBox(GetString(kCannotCreateText).str() + "%s", {std::string_view(p)}, kErrorOK);
        return result;
      }
      FileOpsSeams.Panels.UpdateTreeCache(sub);
    }
    sep = end;
  }
  return result;
}

}  // namespace qor
