// The editor's line interface: the store in the file's code page, the
// working copy of the cursor's line, the bookmarks' line identities, undo
// steps and the multi-line tracker kept in step with every change.
#include <algorithm>

#include "core/arrays.h"
#include "core/codepage.h"
#include "core/memory.h"
#include "core/strings.h"
#include "editor/editor.h"
#include "shell/app/app.h"

namespace qor {
namespace {

// The converter translates (the code pages of Windows and KOI8-R, or a
// loaded table); without translation both forms are the same bytes.
bool Translates(const TXlatTable* C) { return C && (C->Loaded || C->CodePage == kCpWin || C->CodePage == kCpKoi); }

}  // namespace

int32_t TEditor::LineCount() const { return Lines ? Lines->Count : 0; }

std::string TEditor::GetLineText(int32_t Index) {
  if (Index == EditLineIndex && Index >= 0) return EditLine;
  if (!Lines || Index < 0 || Index >= Lines->Count) return {};
  return DisplayForm(Converter, *Lines->GetPLongStr(Index));
}

std::string TEditor::GetRawLine(int32_t Index) {
  if (!Lines || Index < 0 || Index >= Lines->Count) return {};
  return *Lines->GetPLongStr(Index);
}

const std::string* TEditor::LinePtr(int32_t Index) {
  static const std::string kNone;
  if (Index == EditLineIndex && Index >= 0) return &EditLine;
  if (!Lines || Index < 0 || Index >= Lines->Count) return &kNone;
  return Lines->GetPLongStr(Index);
}

void TEditor::SetLine(int32_t Index, std::string_view Text) {
  if (!Lines || Index < 0 || Index >= Lines->Count) return;
  // A long working line is written back for every key: it is not copied
  // more often than it must be.
  std::string copy;
  if (Index == EditLineIndex) {
    if (Text.data() != EditLine.data() || Text.size() != EditLine.size()) EditLine.assign(Text);
    EditLineOrig = EditLine;
    Text = EditLine;
  } else {
    // Text may lie in the store's own buffers, which the compare and the
    // write below reuse.
    Text = copy.assign(Text);
  }
  std::string converted;
  std::string_view stored = Text;
  if (Converter && !Converter->KeepsBytes(false)) stored = converted = StoredForm(Converter, Text);
  if (stored == Lines->ItemView(Index)) return;
  Modified = 1;
  if (TrimBlanks) stored = TrimRightView(stored);
  const int32_t before = Lines->ItemOffset(Index);
  Lines->ReplaceStr(Index, stored);
  if (!Lines->StatusOk()) {
    // Refused: the store keeps the old text, and the working copy, which
    // holds the new one, is written back again later.
    if (Index == EditLineIndex) EditLineOrig = DisplayForm(Converter, Lines->ItemView(Index));
    return;
  }
  MoveMarkIds(before, Lines->ItemOffset(Index));
  if (TracksLines(Highlight))
    Highlight.Tracker->ScanLine(Text, static_cast<int32_t>(std::min<std::size_t>(Text.size(), INT32_MAX)), Index,
                                *Highlight.Delimiters, true, false);
  CompactWhenWasteful();
}

void TEditor::InsertLine(int32_t Index, std::string_view Text) {
  if (!Lines || Index > Lines->Count) return;
  if (Index < 0) Index = Lines->Count;
  const std::string S(Text);
  // The line the working copy belongs to moves down: its changes go with
  // it first.
  if (Index == EditLineIndex && EditLine != EditLineOrig) SetLine(EditLineIndex, EditLine);
  std::string text(S);
  if (TrimBlanks) TrimRightAnsiVar(text);
  const int32_t count = Lines->Count;
  Lines->InsertStr(StoredForm(Converter, text), Index);
  // A store that refused the line leaves the text and the working copy.
  if (Lines->Count == count) return;
  if (Index == EditLineIndex) {
    // The new line becomes the working one.
    EditLine = S;
    EditLineOrig = EditLine;
  } else if (Index < EditLineIndex) {
    ++EditLineIndex;
  }
  if (TracksLines(Highlight)) Highlight.Tracker->InsertLineScan(text, Index, *Highlight.Delimiters, true, false);
  Modified = 1;
}

bool TEditor::RoomForText(int64_t Bytes) {
  if (!Lines) return false;
  // A new chunk of line offsets besides the records.
  constexpr int64_t kOffsetChunk = 4096 * 4;
  if (Lines->Reserve(Bytes) && MemAvail() >= static_cast<int64_t>(ReserveSize) + kOffsetChunk) return true;
  if (TShellApp* app = Application()) app->OutOfMemory();
  return false;
}

void TEditor::ReportRefusedStore() {
  if (!Lines || Lines->StatusOk()) return;
  Lines->ClearFailure();
  if (TShellApp* app = Application()) app->OutOfMemory();
}

void TEditor::DeleteLine(int32_t Index) {
  if (!Lines || Index < 0 || Index >= Lines->Count) return;
  if (Index == EditLineIndex) {
    EditLineIndex = -1;
    EditLine.clear();
    EditLineOrig.clear();
  } else if (Index < EditLineIndex) {
    --EditLineIndex;
  }
  Modified = 1;
  Lines->Delete(Index);
  if (TracksLines(Highlight)) Highlight.Tracker->DeleteLineScan(Index);
  CompactWhenWasteful();
}

void TEditor::SetCurrentLine(int32_t Index) {
  if (Index == EditLineIndex) return;
  if (EditLine != EditLineOrig) SetLine(EditLineIndex, EditLine);
  EditLine = Index >= 0 ? GetLineText(Index) : std::string();
  EditLineOrig = EditLine;
  EditLineIndex = Index;
  LineFlag = 0;
}

void TEditor::InsertLineBelow(std::string_view S) {
  CurPos.Y = std::clamp(CurPos.Y, -1, LineCount() - 1);
  SetCurrentLine(CurPos.Y);
  AddUndo(kUndoLineSplit, CurPos.Y, CurPos.X, TUndoData(EditLine));
  ++CurPos.Y;
  InsertLine(CurPos.Y, S);
}

void TEditor::CursorToFirstNonBlank() {
  SetCurrentLine(CurPos.Y);
  const std::size_t n = EditLine.find_first_not_of(' ');
  CurPos.X = static_cast<int32_t>(std::min(n == std::string::npos ? EditLine.size() : n, std::size_t{INT32_MAX}));
}

void TEditor::TrackAllLines() {
  if (!TracksLines(Highlight)) return;
  std::string display;
  const bool translate = Translates(Converter);
  TrackWholeText(Highlight, LineCount(), [&](int32_t I) -> std::string_view {
    if (!translate) return *LinePtr(I);
    display = GetLineText(I);
    return display;
  });
}

// ---------------------------------------------------------------- undo

void TEditor::AddUndo(int32_t Kind, int32_t Y, int32_t X, TUndoData& Data) {
  if (UndoLock > 0)
    FreeAndClear(Data.Lines);
  else
    EditorHooks.RecordUndo(*this, Kind, Y, X, Data);
}

void TEditor::ResumeUndo() {
  if (UndoLock > 0) --UndoLock;
}

void TEditor::BeginUndoGroup() {
  UndoGroupFlag = 0;
  AddUndo(kUndoGroupBegin, CurPos.Y, CurPos.X, TUndoData(EditLine));
}

void TEditor::EndUndoGroup() { AddUndo(kUndoGroupEnd, CurPos.Y, CurPos.X, TUndoData(EditLine)); }

// ---------------------------------------------------------------- bookmarks

void TEditor::SyncMarks() {
  if (!Lines) return;
  for (int32_t i = 0; i < kBookmarks; ++i) {
    TPoint& m = Marks[static_cast<std::size_t>(i)];
    int32_t& id = MarkIds[static_cast<std::size_t>(i)];
    if (m == TPoint{-1, -1}) continue;
    const int32_t at = id != 0 ? Lines->IndexOfOffset(id) : -1;
    if (at < 0)
      id = Lines->ItemOffset(m.Y);
    else
      m.Y = at;
  }
}

void TEditor::MoveMarkIds(int32_t From, int32_t To) {
  if (From == To || From == 0) return;
  for (int32_t& id : MarkIds)
    if (id == From) id = To;
}

void TEditor::CompactLines() {
  if (!Lines) return;
  SyncMarks();
  if (!Lines->Compact()) return;
  for (int32_t i = 0; i < kBookmarks; ++i)
    if (Marks[static_cast<std::size_t>(i)] != TPoint{-1, -1})
      MarkIds[static_cast<std::size_t>(i)] = Lines->ItemOffset(Marks[static_cast<std::size_t>(i)].Y);
}

void TEditor::CompactWhenWasteful() {
  if (Lines && Lines->DeadBytes > Lines->LiveBytes() + kCompactSlack) CompactLines();
}

}  // namespace qor
