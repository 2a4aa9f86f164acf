// The undo history: recording steps, merging the steps of typing, and
// taking steps back and making them again, each time with the opposite
// step captured for the other list.
#include "editor/undo.h"

#include <algorithm>

#include "codecs/base64.h"
#include "codecs/burn.h"
#include "codecs/twofish.h"
#include "core/arrays.h"
#include "core/codepage.h"
#include "core/memory.h"
#include "editor/editor.h"

namespace qor {
namespace {

// RecordUndo turns an edit into a record, or grows an earlier one through MergeCandidate and
// Merge, and drops the redo list. Undo and Redo share RunHistory, which calls StepBack until no
// group is open. StepBack takes the newest record, lets MakeCounterpart read the present text into
// a record for the other list, then runs UndoAction or RedoAction and removes the record. That
// order matters, since the action overwrites what the counterpart has to save. Both lists, the
// cursor and the block marks live in the editor, and a record's fields change meaning with kind
// and direction.
constexpr int64_t kUndoMemoryFloor = 1 << 20;  // old steps go below this much free memory
constexpr int64_t kUndoBlockFloor = 1 << 19;   // or when no block this large is free

// Sizes above INT32_MAX are clamped, so a length stays a valid non-negative column or count.
int32_t Len(std::string_view S) { return static_cast<int32_t>(std::min<std::size_t>(S.size(), INT32_MAX)); }

// A start outside the text or a count of zero or less gives an empty string, and a count running
// past the end is cut there. Count is 64 bits wide, so a caller may pass a large value without
// wrapping.
std::string Piece(std::string_view S, int32_t From, int64_t Count) {
  if (From < 0 || static_cast<std::size_t>(From) >= S.size() || Count <= 0) return {};
  return std::string(S.substr(static_cast<std::size_t>(From), static_cast<std::size_t>(std::min<int64_t>(Count, INT32_MAX))));
}

// Lengthens a short line with blanks and leaves a longer one as it is; a width of zero or less
// changes nothing.
void PadTo(std::string& S, int32_t Width) {
  if (Width > 0 && S.size() < static_cast<std::size_t>(Width)) S.resize(static_cast<std::size_t>(Width), ' ');
}

void Erase(std::string& S, int32_t At, int64_t Count) {
  if (At < 0 || static_cast<std::size_t>(At) >= S.size() || Count <= 0) return;
  S.erase(static_cast<std::size_t>(At), static_cast<std::size_t>(std::min<int64_t>(Count, INT32_MAX)));
}

// Text put in at column At, the line padded with blanks up to it.
void InsertAt(std::string& S, int32_t At, std::string_view Text) {
  // The padding has to come first, because std::string::insert throws when the position lies
  // beyond the end. A negative column leaves the padding out and inserts at the start.
  PadTo(S, At);
  S.insert(static_cast<std::size_t>(std::max(At, 0)), Text);
}

int32_t CodePageOf(TEditor& E) { return E.Converter ? E.Converter->CodePage : 0; }

// A reference to the editor's own field, so that a caller can create the list, or free and null
// it, through the result.
TUndoCollection*& UndoOf(TEditor& E) { return reinterpret_cast<TUndoCollection*&>(E.UndoList); }
TUndoCollection*& RedoOf(TEditor& E) { return reinterpret_cast<TUndoCollection*&>(E.RedoList); }

// Cursor flag and block marks are saved here and put back by Restore. Group records use the pair
// to bring back the marking that StepBack clears, and a reversal record uses the saved marks as
// its range of lines.
void Snapshot(TEditor& E, TUndoRecord& R) {
  R.CursorMoved = E.CursorMoved;
  R.Selecting = E.Selecting;
  R.BlockVisible = E.BlockVisible;
  R.BlockStart = E.BlockStart;
  R.BlockEnd = E.BlockEnd;
}

void Restore(TEditor& E, const TUndoRecord& R) {
  E.CursorMoved = R.CursorMoved;
  E.Selecting = R.Selecting;
  E.BlockVisible = R.BlockVisible;
  E.BlockStart = R.BlockStart;
  E.BlockEnd = R.BlockEnd;
}

// A null list gives an empty new list rather than null. The caller owns the result.
TStreamList* CopyLines(TStreamList* L) {
  TStreamList* out = NewStreamList();
  for (int32_t i = 0; L && i < L->Count; ++i) out->InsertStr(L->ItemView(i), -1);
  return out;
}

int32_t CountOf(TStreamList* L) { return L ? L->Count : 0; }
std::string ItemOf(TStreamList* L, int32_t I) { return L && I < L->Count ? std::string(L->ItemView(I)) : std::string(); }

// The lines from Y, Count of them (those the text has).
TStreamList* LinesFrom(TEditor& E, int32_t Y, int32_t Count) {
  TStreamList* out = NewStreamList();
  for (int32_t i = 0; i < Count && Y + i < E.LineCount(); ++i) out->InsertStr(E.GetLineText(Y + i), -1);
  return out;
}

// The rectangle's lines: the end line is left out when its column is 0.
int32_t LastShiftedLine(const TRect& R) { return R.B.X == 0 ? R.B.Y - 1 : R.B.Y; }

void ShiftLines(TEditor& E, const TRect& R, int32_t Count, bool Right) {
  for (int32_t y = R.A.Y; y <= LastShiftedLine(R) && y < E.LineCount(); ++y) {
    std::string s = E.GetLineText(y);
    if (Right)
      s.insert(0, static_cast<std::size_t>(std::max(Count, 0)), ' ');
    else
      Erase(s, 0, Count);
    E.SetLine(y, s);
  }
}

// The lines from Y, each with Width characters deleted at X.
void DeleteColumns(TEditor& E, int32_t Y, int32_t X, int32_t N, const std::function<int32_t(int32_t)>& Width) {
  for (int32_t i = 0; i < N && Y + i < E.LineCount(); ++i) {
    std::string s = E.GetLineText(Y + i);
    Erase(s, X, Width(i));
    E.SetLine(Y + i, s);
  }
}

// Lines inserted as the block at the cursor without a step, in the
// record's block shape and mode.
void InsertAsBlock(TEditor& E, TStreamList* L, bool Column, bool Insert) {
  // The action borrows the editor's two modes, so the user's settings are kept and put back after
  // the block is in.
  const uint8_t column = E.ColumnBlocks, insert = E.InsertMode;
  E.ColumnBlocks = Column;
  E.InsertMode = Insert;
  E.InsertBlock(L, false, false);
  E.ColumnBlocks = column;
  E.InsertMode = insert;
}

void ReverseLines(TEditor& E, int32_t Start, int32_t End) {
  for (int32_t i = 0; i <= (End - Start) / 2 && Start + i < End - i; ++i) {
    const std::string a = E.GetLineText(Start + i), b = E.GetLineText(End - i);
    E.SetLine(Start + i, b);
    E.SetLine(End - i, a);
  }
  const int32_t y = E.EditLineIndex;
  E.EditLineIndex = -1;
  E.SetCurrentLine(y);
}

// Works line by line, so the number of lines stays the same. Encrypted bytes are turned into
// Base64 before they become a line, and decryption reverses the two steps in the opposite order.
// The temporary strings are burned after each line because they hold plain text or its cipher
// form.
void CipherLines(TEditor& E, std::string_view Password, bool Encrypt) {
  for (int32_t y = 0; y < E.LineCount(); ++y) {
    std::string s = E.GetLineText(y), out;
    if (Encrypt) {
      std::string secret = TwofishEncryptStr(Password, s);
      out = Base64EncodeStr(secret);
      BurnString(secret);
    } else {
      std::string secret = Base64DecodeStr(s);
      out = TwofishDecryptStr(Password, secret);
      BurnString(secret);
    }
    E.SetLine(y, out);
    BurnString(s);
    BurnString(out);
  }
}

bool BlockIsRect(TEditor& E, const TRect& R) {
  return E.BlockVisible && E.IsBlockMarked() && E.BlockStart == R.A && E.BlockEnd == R.B;
}

// Kind 5 in both directions: the shape and mode of the deleted block.
bool ColumnOf(const TUndoRecord& R) { return R.Third & 1; }
bool InsertOf(const TUndoRecord& R) { return (R.Third >> 8) & 1; }

// ---- the actions

// What Undo does for R (text at R's position, the cursor already there).
// Answers the change of group depth.
int32_t UndoAction(TEditor& E, TUndoRecord& R) {
  // A position past the last line starts from an empty string, so the cases below can work on s
  // without a check of their own.
  std::string s = R.Y < E.LineCount() ? E.GetLineText(R.Y) : std::string();
  switch (R.Kind) {
    case kUndoDeleteChars:
      InsertAt(s, R.X, R.Text);
      E.SetLine(R.Y, s);
      break;
    // X lies just behind the typed text. Three characters typed from column 4 leave X = 7 and
    // Count = 3, so three are erased at 4 and the cursor goes back to 4.
    case kUndoTyped:
      Erase(s, R.X - R.Count, std::min(R.Count, R.X));
      E.SetLine(R.Y, s);
      E.CurPos.X = std::max(R.X - R.Count, 0);
      break;
    case kUndoLinesDeleted:
      // Going from the last line to the first while inserting at the same Y pushes the earlier
      // ones down, which leaves them in their old order.
      for (int32_t i = CountOf(R.Lines); i-- > 0;) E.InsertLine(R.Y, ItemOf(R.Lines, i));
      break;
    case kUndoLineSplit:
      // Text is the whole line before the split, so the first half is replaced by it and the
      // second half below is deleted.
      E.SetLine(R.Y, R.Text);
      E.DeleteLine(R.Y + 1);
      break;
    case kUndoBlockDeleted:
      InsertAsBlock(E, R.Lines, ColumnOf(R), InsertOf(R));
      break;
    case kUndoLineToLines:
    case kUndoLineToLines2:
      // Third is how many lines took the place of the one line held in Text. Deleting at the same
      // Y each time works because the following lines move up.
      for (int32_t i = 0; i < R.Third; ++i) E.DeleteLine(R.Y);
      E.InsertLine(R.Y, R.Text);
      break;
    case kUndoBackspace:
      InsertAt(s, R.X, R.Text);
      E.SetLine(R.Y, s);
      E.CurPos.X = R.X + Len(R.Text);
      break;
    case kUndoLineChanged:
    case kUndoLineRewritten:
      E.SetLine(R.Y, R.Text);
      break;
    // Text is the former second line. Its length tells how much of the joined line's tail belongs
    // to it: a joined line of 30 with a Text of 12 is cut to 18, and the 12 characters return as
    // the line below.
    case kUndoLinesJoined:
      // Bounded by the line: a line edited since is never cut below empty.
      s.resize(s.size() - std::min(s.size(), R.Text.size()));
      E.SetLine(R.Y, s);
      E.InsertLine(R.Y + 1, R.Text);
      break;
    case kUndoShiftRight:
    case kUndoShiftLeft:
      // The flag is the direction to shift now, so undoing a left shift goes right and undoing a
      // right shift goes left.
      ShiftLines(E, R.Rect, R.Count, R.Kind == kUndoShiftLeft);
      break;
    case kUndoColumnInserted:
      // Count packs the number of lines in its low 16 bits and the width in its high 16. Three
      // lines of width 5 are 0x50003.
      DeleteColumns(E, R.Y, R.X, R.Count & 0xFFFF, [&](int32_t) { return static_cast<int32_t>(uint32_t(R.Count) >> 16); });
      break;
    // Count is the length of the text now in place and Text is what stood there before.
    // MakeCounterpart swaps the two roles, so the same code also serves redo.
    case kUndoTextReplaced:
      Erase(s, R.X, R.Count);
      InsertAt(s, R.X, R.Text);
      E.SetLine(R.Y, s);
      break;
    case kUndoOverwritten: {
      // In the undo list X lies behind the overwritten stretch, so the start is found from the
      // length of Text. With X = 9 and four characters the old text goes back at column 5.
      const int32_t at = std::max(R.X - Len(R.Text), 0);
      PadTo(s, at + Len(R.Text));
      s.replace(static_cast<std::size_t>(at), R.Text.size(), R.Text);
      E.SetLine(R.Y, s);
      break;
    }
    case kUndoColumnOverwritten:
    case kUndoColumnBlanked:
      for (int32_t i = 0; i < CountOf(R.Lines) && R.Y + i < E.LineCount(); ++i) {
        const std::string seg = ItemOf(R.Lines, i);
        std::string line = E.GetLineText(R.Y + i);
        Erase(line, R.X, Len(seg));
        InsertAt(line, R.X, seg);
        E.SetLine(R.Y + i, line);
      }
      break;
    // Undo meets the end of a group before its beginning, so the end raises the depth and the
    // beginning lowers it. RedoAction has the signs the other way round.
    case kUndoGroupBegin:
      Restore(E, R);
      E.SetScrollBars(E.CurPos.X, E.CurPos.Y);
      return -1;
    case kUndoGroupEnd:
      Restore(E, R);
      return 1;
    case kUndoLinesReplaced:
      for (int32_t i = 0; i < CountOf(R.Lines); ++i) E.SetLine(R.Y + i, ItemOf(R.Lines, i));
      break;
    case kUndoUnmarked:
      // MakeCounterpart sets Count from the marks as they were before StepBack cleared them: 1 if
      // this very rectangle was marked, which now unmarks it, and 0 if not, which marks it.
      // Applied twice, the step toggles.
      if (R.Count) {
        E.BlockEnd = E.BlockStart;
        E.BlockVisible = 0;
      } else {
        E.BlockStart = R.Rect.A;
        E.BlockEnd = R.Rect.B;
        E.BlockVisible = 1;
      }
      break;
    case kUndoLinesReversed:
      ReverseLines(E, R.BlockStart.Y, R.BlockEnd.Y);
      break;
    case kUndoEncrypted:
    case kUndoDecrypted:
      CipherLines(E, R.Password, R.Kind == kUndoDecrypted);
      break;
    default:
      break;
  }
  return 0;
}

// What Redo does for R, a step of the redo list.
int32_t RedoAction(TEditor& E, TUndoRecord& R) {
  std::string s = R.Y < E.LineCount() ? E.GetLineText(R.Y) : std::string();
  switch (R.Kind) {
    // The redo record holds a count and the column behind the restored text, so this erases
    // backward from X and leaves the cursor where the deletion took place.
    case kUndoDeleteChars:
      Erase(s, R.X - R.Count, std::min(R.Count, R.X));
      E.SetLine(R.Y, s);
      E.CurPos.X = std::max(R.X - R.Count, 0);
      break;
    case kUndoTyped:
      InsertAt(s, R.X, R.Text);
      E.SetLine(R.Y, s);
      break;
    case kUndoLinesDeleted:
      for (int32_t i = 0; i < R.Count; ++i) E.DeleteLine(R.Y);
      break;
    case kUndoLineSplit:
      // Lines holds both halves as they stood after the split. The first replaces the whole line
      // and the second is inserted below it.
      E.SetLine(R.Y, ItemOf(R.Lines, 0));
      for (int32_t i = 1; i < CountOf(R.Lines); ++i) E.InsertLine(R.Y + i, ItemOf(R.Lines, i));
      break;
    case kUndoBlockDeleted: {
      const int32_t n = CountOf(R.Lines);
      const uint8_t column = E.ColumnBlocks, insert = E.InsertMode;
      E.ColumnBlocks = ColumnOf(R);
      E.InsertMode = InsertOf(R);
      // The meaning of Lines depends on the mode. For an inserted column block the items serve as
      // widths to delete, for an overwritten one they are the cells to put back. For a stream
      // block they are whole lines: in insert mode n lines give way to the first item, the joined
      // line, and in overwrite mode each line is set again.
      if (ColumnOf(R) && InsertOf(R)) {
        DeleteColumns(E, R.Y, R.X, n, [&](int32_t I) { return Len(ItemOf(R.Lines, I)); });
      } else if (ColumnOf(R)) {
        E.InsertBlock(R.Lines, false, false);
      } else if (InsertOf(R)) {
        for (int32_t i = 0; i < n; ++i) E.DeleteLine(R.Y);
        E.InsertLine(R.Y, ItemOf(R.Lines, 0));
      } else {
        for (int32_t i = 0; i < n; ++i) E.SetLine(R.Y + i, ItemOf(R.Lines, i));
      }
      E.ColumnBlocks = column;
      E.InsertMode = insert;
      break;
    }
    case kUndoLineToLines:
    case kUndoLineToLines2:
      E.DeleteLine(R.Y);
      for (int32_t i = 0; i < CountOf(R.Lines); ++i) E.InsertLine(R.Y + i, ItemOf(R.Lines, i));
      R.Third = 0;
      break;
    case kUndoBackspace:
      Erase(s, R.X, R.Count);
      E.SetLine(R.Y, s);
      break;
    case kUndoLineChanged:
    case kUndoLineRewritten:
      E.SetLine(R.Y, R.Text);
      break;
    case kUndoLinesJoined:
      // Here Text is the whole joined line, unlike in the undo list, where it is the second line
      // alone.
      E.SetLine(R.Y, R.Text);
      E.DeleteLine(R.Y + 1);
      break;
    case kUndoShiftRight:
    case kUndoShiftLeft:
      ShiftLines(E, R.Rect, R.Count, R.Kind == kUndoShiftRight);
      break;
    case kUndoColumnInserted:
      InsertAsBlock(E, R.Lines, true, true);
      break;
    case kUndoOverwritten:
      // In a redo record X is the start of the overwritten stretch, not its end. Padding first
      // keeps replace from throwing when the line is now shorter than that.
      PadTo(s, R.X + Len(R.Text));
      s.replace(static_cast<std::size_t>(R.X), R.Text.size(), R.Text);
      E.SetLine(R.Y, s);
      break;
    case kUndoGroupBegin:
      Restore(E, R);
      return 1;
    case kUndoGroupEnd:
      Restore(E, R);
      E.SetScrollBars(E.CurPos.X, E.CurPos.Y);
      return -1;
    case kUndoEncrypted:
    case kUndoDecrypted:
      CipherLines(E, R.Password, R.Kind == kUndoEncrypted);
      break;
    default:
      // 13, 15, 16, 17's kin, 21, 22 and 23 do again what they undid.
      return UndoAction(E, R);
  }
  return 0;
}

// Kind 5's counterpart: the lines of the deleted block as they stand in
// the text.
TStreamList* BlockLinesNow(TEditor& E, const TUndoRecord& R, bool Redone) {
  // n is the number of lines and m the length of the first item, which is the joined line when a
  // stream block deletion has just been redone in reverse and is about to happen again.
  const int32_t n = CountOf(R.Lines), m = Len(ItemOf(R.Lines, 0));
  TStreamList* out = NewStreamList();
  if (ColumnOf(R) && InsertOf(R) && !Redone) {
    // Redo needs the widths and not the characters, since it deletes columns; copies of the first
    // item supply them.
    for (int32_t i = 0; i < n; ++i) out->InsertStr(ItemOf(R.Lines, 0), -1);
  } else if (ColumnOf(R)) {
    for (int32_t i = 0; i < n; ++i) out->InsertStr(Piece(E.GetLineText(R.Y + i), R.X, m), -1);
  } else if (!Redone) {
    for (int32_t i = 0; i < n; ++i) out->InsertStr(E.GetLineText(R.Y + i), -1);
  } else if (n == 1) {
    const std::string s = E.GetLineText(R.Y);
    // The line still contains the block, and m is its length without it, so the difference is the
    // block's length. A line of 20 against m = 14 gives six characters from X.
    out->InsertStr(Piece(s, R.X, Len(s) - m), -1);
  } else {
    // The first line counts from X on. The joined line was X characters of head plus a tail, so m
    // - X characters are cut from the end of the last line: m = 30 and X = 12 cut 18. Lines
    // between are taken whole.
    for (int32_t i = 0; i < n; ++i) {
      std::string s = E.GetLineText(R.Y + i);
      if (i == 0)
        s = Piece(s, R.X, Len(s));
      else if (i == n - 1)
        s.resize(s.size() - std::min(s.size(), static_cast<std::size_t>(std::max(m - R.X, 0))));
      out->InsertStr(s, -1);
    }
  }
  return out;
}

// The list that receives the counterpart, which is the opposite of the one being worked off.
TUndoCollection*& ListFor(TEditor& E, int32_t Direction) { return Direction == 0 ? RedoOf(E) : UndoOf(E); }

// One step of the loop of Undo (Direction 0) or Redo (1): answers false
// when the list is done with.
bool StepBack(TEditor& E, int32_t Direction, int32_t& Depth) {
  TUndoCollection*& list = Direction == 0 ? UndoOf(E) : RedoOf(E);
  TUndoRecord* r = list ? list->Newest() : nullptr;
  if (!r) return false;
  const int32_t edge = Direction == 0 ? kUndoGroupEnd : kUndoGroupBegin;
  // If the cursor is away from the edge of a group, this call moves it there and changes no text.
  // The record stays in its list, so the next call with the cursor still in place carries out the
  // group.
  if (r->Kind == edge && r->Y < E.LineCount() && (TPoint{r->X, r->Y}) != E.CurPos) {
    E.CurPos = {r->X, r->Y};
    E.CursorMoved = 1;
    E.SetScrollBars(E.CurPos.X, E.CurPos.Y);
    Depth = 0;
    return false;
  }
  // This has to run before the marks are cleared and before the text changes, because it reads
  // both. The action afterwards also relies on the Count it may set in the record.
  MakeCounterpart(Direction, *r, E);
  E.BlockEnd = E.BlockStart;
  E.Selecting = 0;
  E.BlockVisible = 0;
  E.CursorMoved = 1;
  E.CurPos = {r->X, r->Y};
  // The text of the step belongs to the code page in force when it was recorded, so that page is
  // set before the text goes in.
  if (E.Converter) E.Converter->CodePage = r->CodePage;
  Depth += Direction == 0 ? UndoAction(E, *r) : RedoAction(E, *r);
  bool emptied;
  // Undo removes its record through RemoveLastUndo, which also clears the Modified flag when the
  // list runs empty. Redo has no such effect and drops the record itself.
  if (Direction == 0) {
    emptied = RemoveLastUndo(E);
  } else {
    list->AtFree(list->Count - 1);
    emptied = list->Count == 0;
    if (emptied) FreeAndClear(list);
  }
  // An empty list ends the loop even if a group is still open, for example when its beginning was
  // dropped to gain memory.
  if (emptied) Depth = 0;
  return Depth > 0;
}

void RunHistory(TEditor& E, int32_t Direction) {
  // The working copy is the text the steps see.
  E.SetCurrentLine(-1);
  // The actions edit through the editor's ordinary methods. A step recorded in the middle of the
  // loop would make RecordUndo free the redo list, which is being filled or read here.
  E.SuspendUndo();
  int32_t depth = 0;
  while (StepBack(E, Direction, depth)) {
  }
  E.ResumeUndo();
}

bool MemoryShort() { return MemAvail() < kUndoMemoryFloor || MemAvail() < kUndoBlockFloor; }

// Keeps a marked block on its text while an edit is recorded. Kinds not listed leave the marks
// alone, as do single-character edits with column blocks.
void MoveMarks(TEditor& E, int32_t Kind, int32_t Y, int32_t X) {
  TPoint& s = E.BlockStart;
  TPoint& e = E.BlockEnd;
  const bool column = E.ColumnBlocks;
  switch (Kind) {
    case kUndoDeleteChars:
    case kUndoBackspace:
    case kUndoTyped:
      if (column) return;
      for (TPoint* p : {&s, &e}) {
        if (p->Y != Y) continue;
        if (Kind == kUndoDeleteChars && p->X > X) --p->X;
        if (Kind == kUndoBackspace && p->X >= X) --p->X;
        if (Kind == kUndoTyped && p->X > X) ++p->X;
      }
      return;
    case kUndoLineSplit:
      for (TPoint* p : {&s, &e}) {
        if (p->Y > Y) {
          ++p->Y;
        } else if (p->Y == Y && (p == &s ? p->X >= X : p->X > X)) {
          ++p->Y;
          p->X -= X;
        }
      }
      return;
    case kUndoLinesDeleted:
    case kUndoLineChanged:
    case kUndoLinesJoined:
      // A block lying wholly on the deleted line collapses to an empty one.
      if (Kind == kUndoLinesDeleted && s.Y == Y && e.Y == Y) s = e;
      if (Kind == kUndoLineChanged) return;
      for (TPoint* p : {&s, &e}) {
        if (p->Y <= Y) continue;
        --p->Y;
        if (p->Y == Y && p->X < X && !column && Kind != kUndoLinesDeleted) p->X = X;
      }
      return;
    default:
      return;
  }
}

// The step the new one may grow: the newest, or the one before a group
// that ended just before the group now begun.
TUndoRecord* MergeCandidate(TUndoCollection* L, TUndoRecord** GroupEnd) {
  *GroupEnd = nullptr;
  if (!L || L->Count == 0) return nullptr;
  auto at = [L](int32_t I) { return static_cast<TUndoRecord*>(L->Items[I]); };
  TUndoRecord* newest = at(L->Count - 1);
  // With a group around each keystroke, the list ends in typed step, group end, group begin.
  // Looking past the two markers lets the next character join the typed step; the group end is
  // handed back so RecordUndo can flag it.
  if (newest->Kind == kUndoGroupBegin && L->Count >= 3 && at(L->Count - 2)->Kind == kUndoGroupEnd) {
    *GroupEnd = at(L->Count - 2);
    return at(L->Count - 3);
  }
  return newest;
}

// Answers true when C has taken in the new edit. The code pages must match, because a record is
// replayed under a single one.
bool Merge(TUndoRecord& C, int32_t Kind, int32_t Y, int32_t X, int32_t CodePage, TUndoData& Data) {
  if (C.Kind != Kind || C.CodePage != CodePage) return false;
  switch (Kind) {
    case kUndoDeleteChars:
      // Deleting forward leaves the cursor in place, so the position must be the same and the text
      // is added at the end.
      if (C.X != X || C.Y != Y) return false;
      C.Text += Data.Text;
      return true;
    case kUndoTyped:
      if (C.X != X || C.Y != Y) return false;
      ++C.Count;
      ++C.X;
      return true;
    case kUndoLinesDeleted:
      if (C.Y != Y) return false;
      // Deleting at the same Y again takes what was the following line, so it goes to the end of
      // the list.
      C.Lines->InsertStr(Data.Text, -1);
      return true;
    case kUndoBackspace:
      // Backspacing moves left by one each time, so the new text goes in front. Removing "t" at
      // column 2 and then "a" at column 1 gives Text "at" with X = 1.
      if (C.X != X + 1 || C.Y != Y) return false;
      C.X = X;
      C.Text.insert(0, Data.Text);
      return true;
    case kUndoShiftRight:
    case kUndoShiftLeft:
      if (C.Rect.A.Y != Data.Rect.A.Y || C.Rect.B.Y != Data.Rect.B.Y) return false;
      C.Count += Data.Count;
      return true;
    case kUndoOverwritten:
      if (C.X != X || C.Y != Y) return false;
      ++C.X;
      C.Text += Data.Text;
      return true;
    default:
      return false;
  }
}

}  // namespace

void TUndoCollection::FreeItem(void* Item) { FreeUndoRecord(this, static_cast<TUndoRecord*>(Item)); }

TUndoRecord* NewUndoRecord() { return new TUndoRecord(); }

// Null is accepted. The record owns its Lines, and Text and the Password field are wiped before
// the memory is released.
void FreeUndoRecord(TUndoCollection*, TUndoRecord* R) {
  if (!R) return;
  FreeAndClear(R->Lines);
  BurnString(R->Text);
  BurnMemory(&R->Password, sizeof(R->Password));
  delete R;
}

void ClearUndoHistory(TEditor& Editor) {
  FreeAndClear(Editor.UndoList);
  FreeAndClear(Editor.RedoList);
}

// Answers true when the list became empty and was freed. Outside an undo group that also marks the
// text as unmodified.
bool RemoveLastUndo(TEditor& Editor) {
  TUndoCollection*& list = UndoOf(Editor);
  if (!list) return false;
  if (list->Count > 0) list->AtFree(list->Count - 1);
  if (list->Count > 0) return false;
  FreeAndClear(list);
  if (!Editor.UndoGroupFlag) Editor.Modified = 0;
  return true;
}

// Takes over Data.Lines: the list is moved into the record or freed on each path, and the caller's
// pointer is null afterwards.
void RecordUndo(TEditor& Editor, int32_t Kind, int32_t Y, int32_t X, TUndoData& Data) {
  TEditor& e = Editor;
  // A new step changes the text the redo records were made for, so they can no longer be applied.
  FreeAndClear(e.RedoList);
  if (Kind != kUndoGroupBegin && Kind != kUndoGroupEnd && Kind != kUndoUnmarked) e.Modified = 1;
  TUndoCollection*& list = UndoOf(e);
  while (MemoryShort() && list && list->Count > 0) list->AtFree(0);
  if (MemoryShort()) FreeAndClear(list);
  if (!list) list = new TUndoCollection(1);
  const int32_t cp = CodePageOf(e);

  // Answers null when the list refuses the record, which is then freed here, so callers must check
  // the result.
  auto append = [&](int32_t AX) -> TUndoRecord* {
    TUndoRecord* r = NewUndoRecord();
    r->Kind = Kind;
    r->X = AX;
    r->Y = Y;
    r->CodePage = cp;
    if (!list->Append(r)) {
      FreeUndoRecord(list, r);
      return nullptr;
    }
    return r;
  };

  if (Kind == kUndoGroupBegin) {
    if (TUndoRecord* r = append(X)) Snapshot(e, *r);
    FreeAndClear(Data.Lines);
    return;
  }
  if (Kind == kUndoGroupEnd) {
    FreeAndClear(Data.Lines);
    TUndoRecord* newest = list->Newest();
    // Nothing was added since the group began, so its opening marker goes too and no empty group
    // is left behind.
    if (newest && newest->Kind == kUndoGroupBegin) {
      RemoveLastUndo(e);
      // Typing merged into the group before: its end moves along.
      if (TUndoRecord* prior = UndoOf(e) ? UndoOf(e)->Newest() : nullptr;
          prior && prior->Kind == kUndoGroupEnd && prior->Follow) {
        prior->Follow = 0;
        prior->X = X;
        prior->Y = Y;
        Snapshot(e, *prior);
      }
      return;
    }
    if (TUndoRecord* r = append(X)) Snapshot(e, *r);
    e.Modified = 1;
    return;
  }

  // Done before merging, because a merged edit moves text just as a separate one does and returns
  // early.
  if (e.IsBlockMarked()) MoveMarks(e, Kind, Y, X);

  TUndoRecord* groupEnd = nullptr;
  if (TUndoRecord* c = MergeCandidate(list, &groupEnd); c && Merge(*c, Kind, Y, X, cp, Data)) {
    if (groupEnd) groupEnd->Follow = 1;
    FreeAndClear(Data.Lines);
    return;
  }

  // The X passed in is the column of the character, but these two kinds store the column behind
  // it, which is where the next character must arrive for Merge to accept it.
  const int32_t at = Kind == kUndoTyped || Kind == kUndoOverwritten ? X + 1 : X;
  TUndoRecord* r = append(at);
  if (!r) {
    FreeAndClear(Data.Lines);
    return;
  }
  switch (Kind) {
    case kUndoTyped:
      r->Count = 1;
      break;
    case kUndoLinesDeleted:
      r->Lines = NewStreamList();
      r->Lines->InsertStr(Data.Text, -1);
      break;
    case kUndoBlockDeleted:
      r->Lines = Data.Lines;
      // Ownership passes to the record; clearing the pointer keeps the final FreeAndClear from
      // releasing the same list.
      Data.Lines = nullptr;
      r->Third = (e.ColumnBlocks ? 1 : 0) | (e.InsertMode ? 0x100 : 0);
      break;
    case kUndoLineToLines:
    case kUndoLineToLines2:
      r->Text = Data.Text;
      r->Third = Data.Count;
      break;
    case kUndoShiftRight:
    case kUndoShiftLeft:
      r->Rect = Data.Rect;
      r->Count = Data.Count;
      break;
    case kUndoColumnInserted:
      r->Count = Data.Count;
      break;
    case kUndoTextReplaced:
      r->Text = Data.Text;
      r->Count = Data.Count;
      break;
    case kUndoColumnOverwritten:
    case kUndoColumnBlanked:
    case kUndoLinesReplaced:
      r->Lines = Data.Lines;
      Data.Lines = nullptr;
      break;
    case kUndoUnmarked:
      r->Rect = TRect(e.BlockStart.X, e.BlockStart.Y, e.BlockEnd.X, e.BlockEnd.Y);
      break;
    case kUndoLinesReversed:
      Snapshot(e, *r);
      break;
    case kUndoEncrypted:
    case kUndoDecrypted:
      r->Password = Data.Text;
      break;
    default:
      r->Text = Data.Text;
      break;
  }
  FreeAndClear(Data.Lines);
}

void MakeCounterpart(int32_t Direction, TUndoRecord& R, TEditor& Editor) {
  TEditor& e = Editor;
  TUndoRecord* c = NewUndoRecord();
  *c = R;
  // The plain copy shares R's list, and both records would free it. Each case below builds a list
  // of its own where one is needed.
  c->Lines = nullptr;
  c->Follow = 0;
  const bool undone = Direction == 0;
  auto line = [&](int32_t Y) { return e.GetLineText(Y); };
  switch (R.Kind) {
    case kUndoDeleteChars:
      // Text and Count change places between the lists: a record that inserts carries Text and the
      // start column, one that erases carries Count and the column behind. Undoing the deletion of
      // "abc" at column 4 leaves a redo record with X = 7 and Count = 3.
      if (undone) {
        c->Count = Len(R.Text);
        c->X = R.X + c->Count;
      } else {
        c->X = R.X - R.Count;
        c->Text = Piece(line(R.Y), c->X, R.Count);
      }
      break;
    case kUndoTyped:
      if (undone) {
        c->X = R.X - R.Count;
        c->Text = Piece(line(R.Y), c->X, R.Count);
      } else {
        c->Count = Len(R.Text);
        c->X = R.X + c->Count;
      }
      break;
    case kUndoLinesDeleted:
      if (undone)
        c->Count = CountOf(R.Lines);
      else
        c->Lines = LinesFrom(e, R.Y, R.Count);
      break;
    case kUndoLineSplit:
      if (undone)
        c->Lines = LinesFrom(e, R.Y, 2);
      else
        c->Text = line(R.Y);
      break;
    case kUndoBlockDeleted:
      c->Lines = BlockLinesNow(e, R, !undone);
      break;
    case kUndoLineToLines:
    case kUndoLineToLines2:
      if (undone) {
        c->Lines = LinesFrom(e, R.Y, R.Third);
      } else {
        c->Third = CountOf(R.Lines);
        c->Text = line(R.Y);
      }
      break;
    case kUndoBackspace:
      if (undone)
        c->Count = Len(R.Text);
      else
        c->Text = Piece(line(R.Y), R.X, R.Count);
      break;
    case kUndoLineChanged:
    case kUndoLineRewritten:
      c->Text = line(R.Y);
      break;
    case kUndoLinesJoined:
      // Redo needs the joined line, still at Y before the undo; undo needs the second line, still
      // at Y + 1 before the redo.
      c->Text = line(undone ? R.Y : R.Y + 1);
      break;
    case kUndoColumnInserted:
      if (undone) {
        const int32_t n = R.Count & 0xFFFF, w = static_cast<int32_t>(uint32_t(R.Count) >> 16);
        c->Lines = NewStreamList();
        for (int32_t i = 0; i < n; ++i) {
          std::string seg = Piece(line(R.Y + i), R.X, w);
          // Short lines are filled up to the full width, since the width of the first item is what
          // the reverse step packs back into Count.
          PadTo(seg, w);
          c->Lines->InsertStr(seg, -1);
        }
        c->Third = 0x101;
      } else {
        c->Count = static_cast<int32_t>((uint32_t(Len(ItemOf(R.Lines, 0))) << 16) | uint32_t(CountOf(R.Lines) & 0xFFFF));
      }
      break;
    case kUndoTextReplaced:
      c->Count = Len(R.Text);
      c->Text = Piece(line(R.Y), R.X, R.Count);
      break;
    case kUndoOverwritten: {
      const int32_t n = Len(R.Text);
      if (undone) {
        c->X = R.X - n;
        c->Text = Piece(line(R.Y), c->X, n);
      } else {
        c->Text = Piece(line(R.Y), R.X, n);
        c->X = R.X + n;
      }
      // The length of Text locates the start of the stretch, so it must stay n even when the line
      // ends early.
      PadTo(c->Text, n);
      break;
    }
    case kUndoColumnOverwritten:
    case kUndoColumnBlanked:
      c->Lines = NewStreamList();
      for (int32_t i = 0; i < CountOf(R.Lines); ++i) {
        const int32_t w = Len(ItemOf(R.Lines, i));
        std::string seg = Piece(line(R.Y + i), R.X, w);
        PadTo(seg, w);
        c->Lines->InsertStr(seg, -1);
      }
      break;
    case kUndoLinesReplaced:
      c->Lines = LinesFrom(e, R.Y, CountOf(R.Lines));
      break;
    case kUndoUnmarked:
      R.Count = c->Count = BlockIsRect(e, R.Rect) ? 1 : 0;
      break;
    default:
      // Groups, shifts, reversal and the ciphers: a copy (with a password
      // of its own) does.
      if (R.Lines) c->Lines = CopyLines(R.Lines);
      break;
  }
  // The other list may not exist yet and is created on demand. It owns the counterpart once Append
  // succeeds; otherwise the record is freed here.
  TUndoCollection*& target = ListFor(e, Direction);
  if (!target) target = new TUndoCollection(undone ? 0 : 1);
  if (!target->Append(c)) FreeUndoRecord(target, c);
}

void Undo(TEditor& Editor) { RunHistory(Editor, 0); }
void Redo(TEditor& Editor) { RunHistory(Editor, 1); }

}  // namespace qor
