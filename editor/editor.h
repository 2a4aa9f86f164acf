// The editor view: the text of one file as a store of lines in the file's
// code page, the line under the cursor as a working copy in the display
// code page, the cursor, the block, nine bookmarks, the highlighting
// definition and the editor's own copy of its settings. Everything that
// changes the text goes through the line interface, which keeps the
// working copy, the modified flag, the undo history and the multi-line
// highlighting tracker in step.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/strtypes.h"
#include "editor/hooks.h"
#include "highlight/definitions.h"
#include "shell/windows/savedstate.h"
#include "ui/views/views.h"

namespace qor {

class TCollection;
class TFileStream;
class TScrollBar;
class TStreamList;
class TXlatTable;

// The one password of encrypted text, for reading and for writing.
inline String TextPassword;
// The notepad's window and the clipboard's window; nil while there is none.
inline TView* NotepadWindow = nullptr;
inline TView* ClipboardWindow = nullptr;

// How many views of encrypted text are visible (the crash report leaves
// the screen out of its log meanwhile).
inline int32_t SecretViewsShown = 0;

// The names that make a view of the notepad and of the clipboard file.
inline constexpr std::string_view kNotepadName = "Jotterix";
inline constexpr std::string_view kClipboardName = "ClipBoard";
// The help contexts of the three kinds of views.
enum : uint16_t { hcEditor = 1900, hcNotepad = 1901, hcClipboardEditor = 1902 };
// The view's palette: 19 entries, into the window's 13, 14 and 16 to 32.
inline constexpr std::string_view kEditorPalette{
    "\x0D\x0E\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F\x20", 19};
// Options bit of a stored editor (and of every editor made).
inline constexpr uint32_t kEditorStoreMark = 0x1000;
// The bookmarks '1' to '9'.
inline constexpr int32_t kBookmarks = 9;
// A line store keeps its offsets in chunks of this many lines (a walk to
// a far line visits every chunk on the way).
inline constexpr int32_t kEditorLineChunk = 4096;
// A line store compacts itself when its unused records outgrow the used
// ones by this much.
inline constexpr int64_t kCompactSlack = 1 << 20;

class TEditor : public TView {
 public:
  static constexpr int32_t TypeNumber = 6340;

  TArcTempFields ArcTemp;
  uint8_t FileLoaded = 0;
  String FileName;
  TStreamList* Lines = nullptr;
  TPoint CurPos;
  std::array<TPoint, kBookmarks> Marks;
  std::array<int32_t, kBookmarks> MarkIds{};
  TCollection* UndoList = nullptr;
  TCollection* RedoList = nullptr;
  TXlatTable* Converter = nullptr;
  TCollection* Macros = nullptr;
  TFileStream* LockStream = nullptr;
  THighlightRec Highlight;
  // The option flags, in their order.
  uint8_t AutoIndent = 0;
  uint8_t AutoBrackets = 0;
  uint8_t BackspaceMode = 0;
  uint8_t ShowHighlight = 0;
  uint8_t HiliteCurLine = 0;
  uint8_t ShowCurColumn = 0;
  uint8_t WrapJustify = 0;
  uint8_t AutoWrap = 0;
  uint8_t SmartTab = 0;
  uint8_t TabsOnSave = 0;
  uint8_t ShowMarkBar = 0;
  uint8_t ExpandTabs = 0;
  uint8_t TrimBlanks = 0;
  uint8_t ClearUndoOnSave = 0;
  uint8_t FinalLineEnd = 0;
  uint8_t ColumnBlocks = 0;
  uint8_t KeepPasteUnmarked = 0;
  uint8_t PersistentBlocks = 0;
  uint8_t ExactBlockCase = 0;
  uint8_t ShiftTabMode = 0;
  uint8_t OverwriteBlocks = 0;
  uint8_t AutoSpace = 0;
  uint8_t ViewOnly = 0;
  int32_t LMargin = 0;
  int32_t RMargin = 0;
  int32_t Paragraph = 0;
  int32_t LineEnd = 0;
  uint8_t TabSize = 8;
  uint8_t Modified = 0;
  std::string EditLine;
  std::string EditLineOrig;
  int32_t EditLineIndex = -1;
  TPoint Delta;
  TPoint LastCursor;
  TPoint BlockStart;
  TPoint BlockEnd;
  TPoint Anchor;
  TPoint SelPoint;
  uint8_t IsNotepad = 0;
  uint8_t Selecting = 0;
  uint8_t InsertMode = 0;
  int32_t DrawDirection = -1;
  int32_t LineDrawMode = 0;
  uint8_t BlockVisible = 0;
  uint8_t BlockShownState = 0;
  uint8_t LineFlag = 0;
  uint8_t CursorMoved = 0;
  uint8_t LineSelect = 0;
  uint8_t TextChanged = 0;
  uint8_t FoundShown = 0;
  uint8_t BlockFetchFailed = 0;
  TScrollBar* HScrollBar = nullptr;
  TScrollBar* VScrollBar = nullptr;
  TBaseObject* OptionsMenu = nullptr;  // the window's frame menu; not owned
  int32_t LineNumWidth = 0;
  uint8_t PendingColumnMode = 0;
  uint8_t UndoGroupFlag = 0;
  int32_t UndoLock = 0;
  int32_t DrawLock = 0;
  int32_t SavedDrawLock = 0;
  uint8_t DrawPending = 0;
  uint8_t CharTableActive = 0;
  // The password the text was last read or written with, and whether it
  // was: every save of such a text encrypts it again. Memory only, zeroed
  // when the view ends or the text is read in the clear.
  String Password;
  uint8_t Encrypted = 0;
  uint8_t SecretShown = 0;  // counted in SecretViewsShown
  // The window closes without the save question (a reload asks for it).
  uint8_t CloseWithoutQuestion = 0;
  // Tells this view from a later one at the same address.
  uint64_t Serial = 0;

