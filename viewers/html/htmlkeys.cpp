// The page view's keys, mouse, selection, bookmarks, searches and copy.
#include <algorithm>
#include <cstring>

#include "core/arrays.h"
#include "core/codepage.h"
#include "core/memory.h"
#include "core/regexp.h"
#include "core/search.h"
#include "core/strings.h"
#include "core/timers.h"
#include "panels/clipboard.h"
#include "platform/keycodes.h"
#include "shell/app/app.h"
#include "ui/boxes/msgbox.h"
#include "ui/controls/clusters.h"
#include "ui/keys/keyconv.h"
#include "ui/resources/resources.h"
#include "ui/screen/drivers.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "viewers/html/htmlview.h"

namespace qor {

using os::KeyCodeOf;
using os::PcKey;

namespace {

// Drives the page view from the user's side: cursor, selection, bookmarks, searching and copying.
// HandleEvent turns the wheel into arrow keys and passes events to HandleKey, HandleMouse or
// HandleCommand; what they leave uncleared mostly goes on to TScroller. Cursor jumps go through
// GotoPos, which decides whether to scroll. Cursor columns count from 0, while selection and link
// columns count from 1, so much of the code adds or subtracts one between them. ViewOptions
// records whether a selection or a found match is on screen, and QuickActive changes the meaning
// of keys as well as where Search begins and ends.
bool IsDelimiter(char C) { return std::string_view(" \"'()*+,-/:;<=>?[\\]^{|}~").find(C) != std::string_view::npos; }

// The digit of Alt or Ctrl (Mods) with a digit key, -1 for any other key.
int32_t DigitOf(uint32_t Code, uint8_t Mods) {
  const char d = Mods == os::kModAlt ? AltDigitChar(Code) : CtrlDigitChar(Code);
  // A '0' is believed only when the code is that of the 0 key itself. Callers test the result for
  // being at least 0.
  if (d == '0' && Code != KeyCodeOf(PcKey::D0, Mods)) return -1;
  return d - '0';
}

constexpr uint32_t kbAltG = KeyCodeOf(PcKey::G, os::kModAlt);
constexpr uint32_t kbF7 = KeyCodeOf(PcKey::F7, 0);
constexpr uint32_t kbShiftF7 = KeyCodeOf(PcKey::F7, os::kModShift);
constexpr uint32_t kbCtrlL = KeyCodeOf(PcKey::L, os::kModCtrl);
constexpr uint32_t kbCtrlB = KeyCodeOf(PcKey::B, os::kModCtrl);
constexpr uint32_t kbCtrlU = KeyCodeOf(PcKey::U, os::kModCtrl);
constexpr uint32_t kbCtrlV = KeyCodeOf(PcKey::V, os::kModCtrl);
constexpr uint32_t kbCtrlK = KeyCodeOf(PcKey::K, os::kModCtrl);
constexpr uint32_t kbCtrlQ = KeyCodeOf(PcKey::Q, os::kModCtrl);
constexpr uint32_t kbShiftIns = KeyCodeOf(PcKey::Insert, os::kModShift);

// The one-shot set-up of the search dialog: without a selection its
// "only in the selection" box is off and cannot be chosen.
void DisableBlockOption(TView* Dialog) {
  auto* g = dynamic_cast<TGroup*>(Dialog);
  if (!g) return;
  TView* v = g->First();
  // The count ends the walk even where the Next links never reach null.
  for (int32_t i = 0; v && i < 64; ++i, v = v->Next) {
    if (auto* c = dynamic_cast<TCluster*>(v)) {
      // The first cluster met is taken for the options, so the dialog has to keep its check boxes
      // ahead of other clusters.
      c->EnableMask &= ~hsInBlock;
      c->DrawView();
      break;
    }
  }
}

}  // namespace

// The scroll delay of a held scroll key, in milliseconds (0: none); the
// configuration has no key for it yet.
uint8_t HtmlScrollDelay = 0;

// ---------------------------------------------------------------- positions

void THtmlView::GotoPos(bool AtTop, int32_t Line, int32_t Column) {
  const int32_t n = LineCount();
  // Line n, one past the last line of text, is a valid place for the cursor.
  Line = std::clamp(Line, 0, n);
  Column = std::clamp(Column, 0, 255);
  const bool visible = Line >= Delta.Y && Line < Delta.Y + Size.Y && Column >= Delta.X && Column < Delta.X + Size.X;
  if (visible && !AtTop) {
    SetCursor(Column - Delta.X, Line - Delta.Y);
    DrawView();
    return;
  }
  // Counted from column 0 and not from the present scroll, so a column that fits the first screen
  // brings the view back to the left edge. With a width of 80, column 100 scrolls to 21 and column
  // 50 to 0.
  int32_t dx = Column > Size.X - 1 ? Column - (Size.X - 1) : 0;
  int32_t dy = Delta.Y;
  const bool lineVisible = Line >= Delta.Y && Line < Delta.Y + Size.Y;
  if (Line == n && !AtTop) dy = Line - Size.Y + 1;
  else if (AtTop) dy = Line;
  else if (!lineVisible) dy = Line - Size.Y / 2;
  dy = std::max(dy, 0);
  ScrollTo(dx, dy);
  // Uses Delta as it stands after ScrollTo, so the cursor fits the place the view really reached.
  SetCursor(Column - Delta.X, Line - Delta.Y);
  DrawView();
}

void THtmlView::GotoLine(int32_t N) {
  // N counts from 1, and one more than the line count is allowed for the end position. Other
  // values are ignored, which GotoLineDialog uses by passing 0 for negative input.
  if (N > 0 && N <= LineCount() + 1) GotoPos(false, N - 1, 0);
}

void THtmlView::NextLink(bool Backward) {
  if (!Parser) return;
  THtmlLink* l = FindLinkFrom(Parser->Links, Backward, CursorCol() + 1, CursorLine());
  if (!l) return;
  // The forward search may return the link that starts right under the cursor. The cursor then
  // steps one column into it: from column 4, with StartCol 5, it goes to column 5.
  if (!Backward && l->StartLine == CursorLine() && l->StartCol == CursorCol() + 1) {
    GotoPos(false, CursorLine(), CursorCol() + 1);
    return;
  }
  // StartCol counts from 1 and the cursor from 0.
  GotoPos(false, l->StartLine, l->StartCol - 1);
}

// Returns the run of non-delimiters around the cursor, with First and Last as its inclusive
// 0-based ends. Without a word the result is empty and both are left untouched.
String THtmlView::WordAtCursor(int32_t* First, int32_t* Last) {
  const String text(TrimRightView(GetLineText(CursorLine()).view()));
  int32_t c = CursorCol();
  const auto n = static_cast<int32_t>(text.size());
  auto word = [&](int32_t i) { return i >= 0 && i < n && !IsDelimiter(text[static_cast<std::size_t>(i)]); };
  if (!word(c)) {
    // A cursor directly behind a word still counts as on it: in "foo bar" column 3 gives "foo".
    if (word(c - 1)) --c;
    else return {};
  }
  // Both ends start on a character of the word. The test fails outside the text, so the loops stop
  // at its edges.
  int32_t a = c, b = c;
  while (word(a - 1)) --a;
  while (word(b + 1)) ++b;
  if (First) *First = a;
  if (Last) *Last = b;
  return String(text.view().substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a + 1)));
}

