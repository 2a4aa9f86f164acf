// The hex viewer's find and replace: the file searched in windows of 64 KB
// read with the pending changes, forwards with the windows overlapping by
// the text's length, backwards likewise; replacing overwrites bytes as
// pending changes.
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/boxhooks.h"
#include "core/codepage.h"
#include "core/numfmt.h"
#include "core/progutil.h"
#include "core/regexp.h"
#include "core/search.h"
#include "core/strings.h"
#include "core/timers.h"
#include "ui/boxes/statusbox.h"
#include "ui/resources/resources.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"
#include "viewers/hex/hexdialogs.h"
#include "viewers/hex/hexviewer.h"

namespace qor {

namespace {

constexpr int32_t kSearchTitleText = 367;
constexpr int32_t kReplaceQuestionText = 373;
constexpr int32_t kStopSearchText = 455;
constexpr uint32_t kReplaceOptions = 0x10A04;
// Bits of the How argument of FindText, taken as they are from the dialogs' Options fields.
enum : uint32_t { foCase = 1, foWords = 2, foAllCodePages = 4, foRegExp = 8 };

bool IsWordDelimiter(uint8_t C) {
  return C == 9 || C == 10 || C == 12 || C == 13 || C == 26 || C == ' ' || WordDelimiters.Has(C);
}

// The progress box of a long search, shown once 2 ms have passed.
class TSearchProgress {
 public:
  // The box is built at once but inserted only by Step, so a short search shows nothing. Without a
  // desktop there is no box, and Step then lets the search run on.
  TSearchProgress() {
    NewTimer(Timer_, 2);
    if (Framework.Desktop) {
      Box_ = new TStatusBox(TRect(1, 1, 30, 9), true);
      Box_->Title = GetString(kSearchTitleText);
    }
  }
  ~TSearchProgress() { Close(); }
  void Close() {
    if (!Box_) return;
    // Only a box that was inserted has to be taken out of its owner before it is freed. Clearing
    // Box_ lets the destructor call this again after an explicit Close.
    if (Shown_ && Box_->Owner) Box_->Owner->Delete(Box_);
    FreeObject(Box_);
    Box_ = nullptr;
  }
  // False once the user stopped the search.
  bool Step(int64_t Pos, int64_t Size, bool Ask) {
    if (!Box_) return true;
    Box_->SetLine(0, ProgressBarStr(Size, Pos, 30).view());
    Box_->SetLine(1, std::to_string(Percent(Size, Pos)) + "%");
    if (!Shown_ && TimerExpired(Timer_)) {
      Framework.Desktop->Insert(Box_);
      Shown_ = true;
    }
    // The user can stop the search only while the box is visible; until then no break check is
    // made.
    if (!Shown_) return true;
    uint8_t cancelled = 0;
    const String prompt = GetString(kStopSearchText);
    CheckBreakView(Box_, cancelled, Ask ? &prompt : nullptr);
    return !cancelled;
  }