  // A view of FileName ("Jotterix": the notepad; "ClipBoard": the
  // clipboard file); the window reads the text. The horizontal bar is
  // moved to begin at column 54, after the window's status views.
  TEditor(const TRect& Bounds, TScrollBar* AHScrollBar, TScrollBar* AVScrollBar, std::string_view AFileName);
  explicit TEditor(LoadTag);

  // The converter first, then the watch entry, the program's references
  // to the notepad and clipboard windows, what the view owns, and last
  // the archive-temp end (which may put the file back into its archive).
  void Done(bool Free) override;
  // The file is read again when the view has been loaded; the block, the
  // scroll position and the highlighting switch survive it.
  void Awaken() override;
  void ChangeBounds(const TRect& Bounds) override;
  // While drawing is locked only DrawPending is set.
  void Draw() override;
  TPalette GetPalette() override;
  void SetState(uint32_t AState, bool Enable) override;
  // The view's own handling, then the editor's dispatcher.
  void HandleEvent(TEvent& Event) override;
  // Closing asks whether to save the changes (CloseCheck).
  bool Valid(uint32_t Command) override;
  // The highlight record's colour table from the palette.
  void RefreshData() override;
  // The view's fields, then the archive-temp trailer, then the editor's
  // own (the lines are read from the file again).
  void Load(TStream& S) override;
  void Store(TStream& S) override;

  // ---- The line interface (indexes from 0; others are ignored) ----
  int32_t LineCount() const;
  // The display form of a line: the working copy for its line.
  std::string GetLineText(int32_t Index);
  // The stored form, without looking at the working copy.
  std::string GetRawLine(int32_t Index);
  // For reading only, until the next call: the working copy, the store's
  // buffer with the stored form, or an empty text.
  const std::string* LinePtr(int32_t Index);
  // Replaces line Index with the display text S.
  void SetLine(int32_t Index, std::string_view S);
  // Inserts S before line Index; a negative Index appends. A changed
  // working copy of line Index is written back first.
  void InsertLine(int32_t Index, std::string_view S);
  void DeleteLine(int32_t Index);
  // Makes Index the line of the working copy (-1: none), writing a changed
  // working copy back first.
  void SetCurrentLine(int32_t Index);
  // S as a new line below the cursor's, the cursor on it, with undo.
  void InsertLineBelow(std::string_view S);