// ---------------------------------------------------------------- selection

void THtmlView::SetBlock(int32_t StartLine, int32_t StartCol, int32_t EndLine, int32_t EndCol) {
  const int32_t n = LineCount();
  // Taken before the flag changes, since the anchor below depends on whether a selection already
  // existed.
  const bool wasShown = BlockShown();
  // Columns are stored in one byte, so one past 255 becomes column 1 of the next line. Passing 256
  // as the end therefore selects a whole line, as the double click does.
  auto carry = [&](int32_t& Line, int32_t& Col) {
    if (Col > 255) {
      ++Line;
      Col = 1;
    }
    Col = std::max(Col, 1);
    Line = std::clamp(Line, 0, n);
  };
  carry(StartLine, StartCol);
  carry(EndLine, EndCol);
  *BlockRec = {StartLine, static_cast<uint8_t>(StartCol), EndLine, static_cast<uint8_t>(EndCol)};
  // An empty selection, with equal ends, still counts as shown. That lets one be started at the
  // cursor and then extended; the key and mouse code clears it if it stays empty.
  if (StartLine < EndLine || (StartLine == EndLine && StartCol <= EndCol)) ViewOptions |= hvBlockShown;
  else ViewOptions &= ~hvBlockShown;
  if (!wasShown) {
    // The anchor is the fixed end of a selection and is set when one begins, not when it changes.
    AnchorLine = StartLine;
    AnchorCol = static_cast<uint8_t>(StartCol);
  }
}

void THtmlView::ExtendBlock(int32_t Line, int32_t Col) {
  const int32_t al = AnchorLine, ac = AnchorCol;
  if (Line < al || (Line == al && Col < ac)) SetBlock(Line, Col, al, ac);
  else SetBlock(al, ac, Line, Col);
  AnchorLine = al;
  AnchorCol = static_cast<uint8_t>(ac);
}

void THtmlView::ClearBlock() {
  if (BlockRec) *BlockRec = THtmlBlock();
  AnchorLine = 0;
  AnchorCol = 1;
  // With the flag off, the next SetBlock counts as a new selection and sets a new anchor.
  ViewOptions &= ~hvBlockShown;
}

// Gives the selected part of line L as 1-based columns with End excluded, and false where nothing
// is selected on it.
bool THtmlView::BlockColumns(int32_t L, int32_t& Start, int32_t& End) const {
  if (!BlockShown() || !BlockRec || L < BlockRec->StartLine || L > BlockRec->EndLine) return false;
  if (ColumnBlock) {
    // In a column block the end may lie left of the start, so the two are sorted.
    Start = std::min(BlockRec->StartCol, BlockRec->EndCol);
    End = std::max(BlockRec->StartCol, BlockRec->EndCol);
  } else {
    Start = L == BlockRec->StartLine ? BlockRec->StartCol : 1;
    End = L == BlockRec->EndLine ? BlockRec->EndCol : 256;
  }
  return Start < End;
}

void THtmlView::SelectAll() {
  ColumnBlock = 0;
  ClearBlock();
  // The end lies at column 1 behind the last line, which takes that line in whole.
  SetBlock(0, 1, LineCount(), 1);
  DrawView();
}

void THtmlView::ToggleBookmark(int32_t D) {
  THtmlBookmark& b = Bookmarks[static_cast<std::size_t>(D)];
  // A negative line marks a free bookmark. D is used as an index unchecked; the callers here pass
  // 0 to 9.
  if (b.Line >= 0) b = THtmlBookmark();
  else b = {CursorCol(), CursorLine()};
  DrawLines();
}

void THtmlView::GotoBookmark(int32_t D) {
  const THtmlBookmark& b = Bookmarks[static_cast<std::size_t>(D)];
  if (b.Line >= 0) GotoPos(false, b.Line, b.Col);
}

