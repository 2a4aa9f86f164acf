// The editor's calls into its own parts, most of them still to come: the
// undo recorder, the macros, the window's reload of the file, saving, the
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
#include "ui/screen/events.h"

namespace qor {

class TEditor;
class TStreamList;
struct TUndoData;

// The undo recorder and the commands' state (editor/undo.h,
// editor/commands.h): the defaults of their hooks.
void RecordUndo(TEditor& Editor, int32_t Kind, int32_t Y, int32_t X, TUndoData& Data);
void UpdateEditorCommands(TEditor& Editor);
// The cursor taken from the scroll bars' values (editor/commands.h).
void FollowScrollBars(TEditor& Editor);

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
  // Records one step: the undo history's recorder (tests put a probe in
  // its place).
  void (*RecordUndo)(TEditor& Editor, int32_t Kind, int32_t Y, int32_t X, TUndoData& Data) = qor::RecordUndo;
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
  static void Nothing(TEditor&) {}
  // The editor commands enabled and disabled for this view.
  void (*UpdateCommandState)(TEditor& Editor) = UpdateEditorCommands;
  // The watch list of changed files: the editor's file put on it, taken
  // off, and every watched file checked, the views of a changed one told
  // except Writer (which just wrote it). Defaults: nothing.
  void (*WatchFile)(TEditor& Editor) = Nothing;
  void (*UnwatchFile)(TEditor& Editor) = Nothing;
  void (*CheckWatchedFiles)(TEditor& Writer) = Nothing;

  // The command families of the parts still to come, each running the
  // command of its event. Nil: the family's commands do nothing and
  // UpdateEditorCommands disables them.
  using TCommandHook = void (*)(TEditor& Editor, uint32_t Command, TEvent& Event);
  // Word, number and line-part moves, marking the word, the go-to dialogs,
  // word completion, the find dialogs and the word for 11420.
  TCommandHook CursorCommand = nullptr;
  // Find again (both directions).
  TCommandHook SearchCommand = nullptr;
  // The block commands: clipboard, copy, move, shift, sort, transform,
  // encrypt, line-block commands, number conversion, counting.
  TCommandHook BlockCommand = nullptr;
  // Paragraph moves, marking and formatting, the margins dialog.
  TCommandHook ParagraphCommand = nullptr;
  // The bracket and word-pair match.
  TCommandHook BracketCommand = nullptr;
  // The macros '0' to '9'.
  TCommandHook MacroCommand = nullptr;
  // Printing the block or the text.
  TCommandHook PrintCommand = nullptr;
  // Opening the file named at the cursor.
  TCommandHook OpenAtCursor = nullptr;
  // The banner texts.
  TCommandHook BannerCommand = nullptr;
  // One step of box-line drawing (0 up, 1 right, 2 down, 3 left).
  void (*LineDrawStep)(TEditor& Editor, int32_t Direction) = nullptr;
  // The bracket or word pair matching the cursor, looked for over at
  // most Lines lines: its place and length (0: none). Nil: none shown.
  bool (*MatchAtCursor)(TEditor& Editor, int32_t Lines, TPoint& At, int32_t& Length) = nullptr;
  // The length of the last search text and whether it was searched
  // backwards, for the match shown after a search. Default: nothing.
  static int32_t NoMatch(bool&) { return 0; }
  int32_t (*LastSearchLength)(bool& Backward) = NoMatch;
  // The window's status line and bookmark bar drawn again after the view.
  // Default: nothing.
  void (*DrawWindowParts)(TEditor& Editor) = Nothing;
  // The editor's mouse handling. Nil: the view's own.
  void (*EditorMouse)(TEditor& Editor, TEvent& Event) = nullptr;
  // The cursor after the scroll bars moved. Default: taken from their
  // values.
  void (*ScrollBarFollow)(TEditor& Editor) = FollowScrollBars;
  // The word at the cursor and the paragraph marked as the block. Nil:
  // nothing marked (the swaps do nothing).
  void (*MarkWord)(TEditor& Editor, bool Backward) = nullptr;
  void (*MarkParagraph)(TEditor& Editor) = nullptr;
  // The file record that names FileName as the current file of command
  // macros while it runs (freed with FreeRunFileRecord); nil registers
  // none.
  static void* NoFileRecord(std::string_view) { return nullptr; }
  static void NoFree(void*) {}
  void* (*MakeRunFileRecord)(std::string_view FileName) = NoFileRecord;
  void (*FreeRunFileRecord)(void* Record) = NoFree;
};
extern TEditorHooks EditorHooks;

}  // namespace qor
