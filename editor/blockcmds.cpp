// The block commands of the editor view.
#include "editor/blockcmds.h"

#include <algorithm>
#include <cstdio>
#include <cctype>
#include <cstdlib>

#include "calc/numread.h"
#include "codecs/base64.h"
#include "codecs/burn.h"
#include "codecs/twofish.h"
#include "core/arrays.h"
#include "core/boxhooks.h"
#include "core/codepage.h"
#include "core/collect.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "core/random.h"
#include "core/strings.h"
#include "core/timers.h"
#include "editor/commands.h"
#include "editor/editing.h"
#include "editor/editor.h"
#include "editor/hooks.h"
#include "editor/seams.h"
#include "editor/window.h"
#include "highlight/matchers.h"
#include "panels/clipboard.h"
#include "shell/app/app.h"
#include "shell/config/config.h"
#include "shell/windows/openfile.h"
#include "ui/boxes/wordcount.h"
#include "ui/resources/msgwindow.h"
#include "ui/resources/resources.h"
#include "ui/screen/drivers.h"
#include "ui/views/callbackview.h"
#include "ui/views/application.h"
#include "ui/views/framework.h"
#include "ui/views/operations.h"
#include "ui/windows/desktop.h"

namespace qor {

// The line-filter text of 62014 and 62015, kept from one use to the next.
TLineFilterRec LineFilterText;

namespace {

constexpr uint32_t kShiftLeftAlwaysBit = 16;    // Options: Shift left also when a line starts unblanked
constexpr uint32_t kPasteCursorToEndBit = 17;   // OptionsE: the cursor follows a pasted block to its end
constexpr int64_t kTransformMemory = 262144;    // what a transformation needs free

// The size is capped before the narrowing cast, so a length beyond the int32_t range becomes
// INT32_MAX and not a negative column.
int32_t Len(std::string_view S) { return static_cast<int32_t>(std::min<std::size_t>(S.size(), INT32_MAX)); }
bool Shifted() { return (GetShiftState() & (kbLeftShift | kbRightShift)) != 0; }
bool Ctrl() { return (GetShiftState() & kbCtrlShift) != 0; }
void ClearShift() { ShiftState &= static_cast<uint8_t>(~(kbLeftShift | kbRightShift)); }
bool Blank(char C) { return C == ' ' || C == '\t'; }
// Reads the global WordDelimiters at each call; ConvertNumber swaps that set for the length of one
// MarkWord call.
bool Delim(char C) { return WordDelimiters.Has(static_cast<uint8_t>(C)); }

// The gate at the head of the block commands: a block that is marked but hidden counts as no
// block.
bool Shown(TEditor& E) { return E.BlockVisible && E.IsBlockMarked(); }

// A character block made whole lines: its end line moves down when either
// column is not 0.
void WidenToLines(TEditor& E) {
  if (E.ColumnBlocks) return;
  if (E.BlockStart.X != 0 || E.BlockEnd.X != 0) ++E.BlockEnd.Y;
  E.BlockStart.X = 0;
  E.BlockEnd.X = 0;
}

// The lines a whole-line block covers: [First, Last].
void BlockLines(TEditor& E, int32_t& First, int32_t& Last) {
  // Expects marks that WidenToLines has been over: a character block's end line is then exclusive,
  // a column block's end line is always part of it. Marks past the text's end are cut back, so
  // Last can come out below First and callers must bear an empty range.
  First = E.BlockStart.Y;
  Last = E.ColumnBlocks ? E.BlockEnd.Y : E.BlockEnd.Y - 1;
  Last = std::min(Last, E.LineCount() - 1);
}

// The lines First..Last as they stand, for a kind-21 step.
TStreamList* LinesOf(TEditor& E, int32_t First, int32_t Last) {
  TStreamList* l = NewStreamList();
  for (int32_t y = First; y <= Last; ++y) l->InsertStr(E.GetLineText(y), -1);
  return l;
}

// Must run before the first of the lines is changed, because it reads their text as it stands now.
// An empty range leaves no step behind.
void RecordLines(TEditor& E, int32_t First, int32_t Last) {
  if (First > Last) return;
  E.AddUndo(kUndoLinesReplaced, First, 0, TUndoData(LinesOf(E, First, Last)));
}

// The text is fetched before the deletion, since afterwards Y names the line that followed.
// Callers that delete several lines go from the bottom up, so the numbers they have yet to visit
// stay right.
void DeleteWithUndo(TEditor& E, int32_t Y) {
  E.AddUndo(kUndoLinesDeleted, Y, 0, TUndoData(E.GetLineText(Y)));
  E.DeleteLine(Y);
}

// The comment texts of the view's highlighting: start, end and whether
// the pair is preferred.
struct TCommentTexts {
  std::string Start, End;
  bool PreferPair = false;
};
// Without a delimiter collection the texts stay empty, which the callers take as a language
// without comments and leave the text alone.
TCommentTexts CommentTexts(TEditor& E) {
  TCommentTexts t;
  if (const TDelimiterCollection* d = E.Highlight.Delimiters) {
    t.Start = std::string(d->FirstPairStart.view());
    t.End = std::string(d->FirstPairEnd.view());
    // A pair is preferred only when it has a closing text; otherwise a line would be opened and
    // never closed.
    t.PreferPair = d->PreferBlock && !t.End.empty();
  }
  return t;
}

// The line commented: Start in front, with the pair End after it.
std::string Commented(std::string S, const TCommentTexts& T, bool Front, bool Back) {
  if (Front) S.insert(0, T.Start);
  if (Back) {
    TrimRightAnsiVar(S);
    S += T.End;
  }
  return S;
}

// The line's first Start removed when the line begins with it after its
// blanks; false when it does not.
bool Uncomment(std::string& S, std::string_view Start) {
  std::size_t i = 0;
  while (i < S.size() && Blank(S[i])) ++i;
  // For a line of blanks i equals the size, which compare still accepts as a position; it then
  // compares an empty rest and fails. The indentation in front of the mark survives: "  // x"
  // without its "//" is "   x".
  if (Start.empty() || S.compare(i, Start.size(), Start) != 0) return false;
  S.erase(i, Start.size());
  return true;
}

bool DropLastEnd(std::string& S, std::string_view End) {
  // The search runs from the right and takes the last End wherever it stands, even with text
  // behind it. An empty End has to be ruled out first, because rfind would find it at the end of
  // any line.
  const std::size_t at = End.empty() ? std::string::npos : S.rfind(End);
  if (at == std::string::npos) return false;
  S.erase(at, End.size());
  return true;
}

void SetLineRecorded(TEditor& E, int32_t Y, std::string_view S, int32_t Kind) {
  const std::string old = E.GetLineText(Y);
  // An unchanged line leaves neither an undo step nor a write, so callers may pass their result
  // without comparing it themselves.
  if (old == S) return;
  E.AddUndo(Kind, Y, 0, TUndoData(old));
  E.SetLine(Y, S);
}

void CommentLine(TEditor& E, bool Comment) {
  const TCommentTexts t = CommentTexts(E);
  if (t.Start.empty()) return;
  const int32_t y = E.CurPos.Y;
  std::string s = E.GetLineText(y);
  if (Comment) {
    SetLineRecorded(E, y, Commented(s, t, true, t.PreferPair), kUndoLineRewritten);
    return;
  }
  // A line that does not begin with the start mark is left as it is, even when it holds a closing
  // mark.
  if (!Uncomment(s, t.Start)) return;
  if (t.PreferPair) DropLastEnd(s, t.End);
  SetLineRecorded(E, y, s, kUndoLineChanged);
}

void CommentBlock(TEditor& E, int32_t First, int32_t Last, bool Comment) {
  const TCommentTexts t = CommentTexts(E);
  if (t.Start.empty() || First > Last) return;
  // A preferred pair encloses the range: Start goes on the first line and End on the last, with
  // the lines between untouched. When both are the same line, the one Commented call has to add
  // both marks.
  if (t.PreferPair) {
    std::string first = E.GetLineText(First), last;
    if (Comment) {
      SetLineRecorded(E, First, Commented(first, t, true, First == Last), kUndoLineRewritten);
      if (Last != First) SetLineRecorded(E, Last, Commented(E.GetLineText(Last), t, false, true), kUndoLineRewritten);
      return;
    }
    if (Uncomment(first, t.Start)) SetLineRecorded(E, First, first, kUndoLineChanged);
    // The last line is read only now, after the first was written. In a range of one line it is
    // the same line, and an earlier copy would bring the removed start mark back.
    last = E.GetLineText(Last);
    if (DropLastEnd(last, t.End)) SetLineRecorded(E, Last, last, kUndoLineChanged);
    return;
  }
  bool recorded = false;
  for (int32_t y = First; y <= Last; ++y) {
    std::string s = E.GetLineText(y);
    if (Comment)
      s.insert(0, t.Start);
    else if (!Uncomment(s, t.Start))
      continue;
    // One step covers the whole range, taken just before the first line that changes. Lines passed
    // over until then are unaltered, so the step still holds the old text of all, and a range with
    // nothing to uncomment records nothing.
    if (!recorded) RecordLines(E, First, Last);
    recorded = true;
    E.SetLine(y, s);
  }
}

// The filter dialog's text; empty when it was cancelled.
std::string AskFilter() {
  // The global text is the dialog's own record, which is how the last filter comes up again.
  // Confirming an empty field returns the same empty string as cancelling.
  if (ExecResourceDialog(kDlgLineFilter, &LineFilterText) != kCmOK) return {};
  return std::string(LineFilterText.view());
}

// A long command's frame: nothing closes or reloads the view meanwhile,
// and the watch list's check waits.
struct TLongCommand {
  TOperationGuard Guard;
  explicit TLongCommand(TEditor& E) : Guard({E.Owner ? static_cast<TView*>(E.Owner) : &E}) { EnterWatchCheck(); }
  // The destructor's body runs before the members are destroyed, so the watch check is released
  // first and Guard lets go of the view after it.
  ~TLongCommand() { LeaveWatchCheck(); }
};

// The sort's liveliness: the message window polled and the application's
// idle work run while the keys are compared.
struct TSortPoll {
  TMessageWindow* Window = nullptr;
  TEventTimer Timer;
};
// Reaches SortKeys as a plain function and a void pointer, so the sort itself knows nothing of
// windows or timers. Data must point to a TSortPoll that outlives the sort.
void PollSort(void* Data) {
  auto* p = static_cast<TSortPoll*>(Data);
  if (!TimerExpired(p->Timer)) return;
  PollMessageWindow(p->Window);
  if (TShellApp* app = Application()) app->Idle();
  // The timer is set again after the idle work, so slow idle work does not make the next poll due
  // at once.
  NewTimer(p->Timer, 3);
}

// Orders by byte value, and a key that is the beginning of another comes first: "ab" before "abc".
// Both branches treat bytes as unsigned, which must agree with the numbers SortKeys builds from
// the same bytes.
int CompareKeys(std::string_view A, std::string_view B, bool IgnoreCase) {
  if (!IgnoreCase) return A.compare(B);
  const std::size_t n = std::min(A.size(), B.size());
  for (std::size_t i = 0; i < n; ++i) {
    const uint8_t a = UpCaseTable[static_cast<uint8_t>(A[i])], b = UpCaseTable[static_cast<uint8_t>(B[i])];
    if (a != b) return a < b ? -1 : 1;
  }
  return A.size() < B.size() ? -1 : A.size() > B.size() ? 1 : 0;
}

// The part of Line a transformation takes: From up to To (To -1: the
// line's end).
std::string Transformed(uint32_t Command, std::string_view S) {
  switch (Command) {
    case 240:
      return ReverseAnsi(S);
    case 132:
      return UpStrAnsi(S);
    case 133:
      return LoStrAnsi(S);
    case 134:
      return CapitalizeWordsAnsi(S);
    case 137:
      return XlatRusToLatKeys(S);
    case 138:
      return ToggleCaseAnsi(S);
    case 17097:
      return RandomCaseAnsi(S);
    default:
      // A command not listed gives the text back unchanged.
      return std::string(S);
  }
}

// One transformation over the block from S to End (a character block's
// marks), the block widened to words unless the case is exact.
void TransformRange(TEditor& E, uint32_t Command, TPoint S, TPoint End) {
  // An empty or reversed range ends here, among them the lines of a column block that has no
  // width.
  if (!End.Greater(S)) return;
  if (S.Y >= E.LineCount()) return;
  const std::string first = E.GetLineText(S.Y);
  if (S.X >= Len(first)) S.X = std::max(Len(first) - 1, 0);
  if (!E.ExactBlockCase) {
    while (S.X > 0 && !Delim(first[static_cast<std::size_t>(S.X - 1)])) --S.X;
    // An end in column 0 takes in nothing of its line, so it must not be widened into that line's
    // first word. Otherwise both ends grow to whole words: with the blank as a delimiter, columns
    // 1 to 5 of "foo bar" become 0 to 7.
    if (End.X != 0 && End.Y < E.LineCount()) {
      const std::string last = E.GetLineText(End.Y);
      while (End.X < Len(last) && !Delim(last[static_cast<std::size_t>(End.X)])) ++End.X;
    }
  }
  int32_t lastLine = End.X == 0 ? End.Y - 1 : End.Y;
  lastLine = std::min(lastLine, E.LineCount() - 1);
  if (lastLine < S.Y) return;
  RecordLines(E, S.Y, lastLine);
  for (int32_t y = S.Y; y <= lastLine; ++y) {
    std::string line = E.GetLineText(y);
    const int32_t from = y == S.Y ? std::min(S.X, Len(line)) : 0;
    const int32_t to = y == End.Y ? std::min(End.X, Len(line)) : Len(line);
    if (to <= from) continue;
    const std::string part = Transformed(Command, std::string_view(line).substr(static_cast<std::size_t>(from),
                                                                                 static_cast<std::size_t>(to - from)));
    // The old length is given apart from the new text, so a transformation may return a part of
    // another length.
    line.replace(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from), part);
    E.SetLine(y, line);
  }
}

}  // namespace