// ---------------------------------------------------------------- searching

void THtmlView::FindDialog() {
  THtmlSearchRec rec;
  rec.Options = HtmlSearch.Options;
  // The word under the cursor is offered as the text, not the one last searched for.
  rec.Text.assign(WordAtCursor().view());
  if (!BlockShown()) {
    rec.Options &= ~hsInBlock;
    SetDialogSetupHook(DisableBlockOption);
  }
  if (ExecResourceDialog(kHtmlSearchDialog, &rec) != cmOK) return;
  // Kept after OK alone, so cancelling leaves SearchAgain with its former text and options.
  HtmlSearch.Options = rec.Options;
  HtmlSearch.Text = rec.Text;
  Search(rec.Options, rec.Text.view());
}

void THtmlView::GotoLineDialog() {
  THtmlGotoRec rec;
  if (ExecResourceDialog(kHtmlGotoLineDialog, &rec) != cmOK) return;
  int64_t v = 0;
  const std::string_view t = TrimView(rec.Text.view());
  bool neg = false;
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) neg = t[i++] == '-';
  // Reads digits up to the first other character, so "12abc" means 12 and no digits mean 0. The
  // cap at each step keeps a long number from overflowing.
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) v = std::min<int64_t>(v * 10 + (t[i] - '0'), 0x7FFFFFFF);
  GotoLine(neg ? 0 : static_cast<int32_t>(v));
}

// Walks the lines from first to last, cuts each to the part that may be searched, and takes the
// first acceptable hit. On success the cursor is on the match, the match is highlighted and the
// result is true; otherwise the cursor stays.
bool THtmlView::Search(uint32_t How, std::string_view Text) {
  if (Text.empty()) return false;
  String pattern(Text);
  const bool cs = How & hsCaseSensitive;
  // Ignoring case means upper-casing both sides. Offsets found in the converted line are used on
  // the real one, so the conversion must keep lengths.
  if (!cs) UpCaseStrVar(pattern);
  TRegExp* re = nullptr;
  if (How & hsRegExp) {
    re = NewRegExp(Text, cs);
    // An expression that does not compile is searched for as plain text.
    if (RegExpFailed(re)) re = nullptr;
  }
  // Without a selection the option is dropped, so the branch that reads BlockRec runs for a shown
  // selection alone.
  if (!BlockShown()) How &= ~hsInBlock;
  const bool back = How & hsBackward, fromCursor = How & hsFromCursor;
  const int32_t n = LineCount(), cl = CursorLine(), cc = CursorCol();
  int32_t first = 0, last = 0;
  const bool inBlock = How & hsInBlock;
  if (inBlock) {
    const int32_t bs = BlockRec->StartLine, be = BlockRec->EndLine;
    first = back ? be : bs;
    last = back ? bs : be;
    if (fromCursor && cl >= bs && cl <= be) first = cl;
    // From a cursor past the selection nothing is searched.
    if (fromCursor && (back ? cl < bs : cl > be)) first = back ? -1 : n;
  } else {
    first = fromCursor ? cl : (back ? n - 1 : 0);
    last = back ? 0 : n - 1;
  }
  // Searching backwards during a quick search stops at the line where it was started.
  if (back && QuickActive) last = std::max(last, QuickStartLine);
  TEventTimer timer;
  // Esc is polled at intervals and not for each line. Breaking off leaves foundLine at -1, so it
  // ends like a search without a match.
  NewTimer(timer, kHtmlBreakCheckMs);
  int32_t foundLine = -1, foundCol = 0, foundLen = 0;
  for (int32_t l = first; back ? l >= last : l <= last; l += back ? -1 : 1) {
    // The end position n can occur in the range but has no text.
    if (l < 0 || l >= n) continue;
    String line = GetLineText(l);
    int32_t base = 0;  // 0-based column of line[0]
    int32_t s = 0, e = 0;
    // Only the selected columns remain, and base remembers how many were cut off in front so the
    // hit can be converted back.
    if (inBlock && BlockColumns(l, s, e)) {
      const int32_t from = std::min<int32_t>(s - 1, static_cast<int32_t>(line.size()));
      const int32_t to = std::min<int32_t>(e - 1, static_cast<int32_t>(line.size()));
      line = line.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(std::max(to - from, 0)));
      base = from;
    }
    if (fromCursor && l == cl) {
      if (!back) {
        // A repeated search starts one column past the cursor, or it would find the same match
        // again. While a character is being typed it starts at the cursor, so the longer text can
        // match in place. With the cursor at 4 and base 0, it skips 5 or 4 characters.
        const int32_t skip = std::max((QuickActive && QuickTyped ? cc + 1 : cc + 2) - base - 1, 0);
        if (skip > 0) {
          line.erase(0, static_cast<std::size_t>(skip));
          base += skip;
        }
      } else {
        // Backwards, only what lies before the cursor is kept: at column 4 that is columns 0 to 3,
        // so a match must end before the cursor.
        const int32_t keep = std::max(cc + 1 - base - 1, 0);
        if (static_cast<int32_t>(line.size()) > keep) line.resize(static_cast<std::size_t>(keep));
      }
    }
    String hay = line;
    if (!cs) UpCaseStrVar(hay);
    std::string pat = pattern.str();
    if (re) {
      std::string p;
      const int32_t at = SearchBufFwd(p, line.data(), static_cast<int32_t>(line.size()), cs, true, re);
      if (at == 0) continue;
      // The text the expression matched becomes the pattern for the plain search below, which adds
      // whole words and direction. It is upper-cased when case is ignored, as the line was.
      pat = cs ? p : UpStr(p).str();
    }
    // The occurrences of pat; whole words skip those inside a word.
    int32_t hit = -1;
    const std::string_view h = hay.view();
    auto ok = [&](std::size_t p) {
      if (!(How & hsWholeWords)) return true;
      const bool before = p == 0 || IsDelimiter(h[p - 1]);
      const bool after = p + pat.size() >= h.size() || IsDelimiter(h[p + pat.size()]);
      return before && after;
    };
    // An expression can match an empty string, which would be found at every position, so it is
    // passed over.
    if (!pat.empty()) {
      if (!back) {
        // After a refused hit the search resumes one character on, so overlapping occurrences are
        // tried too.
        for (std::size_t p = h.find(pat); p != std::string_view::npos; p = h.find(pat, p + 1))
          if (ok(p)) {
            hit = static_cast<int32_t>(p);
            break;
          }
      } else {
        // A hit at 0 has to end the loop, since p - 1 would wrap round to npos and start again
        // from the end of the line.
        for (std::size_t p = h.rfind(pat); p != std::string_view::npos; p = p ? h.rfind(pat, p - 1) : std::string_view::npos)
          if (ok(p)) {
            hit = static_cast<int32_t>(p);
            break;
          }
      }
    }
    if (hit >= 0) {
      foundLine = l;
      // Back to a 1-based column of the full line: base 10 and hit 3 give 14, and the cursor goes
      // to 13.
      foundCol = base + hit + 1;
      foundLen = static_cast<int32_t>(pat.size());
      break;
    }
    if (TimerExpired(timer)) {
      NewTimer(timer, kHtmlBreakCheckMs);
      if (EscPressed()) break;
    }
  }
  FreeAndClear(re);
  if (foundLine < 0) {
    // A quick search fails silently, as its caller takes back the last character or restores the
    // cursor.
    if (!QuickActive) ErrorBoxLng(kHtmlNotFoundText);
    return false;
  }
  GotoPos(false, foundLine, foundCol - 1);
  // The match shows once as a selection; the one before comes back.
  const THtmlBlock saved = *BlockRec;
  const uint32_t savedOptions = ViewOptions;
  const uint8_t savedColumn = ColumnBlock;
  // A match is a run within one line, so column mode is switched off while it is drawn.
  ColumnBlock = 0;
  *BlockRec = {foundLine, static_cast<uint8_t>(std::min(foundCol, 255)), foundLine,
               static_cast<uint8_t>(std::min(foundCol + foundLen, 255))};
  ViewOptions |= hvBlockShown;
  DrawView();
  *BlockRec = saved;
  // By now the screen shows the match while the fields describe the user's own selection again.
  // The flag tells the next key or mouse press to wipe the highlight.
  ViewOptions = (savedOptions & ~hvMatchShown) | hvMatchShown;
  ColumnBlock = savedColumn;
  return true;
}

