// The editor's moves beyond single keys, the word at the cursor, the
// mouse on the text, word completion, the find and replace dialogs, and
// the hooks through which the dispatcher runs them.
#include "editor/moves.h"

#include <algorithm>
#include <charconv>

#include "calc/numread.h"
#include "core/boxhooks.h"
#include "core/collect.h"
#include "core/regexp.h"
#include "core/strings.h"
#include "editor/commands.h"
#include "editor/editing.h"
#include "editor/editor.h"
#include "editor/search.h"
#include "highlight/matchers.h"
#include "shell/base/seams.h"
#include "shell/config/config.h"
#include "ui/completion/completion.h"
#include "ui/controls/hexecho.h"
#include "ui/controls/inputline.h"
#include "ui/lists/scrollbars.h"
#include "ui/resources/resources.h"
#include "ui/screen/drivers.h"
#include "ui/views/groups.h"

namespace qor {
namespace {

constexpr uint32_t kScopeFromBlockBit = 19;  // Options: the dialogs search the shown block
constexpr uint32_t kAlwaysForwardBit = 4;    // OptionsE: the dialogs search forwards
constexpr uint32_t kRegExpFirstBit = 0;      // interface Options: regular expressions by default
constexpr uint32_t kTextWordsBit = 3;        // interface Options: completion from the text

// Capped at INT32_MAX and signed, since columns here are int32_t and are compared with values that
// may drop to -1.
int32_t Len(std::string_view S) { return static_cast<int32_t>(std::min<std::size_t>(S.size(), INT32_MAX)); }
bool Delim(char C) { return WordDelimiters.Has(static_cast<uint8_t>(C)); }
bool Shifted() { return (GetShiftState() & (kbLeftShift | kbRightShift)) != 0; }
// A text without lines gives 0, so callers never get a negative line number.
int32_t LastLine(TEditor& E) { return std::max(E.LineCount() - 1, 0); }

// The start of the last word that begins before X in L, -1 for none.
int32_t WordStartBefore(std::string_view L, int32_t X) {
  // X is capped at the length, so a cursor beyond the line's end starts from the last character.
  // In "ab cd" with blank as delimiter, X 4 gives 3, and X 3 steps over the blank and gives 0.
  int32_t i = std::min(X, Len(L)) - 1;
  while (i >= 0 && Delim(L[static_cast<std::size_t>(i)])) --i;
  // Only delimiters, or nothing at all, stood before X; WordLeft then tries the line above.
  if (i < 0) return -1;
  while (i > 0 && !Delim(L[static_cast<std::size_t>(i - 1)])) --i;
  return i;
}

// The start of the first word from X on, where the word under X counts
// only when Skip is false; -1 for none.
int32_t WordStartFrom(std::string_view L, int32_t X, bool Skip) {
  const int32_t len = Len(L);
  int32_t i = std::max(X, 0);
  // In "ab cd" from X 0, Skip leaves "ab" first and gives 3; without Skip the word at 0 is itself
  // the answer.
  if (Skip)
    while (i < len && !Delim(L[static_cast<std::size_t>(i)])) ++i;
  while (i < len && Delim(L[static_cast<std::size_t>(i)])) ++i;
  return i < len ? i : -1;
}

void MoveTo(TEditor& E, TPoint P) {
  // The bars get the same position as CurPos because ScrollBarFollow reads the cursor back from
  // them; a cursor set alone would be lost at the next follow-up.
  E.CurPos = P;
  E.SetScrollBars(P.X, P.Y);
}

// To the start of the next (previous) run of C.
void RunMove(TEditor& E, char C, bool Forward) {
  auto runStart = [&](std::string_view L, int32_t I) {
    // Only the first character of a run counts, so in "a''b" the doubled quote is one stop, at 1.
    return L[static_cast<std::size_t>(I)] == C && (I == 0 || L[static_cast<std::size_t>(I - 1)] != C);
  };
  const int32_t lines = E.LineCount();
  for (int32_t y = E.CurPos.Y; y >= 0 && y < lines; y += Forward ? 1 : -1) {
    const std::string l = E.GetLineText(y);
    const int32_t len = Len(l);
    if (Forward) {
      // On the cursor's own line the search begins one past the cursor, or a run starting under it
      // would be found again and the move would stand still.
      for (int32_t i = y == E.CurPos.Y ? E.CurPos.X + 1 : 0; i < len; ++i)
        if (runStart(l, i)) return MoveTo(E, {i, y});
    } else {
      // The outer min brings a cursor beyond the line's end back to the last character; on an
      // empty line i starts at -1 and the loop does not run.
      for (int32_t i = std::min(y == E.CurPos.Y ? E.CurPos.X - 1 : len - 1, len - 1); i >= 0; --i)
        if (runStart(l, i)) return MoveTo(E, {i, y});
    }
  }
}

// The text read as a whole number, blanks around it allowed.
bool ReadInteger(std::string_view S, int32_t& N) {
  S = TrimView(S);
  // from_chars accepts a minus sign but no plus, so a leading plus is taken off first.
  if (!S.empty() && S.front() == '+') S.remove_prefix(1);
  const auto r = std::from_chars(S.data(), S.data() + S.size(), N);
  // The whole text must be used up: "12a" fails although N then already holds 12, so N counts only
  // when the result is true. A number too large for int32_t fails through ec.
  return !S.empty() && r.ec == std::errc() && r.ptr == S.data() + S.size();
}

// A run of number characters [From, To) of L that stands between
// delimiters and reads as a number without its trailing delimiters.
bool ReadsAsNumber(std::string_view L, int32_t From, int32_t To, long double& Value, int32_t& Notation) {
  // A number must not be the tail of a word: in "z10" the run "10" follows z, and unless z is a
  // delimiter the run is refused.
  if (From > 0 && !Delim(L[static_cast<std::size_t>(From - 1)])) return false;
  if (To < Len(L) && !Delim(L[static_cast<std::size_t>(To)])) return false;
  std::string text(L.substr(static_cast<std::size_t>(From), static_cast<std::size_t>(To - From)));
  while (!text.empty() && Delim(text.back())) text.pop_back();
  if (text.empty()) return false;
  UpCaseAnsiVar(text);
  int32_t kind = kNotationNone;
  // Both a failed reading and a negative kind are refused; Notation is written only after that, so
  // it keeps its old value on failure.
  if (!CalcReadNumber(text, Value, &kind) || kind < 0) return false;
  Notation = kind;
  return true;
}

// The commands of the cursor family.
void CursorCommand(TEditor& E, uint32_t Command, TEvent& Event) {
  // NumberMove must hand its number and notation somewhere; the cursor command needs only the move
  // and drops both.
  long double value = 0;
  int32_t notation = 0;
  switch (Command) {
    case 12110: WordLeft(E); break;
    case 12111: WordRight(E); break;
    case 12109: WordEnd(E); break;
    case 17102: QuoteForward(E); break;
    case 17103: QuoteBackward(E); break;
    case 17110: SeparatorForward(E); break;
    case 17111: SeparatorBackward(E); break;
    case 12236: case 12237: NumberMove(E, Command == 12237, value, notation); break;
    case 12130: case 12136: MarkWord(E, Command == 12136); break;
    case 12156: GotoLine(E, -1); break;
    case 12198:
      // Zero is ignored, -1 opens the dialog of GotoLine, and other negative numbers go to the
      // last line.
      if (Event.Message.InfoInt != 0) GotoLine(E, Event.Message.InfoInt);
      break;
    case 17091: GotoColumn(E); break;
    case 11420: WordAtCursor(E, static_cast<String*>(Event.Message.InfoPtr)); break;
    case 14006: CompleteAtCursor(E); break;
    case 10608: FindDialog(E, false); break;
    case 12139: FindDialog(E, true); break;
    default: break;
  }
  // Plain moves set CursorMoved, which lets ScrollBarFollow drop the block when nothing is being
  // selected. The jump by message, the word query, completion and the two dialogs leave the flag
  // as it was.
  if (Command != 12198 && Command != 11420 && Command != 14006 && Command != 10608 && Command != 12139)
    E.CursorMoved = 1;
}

// Find again, and find again the other way.
void SearchCommand(TEditor& E, uint32_t Command, TEvent&) {
  // The direction is flipped for this one run and flipped back after it, so the setting chosen in
  // the dialog stays and a repeated 3552 goes the same way each time.
  if (Command == 3552) SearchSettings.SearchDirection ^= kSearchBackward;
  RunSearch(E);
  if (Command == 3552) SearchSettings.SearchDirection ^= kSearchBackward;
}

// The find dialog's preparation: a hex echo below the text to find and
// (the replace dialog) below the replacement; the text to find leads.
void AddSearchEchoes(TView* Dialog) {
  auto* group = dynamic_cast<TGroup*>(Dialog);
  if (!group) return;
  // In the order of the record: the filter, the text, the replacement.
  std::vector<TInputLine*> lines;
  for (TView* v : BackToFront(*group))
    if (auto* l = dynamic_cast<TInputLine*>(v)) lines.push_back(l);
  // With fewer than two input lines there is no text to find at index 1, which the code below
  // relies on.
  if (lines.size() < 2) return;
  // Runs from the last line down to index 1 and leaves out the filter at 0: with three lines it
  // visits 2, then 1. Each line is selected before its echo is added, because AddHexEchoView is
  // given only the group.
  for (std::size_t i = lines.size(); i-- > 1;) {
    lines[i]->Select();
    AddHexEchoView(group, 0, 1, -8, 0);
  }
  lines[1]->Select();
}

}  // namespace

bool IsNumberChar(char C) {
  // The set is wide on purpose of the scan: letters alone, as in "cafe", form a run too.
  // NumberMove only cuts the line into runs with it; ReadsAsNumber decides which of them are
  // numbers.
  static constexpr std::string_view kChars = "$+,-.0123456789ABCDEFHOQXabcdefhoqx";
  return kChars.find(C) != std::string_view::npos;
}

// The bars are the source of the position here. TextChanged decides whether the selecting state is
// worked out anew: LineSelect or Shift turns it on, neither turns it off. After that a selection
// follows the cursor, or a plain move drops the block.
void ScrollBarFollow(TEditor& E) {
  if (E.HScrollBar) E.CurPos.X = E.HScrollBar->Value;
  if (E.VScrollBar) E.CurPos.Y = E.VScrollBar->Value;
  if (E.TextChanged) {
    if (E.LineSelect) {
      E.Selecting = 1;
    } else if (Shifted()) {
      if (!E.Selecting) {
        E.Anchor = E.LastCursor;
        // A Shift move from the end of a block extends that block instead of starting a new one:
        // with a block from 2 to 6 and the cursor going from 6 to 7, the anchor becomes 2 and the
        // selection runs from 2 to 7.
        if (E.Anchor == E.BlockEnd) E.Anchor = E.BlockStart;
        E.Selecting = 1;
        E.BlockVisible = 1;
      }
    } else {
      E.Selecting = 0;
    }
  }
  if (E.Selecting)
    E.SelPoint = E.CurPos;
  else if (E.CursorMoved)
    E.UnmarkBlock();
  E.DrawView();
}

void WordLeft(TEditor& E) {
  int32_t x = E.CurPos.X;
  for (int32_t y = E.CurPos.Y; y >= 0; --y) {
    const std::string l = E.GetLineText(y);
    // Lines above the cursor's are searched from their full length, so their last word is found
    // first.
    const int32_t at = WordStartBefore(l, y == E.CurPos.Y ? x : Len(l));
    if (at >= 0) return MoveTo(E, {at, y});
  }
  MoveTo(E, {0, 0});
}

void WordRight(TEditor& E) {
  const int32_t last = LastLine(E);
  for (int32_t y = E.CurPos.Y; y <= last; ++y) {
    const std::string l = E.GetLineText(y);
    // On later lines a word at column 0 is a valid target, so nothing is skipped there; on the
    // cursor's line the word under the cursor is passed over.
    const int32_t at = y == E.CurPos.Y ? WordStartFrom(l, E.CurPos.X, true) : WordStartFrom(l, 0, false);
    if (at >= 0) return MoveTo(E, {at, y});
    // Without a further word the cursor ends behind the last character of the text.
    if (y == last) return MoveTo(E, {Len(l), y});
  }
}

void WordEnd(TEditor& E) {
  std::string l = E.GetLineText(E.CurPos.Y);
  // Off a word, the move first goes to the next one, and the line is read again since that word
  // may be on another line. In "ab cd" X 0 gives 2, while X 2 goes to 3 and then to 5.
  if (E.CurPos.X >= Len(l) || Delim(l[static_cast<std::size_t>(E.CurPos.X)])) {
    WordRight(E);
    l = E.GetLineText(E.CurPos.Y);
  }
  int32_t x = E.CurPos.X;
  while (x < Len(l) && !Delim(l[static_cast<std::size_t>(x)])) ++x;
  MoveTo(E, {x, E.CurPos.Y});
}

void QuoteForward(TEditor& E) { RunMove(E, '\'', true); }
void QuoteBackward(TEditor& E) { RunMove(E, '\'', false); }
void SeparatorForward(TEditor& E) {
  // The test guards the access to the first character, the only one used; without a separator the
  // command does nothing.
  if (!EditorDefaults.UsedChar.empty()) RunMove(E, EditorDefaults.UsedChar[0], true);
}
void SeparatorBackward(TEditor& E) {
  if (!EditorDefaults.UsedChar.empty()) RunMove(E, EditorDefaults.UsedChar[0], false);
}

bool NumberMove(TEditor& E, bool Forward, long double& Value, int32_t& Notation) {
  const int32_t lines = E.LineCount();
  for (int32_t y = E.CurPos.Y; y >= 0 && y < lines; y += Forward ? 1 : -1) {
    const std::string l = E.GetLineText(y);
    const int32_t len = Len(l);
    // The runs of number characters of the line, in the move's direction.
    std::vector<std::pair<int32_t, int32_t>> runs;
    for (int32_t i = 0; i < len;) {
      if (!IsNumberChar(l[static_cast<std::size_t>(i)])) {
        ++i;
        continue;
      }
      int32_t j = i;
      while (j < len && IsNumberChar(l[static_cast<std::size_t>(j)])) ++j;
      runs.emplace_back(i, j);
      i = j;
    }
    // The runs are always cut from left to right, so that each is taken whole, and only then put
    // in the order of the move.
    if (!Forward) std::reverse(runs.begin(), runs.end());
    for (const auto& [from, to] : runs) {
      // Only runs that start strictly beyond the cursor count, so a number under the cursor is not
      // found again. In "12 345" going back from 4 reaches 3, the start of the number the cursor
      // is in.
      if (y == E.CurPos.Y && (Forward ? from <= E.CurPos.X : from >= E.CurPos.X)) continue;
      if (ReadsAsNumber(l, from, to, Value, Notation)) {
        MoveTo(E, {from, y});
        return true;
      }
    }
  }
  // Without a number the cursor still moves, to the end of the text or to its start, and the
  // result is false.
  if (Forward)
    MoveTo(E, {Len(E.GetLineText(LastLine(E))), LastLine(E)});
  else
    MoveTo(E, {0, 0});
  return false;
}

void MarkWord(TEditor& E, bool BlankSeparated) {
  const TCharSet saved = WordDelimiters;
  // WordDelimiters is shared with Delim, so WordLeft and WordRight below follow the swapped set
  // too. Every path must reach the restore further down, or the whole editor would keep the
  // blank-only words.
  if (BlankSeparated) WordDelimiters = TCharSet{'\t', ' '};
  const TPoint cursor = E.CurPos;
  std::string l = E.GetLineText(E.CurPos.Y);
  const int32_t x = E.CurPos.X;
  const bool atEnd = x >= Len(l);
  // A cursor on a word's first character stays, since WordLeft would take it to the word before.
  // In "ab cd" X 3 stays and marks "cd", X 4 goes back to 3, and X 2 on the blank goes to 0 and
  // marks "ab".
  if (atEnd || Delim(l[static_cast<std::size_t>(x)]) || (x > 0 && !Delim(l[static_cast<std::size_t>(x - 1)]))) {
    WordLeft(E);
    l = E.GetLineText(E.CurPos.Y);
    // WordLeft stops at the start of the text when no word precedes. In a first line "  ab" with
    // the cursor at 1 it lands on the blank at 0, and the word to the right is taken instead.
    if (E.CurPos.Y == cursor.Y && (E.CurPos.X >= Len(l) || Delim(l[static_cast<std::size_t>(E.CurPos.X)]))) {
      WordRight(E);
      l = E.GetLineText(E.CurPos.Y);
    }
  }
  E.BlockStart = E.BlockEnd = E.CurPos;
  while (E.BlockEnd.X < Len(l) && !Delim(l[static_cast<std::size_t>(E.BlockEnd.X)])) ++E.BlockEnd.X;
  WordDelimiters = saved;
  // MoveTo changes the bars, whose follow-up may alter the block, so its ends are kept here and
  // put back after the move.
  const TPoint bs = E.BlockStart, be = E.BlockEnd;
  E.CursorMoved = 0;  // the bars' follow-up keeps the block
  MoveTo(E, E.BlockEnd);
  E.BlockStart = bs;
  E.BlockEnd = be;
  E.BlockVisible = 1;
}

void GotoLine(TEditor& E, int32_t Line) {
  if (Line == -1) {
    if (ExecResourceDialog(kDlgGotoLine, &GotoLineText) != kCmOK) return;
    if (!ReadInteger(GotoLineText.Text.view(), Line)) return;
  }
  // A negative number typed in the dialog also arrives here, so typing -1 means the last line and
  // does not ask again. A text without lines gives 0 and leaves the cursor alone.
  if (Line < 0) Line = E.LineCount();
  if (Line <= 0) return;
  // A number beyond the text goes to its last line.
  Line = std::min(Line, std::max(E.LineCount(), 1));
  E.Delta = {0, Line - 1};
  MoveTo(E, {0, Line - 1});
}

void GotoColumn(TEditor& E) {
  int32_t n = 0;
  if (ExecResourceDialog(kDlgGotoColumn, &GotoColumnText) != kCmOK) return;
  if (!ReadInteger(GotoColumnText.Text.view(), n) || n <= 0) return;
  // The typed column counts from 1. It is held only to kMaxEditColumn and not to the line's
  // length, so the cursor may stand beyond the end of the text.
  MoveTo(E, {std::min(n - 1, kMaxEditColumn), E.CurPos.Y});
}

void WordAtCursor(TEditor& E, String* Result) {
  if (!Result) return;
  Result->clear();
  const std::string l = E.GetLineText(E.CurPos.Y);
  const int32_t x = E.CurPos.X;
  // Result is already cleared, so a cursor on a delimiter or just behind the last character gives
  // an empty word, even if a word ends right before it.
  if (x >= Len(l) || Delim(l[static_cast<std::size_t>(x)])) return;
  int32_t from = x, to = x;
  while (from > 0 && !Delim(l[static_cast<std::size_t>(from - 1)])) --from;
  while (to < Len(l) && !Delim(l[static_cast<std::size_t>(to)])) ++to;
  Result->assign(std::string_view(l).substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)));
}

