// The hex viewer: one file shown as hexadecimal bytes, as x86 code or as
// text, its bytes changed as pending patches until they are saved, in a
// window with its own scroll bar and indicator line (docs/viewers.md).
//
// The view holds a 64 KB window of the file (Buffer, from BufFilePos on)
// with the pending patches laid over it; the screen rows cut that window
// from TopOffset on. Positions and sizes of the file are 64-bit; offsets
// inside the window are 32-bit.
#pragma once

#include <array>
#include <initializer_list>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/numfmt.h"
#include "core/strtypes.h"
#include "highlight/definitions.h"
#include "shell/windows/savedstate.h"
#include "ui/lists/scrollbars.h"
#include "ui/views/views.h"
#include "ui/windows/windows.h"
#include "viewers/hex/hexdialogs.h"

namespace qor {

class TBufFileStream;
class TBytePatchCollection;
class TXlatTable;

namespace viewers {
class TExeInfo;
}

// The commands of the hex viewer.
enum : uint32_t {
  cmHexScrollTo = 9990,     // to the scroll bar: its value := the position at info
  cmHexGoTo = 65533,        // SetPosition(info)
  cmHexSave = 65521,        // the pending patches written
  cmHexUndoAll = 65531,     // the pending patches dropped
  cmHexOperand = 104,       // the operand dialog
  cmHexAnd = 105,
  cmHexOr = 106,
  cmHexXor = 107,
  cmHexSetOperand = 108,
  cmHexNot = 109,
  cmHexNop = 110,
  cmHexIncrement = 111,
  cmHexDecrement = 112,
  cmHexAdd = 65519,
  cmHexSubtract = 65520,
  cmHexNotOperand = 65518,
  cmHexNegateOperand = 65517,
  cmHexRandomOperand = 65512,
  cmHexAssemble = 65514,
  cmHexGoToDialog = 65509,
  cmHexAddressBase = 118,
  cmHexLayout = 17143,
  cmHexValue = 65511,
  cmHexLineEndMenu = 65510,
  cmHexLineEndFirst = 65500,  // 65500-65505: the line-end modes
  cmHexEditMode = 65513,
  cmXlatChooseFile = 12182,
  cmXlatNextFile = 12199,
  cmXlatMenu = 12185,
  cmXlatNextCodePage = 12194,
  cmHexExeReport = 102,
  cmHexVirtualAddresses = 17052,
  cmHexGoToRva = 17053,
  cmHexFind = 10608,
  cmHexFindAgain = 10609,
  cmHexReplace = 12139,
  cmHexReplaceAgain = 65508,
  cmHexFillChanges = 65522,
  cmHexFillDirect = 65523,
  cmHexReadBlock = 65524,
  cmHexInsertFile = 65525,
  cmHexWriteBlock = 65526,
  cmHexDeleteBlock = 65527,
  cmHexAppend = 65528,
  cmHexInsert = 65529,
  cmHexDelete = 65530,
  cmHexTruncate = 65532,
  cmHexSelectFile = 10102,  // broadcast: select the window that shows the file at info
};

// The modes and groupings.
enum : int32_t { hmHex = 0, hmAsm = 1, hmTxt = 2 };
enum : int32_t { hgBytes = 0, hgWords = 1, hgDwords = 2, hgQwords = 3, hgBinary = 4 };
// The line ends of mode Txt.
enum : int32_t { leCrLf = 0, leCr = 1, leLf = 2, leLfCr = 3, leMixed = 4, leNul = 5 };

// The language texts.
enum : int32_t {
  kHexTextNotFound = 118,
  kHexTextNoFile = 194,
  kHexTextSaveChanges = 243,
  kHexTextTitle = 422,
};


inline constexpr int32_t kHexBufferSize = 65536;
inline constexpr int32_t kHexSlide = 32768;
// The bookmarks 0-9; -1: not set.
inline constexpr int32_t kHexMarks = 10;
// The help context of the window.
inline constexpr uint16_t hcHexViewer = 8003;
// The window is made at most this many rows high (its frame included).
inline constexpr int32_t kHexMaxWindowRows = 200;

class THexViewer : public TView {
 public:
  static constexpr int32_t TypeNumber = 3600;

  // One screen row: its bytes and its offset in Buffer.
  struct TRow {
    int32_t Count = 0;
    int32_t Offset = 0;
  };

