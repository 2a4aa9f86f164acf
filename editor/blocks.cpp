// The editor's block: marking, copying it out as lines, inserting lines
// at the cursor, deleting it; stream blocks run from BlockStart to
// BlockEnd in reading order, column blocks are the rectangle of their
// lines and of the columns BlockStart.X up to BlockEnd.X.
#include <algorithm>

#include "core/arrays.h"
#include "core/collect.h"
#include "core/memory.h"
#include "core/strings.h"
#include "editor/editor.h"
#include "shell/app/app.h"
#include "shell/config/config.h"

namespace qor {
namespace {

constexpr uint32_t kScrollToInsertedBit = 10;  // OptionsE: the view follows an inserted block

// Count characters of S from From; fewer where S ends, none beyond it.
std::string Piece(std::string_view S, int32_t From, int64_t Count) {
  if (From < 0 || static_cast<std::size_t>(From) >= S.size() || Count <= 0) return {};
  // substr clips a count that runs past the end, so Piece("abcdef", 4, 10) gives "ef"; the test
  // above keeps From inside S, since substr throws for a start beyond the end.
  return std::string(S.substr(static_cast<std::size_t>(From), static_cast<std::size_t>(std::min<int64_t>(Count, INT32_MAX))));
}

// Grows S with blanks up to Width; a longer string is left as it is, not cut.
void PadTo(std::string& S, int32_t Width) {
  if (Width > 0 && S.size() < static_cast<std::size_t>(Width)) S.resize(static_cast<std::size_t>(Width), ' ');
}

int32_t Length(std::string_view S) { return static_cast<int32_t>(std::min<std::size_t>(S.size(), INT32_MAX)); }

}  // namespace

// Says nothing about BlockVisible, so callers test that as well. A column block needs at least one
// column but may be a single line high.
bool TEditor::IsBlockMarked() const {
  if (ColumnBlocks) return BlockStart.Y <= BlockEnd.Y && BlockStart.X < BlockEnd.X;
  return BlockEnd.Greater(BlockStart);
}

// With PersistentBlocks the cursor flags change but both block ends and BlockVisible stay. An undo
// entry is added while the block still shows, so unmarking a hidden block records nothing.
void TEditor::UnmarkBlock() {
  CursorMoved = 1;
  Selecting = 0;
  if (PersistentBlocks) return;
  if (BlockVisible) AddUndo(kUndoUnmarked, CurPos.Y, CurPos.X, TUndoData());
  BlockEnd = BlockStart;
  BlockVisible = 0;
}

// Without Dest the caller gets a new list to free; with Dest the pieces are added to it, and it
// stays the caller's even on failure. BlockFetchFailed matters after nullptr: 1 means the copying
// never began, 0 that memory ran short during it, which DeleteBlock takes as its cue to retry.
TStreamList* TEditor::GetBlock(TStreamList* Dest) {
  BlockFetchFailed = 1;
  if (!BlockVisible || !IsBlockMarked() || IsLowMemory()) return nullptr;
  bool join = false;
  TStreamList* out = Dest;
  if (!out) {
    out = NewStreamList();
  } else if (out->Count > 0) {
    // A non-empty last item is continued by the first piece, an empty one is replaced: ["ab"] plus
    // "cd" gives ["abcd"], ["ab", ""] plus "cd" gives ["ab", "cd"].
    join = !out->GetPLongStr(out->Count - 1)->empty();
    if (!join) out->Delete(out->Count - 1);
  }
  // Negative when a stream block of several lines ends left of its start column; the branches that
  // use it are the single-line and the column ones.
  const int32_t width = BlockEnd.X - BlockStart.X;
  for (int32_t y = BlockStart.Y; y <= BlockEnd.Y; ++y) {
    const std::string line = GetLineText(y);
    std::string piece;
    if (BlockStart.Y == BlockEnd.Y || ColumnBlocks)
      piece = Piece(line, BlockStart.X, width);
    else if (y == BlockStart.Y)
      piece = Piece(line, BlockStart.X, Length(line));
    else if (y == BlockEnd.Y)
      piece = Piece(line, 0, BlockEnd.X);
    else
      piece = line;
    // Lines that end inside or before the rectangle give blanks, so the pieces of a column block
    // are equally wide.
    if (ColumnBlocks) PadTo(piece, width);
    if (join && y == BlockStart.Y)
      out->ReplaceStr(out->Count - 1, *out->GetPLongStr(out->Count - 1) + piece);
    else
      out->InsertStr(piece, -1);
    // A list whose store refused the piece ran short of memory too.
    if (IsLowMemory() || !out->StatusOk()) {
      if (!Dest) FreeObject(out);
      BlockFetchFailed = 0;
      return nullptr;
    }
  }
  return out;
}

int64_t TEditor::InsertRoom(TStreamList* BlockLines) {
  if (!BlockLines) return 0;
  // A rewritten line may come as a record with room for half as much
  // again, a new one as a plain record; lines missing below the text are
  // added first.
  auto record = [](int64_t Len) { return Len * 3 / 2 + 16; };
  const int32_t y0 = std::max(CurPos.Y, 0), n = BlockLines->Count;
  const int64_t x = std::max(CurPos.X, 0);
  auto lineAt = [&](int32_t I) { return static_cast<int64_t>(LinePtr(y0 + I)->size()); };
  auto item = [&](int32_t I) { return static_cast<int64_t>(BlockLines->ItemView(I).size()); };
  int64_t bytes = 8 * int64_t{std::max(0, y0 + n - LineCount())} + 64;
  if (ColumnBlocks) {
    int64_t width = 0;
    for (int32_t i = 0; i < n; ++i) width = std::max(width, item(i));
    // The old length plus x plus width covers the worst case, a short line padded out to the
    // cursor column before the item goes in.
    for (int32_t i = 0; i < n; ++i) bytes += record(lineAt(i) + x + width);
  } else if (InsertMode) {
    // The cursor's line cut in two around the new lines.
    bytes += lineAt(0) + x;
    for (int32_t i = 0; i < n; ++i) bytes += item(i) + 8;
  } else {
    bytes += x;
    for (int32_t i = 0; i < n; ++i) bytes += record(item(i) + lineAt(i));
  }
  return bytes;
}

int64_t TEditor::ReplaceRoom(TStreamList* With) {
  // The block's ends joined into one line, which may be the line the new
  // lines then land on.
  const int64_t ends = static_cast<int64_t>(LinePtr(BlockStart.Y)->size()) + LinePtr(BlockEnd.Y)->size();
  // With ends of 20 characters each this is 60 + 16 + 40 = 116 bytes on top of what InsertRoom
  // asks for.
  return ends * 3 / 2 + 16 + ends + InsertRoom(With);
}

// With FreeLines the list is consumed on the failing paths too, so the caller must not use it
// afterwards. The inserted lines become the block, while the cursor stays at their start.
bool TEditor::InsertBlock(TStreamList* BlockLines, bool RecordUndo, bool FreeLines) {
  if (!BlockLines || BlockLines->Count == 0) {
    if (FreeLines) FreeObject(BlockLines);
    return BlockLines != nullptr;
  }
  // All of it or nothing: the room is taken before the first change.
  if (!RoomForText(InsertRoom(BlockLines))) {
    if (FreeLines) FreeObject(BlockLines);
    return false;
  }
  CurPos.Y = std::max(CurPos.Y, 0);
  const int32_t n = BlockLines->Count, x = CurPos.X, y0 = CurPos.Y;
  BlockStart = CurPos;
  BlockEnd = {CurPos.X, CurPos.Y + n - 1};
  if (ColumnBlocks) {
    int32_t w = 0;
    for (int32_t i = 0; i < n; ++i) w = std::max(w, Length(*BlockLines->GetPLongStr(i)));
    BlockEnd.X += w;
    if (RecordUndo && InsertMode) {
      // Width and line count share one number, the width in the upper 16 bits: 5 columns by 3
      // lines gives 0x00050003.
      AddUndo(kUndoColumnInserted, y0, x, TUndoData::OfCount(static_cast<int32_t>((uint32_t(w) << 16) | uint32_t(n))));
    } else if (RecordUndo) {
      TStreamList* old = NewStreamList();
      for (int32_t i = 0; i < n; ++i) {
        std::string seg = Piece(GetLineText(y0 + i), x, w);
        PadTo(seg, w);
        old->InsertStr(seg, -1);
      }
      AddUndo(kUndoColumnOverwritten, y0, x, TUndoData(old));
    }
    for (int32_t i = 0; i < n; ++i) {
      const int32_t target = y0 + i;
      while (target >= LineCount()) InsertLine(-1, "");
      std::string line = GetLineText(target);
      // Overwriting cuts w columns first and then inserts the padded item: "abcdef" with "X" at
      // column 2 and w = 2 becomes "abef", then "abX ef".
      if (!InsertMode && static_cast<std::size_t>(x) < line.size()) line.erase(static_cast<std::size_t>(x), static_cast<std::size_t>(w));
      PadTo(line, x);
      std::string item = *BlockLines->GetPLongStr(i);
      PadTo(item, w);
      line.insert(static_cast<std::size_t>(x), item);
      TrimRightAnsiVar(line);
      SetLine(target, line);
    }
  } else {
    while (y0 >= LineCount()) InsertLine(-1, "");
    const std::string former = GetLineText(y0);
    std::string cursorLine = former;
    // The cursor may stand beyond the line's end; without the padding the second substr below
    // would throw. The unpadded text stays in former for the undo entry.
    PadTo(cursorLine, x);
    const std::string head = cursorLine.substr(0, static_cast<std::size_t>(x));
    const std::string tail = cursorLine.substr(static_cast<std::size_t>(x));
    if (InsertMode) {
      if (RecordUndo) AddUndo(kUndoLineToLines, y0, x, TUndoData(former, n));
      DeleteLine(y0);
      for (int32_t i = 0; i < n; ++i) {
        std::string text = *BlockLines->GetPLongStr(i);
        // Taken before head and tail are glued on, as the block must end where the inserted text
        // ends. "X" put between "ab" and "cd" gives "abXcd" and an end column of 1 + 2 = 3.
        if (i == n - 1) BlockEnd.X = Length(text) + (n == 1 ? Length(head) : 0);
        if (i == 0) text.insert(0, head);
        if (i == n - 1) text += tail;
        InsertLine(y0 + i, text);
      }
    } else {
      if (RecordUndo) {
        TStreamList* old = NewStreamList();
        for (int32_t i = 0; i < n; ++i) old->InsertStr(GetLineText(y0 + i), -1);
        AddUndo(kUndoLinesReplaced, y0, x, TUndoData(old));
      }
      while (LineCount() < y0 + n) InsertLine(-1, "");
      for (int32_t i = 0; i < n; ++i) {
        std::string text = *BlockLines->GetPLongStr(i);
        if (i == n - 1) {
          BlockEnd.X = Length(text) + (n == 1 ? Length(head) : 0);
          const std::string existing = i == 0 ? cursorLine : GetLineText(y0 + i);
          if (i == 0) text.insert(0, head);
          // What lies behind the new text survives: "XY" written over "abcdef" at column 1 ends at
          // column 3 and leaves "aXYdef".
          text += Piece(existing, BlockEnd.X, Length(existing));
        } else if (i == 0) {
          text.insert(0, head);
        }
        SetLine(y0 + i, text);
      }
    }
  }
  if ((EditorDefaults.OptionsE >> kScrollToInsertedBit) & 1) {
    TextChanged = 0;
    SetScrollBars(BlockEnd.X, BlockEnd.Y);
    TextChanged = 1;
  }
  if (!KeepPasteUnmarked) BlockVisible = 1;
  if (GetState(sfVisible)) DrawView();
  if (FreeLines) FreeObject(BlockLines);
  SetCurrentLine(CurPos.Y);
  return true;
}

bool TEditor::DeleteBlock() {
  if (!BlockVisible || !IsBlockMarked()) return false;
  TextChanged = 0;
  Selecting = 0;
  TStreamList* removed = GetBlock(nullptr);
  if (!removed) {
    if (BlockFetchFailed) return false;
    // Short of memory: the undo history makes room once.
    FreeAndClear(UndoList);
    removed = GetBlock(nullptr);
    if (!removed) return false;
  }
  // Joining the block's first and last lines writes one line anew; the
  // other lines only shrink in place.
  if (!ColumnBlocks && InsertMode && BlockStart.Y != BlockEnd.Y &&
      !RoomForText((static_cast<int64_t>(LinePtr(BlockStart.Y)->size()) + LinePtr(BlockEnd.Y)->size()) * 3 / 2 + 16)) {
    FreeObject(removed);
    TextChanged = 1;
    return false;
  }
  // The undo entry takes the fetched list, which is why the paths below no longer free it.
  // Recording comes before the first line is changed.
  AddUndo(ColumnBlocks && !InsertMode ? kUndoColumnBlanked : kUndoBlockDeleted, BlockStart.Y, BlockStart.X,
          TUndoData(removed));
  const TPoint s = BlockStart, e = BlockEnd;
  if (ColumnBlocks) {
    for (int32_t y = s.Y; y <= e.Y; ++y) {
      std::string line = GetLineText(y);
      const std::string cut = Piece(line, s.X, e.X - s.X);
      if (!cut.empty()) {
        // Columns 2 up to 4 of "abcdef" leave "abef" in insert mode and "ab  ef" in overwrite
        // mode, where the text to the right keeps its columns.
        line.erase(static_cast<std::size_t>(s.X), cut.size());
        if (!InsertMode) line.insert(static_cast<std::size_t>(s.X), cut.size(), ' ');
      }
      SetLine(y, line);
    }
  } else if (InsertMode) {
    const std::string first = GetLineText(s.Y);
    const std::string last = GetLineText(e.Y);
    SetLine(s.Y, first.substr(0, std::min<std::size_t>(first.size(), static_cast<std::size_t>(s.X))) +
                     Piece(last, e.X, Length(last)));
    // The lines below move up with each deletion, so the index stays at s.Y + 1. A block within
    // one line makes no pass.
    for (int32_t k = s.Y; k < e.Y; ++k) DeleteLine(s.Y + 1);
  } else if (s.Y == e.Y) {
    BlankRange(s.Y, s.X + 1, e.X - s.X);
  } else {
    BlankRange(s.Y, s.X + 1, INT32_MAX - s.X - 1);
    for (int32_t y = s.Y + 1; y < e.Y; ++y) BlankRange(y, 1, INT32_MAX - 1);
    BlankRange(e.Y, 1, e.X);
  }
  UnmarkBlock();
  CurPos = BlockStart;
  SetScrollBars(CurPos.X, CurPos.Y);
  // UnmarkBlock leaves both ends alone under PersistentBlocks; this closes the block then. The
  // cursor had to take BlockStart before it is overwritten.
  BlockStart = BlockEnd;
  TextChanged = 1;
  return true;
}

// From counts from 1, unlike the columns of the block: From 3 and Count 2 turn "abcdef" into "ab
// ef". The range is clipped to the line, so huge counts mean "to the end" and the line does not
// grow.
void TEditor::BlankRange(int32_t Y, int32_t From, int32_t Count) {
  std::string line = GetLineText(Y);
  const int64_t first = std::max<int64_t>(From - 1, 0);
  const int64_t end = std::min<int64_t>(int64_t{From} - 1 + Count, static_cast<int64_t>(line.size()));
  for (int64_t i = first; i < end; ++i) line[static_cast<std::size_t>(i)] = ' ';
  SetLine(Y, line);
}

}  // namespace qor