namespace {
// Lines added up to the cursor's, each one step, so that the insertion
// below the text's end is taken back whole.
void GrowToCursor(TEditor& E) {
  while (E.CurPos.Y >= E.LineCount() && E.LineCount() > 0) {
    const int32_t last = E.LineCount() - 1;
    E.AddUndo(kUndoLineToLines, last, 0, TUndoData(E.GetLineText(last), 2));
    E.InsertLine(-1, "");
  }
}

// The move once the block's lines were fetched (nil: memory ran short).
void MoveBlockLines(TEditor& E, uint32_t Command, TStreamList* Lines);
}  // namespace

void CopyBlock(TEditor& E) {
  if (!Shown(E)) return;
  E.CursorMoved = 1;
  // The last argument is true for a list fetched just for this insertion. Calls that insert
  // InternalClipboard pass false, since that list stays in use afterwards.
  E.InsertBlock(E.GetBlock(nullptr), true, true);
}

void MoveBlock(TEditor& E, uint32_t Command) {
  if (!Shown(E)) return;
  TStreamList* lines = E.GetBlock(nullptr);
  const uint8_t insert = E.InsertMode;
  // Insert mode is forced so that the block does not overwrite text at its target. It is saved and
  // restored here because MoveBlockLines has several early returns.
  E.InsertMode = 1;
  MoveBlockLines(E, Command, lines);
  E.InsertMode = insert;
}