void THtmlView::SearchAgain(uint32_t Add, uint32_t Remove) {
  // Remove is applied last and wins over Add. The stored options stay as they are, so a changed
  // direction holds for this one search.
  Search((HtmlSearch.Options | Add) & ~Remove, HtmlSearch.Text.view());
}

void THtmlView::StartQuickSearch() {
  QuickText.clear();
  QuickStartLine = CursorLine();
  // Whole words and expressions are left out, because half-typed text would seldom satisfy them.
  // The options are a copy, so the dialog's choices survive.
  QuickOptions = (HtmlSearch.Options & ~(hsWholeWords | hsRegExp)) | hsFromCursor;
  if (!BlockShown()) QuickOptions &= ~hsInBlock;
  QuickActive = true;
  QuickTyped = false;
  DrawLines();
}

void THtmlView::EndQuickSearch() {
  if (!QuickActive) return;
  // The typed text becomes the general search text, so the search-again keys carry on with it.
  if (!QuickText.empty()) HtmlSearch.Text.assign(QuickText.view());
  QuickActive = false;
  // A highlighted match is wiped here; the return above makes calls outside a quick search
  // harmless.
  if (ViewOptions & hvMatchShown) {
    ViewOptions &= ~hvMatchShown;
    DrawView();
  }
  DrawLines();
}

void THtmlView::QuickSearchKey(uint32_t KeyCode, uint8_t Char) {
  if (KeyCode == os::kbEsc) {
    EndQuickSearch();
    return;
  }
  // Tab is taken as a space, as a way to enter one in the search text.
  if (Char == 9) Char = ' ';
  const int32_t line = CursorLine(), col = CursorCol();
  if (KeyCode == os::kbBack) {
    if (QuickText.empty()) {
      EndQuickSearch();
      return;
    }
    QuickText.pop_back();
    if (QuickText.empty()) {
      EndQuickSearch();
      return;
    }
    QuickTyped = false;
    // Shorter text may match earlier, so the search goes back from the cursor. That leaves out a
    // match beginning at the cursor, hence the second try from further right: with "ab" at column
    // 10 the cursor moves to 12, and columns 10 and 11 are included. If both fail, the cursor
    // returns.
    if (!Search(QuickOptions | hsBackward, QuickText.view())) {
      GotoPos(false, line, col + static_cast<int32_t>(QuickText.size()));
      if (!Search(QuickOptions | hsBackward, QuickText.view())) GotoPos(false, line, col);
    }
    return;
  }
  if (KeyCode == kbCtrlB) {
    // Ctrl+B and Ctrl+L step to the previous or next match without changing the text. QuickTyped
    // is off for them, so going forward leaves the present match.
    QuickTyped = false;
    Search(QuickOptions | hsBackward, QuickText.view());
    return;
  }
  if (KeyCode == kbCtrlL) {
    QuickTyped = false;
    Search(QuickOptions & ~hsBackward, QuickText.view());
    return;
  }
  if (QuickText.size() >= 63) return;
  QuickText.push_back(static_cast<char>(Char));
  // Set for the length of this search alone, so that it may match at the cursor itself.
  QuickTyped = true;
  // A character that leads to no match is taken off again, so the text stays one that was found.
  if (!Search(QuickOptions & ~hsBackward, QuickText.view())) QuickText.pop_back();
  QuickTyped = false;
}

