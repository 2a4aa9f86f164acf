// The file viewer: one file shown as text, as a character dump, as
// hexadecimal bytes or as x86 code, read through a buffer that slides over
// the file (docs/viewers.md).
//
// Positions and sizes of the file are 64-bit; offsets inside Buffer are
// 32-bit. The buffer holds the whole file when it fits the configured
// size, else a window of it (BufFilePos on).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/streams.h"
#include "core/strtypes.h"
#include "highlight/definitions.h"
#include "ui/lists/scrollbars.h"
#include "ui/views/views.h"
#include "shell/windows/openfile.h"
#include "shell/windows/savedstate.h"
#include "ui/windows/framemenu.h"
#include "ui/windows/windows.h"
#include "viewers/text/viewerdialogs.h"

namespace qor {

class TEditorInfoLine;
namespace viewers {
class TExeInfo;
}
class TFileStream;
class TStream;
class TXlatTable;
class TViewerIndicator;
struct TViewHistoryBlock;

// The viewer's commands and the modes.
enum : uint32_t {
  cmViewerWrap = 100,
  cmViewerLineUp = 12114,
  cmViewerLineDown = 12115,
  cmViewerPageUp = 12122,
  cmViewerPageDown = 12123,
  cmViewerNextMode = 10607,
  cmViewerPrevMode = 10614,
  cmViewerLineEnds = 12202,
  cmViewerSelectFile = 10102,  // broadcast: the window that shows the file at info comes forward
  cmViewerReleaseFile = 19026,
  cmViewerGoTo = 103,
  cmViewerFind = 10608,
  cmViewerReplace = 12139,
  cmViewerFindAgain = 10609,
  cmViewerFindBack = 3552,  // broadcast: the viewer of the file at info lets go of it
  cmViewerIndicatorDrag = 53,  // from the indicator: the position at info
  cmViewerIndicatorSet = 9990,  // to the indicator: its value := the position at info
  cmViewerChooseXlat = 12182,
  cmViewerNextXlat = 12199,
  cmViewerXlatMenu = 12185,
  cmViewerNextCodePage = 12194,
  cmViewerCharFilter = 19012,
  cmViewerEnterText = 10500,  // to the application: Enter in text mode
  cmViewerSelectAll = 12132,
  cmViewerAddressBase = 118,
  cmViewerShowLineEnds = 117,
  cmViewerRowHighlight = 12158,
  cmViewerColumnHighlight = 12159,
  cmViewerTitle = 3028,  // info: the String that gets the title
  cmViewerDisasmBits = 101,
  cmViewerToggleMark = 13001,  // 13001-13009, info: the digit
  cmViewerGoToMark = 13011,    // 13011-13019, info: the digit
  cmViewerOperand = 104,
  cmViewerAnd = 105,
  cmViewerOr = 106,
  cmViewerXor = 107,
  cmViewerSetByte = 108,
  cmViewerNot = 109,
  cmViewerNop = 110,
  cmViewerIncrement = 111,
  cmViewerDecrement = 112,
  cmViewerSetSize = 113,
  cmViewerFillBytes = 114,
  cmViewerInsertBytes = 115,
  cmViewerDeleteBytes = 116,
  cmViewerSaveNow = 28,
  cmViewerThirdClose = 3044,
  cmViewerFileChanged = 12207,  // from the watch list: the file changed on disk
  cmViewerEdit = 151,
  cmViewerExeReport = 102,
  cmViewerEditOff = 150,
  cmViewerCurrentFile = 10404,  // to a quick view: the panel's current file (TPanelCurrentFile)
  cmViewerCopy = 19023,
  cmViewerCut = 19024,
  cmViewerPaste = 19022,
  cmViewerInsertFile = 120,
  cmViewerWriteBlock = 121,
  cmViewerWriteCopy = 12103,
  cmViewerEditorLine = 12198,   // to the application: the new editor goes to the line at info
};
enum : int32_t { vmText = 0, vmDump = 1, vmHex = 2, vmDisasm = 3 };
// The view's options: its stored form holds its translation table (set
// when it is stored), and a loaded one takes the identity instead.
inline constexpr uint16_t kViewerStoredXlat = 0x1000, kViewerFreshXlat = 0x2000;
// Line ends: 0 none, 1 CR LF, 2 CR, 3 LF, 4 mixed.
enum : int32_t { vleNone = 0, vleCrLf = 1, vleCr = 2, vleLf = 3, vleMixed = 4 };

// The viewer's own stream on its file: the file's size past 2 GiB too, so
// that the search reaches every byte of it.
class TViewerFileStream : public TBufFileStream {
 public:
  using TBufFileStream::TBufFileStream;
  int64_t GetSize() override;
};

// The wrap mode most recently chosen in any viewer; new viewers start with it.
inline uint8_t LastWrapMode = 0;
// Whether a Shift key was held at the previous step of a selection.
inline uint8_t ViewerPreviousShift = 0;

// Text 396 and the name.
std::string GetViewerTitle(std::string_view Name);


class TFileViewer : public TView {
 public:
  static constexpr int32_t TypeNumber = 3370;
  // The help contexts of the window's viewer and of an embedded one.
  static constexpr uint16_t hcViewer = 11021, hcEmbeddedViewer = 11022;

