// The editor's calls into its own parts that are still to come: the undo
// recorder, the macros, the window's reload of the file, saving, the
// editor commands' state and the watch list. One table, each call with a
// default that does what the editor can do without that part;
// `EditorHooks = TEditorHooks()` puts all back (the editor's test kit does
// it before every test).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/objects.h"
#include "highlight/definitions.h"

namespace qor {

class TEditor;
class TStreamList;

// What one undo step hands the recorder besides its kind and place: a
// text, a list of lines (the recorder owns it from the call on), a count
// and a rectangle; each kind uses what it needs.
struct TUndoData {
  std::string Text;
  TStreamList* Lines = nullptr;
  int32_t Count = 0;
  TRect Rect;

  TUndoData() = default;
  explicit TUndoData(std::string_view AText, int32_t ACount = 0) : Text(AText), Count(ACount) {}
  explicit TUndoData(TStreamList* ALines) : Lines(ALines) {}
  static TUndoData OfCount(int32_t N) {
    TUndoData d;
    d.Count = N;
    return d;
  }
};

// The kinds of undo steps.
enum : int32_t {
  kUndoDeleteChars = 1,
  kUndoTyped = 2,
  kUndoLinesDeleted = 3,
  kUndoLineSplit = 4,
  kUndoBlockDeleted = 5,
  kUndoLineToLines = 6,
  kUndoBackspace = 7,
  kUndoLineChanged = 8,
  kUndoLinesJoined = 9,
  kUndoShiftRight = 10,
  kUndoShiftLeft = 11,
  kUndoColumnInserted = 12,
  kUndoTextReplaced = 13,
  kUndoOverwritten = 14,
  kUndoColumnOverwritten = 15,
  kUndoColumnBlanked = 16,
  kUndoLineRewritten = 17,
  kUndoLineToLines2 = 18,
  kUndoGroupBegin = 19,
  kUndoGroupEnd = 20,
  kUndoLinesReplaced = 21,
  kUndoUnmarked = 22,
  kUndoLinesReversed = 23,
  kUndoEncrypted = 24,
  kUndoDecrypted = 25,
};

struct TEditorHooks {
  // Records one step. Default: the step's lines are freed, nothing is
  // recorded.
  static void ForgetStep(TEditor& Editor, int32_t Kind, int32_t Y, int32_t X, TUndoData& Data);
  void (*RecordUndo)(TEditor& Editor, int32_t Kind, int32_t Y, int32_t X, TUndoData& Data) = ForgetStep;
  // Reads a "MACRO " section of qor.hgl into the editor's macros. Default:
  // its lines up to "ENDMACRO" are skipped.
  static void SkipMacro(TBufferedFileReader& Reader, std::string_view, TCollection&) { SkipMacroLines(Reader); }
  TMacroLoader LoadMacro = SkipMacro;
  // A macro of that digit exists. Default: none.
  static bool NoMacro(TEditor&, char) { return false; }
  bool (*HasMacro)(TEditor& Editor, char Digit) = NoMacro;
  // The window's reload of the editor's file; FileLoaded tells whether it
  // worked. Default: nothing is read, FileLoaded 0.
  static void NoReload(TEditor& Editor, std::string_view FileName, bool Decrypt);
  void (*Reload)(TEditor& Editor, std::string_view FileName, bool Decrypt) = NoReload;
  // Saving under the editor's name and under a new one, and another file
  // in the same window: the answer as a command (10 done). Defaults:
  // nothing written, 11.
  static uint32_t NoSave(TEditor&, bool, bool, bool, bool) { return 11; }
  static uint32_t NoSaveAs(TEditor&, bool, bool) { return 11; }
  static uint32_t NoOtherFile(TEditor&, bool) { return 11; }
  uint32_t (*Save)(TEditor& Editor, bool Force, bool ErrorKind, bool SaveAsKind, bool Encrypt) = NoSave;
  uint32_t (*SaveAs)(TEditor& Editor, bool Kind, bool Encrypt) = NoSaveAs;
  uint32_t (*OpenOtherFile)(TEditor& Editor, bool Decrypt) = NoOtherFile;
  // The editor commands enabled and disabled for this view. Default:
  // nothing.
  static void Nothing(TEditor&) {}
  void (*UpdateCommandState)(TEditor& Editor) = Nothing;
  // The watch list of changed files: the editor's file put on it, taken
  // off, and every watched file checked, the views of a changed one told
  // except Writer (which just wrote it). Defaults: nothing.
  void (*WatchFile)(TEditor& Editor) = Nothing;
  void (*UnwatchFile)(TEditor& Editor) = Nothing;
  void (*CheckWatchedFiles)(TEditor& Writer) = Nothing;
};
extern TEditorHooks EditorHooks;

}  // namespace qor