namespace {
// Room for the block's deletion and for Lines at the cursor, taken before
// either starts: a move is whole or does not happen.
bool RoomToMove(TEditor& E, TStreamList* Lines) { return E.RoomForText(E.ReplaceRoom(Lines)); }

void MoveBlockLines(TEditor& E, uint32_t Command, TStreamList* lines) {
  TPoint t = E.CurPos;
  // The block's lines vanish above the target.
  if (Command == 130 && !E.ColumnBlocks && t.Y > E.BlockStart.Y) t.Y -= E.BlockEnd.Y - E.BlockStart.Y;
  if (!lines) {
    // Short of memory: through the clipboard. A copy that fails, or a
    // block that could not be deleted, ends the move with the text whole.
    if (!CopyToClipboard(E, false, false)) {
      if (TShellApp* app = Application()) app->OutOfMemory();
      return;
    }
    if (!RoomToMove(E, InternalClipboard)) return;
    if (!E.DeleteBlock()) return;
    E.CurPos = t;
    E.SetScrollBars(E.CurPos.X, E.CurPos.Y);
    // The clipboard's own lines, not what the outside clipboard may hold.
    GrowToCursor(E);
    E.InsertBlock(InternalClipboard, true, false);
  } else {
    // The order matters: the block is deleted only once room for the whole move is found. On
    // either failure InsertBlock is never reached, so the fetched list has to be freed here.
    if (!RoomToMove(E, lines) || !E.DeleteBlock()) {
      FreeObject(lines);
      return;
    }
    E.CurPos = t;
    E.SetScrollBars(E.CurPos.X, E.CurPos.Y);
    // The deletion may have left the text shorter than the target line, so missing lines are added
    // before the insertion.
    GrowToCursor(E);
    E.InsertBlock(lines, true, true);
  }
}
}  // namespace