  // One screen row: its first byte in Buffer (-1: no data), the bytes it
  // holds and its width in columns.
  struct TLine {
    int32_t Start = -1;
    int32_t Len = 0;
    int32_t Width = 0;
  };

  // The temporary copy of an archive member the view shows, if any.
  TArcTempFields ArcTemp;
  String FileName;
  // The open file; a stream handed to the constructor is the caller's.
  TStream* Stream = nullptr;
  uint8_t OwnStream = 0;
  // The syntax colouring of the file, and of the disassembly (the
  // definition of ".ASM"); whether a section was found for each.
  THighlightRec Highlight;
  THighlightRec AsmHighlight;
  uint8_t HighlightLoaded = 0, AsmHighlightLoaded = 0;
  // The translation of the bytes shown (never nil while the view lives).
  TXlatTable* Xlat = nullptr;
  TViewerIndicator* Indicator = nullptr;  // the window's; a peer, not owned
  std::vector<uint8_t> Buffer;
  int64_t BufFilePos = 0;
  int64_t FileSize = 0;
  int32_t BufSize = 0;
  // The configured size (0: the whole file), then the effective one.
  int32_t BufSizeSetting = 65536;
  int32_t TopOffset = 0;
  int32_t Mode = vmText;
  int32_t BytesPerLine = 16;
  int32_t TabSize = 8;
  int32_t LineEndMode = vleMixed;
  int32_t LeftColumn = 0;
  int32_t CursorX = 0;
  int32_t CursorRow = 0;
  int32_t LineTableSize = 0;
  uint8_t WrapMode = 0;
  uint8_t CharFilter = 0;
  uint8_t HexSide = 1;
  uint8_t WholeFile = 0;
  uint8_t ForceReload = 0;
  uint8_t ShowLineEnds = 0;
  uint8_t Embedded = 0;
  uint8_t IsValid = 0;
  // Not stored: loading found no file to show (the loader drops the view).
  uint8_t LoadFailed = 0;
  // The rows of the screen and two more, however tall the view grows.
  std::vector<TLine> Lines;
  // Whole-file mode: the buffer offset of every line start.
  std::vector<int32_t> LineStarts;
  int32_t LineCount = 0;
  // Disassembly: the mode of the code, the cursor instruction's branch
  // target (a file position) and length, the widest row.
  uint8_t DisasmBits = 16;
  uint8_t HasJumpTarget = 0;
  int64_t JumpTarget = 0;
  int32_t CursorLen = 0;
  int32_t MaxLineWidth = 0;
  // Added to the positions shown in dump, hex and disassembly.
  int64_t AddressBase = 0;
  // As the address-base dialog, which the hex viewer shares, holds it.
  ShortStr<18> AddressBaseText;
  ShortStr<12> GotoText;
  // Bookmarks 1-9: the top line's position and the cursor's distance
  // from it; both -1 when unset.
  struct TMark {
    int64_t Top = -1;
    int64_t Delta = -1;
  };
  std::array<TMark, 9> Marks{};
  uint8_t PrefixK = 0, PrefixQ = 0;
  // The marked block: the half-open range between its two ends (End may
  // lie before Start); Shift-movement extends it while tracking.
  uint8_t BlockShown = 0;
  uint8_t BlockTracking = 1;
  int64_t BlockStart = 0, BlockEnd = 0;
  // Each mode's cursor when it was left: buffer offset, top, column, row.
  struct TModeState {
    int32_t Pos = 0, Top = 0, CursorX = 0, CursorRow = 0;
  };
  std::array<TModeState, 4> ModeStates{};
  uint8_t SavedHexSide = 1;
  // The cursor's (or the match's) distance from the top line's start.
  int32_t CursorDelta = 0;
  uint8_t FoundShown = 0;
  // The executable format of the file (nil: none), and the report's level
  // to start at (kept in the stored form; Viewer Defaults Options 0x200
  // starts at the inner header).
  viewers::TExeInfo* ExeInfo = nullptr;
  uint8_t IsExecutable = 0;
  uint8_t ExeInfoShown = 0;
  // Bit 0: bytes overwritten; bit 1: the length or layout changed.
  uint8_t Modified = 0;
  // With TrackChanges two bytes per buffer byte: changed, and the value
  // before the first change; ShowChanges colours the changed ones.
  uint8_t TrackChanges = 0, ShowChanges = 0;
  std::vector<uint8_t> ChangeMap;
  int32_t ChangedCount = 0;
  // The length was cut in memory: saving cuts the file at TruncateAt.
  uint8_t SizeChanged = 0;
  int64_t TruncateAt = 0;
  // Character keys are no edits.
  uint8_t KeyLock = 0;
  uint8_t ByteOperand = 0;
  ShortStr<3> ByteOperandText;
  TViewerInsertRec InsertData;
  TViewerDeleteRec DeleteData;
  TViewerFillRec FillData;
  TViewerSizeRec SizeData;
  // Where the next search starts (-1: at the cursor).
  int64_t FoundPos = -1;
  TView* InfoLine = nullptr;  // the window's TViewerInfo; a peer, not owned

