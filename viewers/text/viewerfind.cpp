// The file viewer's find: dialog 103 on the program's shared find
// settings, then the stream search over the whole file from the cursor.
#include <algorithm>
#include <climits>
#include <cstring>

#include "core/boxhooks.h"
#include "core/regexp.h"
#include "core/search.h"
#include "core/streams.h"
#include "editor/load.h"
#include "editor/moves.h"
#include "editor/search.h"
#include "ui/resources/resources.h"
#include "ui/views/commands.h"
#include "viewers/hex/hexdialogs.h"
#include "viewers/text/fileviewer.h"

namespace qor {

namespace {

// Runs the viewer's find, replace and go to line. FindDialog copies the shared search settings
// into a dialog record and back, sets the start in FoundPos and calls FindAgain, which can also be
// called alone to repeat the search. FindAgain searches the stream, moves the view to the match
// and, in replace mode, overwrites it in the buffer. FoundPos carries the place to go on from
// between calls; a negative value means the viewer's current position.
constexpr int32_t kFindDialog = 103, kReplaceDialog = 123, kGoToLineDialog = 46, kTextNotFound = 118,
                  kTextReplaceThis = 373, kTextReplaced = 783, kTextReplaceLength = 1235;
constexpr uint32_t kReplaceOptions = 0x18A04;  // Yes, No, All, Cancel

#pragma pack(push, 1)
// The find dialog's record.
struct TViewerFindRec {
  ShortStr<250> Text;
  uint32_t Options = 0;
  int32_t Direction = 0;
  int32_t Origin = 0;
};
#pragma pack(pop)
// The text takes 251 bytes with its length byte and the three numbers take 12.
static_assert(sizeof(TViewerFindRec) == 263);

}  // namespace

uint32_t ViewerRunDialogDefault(int32_t Number, void* Record) { return ExecResourceDialog(Number, Record); }

void TFileViewer::FindDialog(bool Replace) {
  TSearchSettings& s = SearchSettings;
  uint32_t ended = cmCancel;
  TViewerFindRec rec;
  THexReplaceRec replace;
  if (Replace) {
    replace.Text = s.FindText;
    replace.Replacement = s.ReplaceText;
    replace.Options = s.SearchOptions;
    replace.Direction = static_cast<int32_t>(s.SearchDirection);
    replace.Origin = s.SearchOrigin == kSearchFromCursor ? 1 : 0;
    ended = ViewerRunDialog(kReplaceDialog, &replace);
    // Both dialogs end in the same record, so the code after them needs no second path.
    rec.Text = replace.Text;
    rec.Options = replace.Options;
    rec.Direction = replace.Direction;
    rec.Origin = replace.Origin;
  } else {
    rec.Text = s.FindText;
    rec.Options = s.SearchOptions;
    rec.Direction = static_cast<int32_t>(s.SearchDirection);
    rec.Origin = s.SearchOrigin == kSearchFromCursor ? 1 : 0;
    ended = ViewerRunDialog(kFindDialog, &rec);
  }
  // Cancel leaves the shared settings and the last found position untouched.
  if (ended == cmCancel) return;
  s.FindText = rec.Text;
  s.SearchOptions = rec.Options;
  s.SearchDirection = static_cast<uint32_t>(rec.Direction);
  s.SearchOrigin = rec.Origin ? kSearchFromCursor : 1;
  s.ReplaceMode = Replace ? 1 : 0;
  // The Yes button means replace all; another ending apart from Cancel replaces one match.
  s.ReplaceAll = Replace && ended == cmYes ? 1 : 0;
  if (Replace) s.ReplaceText = replace.Replacement;
  // The compiled expression belongs to the old text and case setting; FindAgain builds a new one
  // when it needs it.
  FreeAndClear(s.SearchRegExp);
  const bool back = rec.Direction == 1;
  // Without the cursor as origin, a backward search starts at the file's end and a forward one at
  // 0.
  FoundPos = rec.Origin ? GetPosition() : back ? FileSize : 0;
  FindAgain(false);
}

void TFileViewer::FindAgain(bool Reverse) {
  TSearchSettings& s = SearchSettings;
  if (!Stream || s.FindText.empty()) return;
  // A replacement overwrites the match in place: it must be as long.
  if (s.ReplaceMode && s.ReplaceText.size() != s.FindText.size()) {
    ShowMessageBox(GetString(kTextReplaceLength).view(), {}, kErrorOK);
    return;
  }
  uint32_t how = s.SearchOptions;
  if ((how & kSearchRegExp) && !s.SearchRegExp) {
    s.SearchRegExp = NewRegExp(s.FindText.view(), (how & kSearchCase) != 0);
    if (RegExpFailed(s.SearchRegExp)) return;
  }
  if (FoundPos < 0) FoundPos = GetPosition();
  // Reverse flips the set direction: a backward setting with Reverse searches forward.
  const bool back = (s.SearchDirection == kSearchBackward) != Reverse;
  std::string pattern(s.FindText.view());
  int32_t count = 0;
  for (;;) {
    Stream->Reset();
    const int64_t at = SearchStream(*Stream, pattern, FoundPos, (how & kSearchCase) != 0, (how & kSearchWords) != 0,
                                    back, (how & kSearchAnyCodePage) != 0, (how & kSearchRegExp) != 0,
                                    s.SearchRegExp, nullptr, nullptr, false, nullptr, -1);
    Stream->Reset();
    if (at < 0) {
      // Just -1 brings the message; other negative results end the search silently, and replace
      // mode does not report a miss here.
      if (at == -1 && !s.ReplaceMode) ShowMessageBox("\x03" + GetString(kTextNotFound).str(), {}, kErrorOK);
      break;
    }
    SetPosition(at);
    FoundPos = at;
    // Replacing all without questions or progress skips drawing each match.
    const bool silent = s.ReplaceAll && !(how & kSearchAsk) && !(how & kSearchProgress);
    if (!silent) {
      // Set for this one draw, so that the next one shows the cursor again.
      FoundShown = 1;
      DrawView();
      FoundShown = 0;
    }
    // Going on behind the match keeps it from being found again: 4 bytes found at 100 continue at
    // 104. Backward, the search goes on from the match's start.
    FoundPos = back ? at : at + static_cast<int64_t>(pattern.size());
    if (!s.ReplaceMode) break;
    if (how & kSearchAsk) {
      const auto answer = static_cast<uint32_t>(ShowMessageBox(GetString(kTextReplaceThis).view(), {}, kReplaceOptions));
      if (answer == cmCancel) break;
      // No leaves this match alone and looks for the next one from FoundPos.
      if (answer == cmNo) continue;
      if (answer == cmOK) {
        s.ReplaceAll = 1;
        // This clears the local copy, so the shared options still ask at the next search.
        how &= ~kSearchAsk;
      }
    }
    // The match overwritten in the buffer; outside whole-file mode written
    // at once.
    const int64_t off = at - BufFilePos;
    // The match must lie wholly inside the loaded buffer to be overwritten; otherwise the loop
    // ends before it is counted.
    if (off < 0 || off + static_cast<int64_t>(pattern.size()) > BufSize) break;
    ++count;
    Modified |= 2;
    std::memcpy(Buffer.data() + off, s.ReplaceText.data(), pattern.size());
    // A nonzero result from saving ends the replacing.
    if (!WholeFile && SaveChanges(false, false, -1, 1)) break;
    Relayout();
    if (!s.ReplaceAll) break;
  }
  if (s.ReplaceAll && s.ReplaceMode) {
    if (count > 0) DrawView();
    ShowMessageBox(GetString(kTextReplaced).view(), {FmtArg(count)}, kInformationOK);
  }
  DrawView();
}

void TFileViewer::GoToLine() {
  if (!Stream || Mode != vmText) return;
  TEditorGotoRec rec;
  if (ViewerRunDialog(kGoToLineDialog, &rec) != cmOK) return;
  int64_t n = 0;
  for (char c : rec.Text.view()) {
    if (c == ' ') continue;
    // Spaces are skipped, so "1 200" means 1200; any other character that is not a digit cancels
    // the move.
    if (c < '0' || c > '9' || n > INT32_MAX / 10) return;
    n = n * 10 + (c - '0');
  }
  if (n <= 0) return;
  if (WholeFile && n <= LineCount + 1) {
    const auto i = static_cast<std::size_t>(std::min<int64_t>(n - 1, static_cast<int64_t>(LineStarts.size()) - 1));
    SetPosition(LineStarts.empty() ? 0 : LineStarts[i]);
  } else if (!WholeFile) {
    // The reader answers where line n (counted from 1) starts; a line
    // beyond the file, or a file that cannot be read, moves nothing.
    const int64_t at = LineToFileOffset(FileName.view(), static_cast<int32_t>(n),
                                        static_cast<uint8_t>(TabSize), LineEndMode);
    if (at < 0 || (at == 0 && n > 1)) return;
    SetPosition(at);
  }
  // The next repeated search then starts from the new position instead of the old match.
  FoundPos = -1;
  DrawView();
}

}  // namespace qor