void EditorMouse(TEditor& E, TEvent& Event) {
  bool wholeLine = false;
  if (Event.Mouse.Buttons == mbRightButton) {
    E.DrawView();
    ShellSeams.Tools.ShowMouseRulers(Event);
    return;
  }
  if (Event.Mouse.Double) {
    // What a double click does depends on the block shown: none marks the word through 12130,
    // unless the line is blank; one within a single line sends 12131; one over several lines is
    // hidden.
    const bool shown = E.BlockVisible && E.IsBlockMarked();
    if (!shown && !IsBlankStr(E.GetLineText(E.CurPos.Y)))
      Message(&E, evCommand, 12130, nullptr);
    else if (shown && E.BlockStart.Y == E.BlockEnd.Y)
      Message(&E, evCommand, 12131, nullptr);
    else
      E.BlockVisible = 0;
    return;
  }
  TPoint at;
  E.MakeLocal(Event.Mouse.Where, at);
  wholeLine = (GetShiftState() & kbCtrlShift) || at.X < E.LineNumWidth;
  // Cleared so that the ScrollBarFollow below only places the cursor; left set, a held Shift would
  // already begin a selection from the old position.
  E.TextChanged = 0;
  auto textAt = [&](TPoint V) {
    // The number column is taken off and the scroll offset added: V.X 8 with Delta.X 10 and a
    // number width of 5 is text column 13. The line is held within the text.
    return TPoint{std::max(V.X + E.Delta.X - E.LineNumWidth, 0), std::clamp(V.Y + E.Delta.Y, 0, LastLine(E))};
  };
  E.CurPos = textAt(at);
  E.UnmarkBlock();
  E.SetScrollBars(E.CurPos.X, E.CurPos.Y);
  ScrollBarFollow(E);
  E.Anchor = E.SelPoint = E.CurPos;
  // With TextChanged and LineSelect both set, ScrollBarFollow treats every cursor change of the
  // drag as selecting, whether Shift is down or not.
  if (Event.Mouse.Buttons & mbLeftButton) {
    E.TextChanged = 1;
    E.BlockVisible = 1;
    E.LineSelect = 1;
  }
  // Shift is read at the press, so letting it go during the drag does not change whether command
  // 21 follows.
  const bool copyAfter = Shifted() && E.TextChanged;
  const uint8_t repeat = RepeatDelay;
  // No wait before the automatic mouse events, so scrolling starts at once when the pointer is
  // held outside; the old delay is put back after the drag.
  RepeatDelay = 0;
  const int32_t clickedLine = E.CurPos.Y;
  // The whole lines from the clicked one to the cursor's: the end is the
  // start of the line after them, or the end of the last line.
  auto wholeLines = [&] {
    const int32_t y1 = std::min(clickedLine, E.CurPos.Y), y2 = std::max(clickedLine, E.CurPos.Y);
    E.BlockStart = {0, y1};
    E.BlockEnd = y2 < LastLine(E) ? TPoint{0, y2 + 1} : TPoint{Len(E.GetLineText(y2)), y2};
    E.Anchor = E.BlockStart;
    E.SelPoint = E.BlockEnd;
  };
  if (wholeLine) wholeLines();
  E.SaveDrawLock();
  bool altDown = (GetShiftState() & kbAltShift) != 0, rightDown = (Event.Mouse.Buttons & mbRightButton) != 0;
  TEvent ev = Event;
  while (E.MouseEvent(ev, evMouseMove | evMouseAuto)) {
    const bool alt = (GetShiftState() & kbAltShift) != 0, right = (ev.Mouse.Buttons & mbRightButton) != 0;
    // Only the change from up to down toggles column blocks, so a held Alt or right button does
    // not switch back and forth with each event.
    if ((alt && !altDown) || (right && !rightDown)) {
      E.ColumnBlocks ^= 1;
      E.PendingColumnMode ^= 1;
    }
    altDown = alt, rightDown = right;
    TPoint v;
    E.MakeLocal(ev.Mouse.Where, v);
    TPoint p = E.CurPos;
    if (E.MouseInView(ev.Mouse.Where)) {
      p = textAt(v);
    } else {
      if (v.X < E.LineNumWidth) p.X = std::max(p.X - 1, 0);
      if (v.X >= E.Size.X) ++p.X;
      if (v.Y < 0) p.Y = std::max(p.Y - 1, 0);
      if (v.Y >= E.Size.Y) p.Y = std::min(p.Y + 1, LastLine(E));
      if (p.Y < E.Delta.Y) E.Delta.Y = p.Y;
      if (p.Y >= E.Delta.Y + E.Size.Y) E.Delta.Y = p.Y - E.Size.Y + 1;
      const int32_t textWidth = std::max(E.Size.X - E.LineNumWidth, 1);
      if (p.X < E.Delta.X) E.Delta.X = p.X;
      if (p.X >= E.Delta.X + textWidth) E.Delta.X = p.X - textWidth + 1;
    }
    E.CurPos = p;
    E.SetScrollBars(p.X, p.Y);
    ScrollBarFollow(E);
  }
  E.RestoreDrawLock();
  E.LineSelect = 0;
  RepeatDelay = repeat;
  if (E.Selecting) {
    // A drag up or to the left leaves the anchor behind the moving point; the ends are swapped so
    // that BlockStart comes first.
    E.BlockStart = E.Anchor.Greater(E.SelPoint) ? E.SelPoint : E.Anchor;
    E.BlockEnd = E.Anchor.Greater(E.SelPoint) ? E.Anchor : E.SelPoint;
  }
  if (wholeLine) {
    // A drag that ends in the number column or at a line's start still
    // takes its last line whole.
    wholeLines();
    E.Selecting = 0;
  }
  if (copyAfter && E.BlockVisible && E.IsBlockMarked()) Message(&E, evCommand, 21, nullptr);
  if (E.Owner) E.Owner->DrawView();
}