  // The view on AFileName, or (with a stream whose status is 0) on that
  // stream; a stream is always an embedded view's.
  TFileViewer(const TRect& Bounds, TStream* AStream, std::string_view AFileName, TViewerIndicator* AIndicator,
              bool AEmbedded);
  TFileViewer(const TRect& Bounds, std::string_view AFileName, bool AEmbedded)
      : TFileViewer(Bounds, nullptr, AFileName, nullptr, AEmbedded) {}
  // The view on a caller's stream, not embedded, showing it in CodePage
  // with the translation table file TableName (empty: the built-in one);
  // the enabled commands are as before. Derived views construct through
  // the tag.
  struct WithCodePage {};
  TFileViewer(WithCodePage, const TRect& Bounds, TStream* AStream, TViewerIndicator* AIndicator, int32_t CodePage,
              std::string_view TableName);
  static TFileViewer* InitWithCodePage(const TRect& Bounds, TStream* AStream, TViewerIndicator* AIndicator,
                                       int32_t CodePage, std::string_view TableName) {
    return new TFileViewer(WithCodePage{}, Bounds, AStream, AIndicator, CodePage, TableName);
  }
  explicit TFileViewer(LoadTag T) : TView(T) {}

  void Done(bool Free) override;
  void Load(TStream& S) override;
  void Store(TStream& S) override;
  void ChangeBounds(const TRect& Bounds) override;
  void Draw() override;
  TPalette GetPalette() override;
  void HandleEvent(TEvent& Event) override;
  bool Valid(uint32_t Command) override;