bool CopyToClipboard(TEditor& E, bool ToSystem, bool Append) {
  // With nothing marked, the word at the cursor is marked through the hook and then copied like
  // any block.
  if (!E.IsBlockMarked() && EditorHooks.MarkWord) EditorHooks.MarkWord(E, false);
  if (!Append || !InternalClipboard) {
    // The new list is fetched before the old one is freed, so a failed copy leaves the previous
    // clipboard in place. Appending to a clipboard that does not exist yet also comes this way.
    TStreamList* lines = E.GetBlock(nullptr);
    if (!lines) return false;
    FreeObject(InternalClipboard);
    InternalClipboard = lines;
  } else if (!E.GetBlock(InternalClipboard)) {
    return false;
  }
  ExportClipboard(ToSystem, false);
  return true;
}

void PasteClipboard(TEditor& E, bool ForceSystem) {
  // The clipboard is read first, so that a block it replaces goes only
  // when the store has room for what comes in its place.
  ImportClipboard(ForceSystem, false);
  // An empty clipboard is treated like a missing one.
  TStreamList* lines = InternalClipboard && InternalClipboard->Count > 0 ? InternalClipboard : nullptr;
  if (E.IsBlockMarked()) {
    if (E.OverwriteBlocks && !E.PersistentBlocks && (E.ColumnBlocks || E.InsertMode)) {
      // Without room for the replacement the paste ends here, with the block still in the text and
      // still marked.
      if (lines && !E.RoomForText(E.ReplaceRoom(lines))) return;
      E.DeleteBlock();
    } else {
      // When blocks are not to be overwritten, only the mark goes and the paste leaves the marked
      // text alone.
      E.UnmarkBlock();
    }
  }
  if (lines) E.InsertBlock(lines, true, false);
}

namespace {

void Shift(TEditor& E, bool Left) {
  if (!Shown(E)) return;
  int32_t last = E.BlockEnd.Y;
  // A character block that ends in column 0 covers nothing of that line, so the line is not
  // shifted.
  if (!E.ColumnBlocks && E.BlockEnd.X == 0) --last;
  last = std::min(last, E.LineCount() - 1);
  if (Left && !((EditorDefaults.Options >> kShiftLeftAlwaysBit) & 1))
    for (int32_t y = E.BlockStart.Y; y <= last; ++y) {
      const std::string s = E.GetLineText(y);
      // Unless the option is set, one line without a leading space stops the whole shift, before
      // anything is recorded. This keeps the lines' indentation relative to each other. Empty
      // lines do not count, and a tab is not taken for a space.
      if (!s.empty() && s[0] != ' ') return;
    }
  E.CursorMoved = 1;
  E.CurPos = {0, E.BlockStart.Y};
  TUndoData d = TUndoData::OfCount(1);
  d.Rect = TRect(E.BlockStart.X, E.BlockStart.Y, E.ColumnBlocks ? 1 : E.BlockEnd.X, E.BlockEnd.Y);
  if (!E.ColumnBlocks && E.BlockEnd.X == 0) d.Rect.B.X = 0;
  if (Left) {
    // Only lines that begin with a blank lose one; the step takes back
    // exactly what was removed, so it is a lines step here.
    RecordLines(E, E.BlockStart.Y, last);
  } else {
    E.AddUndo(kUndoShiftRight, E.BlockStart.Y, 0, d);
  }
  for (int32_t y = E.BlockStart.Y; y <= last; ++y) {
    std::string s = E.GetLineText(y);
    if (Left) {
      // Reached with an unindented line only when the option allows the shift: such a line stays
      // while the others lose one space.
      if (s.empty() || s[0] != ' ') continue;
      s.erase(0, 1);
    } else {
      s.insert(0, 1, ' ');
    }
    E.SetLine(y, s);
  }
  // The marks and their visibility are put back after the scroll bars are set, so the same block
  // stays marked and the command can be repeated on it.
  const TPoint bs = E.BlockStart, be = E.BlockEnd;
  const uint8_t visible = E.BlockVisible;
  E.SetScrollBars(E.CurPos.X, E.CurPos.Y);
  E.BlockStart = bs;
  E.BlockEnd = be;
  E.BlockVisible = visible;
}

}  // namespace

void ShiftBlockRight(TEditor& E) { Shift(E, false); }
void ShiftBlockLeft(TEditor& E) { Shift(E, true); }