  // ---- The block (editor/blocks.cpp) ----
  bool IsBlockMarked() const;
  void UnmarkBlock();
  // The marked block as display lines, appended to Dest or to a new list;
  // nil when it is not shown or marked, or memory ran short.
  TStreamList* GetBlock(TStreamList* Dest);
  // Lines at the cursor, marked as the block; false, and the text as it
  // was, when the store has no room for them (the out-of-memory box said so).
  bool InsertBlock(TStreamList* BlockLines, bool RecordUndo, bool FreeLines);
  // False when the block stays: not shown, or no room to join its ends.
  bool DeleteBlock();
  // The bytes the store may need to take BlockLines at the cursor; to
  // delete the block and then take With at the cursor.
  int64_t InsertRoom(TStreamList* BlockLines);
  int64_t ReplaceRoom(TStreamList* With);
  // Room for Bytes more in the store taken now, so that the writes of a
  // command cannot be refused halfway; false after the out-of-memory box.
  bool RoomForText(int64_t Bytes);
  // A write the store refused (memory ran short) is reported once and the
  // store takes writes again; the line it was for kept its old text.
  void ReportRefusedStore();
  // Count characters of line Y from character From (from 1) blanked; the
  // line does not grow.
  void BlankRange(int32_t Y, int32_t From, int32_t Count);

  // ---- Undo ----
  // Hands a step to the recorder unless undo is suspended; the data's
  // lines are the recorder's (or freed) afterwards.
  void AddUndo(int32_t Kind, int32_t Y, int32_t X, TUndoData& Data);
  void AddUndo(int32_t Kind, int32_t Y, int32_t X, TUndoData&& Data) { AddUndo(Kind, Y, X, Data); }
  void SuspendUndo() { ++UndoLock; }
  void ResumeUndo();
  void BeginUndoGroup();
  void EndUndoGroup();

  // ---- The view ----
  // The horizontal bar to X (range 0 .. 2147483646), the vertical one to Y
  // (range over the lines); each when there is one.
  void SetScrollBars(int32_t X, int32_t Y);
  void LockDraw() { ++DrawLock; }
  void UnlockDraw();
  void SaveDrawLock();
  void RestoreDrawLock() { DrawLock = SavedDrawLock; }
  void ClearDrawPending() { DrawPending = 0; }
  void CursorToFirstNonBlank();

  // The highlighting definition for FileName, with the file's first 64
  // bytes; the macro commands 139 to 148 follow the macros it brings.
  void ApplyHighlight(std::string_view AFileName);
  // The multi-line tracker filled from the whole text (after loading).
  void TrackAllLines();

  // ---- Files ----
  // The working copy written back, then the saving, the archive update
  // (Save only) and the check of the watched files; the saving's answer.
  uint32_t Save(bool Force, bool ErrorKind, bool SaveAsKind, bool Encrypt);
  uint32_t SaveAs(bool Kind, bool Encrypt);
  uint32_t OpenOtherFile(bool Decrypt);
  void UpdateCommandState();
  // The lock that keeps other writers of the file waiting (Options bit
  // 12): released around a save, taken again afterwards.
  void ReleaseLock();
  void Relock();

  // ---- Bookmarks ----
  void ClearMarkIds() { MarkIds.fill(0); }
  // Each set bookmark follows its line: a known line identity gives its
  // line again, an unknown one is taken from the bookmark's line.
  void SyncMarks();
  // Writes the line store anew without its unused records; the bookmarks
  // keep their lines.
  void CompactLines();

  // ---- Encrypted text ----
  // After a read or write: with Encrypted the view keeps TextPassword,
  // without it forgets its password.
  void KeepPassword(bool AEncrypted);
  void ForgetPassword();
  // SecretViewsShown counts the view while it is visible and encrypted.
  void CountSecret();

  // The TabSize setting: 8 for no number or 0, at most 100.
  static uint8_t TabSizeFromConfig();

 private:
  // The line store compacted when its unused records outgrow the rest.
  void CompactWhenWasteful();
  // Every bookmark named by the line identity From takes To.
  void MoveMarkIds(int32_t From, int32_t To);
};

// The display form of the stored line S, and the stored form of display
// text S.
std::string DisplayForm(const TXlatTable* Converter, std::string_view S);
std::string StoredForm(const TXlatTable* Converter, std::string_view S);

}  // namespace qor