  // Opens Name (an empty name closes the file and leaves the view empty;
  // " " is the stream handed to the constructor); false when it cannot
  // be read.
  bool OpenFile(std::string_view Name, bool AOwnStream = true);
  // The indicator's maximum := the last position of the file.
  void Awaken() override;
  void SetState(uint32_t AState, bool Enable) override;
  // Tells the indicator where the cursor stands.
  void UpdateIndicator();
  // The enabled commands as the mode has them.
  void UpdateCommands();
  // The colours of both highlight records from the view's palette.
  void RefreshData() override;
  void SetMode(int32_t AMode);
  // Rebuilds Lines for the mode from TopOffset.
  void Relayout();
  // Puts the buffer so that file position Pos is the top.
  void LoadBufferAt(int64_t Pos);
  void MoveDown(int32_t N);
  void MoveUp(int32_t N);
  // Makes Pos visible with the cursor on it.
  void SetPosition(int64_t Pos);
  int64_t GetPosition() const;
  void GoToFileEnd();
  // The index of the first line start inside screen row Row (1 without
  // an index, LineCount + 1 when none starts there).
  int32_t LineNumberAt(int32_t Row) const;

  // The text row from buffer offset From: the bytes it shows (Len), its
  // columns and the offset where the next row starts (NextRow).
  void ScanTextRow(int32_t From, int32_t& Len, int32_t& Width, int32_t& NextRow) const;
  // The buffer offset of the start of the line before Offset (its row
  // start when wrapping); -1 when the buffer gives none.
  int32_t FindPrevLineStart(int32_t Offset) const;

  // One instruction: the data and the bytes in it, the offset (advanced
  // past the instruction), the address base and the shown address of the
  // data's start; then the texts, the length and the branch target.
  struct TDisasmRec {
    const uint8_t* Data = nullptr;
    int32_t Avail = 0;
    int32_t Offset = 0;
    int64_t Base = 0;
    int64_t Shown = 0;
    std::string Mnemonic, Operands, HexText;
    uint8_t Length = 0;
    uint8_t HasTarget = 0;
    int64_t Target = 0;
  };
  void DisasmLine(TDisasmRec& R) const;
  // R's offset moved back over the instruction that ends there.
  void PrevInstruction(TDisasmRec& R) const;
  // The text of disassembly row Row (R: its instruction).
  std::string DisasmRowText(int32_t Row, TDisasmRec& R) const;
  // How far CursorX is shifted per byte: 1 in the hex digits and in
  // disassembly, else 0.
  int32_t CursorShift() const { return Mode == vmDisasm ? 1 : Mode == vmHex ? HexSide : 0; }

  // With Ask question 243 first. Yes writes the buffer back (a whole file
  // through a new file that replaces it in one step, a window of a larger
  // one over its place), every write checked: a failure asks to try again
  // (text 43), and giving up keeps the edits pending. No reads the bytes
  // again. True when the edits are still pending (Cancel, or not written).
  bool SaveChanges(bool Ask, bool Notify, int64_t ATruncateAt, int32_t ErrorStyle);
  // The rule of the change marks for buffer byte I that was Old.
  void TrackChange(int32_t I, uint8_t Old);
  // A character typed over the cursor's byte (character column or hex
  // digit); false when it is none of the viewer's.
  bool TypeChar(uint8_t Ch);
  // Backspace: the byte before the cursor back to its value before the
  // first change.
  bool RestoreByte();
  void OperandDialog();
  void ByteOperation(uint32_t Command);
  void InsertKey();
  void DeleteKey();
  void InsertBytes();
  void DeleteBytes();
  void FillBytes();
  void SetFileSize();
  // The file read again as it now is, at the same place and mode.
  void Reopen();
  // The file changed on disk: read again (with Viewer Defaults Options
  // 0x400 or pending edits), after question 1057 when the confirmations
  // ask.
  void Reread();
  // The executable header report on the file.
  void ExeReport();
  // The file in the editor at the line shown, and the viewer closed.
  void EditInEditor();
  // The block's bytes: from the buffer where it lies there (with its
  // edits), else from the file; false without them.
  bool GetBlockData(std::string& Data);
  // The shown block onto the internal clipboard (Append: added to it) and
  // exported; cut also deletes it; paste inserts the clipboard at the
  // cursor and makes it the block. SystemFlag is the exchange's Force.
  void CopyBlock(bool Append, bool SystemFlag);
  void CutBlock(bool Append, bool SystemFlag);
  void PasteBlock(bool SystemFlag);
  // The whole file written to Target (after questions 862 and 514: in the
  // code page shown, over an existing file or added to it); false when
  // nothing was written.
  bool WriteCopy(std::string_view Target);
  // 12103: the name asked, the copy written and shown.
  void WriteCopyCommand();
  // 121: the block into a file; 120: a file inserted at the cursor.
  void SaveBlockToFile();
  void LoadBlockFromFile();
  // The number of the line that holds file position Offset, as the
  // editor's text reader counts (0 when it cannot tell).
  int32_t FileOffsetToLine(int64_t Offset) const;