void LineBlockCommand(TEditor& E, uint32_t C) {
  // Without a block only the two comment commands have something to do, on the cursor's line. The
  // Shift state is cleared on this way out as well as at the end.
  if (!Shown(E)) {
    if (C == 14004 || C == 14005) CommentLine(E, C == 14004);
    ClearShift();
    return;
  }
  E.CursorMoved = 0;
  // From here on the order counts: the marks are widened first, the cursor is put on the widened
  // start, and first and last are taken from the same marks. The moves below reckon their target
  // from that cursor.
  WidenToLines(E);
  E.CurPos = E.BlockStart;
  if (E.CurPos.Y <= E.Delta.Y) E.Delta.Y = std::max(E.CurPos.Y - E.Size.Y / 2, 0);
  int32_t first = 0, last = 0;
  BlockLines(E, first, last);
  switch (C) {
    case 14004:
    case 14005:
      CommentBlock(E, first, last, C == 14004);
      break;
    case 14000:
      if (E.CurPos.Y > 0) --E.CurPos.Y;
      MoveBlock(E, 0);
      break;
    case 14001:
      // A block that holds the last line has no line to pass.
      if (last >= E.LineCount() - 1) break;
      ++E.CurPos.Y;
      MoveBlock(E, 0);
      break;
    case 14002:
      if (Shifted())
        BackTab(E, 0);
      else if (!E.ColumnBlocks)
        ShiftBlockLeft(E);
      else {
        // A column block moves as a rectangle by one column, and at column 0 it stays where it is.
        E.CurPos.X = std::max(E.CurPos.X - 1, 0);
        MoveBlock(E, 0);
      }
      break;
    case 14003:
      if (Shifted())
        TabKey(E, 0);
      else if (!E.ColumnBlocks)
        ShiftBlockRight(E);
      else {
        ++E.CurPos.X;
        MoveBlock(E, 0);
      }
      break;
    case 12229:
      // Goes upwards so that a deletion does not shift the lines still to be checked. A line of
      // blanks is not empty and stays.
      for (int32_t y = last; y >= first; --y)
        if (E.GetLineText(y).empty()) DeleteWithUndo(E, y);
      E.UnmarkBlock();
      break;
    case 12239:
      for (int32_t y = first; y <= last; ++y) {
        std::string s = E.GetLineText(y);
        // The cursor's column is the block's left one: 0 for a character block after widening, the
        // left side for a column block.
        const std::size_t x = static_cast<std::size_t>(E.CurPos.X);
        std::size_t n = 0;
        while (x + n < s.size() && Blank(s[x + n])) ++n;
        // Also catches lines shorter than the column, for which substr below would throw. The run
        // of blanks may reach beyond the block's right side: at column 4, "abcd   ef" becomes
        // "abcdef".
        if (n == 0) continue;
        E.AddUndo(kUndoDeleteChars, y, E.CurPos.X, TUndoData(s.substr(x, n)));
        s.erase(x, n);
        E.SetLine(y, s);
      }
      E.UnmarkBlock();
      break;
    case 12238:
      for (int32_t y = first; y <= last; ++y) {
        const std::string s = E.GetLineText(y);
        for (int32_t k = last; k > y; --k)
          if (E.GetLineText(k) == s) {
            DeleteWithUndo(E, k);
            --last;
          }
      }
      E.UnmarkBlock();
      break;
    case 62014:
    case 62015: {
      const std::string text = AskFilter();
      // An empty text is found in every line, so 62014 would delete the whole block with it.
      if (text.empty()) break;
      // Set up after the dialog has closed, so that only the deletions run inside the frame.
      TLongCommand frame(E);
      for (int32_t y = last; y >= first; --y) {
        const bool has = E.GetLineText(y).find(text) != std::string::npos;
        // 62014 deletes the lines that contain the text, 62015 those that do not. Upper and lower
        // case are told apart.
        if (has == (C == 62014)) DeleteWithUndo(E, y);
      }
      E.UnmarkBlock();
      break;
    }
    default:
      break;
  }
  ClearShift();
}

void ReverseLines(TEditor& E) {
  if (!Shown(E)) return;
  int32_t end = E.BlockEnd.Y;
  if (!E.ColumnBlocks && E.BlockEnd.X == 0) --end;
  end = std::min(end, E.LineCount() - 1);
  const int32_t start = E.BlockStart.Y;
  if (end <= start) return;
  // The step's own lines: taken back by writing them again.
  RecordLines(E, start, end);
  for (int32_t i = 0; start + i < end - i; ++i) {
    const std::string a = E.GetLineText(start + i), b = E.GetLineText(end - i);
    E.SetLine(start + i, b);
    E.SetLine(end - i, a);
  }
  const int32_t y = E.EditLineIndex;
  // The index is dropped first, so that SetCurrentLine takes line y up afresh with the text the
  // swaps have put there.
  E.EditLineIndex = -1;
  E.SetCurrentLine(y);
}

// A quicksort over indexes; the keys themselves do not move. Afterwards Order[i] names the key
// that belongs at place i. Equal keys may end in another order than they came in.
void SortKeys(std::vector<std::string_view>& Keys, std::vector<int32_t>& Order, bool IgnoreCase, bool Descending,
              void (*Poll)(void*), void* PollData) {
  // Each key's first eight characters (through the upper-case table when
  // case is ignored) as one number, the key's end as zeros: numbers that
  // differ order their keys as the whole comparison would, so only keys
  // that agree in them are compared in full.
  std::vector<uint64_t> heads(Keys.size());
  for (std::size_t k = 0; k < Keys.size(); ++k) {
    uint64_t h = 0;
    const std::string_view key = Keys[k];
    for (std::size_t b = 0; b < 8; ++b) {
      const uint8_t c = b < key.size() ? static_cast<uint8_t>(key[b]) : 0;
      // The first character lands in the highest byte, so comparing the numbers compares from the
      // left: "ab" gives 0x6162000000000000.
      h = (h << 8) | (IgnoreCase ? UpCaseTable[c] : c);
    }
    heads[k] = h;
  }
  // A strict order: for equal keys it is false both ways, and descending turns the comparison's
  // sign rather than negating the result. The scans below rely on this to stop at keys equal to
  // the pivot.
  auto less = [&](int32_t A, int32_t B) {
    const uint64_t a = heads[static_cast<std::size_t>(A)], b = heads[static_cast<std::size_t>(B)];
    int c = a < b ? -1 : a > b ? 1 : 0;
    if (c == 0) c = CompareKeys(Keys[static_cast<std::size_t>(A)], Keys[static_cast<std::size_t>(B)], IgnoreCase);
    return Descending ? c > 0 : c < 0;
  };
  struct TRange {
    int32_t L, R;
  };
  // The ranges still to be sorted wait in this list instead of on the call stack. An empty Order
  // starts with R at -1 and falls through at once.
  std::vector<TRange> pending{{0, static_cast<int32_t>(Order.size()) - 1}};
  uint32_t steps = 0;
  while (!pending.empty()) {
    TRange r = pending.back();
    pending.pop_back();
    while (r.L < r.R) {
      int32_t i = r.L, j = r.R;
      // The pivot is kept as a key's index, not as a place in Order, because the swaps may move it
      // elsewhere.
      const int32_t pivot = Order[static_cast<std::size_t>((r.L + r.R) / 2)];
      // Neither inner scan checks the range's bounds: the pivot, or a key already swapped across,
      // stops it. Afterwards L to j hold nothing that sorts after the pivot, and i to R nothing
      // that sorts before it.
      while (i <= j) {
        while (less(Order[static_cast<std::size_t>(i)], pivot)) ++i;
        while (less(pivot, Order[static_cast<std::size_t>(j)])) --j;
        if (i <= j) std::swap(Order[static_cast<std::size_t>(i++)], Order[static_cast<std::size_t>(j--)]);
        // Counts rounds over all ranges together and polls on every 1024th, so that the callback
        // costs little next to the comparisons.
        if (Poll && (++steps & 1023) == 0) Poll(PollData);
      }
      // The smaller side waits on the list only after the larger one, so
      // the list stays short: the larger is pushed, the smaller looped on.
      if (j - r.L < r.R - i) {
        if (i < r.R) pending.push_back({i, r.R});
        r.R = j;
      } else {
        if (r.L < j) pending.push_back({r.L, j});
        r.L = i;
      }
    }
  }
}