void CompleteAtCursor(TEditor& E) {
  E.SetCurrentLine(E.CurPos.Y);
  const std::string old = E.EditLine;
  auto* words = new TStringCollection(64, 64);
  auto add = [&](PString W) { return words->Insert(W); };
  if ((InterfaceSetup.Options >> kTextWordsBit) & 1) {
    for (int32_t y = 0; y < E.LineCount(); ++y) {
      std::string l = E.GetLineText(y);
      if (l.empty()) continue;
      // Changed in the copy only, so that the word being typed is not offered as its own
      // completion: "foo ba" with the cursor at 6 is counted as "foo b.".
      if (y == E.CurPos.Y && E.CurPos.X > 0 && E.CurPos.X <= Len(l)) l[static_cast<std::size_t>(E.CurPos.X - 1)] = '.';
      CountTextWords(l.data(), l.size(), nullptr, add);
    }
  }
  if (TKeywordCollection* keys = E.Highlight.Keywords)
    for (int32_t i = 0; i < keys->Count; ++i) {
      PString w = NewStr(keys->KeywordAt(i)->Text);
      // A keyword the collection refuses still belongs to this code and is freed here; an accepted
      // one goes with the collection.
      if (!words->Insert(w)) DisposeStr(w);
    }
  // The two-bit field holds 0 to 3, and both 0 and 1 become mode 0, while 2 and 3 become 1 and 2.
  const int32_t caseMode = std::max(static_cast<int32_t>((E.Highlight.GeneralFlags >> 10) & 3) - 1, 0);
  // Positions are exchanged with CompleteWord counting from 1, so one is added here and taken off
  // again below.
  int32_t wordPos = E.CurPos.X + 1, cursorPos = 0;
  const std::string now = CompleteWord(old, wordPos, cursorPos, words, caseMode, !E.InsertMode);
  FreeObject(words);
  if (now == old) return;
  const int32_t x = E.CurPos.X;
  E.CurPos.X = cursorPos - 1;
  // In insert mode with an unchanged length, the undo step keeps only the old characters from the
  // word's start to the new cursor: wordPos 5 and cursorPos 9 keep four characters from index 4.
  // Otherwise it keeps the whole old line and the old column. Either is recorded before SetLine
  // replaces the text.
  if (E.InsertMode && now.size() == old.size()) {
    const auto from = static_cast<std::size_t>(wordPos - 1);
    E.AddUndo(kUndoOverwritten, E.CurPos.Y, E.CurPos.X, TUndoData(old.substr(from, static_cast<std::size_t>(E.CurPos.X) - from)));
  } else {
    E.AddUndo(kUndoLineRewritten, E.CurPos.Y, x, TUndoData(old));
  }
  E.SetLine(E.CurPos.Y, now);
  E.EditLineOrig = E.EditLine;
}