// ---------------------------------------------------------------- copying

void THtmlView::CopyToClipboard(bool ToSystem) {
  TStreamList* lines = NewStreamList();
  if (!lines) return;
  auto fail = [&] {
    FreeObject(lines);
    if (TShellApp* app = Application()) app->OutOfMemory();
  };
  // Without a selection the link under the cursor is copied, and without a link the cursor's line.
  if (!BlockShown() && CurrentLink) {
    const std::string f(PStrView(CurrentLink->FileText)), a(PStrView(CurrentLink->AnchorText));
    // File and anchor are joined with "#" while they are short enough; from 255 characters
    // together they go in as two lines.
    if (f.size() + a.size() >= 255) {
      lines->InsertStr(f, -1);
      lines->InsertStr(a, -1);
    } else {
      lines->InsertStr(f.empty() ? a : a.empty() ? f : f + "#" + a, -1);
    }
  } else if (!BlockShown()) {
    lines->InsertStr(GetLineText(CursorLine()).view(), -1);
  } else {
    for (int32_t l = BlockRec->StartLine; l <= BlockRec->EndLine && l < LineCount(); ++l) {
      int32_t s = 0, e = 0;
      std::string t;
      // A line without selected columns still adds an empty string, so the copy has one line for
      // each line of the selection.
      if (BlockColumns(l, s, e)) {
        const String text = GetLineText(l);
        // The columns are cut to the text: an end of 256 on a line of 40 characters becomes 40,
        // and a start beyond the text gives an empty piece.
        const auto from = static_cast<std::size_t>(std::min<int32_t>(s - 1, static_cast<int32_t>(text.size())));
        const auto to = static_cast<std::size_t>(std::min<int32_t>(e - 1, static_cast<int32_t>(text.size())));
        t = std::string(text.view().substr(from, to > from ? to - from : 0));
      }
      if (IsLowMemory()) {
        fail();
        return;
      }
      lines->InsertStr(t, -1);
    }
  }
  // Checked before the old clipboard is freed, so a failed copy leaves the former contents in
  // place.
  if (!lines->StatusOk()) {
    fail();
    return;
  }
  FreeAndClear(InternalClipboard);
  // The list now belongs to the clipboard and may no longer be freed here.
  InternalClipboard = lines;
  ExportClipboard(ToSystem, false);
  DrawView();
}

// ---------------------------------------------------------------- keys and mouse

void THtmlView::ScrollAuto(uint32_t KeyCode) {
  // Repeats the scroll while the key stays down, comparing its scan code, held in the second byte
  // of the key code, with the last one from the keyboard.
  const uint8_t scan = static_cast<uint8_t>(KeyCode >> 8);
  const int32_t page = std::max(Size.Y - 1, 1);
  for (int32_t i = 0; i < 100000; ++i) {
    const uint8_t held = LastScanCode();
    // 0xE0 is the prefix byte of extended keys and not a key of its own, so it does not count as a
    // release.
    if (held != scan && held != 0xE0) break;
    const int32_t before = Delta.Y;
    int32_t dy = Delta.Y;
    if (KeyCode == os::kbDown) ++dy;
    else if (KeyCode == os::kbUp) --dy;
    else if (KeyCode == os::kbPgDn) dy += page;
    else dy -= page;
    // The lowest top row leaves the end position on the last row: 100 lines in a view of 24 give
    // 77. Once the clamp yields no movement the loop ends.
    dy = std::clamp(dy, 0, std::max(LineCount() - Size.Y + 1, 0));
    if (dy == before) break;
    ScrollTo(Delta.X, dy);
    if (HtmlScrollDelay) SleepMs(HtmlScrollDelay);
  }
}