  TArcTempFields ArcTemp;
  TScrollBar* ScrollBar = nullptr;  // the window's THexScrollBar; not owned
  TBufFileStream* Stream = nullptr;
  TBytePatchCollection* Patches = nullptr;
  viewers::TExeInfo* ExeInfo = nullptr;
  TView* Indicator = nullptr;  // the window's THexIndicator; not owned
  uint16_t VideoLineWidth = 255;
  uint8_t BytesPerLine = 16;
  uint8_t ByteOperand = 0;
  uint8_t CharFilter = 0;
  uint8_t LastRow = 0;
  uint8_t DisasmBits = 16;
  uint8_t BlockState = 0;
  uint8_t WrapText = 0;
  uint8_t VirtualAddresses = 0;
  uint8_t EditMode = 0;
  uint8_t LowNibble = 0;
  uint8_t AbsoluteRipTargets = 0;
  uint8_t ReadOnly = 0;
  uint8_t OpenedReadOnly = 0;
  uint8_t RawTabs = 0;
  uint8_t CharSide = 0;
  uint8_t FoundShown = 0;
  uint8_t ReplaceFoundShown = 0;
  uint8_t UnitSize = 1;
  uint8_t UnitChars = 3;
  uint8_t NameSets = 0;
  TXlatTable* Xlat = nullptr;
  int32_t Mode = hmHex;
  int32_t Grouping = hgBytes;
  int32_t TextLayout = 0;
  std::array<uint8_t, 256> CharMap{};
  int32_t LineEndMode = leCrLf;
  int64_t AddressBase = 0;
  int32_t TopOffset = 0;
  int32_t BufSize = 0;
  int64_t BufFilePos = 0;
  int64_t FileSize = 0;
  int64_t FoundPos = 0;
  int64_t NextSearchPos = 0;
  int64_t BlockAnchor = 0;
  int64_t BlockStart = 0;
  int64_t BlockEnd = 0;
  int32_t CursorCol = 0;
  int32_t CursorRow = 0;
  int32_t LeftColumn = 0;
  int32_t MaxLineWidth = 0;
  String FileName;
  ShortStr<3> ByteOperandText;
  ShortStr<18> AddressBaseText;
  // The row tables: one entry per screen row and two more (the row after
  // the screen, and a spare), however tall the view grows.
  std::vector<int32_t> RowWidths;
  std::vector<TRow> Rows;
  std::vector<int64_t> JumpTargets;
  std::vector<String> RowTexts;
  std::array<int64_t, kHexMarks> Marks{};
  std::vector<uint8_t> Buffer;
  std::vector<uint8_t> ModifiedBits;
  std::vector<uint8_t> HeaderBuffer;
  THighlightRec Highlight;
  THighlightRec AsmHighlight;
  uint8_t HighlightLoaded = 0;
  uint8_t AsmHighlightLoaded = 0;
  // Not stored: loading found no file to show (the loader drops the view).
  uint8_t LoadFailed = 0;

  // The view on FileName in AMode; nil when the file cannot be opened.
  static THexViewer* New(const TRect& Bounds, int32_t AMode, std::string_view AFileName);
  explicit THexViewer(LoadTag);

  void Done(bool Free) override;
  // The stored file must exist and not be a directory: otherwise
  // LoadFailed is set, the stream goes on, and the type's loader drops
  // the view (RegisterHexViewerTypes).
  void Load(TStream& S) override;
  void Store(TStream& S) override;
  void ChangeBounds(const TRect& Bounds) override;
  void Draw() override;
  TPalette GetPalette() override;
  void HandleEvent(TEvent& Event) override;
  void SetState(uint32_t AState, bool Enable) override;
  bool Valid(uint32_t Command) override;
  void RefreshData() override;

  // ---- The bytes (viewers/hex/hexviewer.cpp) ----
  // Up to Count bytes of the file from Pos with the pending patches
  // applied; the number read (0 at or past the end or on a read error).
  int32_t ReadBlock(int64_t Pos, int32_t Count, uint8_t* Buf);
  void FillBuffer();
  // The byte at Offset of Buffer becomes Value as a pending patch (a
  // change back to the file's own value drops the patch).
  void ChangeByte(int32_t Offset, uint8_t Value);
  // The byte at file position Pos becomes Value by the same rule; Current
  // is its value as ReadBlock gives it.
  void ChangeFileByte(int64_t Pos, uint8_t Current, uint8_t Value);
  // Count bytes of Buf written at Pos; false (the stream reset, nothing
  // reported) when the write failed.
  bool WriteAt(int64_t Pos, int32_t Count, const uint8_t* Buf);
  // With Ask the question 243 first. Yes writes every patch, each write
  // checked: the patches that were not written stay pending and text 43
  // names the file. No drops them. True only for Cancel.
  bool SaveChanges(bool Ask);
  // Drops every pending patch.
  void DropPatches();
  int32_t DetectLineEnd() const;
  void SetLayout();
  void BuildCharMap();
  void LoadHighlights();
  int32_t CursorOffset() const;
  void SetCursorOffset(int32_t Offset);
  int64_t CursorFilePos() const;
  int64_t DisplayAddress(int64_t Pos);
  // The inner header's 64 KB read again into HeaderBuffer.
  void ReadHeaderBuffer();
  bool HasPatches() const;
  // The size of the open file (the file's own, beyond 2 GiB too).
  int64_t StreamSize();
  // The byte at file position Pos before any pending change.
  uint8_t OriginalByte(int64_t Pos, uint8_t Current);