  // The mode after (Forward) or before this one, each mode keeping its
  // cursor.
  void SwitchMode(bool Forward);
  // Before and after a cursor move: the block follows a held Shift.
  void TrackSelection(bool ShiftHeld);
  // Bookmark D (1-9): set at the cursor or, when it is there already,
  // cleared; and shown.
  void ToggleMark(int32_t D);
  void GoToMark(int32_t D);
  // Go to: a line in text mode (dialog 46), else a position (dialog 81,
  // "+" or "-" relative to the cursor, else an address as shown).
  void GoTo();
  void GoToPosition();

  // Dialog 103 (Replace: 123) on the shared find settings, then the
  // search; a replacement overwrites each match with as many bytes.
  void FindDialog(bool Replace = false);
  // The next match from FoundPos (Reverse: in the other direction); the
  // view shows it, or text 118 says there is none.
  void FindAgain(bool Reverse);

  // Text mode: dialog 46, the line typed shown at the top.
  void GoToLine();

  // The state a viewer history entry keeps, and back.
  void FillHistory(TViewHistoryBlock& Data) const;
  void TakeHistory(const TViewHistoryBlock& Data);
  // The window's viewer recorded in the viewer history.
  void RecordHistory();

 private:
  void InitCommon(TViewerIndicator* AIndicator);
  void LoadHighlights();
  bool StreamSize(int64_t& Bytes);
  void ProbeText(std::string_view Name);
  void SizeBuffers();
  void SizeLines();
  void BuildLineIndex();
  void ComputeBytesPerLine();
  void KeepCursorOnFile();
  // The cursor on Pos when a row on the screen holds it.
  bool PlaceCursor(int64_t Pos);
  void RelayoutDisasm();
  void MoveDownDisasm(int32_t N);
  int32_t StepBackDisasm(int32_t Off) const;
  void NextDisasmBits();
  bool HandleKey(uint32_t Key, bool Shift);
  void TrackMouse(TEvent& Event);
  bool CursorByte(int32_t& Offset) const;
  void SetByte(int32_t Offset, uint8_t Value);
  void MoveRightQuietly(int32_t Times);
  void ClearChangeMarks();
  void ReadBufferAgain();
  void ReopenStream();
  int32_t WriteBack(int64_t ATruncateAt);
  bool CopyToBackup(const std::string& Name, const std::string& Backup);
  bool InMemory(int64_t NewSize);
  void ResizeInMemory(int64_t At, int64_t Remove, int64_t Insert, uint8_t Fill);
  bool OpenForWriting(TFileStream*& Out);
  bool MoveTail(TFileStream& F, int64_t From, int64_t To, int64_t Count, int64_t& Reached);
  bool FillRange(TFileStream& F, int64_t Pos, int64_t Count, uint8_t Value, int64_t& Reached);
  bool ChangeOnDisk(int64_t Pos, int64_t Remove, int64_t Insert, const uint8_t* Data, uint8_t Fill);
  bool HandleCommand(TEvent& Event);
  void DrawText(TDrawCell* Row, int32_t I, uint8_t Normal);
  void DrawBytes(TDrawCell* Row, int32_t I, uint8_t Normal);
  void DrawDisasm(TDrawCell* Row, int32_t I, uint8_t Normal);
  // The cursor, the found text, the bookmarks and the block over row I.
  void DrawOverlays(TDrawCell* Row, int32_t I);
  void ColourByte(TDrawCell* Row, int32_t K, uint8_t Attr) const;
};

// The quick view: the viewer in a file panel's place, following the
// other panel's current file (command 10404 with a TPanelCurrentFile).
class TQuickViewer : public TFileViewer {
 public:
  static constexpr int32_t TypeNumber = 3373;
  TQuickViewer(const TRect& Bounds, std::string_view AFileName) : TFileViewer(Bounds, AFileName, true) {}
  explicit TQuickViewer(LoadTag T) : TFileViewer(T) {}
  TPalette GetPalette() override;
  void HandleEvent(TEvent& Event) override;
};

// The position indicator on the window's right frame: its value is the
// file position of the viewer's cursor, its maximum the last position of
// the file (the bar's own values are those scaled down to 32 bits).
class TViewerIndicator : public TLightScrollBar {
 public:
  static constexpr int32_t TypeNumber = 3372;
  // Positions per step of the bar's value (1 up to 2 GiB).
  int64_t Scale = 1;
  int64_t Position = 0;
  int64_t Maximum = 0;