void SortLines(TEditor& E, bool IgnoreCase, bool Descending, bool Shuffle) {
  if (!Shown(E) || E.BlockEnd.Y <= E.BlockStart.Y) return;
  TLongCommand frame(E);
  TSortPoll poll;
  poll.Window = NewMessageWindow(LangText(kTxtSorting).view());
  NewTimer(poll.Timer, 2);
  const TPoint bs = E.BlockStart, be = E.BlockEnd;
  const uint8_t column = E.ColumnBlocks, visible = E.BlockVisible;
  // The marks' columns also choose the sort key, for character blocks too: from column 4 to column
  // 10 the key is the six characters from column 4 on. A difference of 0 or less means no width
  // limit.
  const int32_t keyFrom = E.BlockStart.X, keyLen = E.BlockEnd.X - E.BlockStart.X;
  int32_t first = E.BlockStart.Y, last = E.BlockEnd.Y;
  // The end line is left out only when both columns are 0, which marks a block of whole lines.
  if (!E.ColumnBlocks && E.BlockStart.X == 0 && E.BlockEnd.X == 0) --last;
  last = std::min(last, E.LineCount() - 1);
  if (last > first) {
    E.SetCurrentLine(-1);
    // The keys are views into these strings, so the vector must not change until the sort is done.
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(last - first + 1));
    for (int32_t y = first; y <= last; ++y) lines.push_back(E.GetLineText(y));
    RecordLines(E, first, last);
    std::vector<int32_t> order(lines.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int32_t>(i);
    if (Shuffle) {
      // With two lines the loop would swap them twice and end where it began, so fewer than three
      // are left as they are.
      if (order.size() >= 3)
        for (std::size_t i = 0; i < order.size(); ++i) {
          std::size_t k = static_cast<std::size_t>(Random(static_cast<int32_t>(order.size() - 1)));
          // Stepping over i means a line is swapped with another and not with itself: with five
          // lines and i at 2, the draws 0 to 3 become 0, 1, 3 and 4.
          if (k >= i) ++k;
          std::swap(order[i], order[k]);
        }
    } else {
      std::vector<std::string_view> keys;
      keys.reserve(lines.size());
      for (const std::string& s : lines) {
        std::string_view k = s;
        // The key's columns; without a width, the line from the start column on.
        k = static_cast<std::size_t>(keyFrom) < k.size() ? k.substr(static_cast<std::size_t>(keyFrom)) : std::string_view();
        if (keyLen > 0 && k.size() > static_cast<std::size_t>(keyLen)) k = k.substr(0, static_cast<std::size_t>(keyLen));
        keys.push_back(k);
      }
      SortKeys(keys, order, IgnoreCase, Descending, PollSort, &poll);
    }
    // The lines change places in the store; their text stays where it is.
    if (!std::is_sorted(order.begin(), order.end())) {
      E.Lines->Reorder(first, order);
      E.Modified = 1;
    }
    if (TracksLines(E.Highlight))
      for (int32_t y = first; y <= last; ++y) {
        const std::string s = E.GetLineText(y);
        // The lines have new neighbours now, so the highlighting's tracker goes over the range
        // again from top to bottom.
        E.Highlight.Tracker->ScanLine(s, Len(s), y, *E.Highlight.Delimiters, true, false);
      }
  }
  E.BlockStart = bs;
  E.BlockEnd = be;
  E.ColumnBlocks = column;
  E.BlockVisible = visible;
  FreeObject(poll.Window);
}

void TransformBlock(TEditor& E, uint32_t Command) {
  if (MemAvail() < kTransformMemory) {
    if (TShellApp* app = Application()) app->OutOfMemory();
    return;
  }
  if (!Shown(E)) return;
  TLongCommand frame(E);
  if (!E.ColumnBlocks) {
    TransformRange(E, Command, E.BlockStart, E.BlockEnd);
    return;
  }
  const TPoint bs = E.BlockStart, be = E.BlockEnd;
  // Each line of the rectangle is handed over as a character range of its own, with the column
  // mode off meanwhile. Every line that changes thus gets its own undo step, and the mode and
  // marks are put back afterwards.
  E.ColumnBlocks = 0;
  for (int32_t y = bs.Y; y <= be.Y && y < E.LineCount(); ++y) TransformRange(E, Command, {bs.X, y}, {be.X, y});
  E.ColumnBlocks = 1;
  E.BlockStart = bs;
  E.BlockEnd = be;
}