// The cursor movements; false for a key that is none.
bool THtmlView::MoveKey(uint32_t Code) {
  const int32_t n = LineCount(), line = CursorLine(), col = CursorCol(), page = std::max(Size.Y - 1, 1);
  const int32_t widest = std::max(Limit.X - 1, 0);
  // Reduces a shifted movement to its plain key and returns other codes unchanged. A difference
  // therefore shows that Shift was part of it, and HandleKey looks after the selection.
  auto unshift = [&](uint32_t C) {
    if (C == os::kbShiftRight) return os::kbRight;
    if (C == os::kbShiftLeft) return os::kbLeft;
    if (C == os::kbShiftUp) return os::kbUp;
    if (C == os::kbShiftDown) return os::kbDown;
    if (C == os::kbShiftHome) return os::kbHome;
    if (C == os::kbShiftEnd) return os::kbEnd;
    if (C == os::kbShiftPgUp) return os::kbPgUp;
    if (C == os::kbShiftPgDn) return os::kbPgDn;
    if (C == os::kbCtrlShiftRight) return os::kbCtrlRight;
    if (C == os::kbCtrlShiftLeft) return os::kbCtrlLeft;
    if (C == os::kbCtrlShiftHome) return os::kbCtrlHome;
    if (C == os::kbCtrlShiftEnd) return os::kbCtrlEnd;
    if (C == KeyCodeOf(PcKey::PgUp, os::kModCtrl | os::kModShift)) return os::kbCtrlPgUp;
    if (C == KeyCodeOf(PcKey::PgDn, os::kModCtrl | os::kModShift)) return os::kbCtrlPgDn;
    return C;
  };
  const bool shifted = unshift(Code) != Code;
  Code = unshift(Code);
  auto lineEnd = [&](int32_t L) { return static_cast<int32_t>(TrimRightView(GetLineText(L).view()).size()); };
  if (Code == os::kbRight) {
    // The cursor may go beyond the end of the line up to the page's width. If it is already
    // further right it stays there.
    GotoPos(false, line, std::min(col + 1, std::max(widest, col)));
  } else if (Code == os::kbLeft) {
    GotoPos(false, line, std::max(col - 1, 0));
  } else if (Code == os::kbDown || Code == os::kbUp) {
    const int32_t to = Code == os::kbDown ? std::min(line + 1, n) : std::max(line - 1, 0);
    const bool edge = Code == os::kbDown ? Cursor.Y == Size.Y - 1 : Cursor.Y == 0;
    // At the bottom or the top row the view moves by the one line.
    if (edge && to != line) ScrollTo(Delta.X, std::max(Delta.Y + (to - line), 0));
    GotoPos(false, to, col);
    // With Shift there is one step per key, so HandleKey can extend the selection after each.
    if (edge && !shifted) ScrollAuto(Code);
  } else if (Code == os::kbPgDn || Code == os::kbPgUp) {
    const bool down = Code == os::kbPgDn;
    const int32_t maxTop = std::max(n - Size.Y + 1, 0);
    // When the view can go no further, the cursor itself jumps to the very end or the very start.
    if (down ? Delta.Y >= maxTop : Delta.Y == 0) {
      if (down) GotoPos(false, n, lineEnd(n));
      else GotoPos(false, 0, 0);
    } else {
      const int32_t row = Cursor.Y;
      const int32_t top = std::clamp(Delta.Y + (down ? page : -page), 0, maxTop);
      ScrollTo(Delta.X, top);
      // The cursor keeps its screen row while the text moves, unless that row would lie below the
      // end position.
      SetCursor(Cursor.X, std::min(row, n - Delta.Y));
      DrawView();
      if (!shifted) ScrollAuto(Code);
    }
  } else if (Code == os::kbCtrlPgDn) {
    const int32_t last = std::max(n - 1, 0);
    // Goes to the last line of text, whereas PgDn at the bottom goes to the position behind it.
    GotoPos(false, last, lineEnd(last));
  } else if (Code == os::kbCtrlPgUp) {
    GotoPos(false, 0, 0);
  } else if (Code == os::kbCtrlRight) {
    const String t = GetLineText(line);
    const auto len = static_cast<int32_t>(TrimRightView(t.view()).size());
    int32_t c = col;
    // Positions past the text count as delimiters. The loops pass the rest of the word and then
    // the delimiters: in "foo, bar" the cursor goes from 0 over 3 to 5. Reaching the end means the
    // start of the next line.
    auto sep = [&](int32_t i) { return i >= len || IsDelimiter(t[static_cast<std::size_t>(i)]); };
    while (c < len && !sep(c)) ++c;
    while (c < len && sep(c)) ++c;
    if (c >= len && line < n) GotoPos(false, line + 1, 0);
    else GotoPos(false, line, c);
  } else if (Code == os::kbCtrlLeft) {
    if (col == 0) {
      if (line > 0) GotoPos(false, line - 1, lineEnd(line - 1));
    } else {
      const String t = GetLineText(line);
      auto sep = [&](int32_t i) { return i >= static_cast<int32_t>(t.size()) || IsDelimiter(t[static_cast<std::size_t>(i)]); };
      // Starts one to the left, passes delimiters and stops at the first letter of the word: in
      // "foo bar" column 4 leads to 0.
      int32_t c = col - 1;
      while (c > 0 && sep(c)) --c;
      while (c > 0 && !sep(c - 1)) --c;
      GotoPos(false, line, c);
    }
  } else if (Code == os::kbCtrlUp || Code == os::kbCtrlDown) {
    const int32_t top = std::clamp(Delta.Y + (Code == os::kbCtrlDown ? 1 : -1), 0, std::max(n - Size.Y + 1, 0));
    const int32_t row = Cursor.Y;
    ScrollTo(Delta.X, top);
    // The cursor keeps its screen row, so its line in the text changes with the scroll.
    SetCursor(Cursor.X, std::min(row, n - Delta.Y));
    DrawView();
  } else if (Code == os::kbHome) {
    GotoPos(false, line, 0);
  } else if (Code == os::kbEnd) {
    GotoPos(false, line, lineEnd(line));
  } else if (Code == os::kbCtrlHome) {
    GotoPos(false, Delta.Y, col);
  } else if (Code == os::kbCtrlEnd) {
    GotoPos(false, std::min(Delta.Y + Size.Y - 1, n), col);
  } else {
    return false;
  }
  return true;
}

