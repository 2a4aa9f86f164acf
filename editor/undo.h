// The undo and redo history of an editor view: two lists of steps, the
// recorder behind AddUndo, and the Undo and Redo commands. A step holds
// what its kind needs to take the change back; taking it back makes the
// opposite step for the other list from the text as it is then.
#pragma once

#include <cstdint>
#include <string>

#include "core/collect.h"
#include "core/strtypes.h"
#include "editor/hooks.h"

namespace qor {

class TEditor;
class TStreamList;

struct TUndoRecord {
  int32_t Kind = 0;
  int32_t X = 0;
  int32_t Y = 0;
  int32_t CodePage = 0;  // the converter's at recording time
  std::string Text;      // a text: characters or one line
  TStreamList* Lines = nullptr;  // a list of lines or segments (owned)
  int32_t Count = 0;
  // Kind 5: the ColumnBlocks and InsertMode bytes; kinds 6 and 18: the
  // count of lines that replaced one; kind 12's counterpart: both bytes.
  int32_t Third = 0;
  // The group records' snapshot (also kind 23's block).
  uint8_t CursorMoved = 0;
  uint8_t Selecting = 0;
  uint8_t BlockVisible = 0;
  TPoint BlockStart;
  TPoint BlockEnd;
  TRect Rect;        // kinds 10, 11 and 22
  String Password;   // kinds 24 and 25
  // A group end whose group took later typing in by merging: the next
  // empty group moves it to where that typing ended.
  uint8_t Follow = 0;
};

// A list of steps; Kind 1 for the undo list, 0 for the redo list.
class TUndoCollection : public TCollection {
 public:
  int32_t ListKind = 0;
  explicit TUndoCollection(int32_t AListKind) : TCollection(256, 128), ListKind(AListKind) {}
  void FreeItem(void* Item) override;
  TUndoRecord* Newest() { return Count > 0 ? static_cast<TUndoRecord*>(Items[Count - 1]) : nullptr; }
};

TUndoRecord* NewUndoRecord();
// The record with everything it holds (a password burnt).
void FreeUndoRecord(TUndoCollection* List, TUndoRecord* R);

// The recorder behind TEditor::AddUndo: any step drops the redo list; old
// steps go while memory is short; typing, deleting and shifting at one
// place grow the newest step.
void RecordUndo(TEditor& Editor, int32_t Kind, int32_t Y, int32_t X, TUndoData& Data);
// The newest step, or group of steps, taken back (Undo) or made again
// (Redo); a group that ends away from the cursor first only brings the
// cursor there.
void Undo(TEditor& Editor);
void Redo(TEditor& Editor);
// The newest undo step dropped; true when that emptied the list (which
// then goes, and Modified with it unless the text was saved meanwhile).
bool RemoveLastUndo(TEditor& Editor);
// Record's opposite, captured from the text before Record's action runs:
// Direction 0 onto the redo list, 1 onto the undo list.
void MakeCounterpart(int32_t Direction, TUndoRecord& Record, TEditor& Editor);
// Both lists dropped.
void ClearUndoHistory(TEditor& Editor);

}  // namespace qor
