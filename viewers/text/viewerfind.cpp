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
#include "viewers/text/fileviewer.h"

namespace qor {

namespace {

constexpr int32_t kFindDialog = 103, kGoToLineDialog = 46, kTextNotFound = 118;

#pragma pack(push, 1)
// The find dialog's record.
struct TViewerFindRec {
  ShortStr<250> Text;
  uint32_t Options = 0;
  int32_t Direction = 0;
  int32_t Origin = 0;
};
#pragma pack(pop)
static_assert(sizeof(TViewerFindRec) == 263);

}  // namespace

uint32_t ViewerRunDialogDefault(int32_t Number, void* Record) { return ExecResourceDialog(Number, Record); }

void TFileViewer::FindDialog() {
  TSearchSettings& s = SearchSettings;
  TViewerFindRec rec;
  rec.Text = s.FindText;
  rec.Options = s.SearchOptions;
  rec.Direction = static_cast<int32_t>(s.SearchDirection);
  rec.Origin = s.SearchOrigin == kSearchFromCursor ? 1 : 0;
  if (ViewerRunDialog(kFindDialog, &rec) == cmCancel) return;
  s.FindText = rec.Text;
  s.SearchOptions = rec.Options;
  s.SearchDirection = static_cast<uint32_t>(rec.Direction);
  s.SearchOrigin = rec.Origin ? kSearchFromCursor : 1;
  s.ReplaceMode = 0;
  FreeAndClear(s.SearchRegExp);
  const bool back = rec.Direction == 1;
  FoundPos = rec.Origin ? GetPosition() : back ? FileSize : 0;
  FindAgain(false);
}

void TFileViewer::FindAgain(bool Reverse) {
  TSearchSettings& s = SearchSettings;
  if (!Stream || s.FindText.empty()) return;
  const uint32_t how = s.SearchOptions;
  if ((how & kSearchRegExp) && !s.SearchRegExp) {
    s.SearchRegExp = NewRegExp(s.FindText.view(), (how & kSearchCase) != 0);
    if (RegExpFailed(s.SearchRegExp)) return;
  }
  if (FoundPos < 0) FoundPos = GetPosition();
  const bool back = (s.SearchDirection == kSearchBackward) != Reverse;
  std::string pattern(s.FindText.view());
  Stream->Reset();
  const int64_t at = SearchStream(*Stream, pattern, FoundPos, (how & kSearchCase) != 0, (how & kSearchWords) != 0,
                                  back, (how & kSearchAnyCodePage) != 0, (how & kSearchRegExp) != 0,
                                  s.SearchRegExp, nullptr, nullptr, false, nullptr, -1);
  Stream->Reset();
  if (at < 0) {
    if (at == -1) ShowMessageBox("\x03" + GetString(kTextNotFound).str(), {}, kErrorOK);
    return;
  }
  SetPosition(at);
  FoundPos = back ? at : at + static_cast<int64_t>(pattern.size());
  DrawView();
}

void TFileViewer::GoToLine() {
  if (!Stream || Mode != vmText) return;
  TEditorGotoRec rec;
  if (ViewerRunDialog(kGoToLineDialog, &rec) != cmOK) return;
  int64_t n = 0;
  for (char c : rec.Text.view()) {
    if (c == ' ') continue;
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
  FoundPos = -1;
  DrawView();
}

}  // namespace qor