// Works on the whole text, line by line, whatever block is marked. The number of lines does not
// change.
void CryptText(TEditor& E, bool Encrypt) {
  TPasswordRec typed;
  const uint32_t answer = ExecResourceDialog(171, &typed);
  std::string password(typed.view());
  // The dialog's record is wiped as soon as the password is copied, before the answer is looked
  // at, so this happens after a cancel too.
  BurnMemory(&typed, sizeof typed);
  if (answer == kCmCancel || password.empty()) return;
  TLongCommand frame(E);
  {
    // The undo step is given the password and not the old lines. The local copy is wiped only
    // after AddUndo has read it.
    TUndoData d(password);
    E.AddUndo(Encrypt ? kUndoEncrypted : kUndoDecrypted, 0, 0, d);
    BurnString(d.Text);
  }
  for (int32_t y = 0; y < E.LineCount(); ++y) {
    std::string s = E.GetLineText(y), out;
    // Encrypted bytes can hold any value, line ends included, so they are stored as Base64 text.
    // Decrypting goes the other way round: Base64 first, then the cipher.
    std::string secret = Encrypt ? TwofishEncryptStr(password, s) : Base64DecodeStr(s);
    out = Encrypt ? Base64EncodeStr(secret) : TwofishDecryptStr(password, secret);
    E.SetLine(y, out);
    BurnString(secret);
    BurnString(s);
    BurnString(out);
  }
  BurnString(password);
}

std::string CalcResultText(long double Value) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "%.20Lf", Value);
  std::string s = buf;
  // A length of 127 means that snprintf filled the buffer and may have cut the number. The second
  // call only measures, and the extra byte for the terminator is taken off again.
  if (s.size() >= sizeof buf - 1) {
    // Too many digits for the buffer: all of them, never a cut number.
    const int n = std::snprintf(nullptr, 0, "%.20Lf", Value);
    s.assign(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(s.data(), s.size(), "%.20Lf", Value);
    s.pop_back();
  }
  // Zeros are dropped only behind a decimal point, so whole numbers keep theirs: 2.5 comes out as
  // "2.5" and 100 as "100", not "1". Infinities and NaN have no point and pass unchanged.
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  return s;
}

void CalcBlock(TEditor& E) {
  if (!Shown(E) || !EditorSeams.CalcEvaluate) return;
  long double value = 0;
  if (!E.ColumnBlocks) {
    Owned<TStreamList> lines(E.GetBlock(nullptr));
    if (!lines || lines->Count == 0) return;
    std::string s(lines->ItemView(0));
    // A character block gives its first line alone as the expression, cut to 40 characters when
    // the block goes over several lines.
    if (E.BlockStart.Y != E.BlockEnd.Y && s.size() > 40) s.resize(40);
    const String bare = DelBlanks(s);
    // An expression that is empty or cannot be evaluated leaves the clipboard as it was.
    if (bare.view().empty() || !EditorSeams.CalcEvaluate(bare.view(), value)) return;
  } else {
    for (int32_t y = E.BlockStart.Y; y <= E.BlockEnd.Y && y < E.LineCount(); ++y) {
      const std::string line = E.GetLineText(y);
      std::string part = static_cast<std::size_t>(E.BlockStart.X) < line.size()
                             ? line.substr(static_cast<std::size_t>(E.BlockStart.X),
                                           static_cast<std::size_t>(E.BlockEnd.X - E.BlockStart.X))
                             : std::string();
      const String bare = DelBlanks(part);
      const std::string text(bare.view());
      char* end = nullptr;
      const long double v = text.empty() ? 0 : std::strtold(text.c_str(), &end);
      // A cell counts only when strtold reads it to its end: "12.5" is added, "12abc" is not.
      // Empty cells and lines that end before the left column add nothing.
      if (!text.empty() && end == text.c_str() + text.size()) value += v;
    }
  }
  PutClipboardText(CalcResultText(value));
}

void BlockToWindow(TEditor& E) {
  if (!Shown(E)) return;
  TStreamList* lines = E.GetBlock(nullptr);
  if (!lines) return;
  TEditWindow* w = TEditWindow::New(Framework.Desktop ? Framework.Desktop->GetExtent() : TRect(0, 0, 80, 23),
                                    std::string(kNewFilePrefix) + "Untitled.TXT");
  // The list has no other owner until the new editor takes it, so it is freed here together with
  // the window.
  if (!w || !w->Editor) {
    FreeObject(lines);
    FreeObject(w);
    return;
  }
  TEditor& n = *w->Editor;
  // The block's display lines in the new text's own code page.
  if (n.Converter && !n.Converter->KeepsBytes(false))
    for (int32_t i = 0; i < lines->Count; ++i) lines->ReplaceStr(i, StoredForm(n.Converter, lines->GetStr(i)));
  FreeObject(n.Lines);
  n.Lines = lines;
  // The edit line still belongs to the list just freed, so it is emptied directly instead of going
  // through SetCurrentLine.
  n.EditLineIndex = -1;
  n.EditLine.clear();
  n.EditLineOrig.clear();
  n.CurPos = {0, 0};
  n.TrackAllLines();
  n.SetScrollBars(0, 0);
  // The window joins the desktop last, when its text, cursor and highlighting are already in
  // place.
  InsertWindow(w);
}