  explicit TViewerIndicator(const TRect& Bounds);
  explicit TViewerIndicator(LoadTag T);
  void Load(TStream& S) override;
  void HandleEvent(TEvent& Event) override;
  void SetMaximum(int64_t AMaximum);
  void SetPosition(int64_t Pos);
  // The position that a release of the thumb with its top at row Top
  // stands for.
  int64_t DragValue(int32_t Top, int32_t Grip) const;
  // The position that a right click at row Y stands for.
  int64_t ClickValue(int32_t Y) const;

 private:
  void SendToOwner(uint32_t Command, int64_t Info);
  void Repeat(TEvent& Event, uint32_t Command, int32_t Part);
};

// The info line on the window's bottom frame.
class TViewerInfo : public TView {
 public:
  static constexpr int32_t TypeNumber = 3570;
  TFileViewer* Viewer = nullptr;  // a peer, not owned

  TViewerInfo(const TRect& Bounds, TFileViewer* AViewer);
  explicit TViewerInfo(LoadTag T) : TView(T) {}
  void Load(TStream& S) override;
  void Store(TStream& S) override;
  void Draw() override;
  // A click: a bookmark's digit sets (right button) or goes to (left) it;
  // the right button elsewhere steps the mode, the left one the field's
  // setting (code page, filter, line ends, wrap, code size).
  void HandleEvent(TEvent& Event) override;
  // The line as drawn, F standing for the frame's line character.
  String Line(char F) const;
};

// The bounds of the last viewer window moved or sized (the desktop file's
// viewer rectangle), and the desktop's size then; the next window takes
// them (Interface Setup Options 0x20).
inline TRect& LastViewerBounds = ViewerRect;
inline TPoint LastViewerDesktop;

class TViewerWindow : public TFrameMenuWindow {
 public:
  static constexpr int32_t TypeNumber = 3371;
  TFileViewer* Viewer = nullptr;
  TViewerInfo* Info = nullptr;
  TViewerIndicator* Indicator = nullptr;
  TEditorInfoLine* Margin = nullptr;  // the bookmark bar on the left frame

  // The window on Name over the desktop; nil, after text 194, when the
  // file does not exist or is a directory.
  static TViewerWindow* New(std::string_view Name);
  explicit TViewerWindow(LoadTag T) : TFrameMenuWindow(T) {}
  void Load(TStream& S) override;
  void Store(TStream& S) override;
  void ChangeBounds(const TRect& Bounds) override;
  TPalette GetPalette() override;
  void SizeLimits(TPoint& Min, TPoint& Max) override;
  // The desktop, then the side frames outside it, then the whole frame,
  // and the desktop again.
  void Zoom() override;
  bool IsSpecial() override { return true; }

 protected:
  TViewerWindow(const TRect& Bounds, std::string_view ATitle);
};

// How the viewer runs a dialog of the dialogs file on its record (the
// tests answer them); ExecResourceDialog.
uint32_t ViewerRunDialogDefault(int32_t Number, void* Record);
inline uint32_t (*ViewerRunDialog)(int32_t Number, void* Record) = ViewerRunDialogDefault;

// The shell's seams of the file viewer and its types (3370, 3371, 3372,
// 3570).
void InstallFileViewer();
void RegisterFileViewerTypes();

}  // namespace qor