void FindDialog(TEditor& E, bool Replace) {
  TSearchSettings& s = SearchSettings;
  const TPoint cursor = E.CurPos;
  String word;
  WordAtCursor(E, &word);
  // Off a word, the text of the last search stays as the proposal.
  if (!word.empty()) s.FindText.assign(word.view());
  // The compiled expression belongs to the former text, so it is let go before the text can change
  // and is built again below only if the option is on.
  FreeAndClear(s.SearchRegExp);
  if ((EditorDefaults.Options >> kScopeFromBlockBit) & 1)
    s.SearchScope = E.BlockVisible && E.IsBlockMarked() ? kSearchInBlock : 0;
  if ((EditorDefaults.OptionsE >> kAlwaysForwardBit) & 1) s.SearchDirection = 0;
  if ((InterfaceSetup.Options >> kRegExpFirstBit) & 1) s.SearchOptions |= kSearchRegExp;
  SetDialogSetupHook(AddSearchEchoes);
  const uint32_t answer =
      Replace ? ExecResourceDialog(kDlgEditorReplace, static_cast<TEditorReplaceRec*>(&s))
              : ExecResourceDialog(kDlgEditorFind, static_cast<TEditorFindRec*>(&s));
  // Done before the test for cancel, so even a cancelled find dialog drops the replacement of an
  // earlier run.
  if (!Replace) {
    s.ReplaceText.clear();
    s.ReplaceMode = 0;
  }
  if (answer == kCmCancel) {
    E.CurPos = cursor;
    return;
  }
  s.ReplaceMode = Replace;
  s.ReplaceAll = Replace && answer == kCmYes;
  if (s.SearchOptions & kSearchRegExp) {
    s.SearchRegExp = NewRegExp(s.FindText.view(), (s.SearchOptions & kSearchCase) != 0);
    // An expression that cannot be compiled ends here, before the cursor is moved to the search's
    // origin.
    if (RegExpFailed(s.SearchRegExp)) return;
  }
  // A search of the whole text starts at the end it moves away from: the last position going
  // backwards, the first going forwards.
  if (s.SearchOrigin != kSearchFromCursor) {
    if (s.SearchDirection & kSearchBackward)
      E.CurPos = {Len(E.GetLineText(LastLine(E))), LastLine(E)};
    else
      E.CurPos = {0, 0};
  }
  // The origin may have moved the cursor to an end of the text; a search without result takes it
  // back to where the dialog was opened.
  if (!RunSearch(E)) MoveTo(E, cursor);
}

void InstallEditorMoves() {
  // The dispatcher reaches these functions only through the hooks, so this must run before it
  // handles the first editor command or mouse event.
  EditorHooks.CursorCommand = CursorCommand;
  EditorHooks.SearchCommand = SearchCommand;
  EditorHooks.EditorMouse = EditorMouse;
  EditorHooks.ScrollBarFollow = ScrollBarFollow;
  EditorHooks.MarkWord = MarkWord;
  ShellSeams.Editor.StoreSearchSettings = [] { StoreSearchSettings(EditorSearchRec); };
  ShellSeams.Editor.LoadSearchSettings = [] { LoadSearchSettings(EditorSearchRec); };
}

}  // namespace qor