 private:
  TStatusBox* Box_ = nullptr;
  TEventTimer Timer_;
  bool Shown_ = false;
};

}  // namespace

// Returns the file position of the match, or -1 when there is none; Stopped tells a search the
// user broke off from one that found nothing. Each window is read, translated if needed and
// searched, and a match that fails the whole-word test moves the search on instead of ending it.
int64_t THexViewer::FindText(std::string_view Text, uint32_t How, bool Backward, int64_t Start, bool& Stopped) {
  Stopped = false;
  const auto L = static_cast<int32_t>(Text.size());
  TRegExp* re = nullptr;
  if (How & foRegExp) {
    re = NewRegExp(Text, (How & foCase) != 0);
    // A pattern that does not compile is reported once and ends the search.
    if (RegExpFailed(re)) return -1;
  }
  std::vector<uint8_t> window(kHexBufferSize + 1);
  TSearchProgress progress;
  const bool anyPage = How & foAllCodePages;
  // The characters as shown: nothing to translate through an identity.
  bool identity = true;
  for (int b = 0; b < 256 && identity; ++b) identity = Xlat->Table[static_cast<std::size_t>(b)] == b;
  const bool caseSensitive = How & foCase;
  int64_t pos = Start;
  // Backwards: the end (exclusive) of the next window.
  int64_t end = std::min(Start + L, FileSize);
  int64_t found = -1;
  while (true) {
    int64_t at = pos;
    int32_t n = 0;
    if (!progress.Step(Backward ? std::max<int64_t>(end, 0) : pos, FileSize, !Backward)) {
      Stopped = true;
      break;
    }
    if (Backward) {
      at = std::max<int64_t>(end - kHexBufferSize, 0);
      n = end > at ? ReadBlock(at, static_cast<int32_t>(end - at), window.data()) : 0;
    } else {
      n = ReadBlock(pos, kHexBufferSize, window.data());
    }
    if (n <= 0) break;
    // The text is compared with the characters as shown. The search over all code pages gets the
    // raw bytes instead.
    if (!anyPage && !identity) XlatBuffer(Xlat->Table, static_cast<std::size_t>(n), window.data());
    // A fresh copy for each window, because a regular expression search hands back the matched
    // text in it; its size is the length of the match.
    std::string pattern(Text);
    const bool regex = re != nullptr;
    const int32_t i = Backward ? (anyPage ? SearchBackAnyCodePage(pattern, window.data(), n, caseSensitive, regex, re)
                                          : SearchBufBack(pattern, window.data(), n, caseSensitive, regex, re))
                               : (anyPage ? SearchFwdAnyCodePage(pattern, window.data(), n, caseSensitive, regex, re)
                                          : SearchBufFwd(pattern, window.data(), n, caseSensitive, regex, re));
    if (i > 0) {
      const auto len = static_cast<int32_t>(regex ? pattern.size() : Text.size());
      bool counts = true;
      if (How & foWords) {
        // The search result i counts from 1, so the match starts at index i - 1 and the byte
        // before it is at i - 2: for i = 5, indexes 4 and 3.
        const bool before = i == 1 ? true : IsWordDelimiter(window[static_cast<std::size_t>(i) - 2]);
        bool after = true;
        const int64_t next = at + i - 1 + len;
        // The byte after the match may lie in the next window and is then read on its own,
        // translated like the rest. The end of the file counts as a word end.
        if (i - 1 + len < n) {
          after = IsWordDelimiter(window[static_cast<std::size_t>(i - 1 + len)]);
        } else if (next < FileSize) {
          uint8_t b = 0;
          ReadBlock(next, 1, &b);
          if (!anyPage) b = Xlat->Table[b];
          after = IsWordDelimiter(b);
        }
        // The text before a match at the window's start lies outside it.
        if (i == 1 && at > 0) {
          uint8_t b = 0;
          ReadBlock(at - 1, 1, &b);
          if (!anyPage) b = Xlat->Table[b];
          counts = IsWordDelimiter(b) && after;
        } else {
          counts = before && after;
        }
      }
      if (counts) {
        found = at + i - 1;
        break;
      }
      // Skipped: forwards from the byte after its start; backwards up to
      // the byte before its end.
      if (Backward)
        end = at + i - 1 + len - 1;
      else
        pos = at + i;
      if ((Backward && end <= 0) || (!Backward && pos >= FileSize)) break;
      continue;
    }
    if (Backward) {
      if (at <= 0) break;
      // The next window back reaches L bytes into this one, so a match across the border is found.
      end = at + L;
    } else {
      // A window no longer than the text has been searched in full and would not advance pos. For
      // a 100-byte file and a text of 4, the first window moves pos to 96, the next holds 4 bytes
      // and ends the loop.
      if (L >= n) break;
      pos += n - L;
      if (pos >= FileSize) break;
    }
  }
  FreeAndClear(re);
  return found;
}

// Moves to a match and draws it with Mark set. Mark is the caller's own flag, FoundShown or
// ReplaceFoundShown, and the caller clears it afterwards. The next search starts one byte from the
// match's start, not behind its end, so overlapping matches are found: "aa" in "aaa" at 0 and at
// 1.
void THexViewer::ShowFound(int64_t At, bool Backward, uint8_t& Mark) {
  FoundPos = At;
  NextSearchPos = Backward ? At - 1 : At + 1;
  Mark = 1;
  SetPosition(At, false);
  Relayout();
  DrawView();
}

void THexViewer::Search(bool Again) {
  if (!Again) {
    // The dialog works on a copy, so cancelling leaves the last search as it was for Search Again.
    THexFindRec rec = HexFindRec;
    if (HexRunDialog(kHexFindDialog, &rec) == cmCancel) return;
    HexFindRec = rec;
  }
  const std::string_view text = HexFindRec.Text.view();
  if (FileSize == 0 || text.empty()) {
    HexErrorBox(kHexTextNotFound);
    NextSearchPos = 0;
    return;
  }
  const bool back = HexFindRec.Direction == 1;
  // Repeating goes on from NextSearchPos. A new search starts at the cursor when Origin is 1,
  // otherwise at the end of the file going backwards or at 0 going forwards.
  int64_t start = Again ? NextSearchPos
                        : back ? (HexFindRec.Origin == 1 ? CursorFilePos() : FileSize)
                               : (HexFindRec.Origin == 1 ? CursorFilePos() : 0);
  bool stopped = false;
  const int64_t at = FindText(text, HexFindRec.Options, back, start, stopped);
  if (at < 0) {
    if (!stopped) HexErrorBox(kHexTextNotFound);
    NextSearchPos = 0;
    return;
  }
  ShowFound(at, back, FoundShown);
  FoundShown = 0;
}

// Each match is shown and asked about. Closing the dialog with cmYes goes on to the next match
// after each answer except cancel; otherwise one match is handled per call. The message that
// nothing was found is left out once a match has been seen.
void THexViewer::Replace(bool Again) {
  bool all = false;
  if (!Again) {
    THexReplaceRec rec = HexReplaceRec;
    const uint32_t ended = HexRunDialog(kHexReplaceDialog, &rec);
    if (ended == cmCancel) return;
    HexReplaceRec = rec;
    all = ended == cmYes;
  }
  const std::string_view text = HexReplaceRec.Text.view();
  if (FileSize == 0 || text.empty()) {
    HexErrorBox(kHexTextNotFound);
    NextSearchPos = 0;
    return;
  }
  const bool back = HexReplaceRec.Direction == 1;
  int64_t start = Again ? NextSearchPos
                        : back ? (HexReplaceRec.Origin == 1 ? CursorFilePos() : FileSize)
                               : (HexReplaceRec.Origin == 1 ? CursorFilePos() : 0);
  bool any = false;
  while (true) {
    bool stopped = false;
    const int64_t at = FindText(text, HexReplaceRec.Options, back, start, stopped);
    if (at < 0) {
      if (!stopped && !any) HexErrorBox(kHexTextNotFound);
      NextSearchPos = 0;
      return;
    }
    any = true;
    ShowFound(at, back, ReplaceFoundShown);
    const uint32_t answer = HexBox(kReplaceQuestionText, {}, kReplaceOptions);
    // The flag stays set while the question is open, so the match remains marked behind it until
    // the answer.
    ReplaceFoundShown = 0;
    if (answer == cmYes || answer == cmOK) ReplaceAtCursor();
    if (!all || answer == cmCancel) return;
    start = NextSearchPos;
  }
}

// Writes the replacement over the bytes at the cursor, where ShowFound has put it. The file keeps
// its length: the replacement's own length counts, not that of the match, and it is cut at the end
// of the file. Six characters placed 3 bytes before the end change 3 bytes.
void THexViewer::ReplaceAtCursor() {
  const std::string_view with = HexReplaceRec.Replacement.view();
  if (with.empty()) return;
  const int64_t at = CursorFilePos();
  uint8_t present[256];
  const int32_t n = ReadBlock(at, 256, present);
  const int32_t k = std::min<int32_t>(static_cast<int32_t>(with.size()), n);
  for (int32_t i = 0; i < k; ++i) ChangeFileByte(at + i, present[i], static_cast<uint8_t>(with[static_cast<std::size_t>(i)]));
  // The changes went in by file position, so the window is read again to show them, and the cursor
  // is then put back on the first replaced byte.
  FillBuffer();
  Relayout();
  SetCursorOffset(static_cast<int32_t>(at - BufFilePos));
  Refresh();
}

bool THexViewer::HandleSearchCommand(uint32_t Command) {
  switch (Command) {
    case cmHexFind: Search(false); return true;
    case cmHexFindAgain: Search(true); return true;
    case cmHexReplace:
      // Outside edit mode the command does nothing but still counts as handled.
      if (EditMode) Replace(false);
      return true;
    case cmHexReplaceAgain:
      if (EditMode) Replace(true);
      return true;
    default: return false;
  }
}

}  // namespace qor