  // ---- Drawing (viewers/hex/hexdraw.cpp) ----
  void Relayout();
  // The enabled commands as the editing state says.
  void UpdateCommands();

  // ---- Keys and movement (viewers/hex/hexkeys.cpp) ----
  void Refresh(TEvent& Event);
  void Refresh();
  int32_t StepBackInstructions(int32_t N);
  void StepBackLines(int32_t N);
  void SetPosition(int64_t Pos, bool Force);
  void SlideBack();
  void SlideForward();
  // The key handled as a key of the view; true when it was one.
  bool HandleKey(uint32_t Key);

  // The text line of mode Txt from Offset of Buffer, at most Remaining
  // bytes: its length with its line end; its first 255 bytes into Text
  // and its display width into Width when given.
  int32_t CutTextLine(int32_t Offset, int32_t Remaining, String* Text, int32_t* Width) const;

  // ---- Commands (viewers/hex/hexcommands.cpp) ----
  // The viewer's commands; the event is cleared when it was one of them.
  void HandleCommand(TEvent& Event);
  // The block onto the internal clipboard as one line (at most 64 KB).
  void CopyBlock();
  // The clipboard's last line over the bytes at the cursor, as patches.
  void Paste();
  // The viewer's part of the screen into a text file (dialog 3).
  void ScreenToFile();
  // The list of pending changes (dialog 7); its Go to moves there.
  void ListChanges();
  // Dialog 6: one instruction assembled over the bytes at the cursor.
  void Assemble();
  // Dialog 2: a position from the start, the cursor, the end or in
  // percent; a leading dot reads a virtual address of an executable.
  void GoToDialog();
  // Dialog 1 (mode Txt) or 0 (mode Hex).
  void LayoutDialog();
  // Dialog 4: the bytes at the cursor as numbers.
  void ValueDialog();
  // The pop-up menu of the line ends.
  void LineEndMenu();

  // ---- Search and replace (viewers/hex/hexsearch.cpp) ----
  // True when Command was find, find again, replace or replace again.
  bool HandleSearchCommand(uint32_t Command);
  // Dialog 103 (unless Again), then the next match of the find record.
  void Search(bool Again);
  // Dialog 123 (unless Again), then the matches one by one, each asked
  // about (text 373), or all of them when the dialog ended with 12.
  void Replace(bool Again);
  // The replacement over the bytes at the cursor, as patches.
  void ReplaceAtCursor();
  // The file position of the first match of Text from Start on (Backward:
  // the last one before Start + the text's length); -1 when none, Stopped
  // when the user broke off.
  int64_t FindText(std::string_view Text, uint32_t How, bool Backward, int64_t Start, bool& Stopped);

  // ---- File operations (viewers/hex/hexfileops.cpp) ----
  // True when Command was one of the operations on the file itself.
  bool HandleFileCommand(uint32_t Command);
  // Count bytes at Pos removed from the file, the tail moved down in
  // place; false when a read or write failed (reported, the file opened
  // again).
  bool DeleteBytes(int64_t Pos, int64_t Count);

 private:
  THexViewer(const TRect& Bounds, int32_t AMode, std::string_view AFileName);
  // The stream opened for reading and writing, else for reading only;
  // false when neither works.
  bool OpenFile();
  // What construction and loading share once the file is open.
  void StartOnFile();
  void SizeRowTables();
  bool HandleCommonKey(uint32_t Key);
  bool HandleTxtKey(uint32_t Key);
  bool HandleEditKey(uint32_t Key);
  bool HandleMoveKey(uint32_t Key);
  void ScrollBackRows(int32_t Rows);
  void ScrollForward(int32_t Bytes);
  void ShowFound(int64_t At, bool Backward, uint8_t& Mark);
  bool ReadAt(int64_t Pos, int32_t Count, uint8_t* Buf);
  // A move or fill that failed at Reached: text 43 with the file and the
  // position, and the file opened again as it now is.
  void MoveFailed(int64_t Reached);
  // Whether the file's drive has Count bytes free (a message when not).
  bool RoomFor(int64_t Count);
  // The bytes from From to the end moved up by Count, from the end back.
  bool MoveTailUp(int64_t From, int64_t Count);
  bool FillAt(int64_t Pos, int64_t Count, uint8_t Byte);
  void AfterFileChange();
  // The table of line starts StepBackLines keeps while the top stays.
  std::vector<int32_t> LineStarts_;
  int32_t LineStartsTop_ = -1;
  uint64_t LineStartsStamp_ = 0;
  uint64_t BufferStamp_ = 1;