void THtmlView::HandleKey(TEvent& E) {
  uint32_t code = E.Key.KeyCode;
  const uint8_t ch = E.Key.CharCode();
  if (QuickActive) {
    const uint32_t plain = code & 0xFFFF;
    // These keys are swallowed without ending the quick search.
    if (code == kbShiftIns || code == 0xFD00 || code == os::kbCtrlAlone) {
      ClearEvent(E);
      return;
    }
    if (code == os::kbEsc || code == os::kbBack || code == kbCtrlB || code == kbCtrlL ||
        (ch >= 32 && !(code & (os::kbCtrlBit | os::kbAltBit))) || ch == 9) {
      QuickSearchKey(code, ch ? ch : static_cast<uint8_t>(plain));
      ClearEvent(E);
      return;
    }
    // Other keys end the quick search and are then carried out as usual below.
    EndQuickSearch();
  }
  if (ViewOptions & hvMatchShown) {
    ViewOptions &= ~hvMatchShown;
    DrawView();
  }
  if (IsQuickSearchKey(E)) {
    StartQuickSearch();
    // The key that opens the quick search is also its first character, if it is a printable one.
    if (ch >= 32) QuickSearchKey(code, ch);
    ClearEvent(E);
    return;
  }
  // The framework's Ctrl keys, unless a prefix is set.
  const bool ctrlLetter = (code & os::kbCtrlBit) && ch >= 1 && ch <= 26;
  if (!(ctrlLetter && (ViewOptions & (hvCtrlK | hvCtrlQ)))) {
    // The mapping may turn the key into a command, which is handled here, or into another key,
    // which is why the code is read again afterwards.
    MapCtrlKeyEvent(E);
    if (E.What == evCommand) {
      HandleCommand(E);
      return;
    }
    code = E.Key.KeyCode;
  }
  if (code == kbCtrlK) ViewOptions |= hvCtrlK;
  else if (code == kbCtrlQ) ViewOptions |= hvCtrlQ;
  if (ctrlLetter && code != kbCtrlK && code != kbCtrlQ) code = MapCtrlCursorKey(code);

  // Shift is taken from the key code or from the keyboard state. The three keys left out have a
  // meaning of their own with Shift and must not start a selection.
  const bool shift = ((code & os::kbShiftBits) || (GetShiftState() & 0x03)) && code != os::kbShiftTab &&
                     code != kbShiftF7 && code != kbShiftIns;
  const int32_t line = CursorLine(), col = CursorCol();
  bool done = true;
  if (const int32_t d = DigitOf(code, os::kModAlt); d >= 0) {
    ToggleBookmark(d);
  } else if (const int32_t g = DigitOf(code, os::kModCtrl); g >= 0) {
    GotoBookmark(g);
  } else if (code == os::kbEnter || code == os::kbKpEnter) {
    FollowLink();
  } else if (code == os::kbBack) {
    Back();
  } else if (code == os::kbTab || code == os::kbShiftTab) {
    NextLink(code == os::kbShiftTab);
  } else if (code == kbAltG) {
    GotoLineDialog();
  } else if (code == kbF7) {
    FindDialog();
  } else if (code == kbShiftF7 || code == kbCtrlL) {
    SearchAgain(hsFromCursor, 0);
  } else if (code == kbCtrlB) {
    SearchAgain(hsFromCursor | hsBackward, 0);
  } else if (code == kbCtrlU) {
    SearchAgain(hsFromCursor, hsBackward);
  } else if (code == kbCtrlV) {
    OpenFile("");
  } else if (code == kbCtrlK || code == kbCtrlQ) {
  } else if (code == os::kbSpace) {
    const String w = WordAtCursor();
    // Space makes the word under the cursor the search text, ready for the search-again keys.
    // Without a word the old text stays.
    if (!w.empty()) HtmlSearch.Text.assign(w.view());
  } else if (code == os::kbEsc) {
    TEvent e;
    e.What = evCommand;
    e.Message.Command = cmClose;
    e.Message.InfoPtr = Owner;
    // Closing is left to a pending event and does not happen here, so this handler is finished
    // before its window goes away.
    AppState.PendingEvent = e;
  } else if (code == os::kbCtrlIns) {
    CopyToClipboard(false);
  } else {
    done = false;
    // A shifted movement extends the selection if the cursor stands on one of its ends. Otherwise
    // a new, empty one is started at the cursor, which has to happen before the cursor moves.
    if (shift && (!BlockShown() || !((line == BlockRec->StartLine && col + 1 == BlockRec->StartCol) ||
                                     (line == BlockRec->EndLine && col + 1 == BlockRec->EndCol)))) {
      ClearBlock();
      SetBlock(line, col + 1, line, col + 1);
    }
    // Drawing is held back during the movement, so text and extended selection appear together in
    // the one DrawView below.
    if (shift) DrawLock = 1;
    done = MoveKey(code);
    if (shift) {
      DrawLock = 0;
      if (done) {
        ExtendBlock(CursorLine(), CursorCol() + 1);
        // Moving back to the anchor leaves nothing selected, so the empty selection is removed.
        if (BlockRec->StartLine == BlockRec->EndLine && BlockRec->StartCol == BlockRec->EndCol) ClearBlock();
      }
      DrawView();
    }
  }
  if (done) ClearEvent(E);
}