void CountWords(TEditor& E) {
  TTextStats stats;
  Owned<TStreamList> block(Shown(E) ? E.GetBlock(nullptr) : nullptr);
  // A block that could not be fetched ends the command; otherwise the counts of the whole text
  // would be shown as the block's.
  if (Shown(E) && !block) return;
  const int32_t n = block ? block->Count : E.LineCount();
  for (int32_t i = n - 1; i >= 0; --i) {
    const std::string line = block ? block->GetStr(i) : E.GetLineText(i);
    if (!line.empty()) CountTextWords(line.data(), line.size(), &stats, nullptr);
  }
  CharWordCountDialog(stats);
}

void ConvertNumber(TEditor& E, uint32_t Command) {
  if (!EditorSeams.CalcFormatNumber || !EditorHooks.MarkWord) return;
  E.SetCurrentLine(E.CurPos.Y);
  // The number's characters are the only word characters while it is
  // marked.
  static constexpr std::string_view kNumberChars = "$+,-.0123456789ABCDEFHOQXabcdefhoqx";
  TCharSet delimiters;
  for (int c = 0; c < 256; ++c)
    if (kNumberChars.find(static_cast<char>(c)) == std::string_view::npos) delimiters.Add(static_cast<uint8_t>(c));
  // The delimiter set is global, so it is exchanged for this one call and put back at once, before
  // any of the returns below.
  const TCharSet saved = WordDelimiters;
  WordDelimiters = delimiters;
  EditorHooks.MarkWord(E, false);
  WordDelimiters = saved;
  if (!E.IsBlockMarked() || E.BlockStart.Y != E.BlockEnd.Y) return;
  const int32_t y = E.BlockStart.Y, x = E.BlockStart.X;
  std::string line = E.GetLineText(y);
  // The mark may reach past the line's end, where there is no text to read as a number.
  if (static_cast<std::size_t>(E.BlockEnd.X) > line.size()) return;
  std::string text = line.substr(static_cast<std::size_t>(x), static_cast<std::size_t>(E.BlockEnd.X - x));
  // Goes through unsigned char because toupper is undefined for negative values.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  long double value = 0;
  int32_t notation = kNotationNone;
  if (!CalcReadNumber(text, value, &notation) || notation < 0 || notation >= 8) return;
  // 12230 turns to the next of the five notations, the others name one.
  const int32_t target = Command == 12230 ? (notation == kNotationExponent ? kNotationDecimal : notation + 1)
                                          : static_cast<int32_t>(Command) - 12231;
  const std::string shown = EditorSeams.CalcFormatNumber(value, target);
  // An empty answer from the formatter leaves the line and its undo list untouched.
  if (shown.empty()) return;
  E.AddUndo(kUndoLineRewritten, y, x, TUndoData(line));
  line.replace(static_cast<std::size_t>(x), text.size(), shown);
  E.SetLine(y, line);
  // The mark follows the new length, so the converted number stays marked: from column 4, eight
  // characters end at 12.
  E.BlockEnd.X = x + Len(shown);
  E.CursorMoved = 0;
  E.CurPos = {std::max(x - 1, 0), y};
}

void RunBlockCommand(TEditor& E, uint32_t C, TEvent& Event) {
  (void)Event;
  switch (C) {
    case 21:
    case 19023:
      // Shift appends to the clipboard instead of replacing it. The state is read here, before
      // ClearShift drops it.
      CopyToClipboard(E, C == 19023, Shifted());
      ClearShift();
      break;
    case 20:
    case 19024:
      // A block that did not reach the clipboard is not cut.
      if (CopyToClipboard(E, C == 19024, C == 20 ? Ctrl() : Shifted())) {
        E.CursorMoved = 1;
        E.DeleteBlock();
      }
      ClearShift();
      break;
    case 22:
    case 19022:
    case 13021:
      PasteClipboard(E, C == 13021);
      // Done after the paste, when the marks enclose the inserted text.
      if ((EditorDefaults.OptionsE >> kPasteCursorToEndBit) & 1) E.CurPos = E.BlockEnd;
      break;
    case 19021:
      ExportClipboard(true, false);
      break;
    case 19020:
      ImportClipboard(true, false);
      break;
    case 129:
      CopyBlock(E);
      break;
    case 130:
      MoveBlock(E, C);
      break;
    case 135:
      ShiftBlockRight(E);
      break;
    case 136:
      ShiftBlockLeft(E);
      break;
    case 17084:
      ReverseLines(E);
      break;
    case 127:
    case 149:
    case 17098:
    case 17099:
      // 17098 and 17099 ignore case; 149 and 17099 sort descending. Shift turns the two ascending
      // commands, 127 and 17098, into descending ones and changes nothing for the others.
      SortLines(E, C == 17098 || C == 17099, C == 149 || C == 17099 || ((C == 127 || C == 17098) && Shifted()), false);
      ClearShift();
      break;
    case 17081:
      SortLines(E, false, false, true);
      break;
    case 240:
    case 132:
    case 133:
    case 134:
    case 137:
    case 138:
    case 17097:
      TransformBlock(E, C);
      break;
    case 17086:
    case 17087:
      CryptText(E, C == 17086);
      break;
    case 128:
      CalcBlock(E);
      break;
    case 17080:
      BlockToWindow(E);
      break;
    case 12221:
      CountWords(E);
      break;
    case 12230:
    case 12231:
    case 12232:
    case 12233:
    case 12234:
    case 12235:
      ConvertNumber(E, C);
      break;
    default:
      if ((C >= 14000 && C <= 14005) || C == 12229 || C == 12238 || C == 12239 || C == 62014 || C == 62015)
        LineBlockCommand(E, C);
      break;
  }
}

}  // namespace qor