  friend struct THexViewerAccess;
};

// The vertical bar of the window: its value is the cursor's file position
// (scaled down for files above 2 GiB), its range the file.
class THexScrollBar : public TScrollBar {
 public:
  static constexpr int32_t TypeNumber = 3602;
  // Positions per step of the bar's value (1 up to 2 GiB).
  int64_t Scale = 1;
  using TScrollBar::TScrollBar;
  void HandleEvent(TEvent& Event) override;
  // Value, range and steps for a file of Size at Pos.
  void SetPosition(int64_t Pos, int64_t FileSize);
  int64_t PositionOf(int32_t AValue) const { return int64_t{AValue} * Scale; }

 private:
  void SendPosition(int64_t Pos);
  void RepeatKey(TEvent& Event, uint32_t Key, int32_t Row);
};

class THexIndicator : public TView {
 public:
  static constexpr int32_t TypeNumber = 3603;
  THexViewer* Viewer = nullptr;  // a peer, not owned

  THexIndicator(const TRect& Bounds, THexViewer* AViewer);
  explicit THexIndicator(LoadTag T) : TView(T) {}
  void Load(TStream& S) override;
  void Store(TStream& S) override;
  void Draw() override;
  void HandleEvent(TEvent& Event) override;
  // The line as drawn, F standing for the frame's line character.
  String Line(char F);
};

class THexViewerWindow : public TWindow {
 public:
  static constexpr int32_t TypeNumber = 3601;
  THexViewer* Viewer = nullptr;

  // The window on FileName (the desktop's extent, at most 200 rows);
  // nil, after text 194, when the file does not exist or is a directory,
  // or when the viewer cannot be made.
  static THexViewerWindow* New(int32_t AMode, std::string_view AFileName);
  explicit THexViewerWindow(LoadTag T) : TWindow(T) {}
  void Load(TStream& S) override;
  void Store(TStream& S) override;
  TPalette GetPalette() override;
  bool IsSpecial() override { return true; }

  // The viewer's state for the hex viewer history, and back.
  static void FillHistory(const THexViewer& V, struct THexViewHistoryBlock& Data);
  static void TakeHistory(THexViewer& V, const struct THexViewHistoryBlock& Data, int32_t BytesPerLine);

 private:
  THexViewerWindow(const TRect& Bounds, std::string_view ATitle);
};

// The view's 19 colours in the window's palette, and the window's 24 in
// the application's.
inline constexpr std::string_view kHexViewerPalette{
    "\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F\x10\x11\x12\x13\x14\x15\x16\x17\x18", 19};
inline constexpr std::string_view kHexWindowPalette{
    "\x70\x71\x72\x73\x74\x75\x76\xC7\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF\xD0\xD1\xD2\xD3\xD4\xD5\xD6\xD7", 24};

// The viewer's boxes, through the core's box seam: language text Text
// with Params; Text as a centred error with OK; text 43 naming FileName
// (cut to 50 characters) as an error with OK.
uint32_t HexBox(int32_t Text, std::initializer_list<FmtArg> Params, uint32_t Options);
void HexErrorBox(int32_t Text);
void HexFileErrorBox(std::string_view FileName);

// How the viewer runs a dialog of the dialogs file on its record (the
// tests answer them); ExecResourceDialog.
uint32_t HexRunDialogDefault(int32_t Number, void* Record);
inline uint32_t (*HexRunDialog)(int32_t Number, void* Record) = HexRunDialogDefault;

// A whole number of the dialogs: decimal, or hexadecimal after "$", with
// leading blanks, a sign and an optional last K, M, G or T; false for anything
// else and for a value beyond 63 bits.
bool HexParseNumber(std::string_view S, int64_t& Value);

// The seam of the shell: the window on Name in mode Hex; nil: none.
TView* NewHexViewerWindow(std::string_view Name);
// The hex viewer's four types (3600-3603).
void RegisterHexViewerTypes();

}  // namespace qor