void THtmlView::HandleMouse(TEvent& E) {
  if (QuickActive) EndQuickSearch();
  if (ViewOptions & hvMatchShown) ViewOptions &= ~hvMatchShown;
  if (E.Mouse.Buttons == mbRightButton) return;
  const bool dbl = E.Mouse.Double;
  // The old place is needed for a click with Shift, which selects from there to the new one.
  const int32_t oldLine = CursorLine(), oldCol = CursorCol();
  auto place = [&](TPoint Where) {
    TPoint p;
    MakeLocal(Where, p);
    int32_t l = Delta.Y + p.Y, c = Delta.X + p.X;
    // A pointer outside the view moves the cursor one line or column past its present place in
    // that direction, so GotoPos scrolls while the mouse is dragged beyond the edge.
    if (p.Y < 0) l = CursorLine() - 1;
    if (p.Y >= Size.Y) l = CursorLine() + 1;
    if (p.X < 0) c = CursorCol() - 1;
    if (p.X >= Size.X) c = CursorCol() + 1;
    GotoPos(false, std::clamp(l, 0, LineCount()), std::max(c, 0));
  };
  const bool extend = (GetShiftState() & 0x03) != 0;
  DrawLock = 1;
  place(E.Mouse.Where);
  DrawLock = 0;
  if (dbl) {
    ClearEvent(E);
    Draw();
    if (CurrentLink) {
      FollowLink();
    } else if (BlockShown()) {
      ClearBlock();
      DrawView();
    } else {
      // Column 256 carries over to column 1 of the next line, so the whole line is selected.
      SetBlock(CursorLine(), 1, CursorLine(), 256);
      DrawView();
    }
    return;
  }
  if (extend) {
    if (!BlockShown()) {
      ClearBlock();
      SetBlock(oldLine, oldCol + 1, oldLine, oldCol + 1);
    }
    ExtendBlock(CursorLine(), CursorCol() + 1);
  } else {
    ClearBlock();
    // An empty selection at the click sets the anchor from which dragging extends. If the mouse is
    // released without moving, it is cleared again below.
    SetBlock(CursorLine(), CursorCol() + 1, CursorLine(), CursorCol() + 1);
  }
  DrawView();
  for (int32_t guard = 0; guard < 1000000 && MouseEvent(E, evMouseMove | evMouseAuto); ++guard) {
    DrawLock = 1;
    place(E.Mouse.Where);
    DrawLock = 0;
    ExtendBlock(CursorLine(), CursorCol() + 1);
    DrawView();
  }
  if (BlockRec->StartLine == BlockRec->EndLine && BlockRec->StartCol == BlockRec->EndCol) ClearBlock();
  DrawView();
  ClearEvent(E);
}

void THtmlView::HandleCommand(TEvent& E) {
  const uint32_t c = E.Message.Command;
  bool done = true;
  // The command for the line dialog is the one that leaves a running quick search alone.
  if (c != 12156 && QuickActive) EndQuickSearch();
  if (c == 21 || c == 19023) {
    CopyToClipboard(c == 19023);
  } else if (c == 10608) {
    FindDialog();
  } else if (c == 10609) {
    SearchAgain(hsFromCursor, 0);
  } else if (c == 11213) {
    SelectAll();
  } else if (c == 12156) {
    GotoLineDialog();
  } else if (c == 12182 || c == 12185 || c == 12199) {
    if (c == 12182) Xlat->ChooseFile();
    else if (c == 12185) Xlat->Menu();
    else Xlat->NextFile();
    OpenFile("");
  } else if (c == 12194) {
    // The file is loaded again if the code page before or after the change is above 3. Between the
    // first three, dropping the cache and redrawing is enough.
    const bool wasLoaded = Xlat->CodePage > 3;
    Xlat->NextCodePage(ViewerUsedCodePages);
    if (wasLoaded || Xlat->CodePage > 3) OpenFile("");
    else {
      FreeCache();
      RedrawAll();
    }
  } else if (c == 12207) {
    OpenFile("");
  } else if (c >= 13000 && c <= 13009) {
    // The command's offset from 13000 is the bookmark's number: 13004 sets or clears bookmark 4,
    // and 13014 goes to it.
    ToggleBookmark(static_cast<int32_t>(c - 13000));
  } else if (c >= 13010 && c <= 13019) {
    GotoBookmark(static_cast<int32_t>(c - 13010));
  } else if (c == 17070) {
    // The stored corners stay the same; BlockColumns merely reads them as a rectangle or as
    // running text.
    ColumnBlock = !ColumnBlock;
    DrawView();
  } else if (c == 3028 && E.Message.InfoPtr) {
    *static_cast<String*>(E.Message.InfoPtr) = "HTML View - " + String(PStrView(FileName));
  } else {
    done = false;
  }
  if (done) ClearEvent(E);
}

void THtmlView::HandleEvent(TEvent& E) {
  if (E.What == evMouseWheel) {
    const uint32_t key = (E.Mouse.Buttons & mbWheelBack) ? os::kbUp : os::kbDown;
    // The event is emptied before the key is filled in, so nothing of the mouse data is left in
    // it.
    E = TEvent();
    E.What = evKeyDown;
    E.Key.KeyCode = key;
  }
  if (E.What == evKeyDown) {
    HandleKey(E);
    if (E.What == evNothing) return;
  } else if (E.What == evMouseDown && MouseInView(E.Mouse.Where)) {
    HandleMouse(E);
    // A press inside the view ends here even when HandleMouse did not clear it, as with the right
    // button, so TScroller does not see it.
    return;
  } else if (E.What == evCommand) {
    HandleCommand(E);
    if (E.What == evNothing) return;
  } else if (E.What == evBroadcast && E.Message.Command == 12156 && (State & sfVisible)) {
    const auto info = static_cast<uint32_t>(E.Message.InfoLong);
    GotoPos(false, static_cast<int32_t>((info >> 8) & 0xFF), static_cast<int32_t>(info & 0xFF));
    ClearEvent(E);
    return;
  }
  TScroller::HandleEvent(E);
}

}  // namespace qor
